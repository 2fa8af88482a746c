// The search and replace commands of a buffer's handler, and the case-sensitivity switch: what
// handle runs for SEARCH, SEARCH_BACK, SEARCH_AGAIN, REPLACE, REPLACE_BACK, REPLACE_AGAIN and
// TOGGLE_CASE.
#pragma once

#include "buffer/buffer.h"
#include "buffer/command.h"

namespace tazel {

// The question asked at each occurrence, spelled as the user has always seen it.
inline constexpr std::string_view REPLACE_QUESTION = "change [yes|no|gobal|one]? ";

// SEARCH, SEARCH_BACK and SEARCH_AGAIN with the pattern in text1. Returns whether the command
// counts as a selection move: a match found is selected, and a search that finds nothing leaves
// a selection as it was.
bool search_command(BUFFER& buffer, const COMMAND& command);

// One call of REPLACE, REPLACE_BACK or REPLACE_AGAIN: asks about the occurrence at or after the
// cursor (the answer is kept in the command) and replaces as answered, every further occurrence
// too after 'g'. Returns the number of replacements; selection_move is set when the question was
// answered with Escape, so that the occurrence stays selected.
int replace_command(BUFFER& buffer, COMMAND& command, UNDO_GROUP& group, bool& selection_move);

void toggle_case(BUFFER& buffer);

}  // namespace tazel
