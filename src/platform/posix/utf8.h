// UTF-8 as the terminal layer meets it: where a character's bytes begin and end (the reader
// shared with the buffer), how many cells a terminal gives it, and the locale through which the
// C library knows those widths.
#pragma once

#include "platform/utf8_read.h"

namespace tazel {

// How many bytes at the start of text finish a character that begins in before (0 to 3): the
// part of it that a cut at the start of text left. 0 when before ends no character's start.
std::size_t continued_length(std::string_view before, std::string_view text);

// Whether the character is one of those that reorder the text around them (marks, embeddings,
// overrides and isolates of the bidirectional algorithm).
bool is_bidirectional_control(char32_t code_point);

// Makes the C library read characters as UTF-8, so that character_width knows them: the
// environment's locale when that is a UTF-8 one, else C.UTF-8. False when neither is there.
bool adopt_utf8_character_type();

// The cells a terminal gives the character: 1, or 2 for a wide one; 0 for a character of no
// width (a combining mark, a format control); -1 for one it does not show (controls,
// unassigned code points). Needs adopt_utf8_character_type first.
int character_width(char32_t code_point);

}  // namespace tazel
