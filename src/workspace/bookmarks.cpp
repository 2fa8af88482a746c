// Bookmarks name a file and a place in it, so that they outlive the file's buffer and the run.
#include <string>

#include "workspace/workspace_commands.h"

namespace tazel {

void set_bookmark(WORKSPACE& workspace, std::size_t number) {
  const EBUF& file = current_file(workspace);
  workspace.bookmarks.at(number) = {file.name, file.cursor};
  workspace.file_context.status_line.post_message("bookmark dropped");
}

void goto_bookmark(WORKSPACE& workspace, std::size_t number, COMMAND& command,
                   COMMAND_SOURCE source) {
  FILE_CONTEXT& context = workspace.file_context;
  const BOOKMARK& bookmark = workspace.bookmarks.at(number);
  if (bookmark.file_name.empty()) {
    context.status_line.post_message("no such bookmark");
    return;
  }
  if (!open_file(workspace.file_list, bookmark.file_name)) {
    context.status_line.post_message("could not open bookmarked file", MESSAGE_KIND::FAILURE);
    workspace.file_list.show(current_file(workspace));
    return;
  }
  EBUF& file = current_file(workspace);
  // Ending a mark and moving are one step for undo.
  COMMAND escape = key_command(ESCAPE);
  escape.answer = command.answer;
  file.handle(escape, merged_if(source));
  COMMAND go{.action = GOTO_LINE,
             .text1 = std::to_string(int64_t{bookmark.position.row} + 1),
             .text2 = std::to_string(int64_t{bookmark.position.col} + 1),
             .answer = command.answer};
  file.handle(go, UNDO_MERGE::INTO_NEWEST);
  workspace.status_request = STATUS_PATH;
  workspace.file_list.show(file);
}

}  // namespace tazel
