#include "files/ebuf.h"

#include <algorithm>
#include <cstdio>

#include "boxes/edit_box.h"
#include "files/disk_changes.h"
#include "files/emergency_copies.h"
#include "files/file_list.h"
#include "files/paths.h"
#include "files/writer.h"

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
  // Seen before it is read: a change made while it is read shows as a change at the next save.
  note_file_on_disk(*this);
  // The loader's own result, not BUFFER's yes or no, tells a file read only in part.
  const LOAD_SIZES sizes{.processors = file_context.buffer_context.processors};
  const LOAD_RESULT result = load_file(file_context.file_system, name, rows, eof_mark, eol, sizes);
  is_new = !opened(result);
  unread_file = read_in_part(result) ? name : std::string();
  tell_of_partial_read(result);
  // An earlier run had to end with this file changed: the user should know before editing on.
  if (result == LOAD_RESULT::LOADED || result == LOAD_RESULT::NOT_FOUND) {
    tell_of_emergency_copy(*this);
  }
  if (result != LOAD_RESULT::LOADED) return false;
  // Only a row that is still there: a view restored past the end would show no text at all.
  const POSITION* remembered = file_context.position_memory.find(name);
  if (remembered != nullptr && remembered->cursor.row >= 0 &&
      remembered->cursor.row < rows.size() && remembered->cursor.col >= 0 &&
      remembered->origin.row >= 0 && remembered->origin.col >= 0) {
    cursor = remembered->cursor;
    origin = remembered->origin;
  }
  return true;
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

// Only the current file owns the screen. A command sent to every file (Insert) still makes the
// others follow their cursor, and what they drew would stand over the current file's text.
bool EBUF::is_current() const {
  const FILE_LIST& list = file_context.file_list;
  return !list.empty() && &list.current_file() == this;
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
    make_current(*this);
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

void make_current(EBUF& buffer) {
  std::vector<EBUF*>& recent = buffer.file_context.file_list.recent;
  std::erase(recent, &buffer);
  recent.insert(recent.begin(), &buffer);
  buffer.draw();
}

void remember_position(const EBUF& buffer) {
  if (buffer.is_new) return;
  buffer.file_context.position_memory.remember({buffer.name, buffer.cursor, buffer.origin});
}

namespace {

// Whether the buffer may be written under its name at all, the user asked where it would write
// over something it has not seen.
bool may_save(EBUF& buffer) {
  if (!buffer.unread_file.empty() && buffer.name == buffer.unread_file) {
    buffer.message("file was not read in full, save it under another name", MESSAGE_KIND::FAILURE);
    return false;
  }
  return may_overwrite(buffer);
}

bool write_buffer(EBUF& buffer) {
  FILE_SYSTEM& file_system = buffer.file_context.file_system;
  const std::unique_ptr<FILE_WRITER> out = link_put_in_its_place(buffer)
                                               ? file_system.replace_name(buffer.name)
                                               : file_system.replace_file(buffer.name);
  const SAVE_RESULT result = save_file(out.get(), buffer.rows, buffer.eof_mark);
  switch (result) {
    case SAVE_RESULT::SAVED:
      buffer.clear_undo();
      buffer.changes = 0;
      buffer.is_new = false;
      note_file_on_disk(buffer, out->written_identity());
      buffer.message("save successful", MESSAGE_KIND::NORMAL);
      return true;
    case SAVE_RESULT::INCOMPLETE:
      // What is on disk now is this editor's own half-written file: saving over it again needs
      // no question.
      note_file_on_disk(buffer, out->written_identity());
      buffer.message("save failed, the file on disk is incomplete", MESSAGE_KIND::FAILURE);
      return false;
    case SAVE_RESULT::NOT_SAVED:
      break;
  }
  buffer.message("save failed", MESSAGE_KIND::FAILURE);
  return false;
}

}  // namespace

bool save_buffer(EBUF& buffer) {
  return may_save(buffer) && write_buffer(buffer);
}

bool save_with_progress(EBUF& buffer) {
  if (!may_save(buffer)) return false;
  CURSOR_SAVE cursor_save(buffer.file_context.screen);
  show_progress(buffer.file_context, "saving...");
  return write_buffer(buffer);
}

}  // namespace tazel
