// Keystroke macros: the commands given between two presses of the record key, each with the
// answers its prompts received, played back as one undo step in every file.
#include "boxes/edit_box.h"
#include "files/file_list.h"
#include "workspace/workspace_commands.h"

namespace tazel {

void record_macro(WORKSPACE& workspace) {
  STATUS_LINE& status_line = workspace.files.status_line;
  if (workspace.recording) {
    status_line.post_message("keystroke macro defined");
    workspace.recording = false;
    return;
  }
  if (!workspace.macro.empty()) {
    EDIT_BOX box(workspace.files, "overwrite keystroke macro [yn]? ");
    if (prompt_key(box) != 'y') return;
  }
  workspace.macro.clear();
  status_line.post_message("defining keystroke macro");
  workspace.recording = true;
}

void play_macro(WORKSPACE& workspace) {
  STATUS_LINE& status_line = workspace.files.status_line;
  if (workspace.recording) {
    status_line.post_message("cannot play macro while recording it", true);
    return;
  }
  if (workspace.macro.empty()) {
    status_line.post_message("nothing to play back");
    return;
  }
  // Every file starts an undo group that the whole playback then joins.
  for (const auto& file : workspace.files.file_list.files) {
    COMMAND none = key_command(NONE);
    file->handle(none, UNDO_MERGE::OWN_GROUP);
  }
  // A step may open or close files; the macro itself stays as recorded.
  const std::vector<COMMAND> steps = workspace.macro;
  for (COMMAND step : steps) run_workspace_command(workspace, step, true);
  status_line.post_message("playback successful");
}

int record_command(WORKSPACE& workspace, COMMAND& command) {
  bool took_back_a_step = false;
  switch (command.action) {
    case PLAY_MACRO:
      play_macro(workspace);
      break;
    case RECORD_MACRO:
      record_macro(workspace);
      break;
    case UNDO_CHANGE:
      if (workspace.recording && !workspace.macro.empty()) {
        workspace.macro.pop_back();
        took_back_a_step = true;
      }
      break;
    default:
      break;
  }
  const int result = run_workspace_command(workspace, command, false);
  if (workspace.recording && action_owner(command.action) != OWNER::MACRO && !took_back_a_step) {
    workspace.macro.push_back(command);
  }
  return result;
}

}  // namespace tazel
