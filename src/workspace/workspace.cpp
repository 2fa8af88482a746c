#include "workspace/workspace.h"

#include "files/file_list.h"

namespace tazel {

namespace {

EBUF& current_file(WORKSPACE& workspace) {
  return workspace.files.file_list.current_file();
}

void write_file(WORKSPACE& workspace, bool replaying) {
  EBUF& file = current_file(workspace);
  if (file.changes == 0) {
    workspace.files.status_line.post_message("file has not been changed");
    return;
  }
  if (file.name.empty() && (replaying || !change_output_name(file))) return;
  save_with_progress(file);
}

// The answer goes into text1, so that a recorded run can name the file the same way.
void output_filename(WORKSPACE& workspace, COMMAND& command, bool replaying) {
  EBUF& file = current_file(workspace);
  if (!replaying && change_output_name(file)) command.text1 = file.name;
}

// Next or previous in list order, wrapping around at either end.
void switch_file(WORKSPACE& workspace, bool next) {
  FILE_LIST& list = workspace.files.file_list;
  const std::size_t count = list.size();
  list.current = next ? (list.current + 1) % count : (list.current + count - 1) % count;
  if (count == 1) {
    workspace.files.status_line.post_message("no other file to switch to");
  } else {
    workspace.files.status_request = STATUS_PATH;
  }
  make_current(list.current_file());
}

// Commands that every open file carries out for itself, so that all of them switch together.
int to_every_file(WORKSPACE& workspace, COMMAND& command, bool replaying) {
  for (const auto& file : workspace.files.file_list.files)
    file->handle(command, merged_if(replaying));
  return 0;
}

// Commands whose subsystem does not exist yet: they do nothing rather than pretend.
bool not_available(ACTION action) {
  switch (action) {
    case HELP:
    case CLOSE_FILE:
    case COMPILE_FILE:
    case NEXT_ERROR:
    case COMPILER_OUTPUT:
    case EDIT_FILE:
    case COMPILER_COMMAND:
    case SHELL:
    case SWITCH_FILE:
    case RECORD_MACRO:
    case PLAY_MACRO:
      return true;
    default:
      return (action >= GOTO_BOOKMARK_0 && action <= GOTO_BOOKMARK_9) ||
             (action >= SET_BOOKMARK_0 && action <= SET_BOOKMARK_9);
  }
}

}  // namespace

int run_workspace_command(WORKSPACE& workspace, COMMAND& command, bool replaying) {
  switch (command.action) {
    case WRITE_FILE:
      write_file(workspace, replaying);
      return 0;
    case OUTPUT_FILENAME:
      output_filename(workspace, command, replaying);
      return 0;
    case NEXT_FILE:
      switch_file(workspace, true);
      return 0;
    case PREVIOUS_FILE:
      switch_file(workspace, false);
      return 0;
    case SHOW_PATH:
      workspace.files.status_request = STATUS_PATH;
      return 0;
    case VERSION:
      workspace.files.status_request = STATUS_BANNER;
      return 0;
    case TOGGLE_INSERT:
    case TOGGLE_CASE:
      return to_every_file(workspace, command, replaying);
    default:
      break;
  }
  if (not_available(command.action)) return 0;
  return current_file(workspace).handle(command, merged_if(replaying));
}

int record_command(WORKSPACE& workspace, COMMAND& command) {
  return run_workspace_command(workspace, command, false);
}

}  // namespace tazel
