// The settings kept between runs, under one key of the platform's settings store: the newest
// answers of four prompts, the colour, the files that were open, the bookmarks, where the
// cursor was in recently edited files, and the compiler command lines.
#pragma once

#include <span>
#include <vector>

#include "app/command_line.h"
#include "app/editor.h"

namespace tazel {

// Restores the settings into the editor and returns the names of the files to open: the
// arguments, wildcard patterns expanded, or without arguments the files open at the end of the
// last run, the one that was current first.
std::vector<START_FILE> load_settings(EDITOR& editor, std::span<const START_FILE> arguments);

// Stores the settings at the end of a run the user ended; a failure is silent.
void save_settings(EDITOR& editor);

}  // namespace tazel
