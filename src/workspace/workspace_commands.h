// The workspace commands that have a unit of their own, for the handler in workspace.cpp.
#pragma once

#include <cstddef>

#include "buffer/command.h"
#include "workspace/workspace.h"

namespace tazel {

EBUF& current_file(WORKSPACE& workspace);

// Bookmark n at the current file's cursor, and going back to it.
void set_bookmark(WORKSPACE& workspace, std::size_t number);
void goto_bookmark(WORKSPACE& workspace, std::size_t number, COMMAND& command,
                   COMMAND_SOURCE source);

// Closes the current file, asking first whether to save it when it is changed.
void close_file(WORKSPACE& workspace);

// Asks for a file name (unless replaying, when text1 holds it) and opens that file.
void edit_file(WORKSPACE& workspace, COMMAND& command, COMMAND_SOURCE source);

// Runs the user's shell in the current file's folder, with the console handed to it.
void run_shell(WORKSPACE& workspace);

// The keystroke macro's two commands. Playing runs the recorded steps, then hands the play
// command itself on to the current file as every command is; when memory runs out, what the
// playback did is taken back in every file.
void record_macro(WORKSPACE& workspace);
int play_macro(WORKSPACE& workspace, COMMAND& command);

}  // namespace tazel
