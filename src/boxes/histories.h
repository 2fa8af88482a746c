// The HISTORIES are the earlier answers offered again by the line prompts, one list per question,
// each newest first and without two equal entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tazel {

using HISTORY = std::vector<std::string>;

struct HISTORIES {
  HISTORY search_history;       // "find: " and "find (up): " of the searches
  HISTORY replace_history;      // the same prompts of the replace commands, kept apart
  HISTORY replacement_history;  // "replacement: "
  HISTORY goto_history;         // "go to line: "
  HISTORY file_history;         // "file: " of EDIT_FILE
};

// Moves the answer to the front, dropping any equal older entry.
void remember_answer(HISTORY& history, std::string_view answer);

}  // namespace tazel
