// The command shell: the user's own, in the folder of the current file, with the console handed
// to it until it ends.
#include "files/disk_changes.h"
#include "files/in_folder.h"
#include "files/paths.h"
#include "workspace/workspace_commands.h"

namespace tazel {

namespace {

// Runs the shell in that folder, with the console handed to it until the shell ends; starts
// nothing when the folder cannot be made current, since the shell would work in another.
bool run_shell_in(WORKSPACE& workspace, std::string_view folder) {
  IN_FOLDER in_folder(workspace.file_context.file_system, folder);
  if (!in_folder.entered()) return false;
  workspace.console.suspend();
  workspace.console.write_text("type \"exit\" to return to tazel\n\n");
  const bool ran = workspace.processes.run_shell();
  workspace.console.resume();
  return ran;
}

}  // namespace

void run_shell(WORKSPACE& workspace) {
  FILE_CONTEXT& context = workspace.file_context;
  CURSOR_SAVE cursor_save(context.screen);
  context.screen.clear_screen(context.colors.text);
  const EBUF& file = current_file(workspace);
  const bool ran = run_shell_in(
      workspace, file.name.empty() ? std::string() : directory_of(context.file_system, file.name));
  EBUF& current = current_file(workspace);
  workspace.file_list.show(current);
  if (ran) {
    // What the user did in the shell may have changed the file: that notice, else the path.
    if (!notice_change_on_disk(current)) workspace.status_request = STATUS_PATH;
  } else {
    context.status_line.post_message("could not run the shell", MESSAGE_KIND::FAILURE);
  }
}

}  // namespace tazel
