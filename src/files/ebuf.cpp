#include "files/ebuf.h"

#include <cstdio>

#include "boxes/edit_box.h"
#include "files/disk_changes.h"
#include "files/emergency_copies.h"
#include "files/paths.h"

namespace tazel {

namespace {

constexpr int32_t FILE_SCROLL_STEP = 10;

}  // namespace

EBUF::EBUF(FILE_CONTEXT& context, std::string name)
    : BUFFER(context.buffer_context, context.screen.screen_rows - 1, context.screen.screen_cols,
             context.colors.text, context.colors.mark, std::move(name), FILE_SCROLL_STEP),
      file_context(context) {
  eol = context.file_system.line_end();
}

bool EBUF::load() {
  // Noted before the read, so that a change made while it is read shows at the next save.
  note_file_on_disk(*this);
  // Read through load_file itself, not BUFFER::load: only its result tells a file read in part.
  const LOAD_SIZES sizes{.processors = file_context.buffer_context.processors};
  const LOAD_RESULT result = load_file(file_context.file_system, name, rows, eof_mark, eol, sizes);
  is_new = !opened(result);
  unread_file = read_in_part(result) ? name : std::string();
  tell_of_partial_read(result);
  // When an earlier run ended with this file changed, the user hears of its copy before editing.
  if (result == LOAD_RESULT::LOADED || result == LOAD_RESULT::NOT_FOUND) {
    tell_of_emergency_copy(*this);
  }
  return result == LOAD_RESULT::LOADED;
}

bool EBUF::take_text(STREAM_TEXT text) {
  rows = std::move(text.rows);
  eof_mark = text.eof_mark;
  eol = std::move(text.eol);
  tell_of_partial_read(text.result);
  return text.result == LOAD_RESULT::LOADED;
}

void EBUF::tell_of_partial_read(LOAD_RESULT result) {
  if (result == LOAD_RESULT::READ_FAILED)
    message("file could not be read to its end", MESSAGE_KIND::FAILURE);
  if (result == LOAD_RESULT::TOO_LARGE)
    message("file has a line of 2 GiB or more, or too many lines", MESSAGE_KIND::FAILURE);
}

void EBUF::put_text(int screen_row, int screen_col, uint32_t color, std::string_view text,
                    std::string_view text_before) {
  if (!is_current()) return;
  file_context.screen.put_cells(screen_row, screen_col, static_cast<uint16_t>(color), text,
                                text_before);
}

void EBUF::message(std::string_view text, MESSAGE_KIND kind) {
  file_context.status_line.post_message(text, kind);
}

char EBUF::ask(std::string_view prompt) {
  EDIT_BOX box(file_context, prompt);
  return prompt_key(box);
}

void EBUF::set_cursor_size(int percent) {
  file_context.screen.set_console_cursor(percent);
}

void EBUF::place_cursor(int screen_row, int screen_col, int row, int col) {
  if (!is_current()) return;
  file_context.screen.set_cursor_position(screen_row, screen_col);
  file_context.status_line.show_location(location_text(row, col));
}

void EBUF::resize(int32_t console_rows, int32_t console_cols) {
  file_context.colors = COLORS::derived_from(file_context.screen.screen_attr);
  text_color = file_context.colors.text;
  mark_color = file_context.colors.mark;
  BUFFER::resize(console_rows - 1, console_cols);
  if (is_current()) {
    file_context.status_line.lay_out(console_cols);
    draw();
  }
}

std::string file_title(const EBUF& buffer, TITLE_NAME name) {
  FILE_SYSTEM& file_system = buffer.file_context.file_system;
  const std::string part = file_part(file_system, buffer.name);
  const std::string& named = name == TITLE_NAME::WHOLE_PATH ? buffer.name : part;
  std::string title = part.empty() ? "new file" : named;
  const char separator = file_system.syntax().separator;
  const std::string documents = separator + std::string("My Documents") + separator;
  if (const std::size_t found = title.find(documents); found != std::string::npos) {
    title.erase(0, found + documents.size());
  }
  if (buffer.changes != 0) title += "*";
  if (buffer.is_new && !part.empty()) title += " (new)";
  return title;
}

std::string location_text(int row, int col) {
  char text[64];
  std::snprintf(text, sizeof text, " line: %-4lld col: %lld", static_cast<long long>(row) + 1,
                static_cast<long long>(col) + 1);
  return text;
}

}  // namespace tazel
