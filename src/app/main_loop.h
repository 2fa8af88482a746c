// The main loop reads one command after another, asks for the texts a few of them need and
// hands each on to the workspace. Before reading the next command it sets the console title to
// the current file's and shows on the status line what the last command asked for (the banner,
// the path, an error).
#pragma once

#include <cstdint>
#include <string>

#include "app/editor.h"

namespace tazel {

// One run of the loop; returns when a command set the quit flag.
void main_loop(EDITOR& editor);

// How the editor's run ended: the user quit, or the console delivers no more input (the
// terminal hung up, a signal to end came, the window is closing), after which only the changed
// files are kept, in copies.
enum class RUN_END { QUIT, INPUT_ENDED };

// Runs main_loop again after an exhausted heap or any other failure (the failed command is
// dropped), until the user quits or the console delivers no more input.
RUN_END run_main_loop(EDITOR& editor);

// True when no open file has unsaved changes: the close hook of the console.
bool no_unsaved_changes(const FILE_LIST& file_list);

}  // namespace tazel
