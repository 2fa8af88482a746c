// run_tazel is the editor from start-up to shutdown, on whatever platform the entry point built.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "boxes/version.h"
#include "files/loader.h"
#include "platform/platform.h"

namespace tazel {

// Exit code after the heap ran out outside the main loop; the entry point then tells the user
// with INSUFFICIENT_MEMORY_NOTICE once the console is handed back.
inline constexpr int EXIT_INSUFFICIENT_MEMORY = 1;
inline constexpr std::string_view INSUFFICIENT_MEMORY_NOTICE = "insufficient memory\n";

// Restores the settings, opens the files the arguments name (or, without arguments, those open
// at the end of the last run), each at its line when one was given, runs the main loop until the
// user quits (or input ends for good), stores the settings when the user quit, else keeps the
// changed files in emergency copies, and returns the exit code. standard_input is what the
// entry point read for "-", which becomes an unnamed file.
int run_tazel(PLATFORM& platform, std::span<const START_FILE> arguments,
              STREAM_TEXT* standard_input = nullptr);
// The same, with the names of the changed files that no emergency copy could keep (empty for a
// buffer without a name), which the entry point tells of on standard error (lost_work_notice)
// once the console is handed back.
int run_tazel(PLATFORM& platform, std::span<const START_FILE> arguments,
              STREAM_TEXT* standard_input, std::vector<std::string>& not_kept);
std::string lost_work_notice(const std::vector<std::string>& not_kept);

}  // namespace tazel
