// The command shell: the user's own, in the folder of the current file, with the console handed
// to it until it ends.
#include "files/disk_changes.h"
#include "files/file_list.h"
#include "files/paths.h"
#include "workspace/workspace_commands.h"

namespace tazel {

void run_shell(WORKSPACE& workspace) {
  FILE_CONTEXT& files = workspace.files;
  FILE_SYSTEM& file_system = files.file_system;
  CURSOR_SAVE cursor_save(files.screen);
  files.screen.clear_screen(files.colors.text);
  const std::string folder = file_system.current_directory();
  const EBUF& file = current_file(workspace);
  if (!file.name.empty()) file_system.change_directory(directory_of(file_system, file.name));
  workspace.console.suspend();
  workspace.console.write_text("type \"exit\" to return to tazel\n\n");
  const bool ran = workspace.processes.run_shell();
  workspace.console.resume();
  file_system.change_directory(folder);
  EBUF& current = current_file(workspace);
  make_current(current);
  if (ran) {
    // What the user did in the shell may have changed the file; that is news before its path.
    if (!notice_change_on_disk(current)) files.status_request = STATUS_PATH;
  } else {
    files.status_line.post_message("could not run the shell", true);
  }
}

}  // namespace tazel
