#include "files/file_list.h"

#include <algorithm>

#include "boxes/edit_box.h"
#include "files/disk_changes.h"
#include "files/paths.h"
#include "files/writer.h"

namespace tazel {

void FILE_LIST::set_current(std::size_t index) {
  current = index;
  mark_current();
}

void FILE_LIST::show(EBUF& buffer) {
  std::erase(recent, &buffer);
  recent.insert(recent.begin(), &buffer);
  buffer.draw();
}

std::size_t FILE_LIST::index_of(const EBUF& buffer) const {
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    if (buffers[i].get() == &buffer) return i;
  }
  return buffers.size();
}

EBUF& FILE_LIST::append(std::unique_ptr<EBUF> buffer) {
  buffers.push_back(std::move(buffer));
  mark_current();
  return *buffers.back();
}

void FILE_LIST::close(std::size_t index) {
  std::unique_ptr<EBUF> closing = std::move(buffers.at(index));
  buffers.erase(buffers.begin() + static_cast<std::ptrdiff_t>(index));
  drop(std::move(closing));
  current = 0;
  if (!recent.empty() && index_of(*recent.front()) < buffers.size()) {
    current = index_of(*recent.front());
  }
  mark_current();
}

void FILE_LIST::delete_all() {
  for (std::unique_ptr<EBUF>& file : buffers) drop(std::move(file));
  buffers.clear();
  current = 0;
}

void FILE_LIST::remember_position(const EBUF& buffer) {
  if (buffer.is_new) return;
  position_memory.remember({buffer.name, buffer.cursor, buffer.origin});
}

void FILE_LIST::mark_current() {
  for (std::size_t i = 0; i < buffers.size(); ++i) buffers[i]->current = i == current;
}

void FILE_LIST::drop(std::unique_ptr<EBUF> buffer) {
  remember_position(*buffer);
  std::erase(recent, buffer.get());
}

namespace {

// Only a row that is still there: a view restored past the end would show no text at all.
void restore_position(const POSITION_MEMORY& memory, EBUF& buffer) {
  const POSITION* remembered = memory.find(buffer.name);
  if (remembered != nullptr && remembered->cursor.row >= 0 &&
      remembered->cursor.row < buffer.rows.size() && remembered->cursor.col >= 0 &&
      remembered->origin.row >= 0 && remembered->origin.col >= 0) {
    buffer.cursor = remembered->cursor;
    buffer.origin = remembered->origin;
  }
}

// Whether the buffer may be written under its name at all, the user asked where it would write
// over something it has not seen.
bool may_save(FILE_LIST& list, EBUF& buffer) {
  if (!buffer.unread_file.empty() && buffer.name == buffer.unread_file) {
    buffer.message("file was not read in full, save it under another name", MESSAGE_KIND::FAILURE);
    return false;
  }
  return may_overwrite(list, buffer);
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

bool open_file(FILE_LIST& list, std::string_view path) {
  const std::string name = full_path(list.file_context.file_system, path);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list.buffers[i]->name == name) {
      list.set_current(i);
      return true;
    }
  }
  EBUF& buffer = list.append(std::make_unique<EBUF>(list.file_context, name));
  list.set_current(list.size() - 1);
  if (!buffer.load()) return false;
  restore_position(list.position_memory, buffer);
  return true;
}

bool is_new_file_as_asked(const EBUF& buffer) {
  FILE_SYSTEM& file_system = buffer.file_context.file_system;
  return buffer.is_new && buffer.unread_file.empty() &&
         is_directory(file_system, directory_of(file_system, buffer.name));
}

bool save_buffer(FILE_LIST& list, EBUF& buffer) {
  return may_save(list, buffer) && write_buffer(buffer);
}

bool save_with_progress(FILE_LIST& list, EBUF& buffer) {
  if (!may_save(list, buffer)) return false;
  CURSOR_SAVE cursor_save(buffer.file_context.screen);
  show_progress(buffer.file_context, "saving...");
  return write_buffer(buffer);
}

bool save_named(FILE_LIST& list, EBUF& buffer) {
  return (!buffer.name.empty() || change_output_name(list, buffer)) &&
         save_with_progress(list, buffer);
}

bool save_all(FILE_LIST& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    EBUF& buffer = *list.buffers[i];
    if (buffer.changes == 0) continue;
    const bool saved = save_named(list, buffer);
    if (!saved) {
      list.set_current(i);
      list.show(buffer);
      return false;
    }
  }
  return true;
}

std::size_t changed_files(const FILE_LIST& list) {
  return static_cast<std::size_t>(
      std::count_if(list.buffers.begin(), list.buffers.end(),
                    [](const auto& file) { return file->changes != 0; }));
}

bool change_output_name(FILE_LIST& list, EBUF& buffer) {
  FILE_CONTEXT& context = buffer.file_context;
  HISTORY offered;
  if (!buffer.name.empty()) offered.push_back(buffer.name);
  std::string answer;
  {
    EDIT_BOX box(context, "new output filename: ");
    answer = prompt_line(box, offered);
  }
  if (answer.empty() || answer == CANCELLED) return false;
  const std::string name =
      full_path(context.file_system, with_home_folder(context.file_system, answer));
  for (const std::unique_ptr<EBUF>& other : list.buffers) {
    if (other.get() != &buffer && other->name == name) {
      context.status_line.post_message("that file is being edited", MESSAGE_KIND::FAILURE);
      return false;
    }
  }
  if (name != buffer.name) {
    ++buffer.changes;
    buffer.name = name;
  }
  context.status_request = STATUS_PATH;
  return true;
}

}  // namespace tazel
