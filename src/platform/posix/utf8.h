// UTF-8 as the terminal layer meets it: where a character's bytes begin and end (the reader
// shared with the buffer), how many cells a terminal gives it, and the locale through which the
// C library knows those widths.
#pragma once

#include "platform/utf8_read.h"

namespace tazel {

// Makes the C library read characters as UTF-8, so that character_width knows them: the
// environment's locale when that is a UTF-8 one, else C.UTF-8. False when neither is there.
bool adopt_utf8_character_type();

// The cells a terminal gives the character: 1, or 2 for a wide one; 0 for a character of no
// width (a combining mark, a format control); -1 for one it does not show (controls,
// unassigned code points). Needs adopt_utf8_character_type first.
int character_width(char32_t code_point);

}  // namespace tazel
