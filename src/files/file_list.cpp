#include "files/file_list.h"

#include <algorithm>

#include "boxes/edit_box.h"
#include "files/paths.h"

namespace tazel {

std::size_t FILE_LIST::index_of(const EBUF& buffer) const {
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    if (buffers[i].get() == &buffer) return i;
  }
  return buffers.size();
}

EBUF& FILE_LIST::append(std::unique_ptr<EBUF> buffer) {
  buffers.push_back(std::move(buffer));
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
}

void FILE_LIST::delete_all() {
  for (std::unique_ptr<EBUF>& file : buffers) drop(std::move(file));
  buffers.clear();
  current = 0;
}

void FILE_LIST::drop(std::unique_ptr<EBUF> buffer) {
  remember_position(*buffer);
  std::erase(recent, buffer.get());
}

bool open_file(FILE_CONTEXT& context, std::string_view path) {
  const std::string name = full_path(context.file_system, path);
  FILE_LIST& list = context.file_list;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list.buffers[i]->name == name) {
      list.current = i;
      return true;
    }
  }
  EBUF& buffer = list.append(std::make_unique<EBUF>(context, name));
  list.current = list.size() - 1;
  return buffer.load();
}

bool is_new_file_as_asked(FILE_CONTEXT& context, const EBUF& buffer) {
  return buffer.is_new && buffer.unread_file.empty() &&
         is_directory(context.file_system, directory_of(context.file_system, buffer.name));
}

bool save_all(FILE_CONTEXT& context) {
  FILE_LIST& list = context.file_list;
  for (std::size_t i = 0; i < list.size(); ++i) {
    EBUF& buffer = *list.buffers[i];
    if (buffer.changes == 0) continue;
    const bool saved = save_named(buffer);
    if (!saved) {
      list.current = i;
      make_current(buffer);
      return false;
    }
  }
  return true;
}

bool save_named(EBUF& buffer) {
  return (!buffer.name.empty() || change_output_name(buffer)) && save_with_progress(buffer);
}

std::size_t changed_files(const FILE_LIST& list) {
  return static_cast<std::size_t>(
      std::count_if(list.buffers.begin(), list.buffers.end(),
                    [](const auto& file) { return file->changes != 0; }));
}

bool change_output_name(EBUF& buffer) {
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
  for (const std::unique_ptr<EBUF>& other : context.file_list.buffers) {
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
