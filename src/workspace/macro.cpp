// Keystroke macros: the commands given between two presses of the record key, each with the
// answers its prompts received, played back as one undo step in every file.
#include <algorithm>
#include <new>
#include <vector>

#include "boxes/edit_box.h"
#include "workspace/workspace_commands.h"

namespace tazel {

void record_macro(WORKSPACE& workspace) {
  STATUS_LINE& status_line = workspace.file_context.status_line;
  if (workspace.recording) {
    status_line.post_message("keystroke macro defined");
    workspace.recording = false;
    return;
  }
  if (!workspace.macro.empty()) {
    EDIT_BOX box(workspace.file_context, "overwrite keystroke macro [yn]? ");
    if (prompt_key(box) != 'y') return;
  }
  workspace.macro.clear();
  status_line.post_message("defining keystroke macro");
  workspace.recording = true;
}

namespace {

// The files whose undo group a playback joins. When memory runs out half-way, the failing step
// has taken its own part back; this takes back what the steps before it did in each file, so
// that the main loop's recovery, which gives every undo history up, finds no half-played macro.
class PLAYBACK_GROUPS {
 public:
  explicit PLAYBACK_GROUPS(const FILE_LIST& list) {
    for (const auto& file : list.buffers) before.push_back(file.get());
    joined.reserve(before.size());
  }

  void join(const EBUF& file) { joined.push_back(&file); }

  // A file opened by a step has no group from before the playback.
  void take_back(const FILE_LIST& list) const {
    for (const auto& file : list.buffers) {
      if (contains(joined, file.get()) || !contains(before, file.get()))
        file->take_back_newest_group();
    }
    if (!list.empty()) list.current_file().draw();
  }

 private:
  static bool contains(const std::vector<const EBUF*>& files, const EBUF* file) {
    return std::find(files.begin(), files.end(), file) != files.end();
  }

  std::vector<const EBUF*> before;
  std::vector<const EBUF*> joined;
};

void play_steps(WORKSPACE& workspace, PLAYBACK_GROUPS& groups) {
  STATUS_LINE& status_line = workspace.file_context.status_line;
  if (workspace.recording) {
    status_line.post_message("cannot play macro while recording it", MESSAGE_KIND::FAILURE);
    return;
  }
  if (workspace.macro.empty()) {
    status_line.post_message("nothing to play back");
    return;
  }
  // Every file starts an undo group that the whole playback then joins.
  for (const auto& file : workspace.file_list.buffers) {
    COMMAND none = key_command(NONE);
    file->handle(none, UNDO_MERGE::OWN_GROUP);
    groups.join(*file);
  }
  // A step may open or close files; the macro itself stays as recorded.
  const std::vector<COMMAND> steps = workspace.macro;
  for (COMMAND step : steps) run_workspace_command(workspace, step, COMMAND_SOURCE::PLAYBACK);
  status_line.post_message("playback successful");
}

}  // namespace

int play_macro(WORKSPACE& workspace, COMMAND& command) {
  const FILE_LIST& list = workspace.file_list;
  PLAYBACK_GROUPS groups(list);
  try {
    play_steps(workspace, groups);
    return run_workspace_command(workspace, command, COMMAND_SOURCE::TYPED);
  } catch (const std::bad_alloc&) {
    groups.take_back(list);
    throw;
  }
}

int record_command(WORKSPACE& workspace, COMMAND& command) {
  bool took_back_a_step = false;
  switch (command.action) {
    case PLAY_MACRO:
      return play_macro(workspace, command);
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
  const int result = run_workspace_command(workspace, command, COMMAND_SOURCE::TYPED);
  if (workspace.recording && action_owner(command.action) != OWNER::MACRO && !took_back_a_step) {
    workspace.macro.push_back(command);
  }
  return result;
}

}  // namespace tazel
