#include "compile/next_error.h"

#include <string>

#include "files/file_list.h"
#include "files/in_folder.h"
#include "files/paths.h"

namespace tazel {

namespace {

void send(EBUF& file, ACTION action, UNDO_MERGE merge,
          const std::string& row = std::string(CANCELLED),
          const std::string& col = std::string(CANCELLED)) {
  COMMAND command = key_command(action);
  command.text1 = row;
  command.text2 = col;
  file.handle(command, merge);
}

// The error to open for the box's cursor row: found (the row's first reading) unless it names
// no file that is there and another reading does, of the row or, when the box split the
// compiler's line at a CR, of the whole line. That finds names holding a CR or the text of an
// error form. A name holding a line feed is never found: the output is cut into rows there.
ERROR_LOCATION error_to_open(FILE_CONTEXT& context, const COMPILE& box, ERROR_LOCATION found) {
  const FILE_IS_THERE is_there = [&context](std::string_view name) {
    return context.file_system.identity(name).has_value();
  };
  const std::string row(box.rows[box.cursor.row]);
  if (std::optional<ERROR_LOCATION> there = reading_of_file_there(row, is_there)) return *there;
  const std::string line = compiler_line(box, box.cursor.row);
  if (line.size() == row.size()) return found;
  return reading_of_file_there(line, is_there).value_or(std::move(found));
}

// Opens the file the error names, taken relative to the compiled file's folder, and puts the
// cursor on the error with its line centred and the rest of the line from there selected.
void go_to_error(FILE_LIST& list, const COMPILE& box, const ERROR_LOCATION& found) {
  FILE_CONTEXT& context = list.file_context;
  IN_FOLDER in_folder(context.file_system, directory_of(context.file_system, box.source));
  // Looked up in any other folder, the name could find another file of that name.
  const ERROR_LOCATION error = in_folder.entered() ? error_to_open(context, box, found) : found;
  if (!in_folder.entered() || !open_file(list, error.file)) {
    list.show(list.current_file());
    context.status_line.post_message("could not open file containing an error",
                                     MESSAGE_KIND::FAILURE);
    return;
  }
  EBUF& file = list.current_file();
  const std::string row = std::to_string(int64_t{error.row} + 1);
  const std::string col = std::to_string(int64_t{error.col} + 1);
  send(file, ESCAPE, UNDO_MERGE::OWN_GROUP);
  send(file, GOTO_LINE, UNDO_MERGE::INTO_NEWEST, row, col);
  send(file, CENTER_LINE, UNDO_MERGE::INTO_NEWEST);
  send(file, END, UNDO_MERGE::INTO_NEWEST);
  send(file, SHIFT_END, UNDO_MERGE::INTO_NEWEST);
  send(file, GOTO_LINE, UNDO_MERGE::INTO_NEWEST, row, col);
  list.show(file);
  context.status_line.post_message(error.message, MESSAGE_KIND::FAILURE);
}

}  // namespace

void next_error(COMPILE& box, FILE_LIST& list, int32_t start) {
  STATUS_LINE& status_line = list.file_context.status_line;
  std::optional<ERROR_LOCATION> error;
  if (start != SHOW_OUTPUT) {
    error = find_error(box, start);
    if (!error && box.only_noise) {
      status_line.post_message(box.error_seen ? "no more errors" : "no errors");
      return;
    }
  }
  if (!error) {
    const PICKED picked = box.pick();
    if (picked.index != -1) error = find_error(box, picked.index);
    list.show(list.current_file());
    if (!error) return;
  }
  go_to_error(list, box, *error);
}

}  // namespace tazel
