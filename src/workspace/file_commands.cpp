// Closing the current file and opening another one.
#include "boxes/edit_box.h"
#include "files/browse.h"
#include "files/paths.h"
#include "workspace/workspace_commands.h"

namespace tazel {

namespace {

// Whether the file may be closed: unchanged, saved now, or its changes given up.
bool settled_before_closing(FILE_LIST& list, EBUF& file) {
  if (file.changes == 0) return true;
  EDIT_BOX box(file.file_context, "save file before closing [yn]? ");
  switch (prompt_key(box)) {
    case 'n':
      return true;
    case 'y':
      return save_named(list, file);
    default:
      return false;
  }
}

}  // namespace

EBUF& current_file(WORKSPACE& workspace) {
  return workspace.file_list.current_file();
}

void close_file(WORKSPACE& workspace) {
  FILE_LIST& list = workspace.file_list;
  if (list.size() < 2) {
    workspace.file_context.status_line.post_message("cannot close the only open file",
                                                    MESSAGE_KIND::FAILURE);
    return;
  }
  if (!settled_before_closing(list, current_file(workspace))) return;
  list.close(list.current_index());
  list.show(current_file(workspace));
  workspace.status_request = STATUS_PATH;
}

void edit_file(WORKSPACE& workspace, COMMAND& command, COMMAND_SOURCE source) {
  FILE_CONTEXT& context = workspace.file_context;
  if (source == COMMAND_SOURCE::TYPED) {
    BROWSE box(context, "file: ", current_file(workspace));
    command.text1 = prompt_line(box, context.histories.file_history);
  }
  if (command.text1 == CANCELLED) return;
  if (command.text1.empty()) {
    context.status_line.post_message("cancelled");
    return;
  }
  show_progress(context, "loading...");
  // The path is shown next, unless the load finds an emergency copy: its notice clears the
  // request.
  workspace.status_request = STATUS_PATH;
  // A new name in a folder that exists is the new file the user asked for, not a failure.
  if (!open_file(workspace.file_list, with_home_folder(context.file_system, command.text1)) &&
      !is_new_file_as_asked(current_file(workspace))) {
    workspace.status_request = STATUS_NOTHING;
    context.status_line.post_message("could not open file", MESSAGE_KIND::FAILURE);
  }
  workspace.file_list.show(current_file(workspace));
}

}  // namespace tazel
