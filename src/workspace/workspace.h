// The workspace carries out the commands that act on the set of open files and the status line,
// and hands every other command to the current file's handle.
#pragma once

#include <string>

#include "buffer/command.h"
#include "files/file_context.h"

namespace tazel {

// The commands of the main loop, with the answers of their prompts in text1 and text2 ("\033"
// when none) and the replace question's answer. replaying is true during macro playback, when
// nothing may be asked that the recording already answered. Returns what handle returned.
int run_workspace_command(FILE_CONTEXT& context, COMMAND& command, bool replaying);

// Where every command of the main loop enters the workspace.
int record_command(FILE_CONTEXT& context, COMMAND& command);

}  // namespace tazel
