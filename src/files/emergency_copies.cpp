#include "files/emergency_copies.h"

#include <algorithm>
#include <new>
#include <vector>

#include "files/file_list.h"
#include "files/paths.h"
#include "files/writer.h"

namespace tazel {

namespace {

// More copies of one file than anyone keeps: the search for a free name stops there.
constexpr int MOST_COPIES = 1000;

std::string numbered(const std::string& base, int number) {
  return number == 0 ? base : base + "." + std::to_string(number);
}

// Writes the rows to the first free name of the run base, base.1, base.2, ...; false when no
// file could be made there or the writing failed (a copy written in part goes again).
bool write_copy(FILE_SYSTEM& file_system, const EBUF& buffer, const std::string& base) {
  for (int number = 0; number < MOST_COPIES; ++number) {
    NEW_FILE copy = file_system.create_new_file(numbered(base, number));
    if (copy.outcome == CREATION::EXISTS) continue;
    if (copy.outcome == CREATION::FAILED) return false;
    return write_rows(*copy.writer, buffer.rows, buffer.eof_mark) && copy.writer->commit();
  }
  return false;
}

bool keep(FILE_CONTEXT& context, const EBUF& buffer, const OWN_FOLDER& own_folder) {
  FILE_SYSTEM& file_system = context.file_system;
  const std::string part = file_part(file_system, buffer.name);
  const std::string suffix(EMERGENCY_SUFFIX);
  if (!part.empty() && write_copy(file_system, buffer, buffer.name + suffix)) return true;
  const std::string name = part.empty() ? std::string(UNNAMED_COPY) : part;
  std::string folder = own_folder();
  if (folder.empty()) folder = file_system.current_directory();
  return write_copy(file_system, buffer, joined_path(file_system.syntax(), folder, name + suffix));
}

uint64_t size_of(const EBUF& buffer) {
  uint64_t size = 0;
  for (int32_t row = 0; row < buffer.rows.size(); ++row) size += buffer.rows.row_size(row);
  return size;
}

}  // namespace

int keep_changed_buffers(FILE_CONTEXT& context, const OWN_FOLDER& own_folder) {
  std::vector<std::pair<uint64_t, const EBUF*>> changed;
  for (const std::unique_ptr<EBUF>& file : context.file_list.buffers) {
    if (file->changes != 0) changed.emplace_back(size_of(*file), file.get());
  }
  std::stable_sort(changed.begin(), changed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  int lost = 0;
  for (const auto& [size, buffer] : changed) {
    // Memory may be short on the way out: a copy it stops does not stop the others.
    try {
      if (!keep(context, *buffer, own_folder)) ++lost;
    } catch (const std::bad_alloc&) {
      ++lost;
    }
  }
  return lost;
}

std::optional<std::string> emergency_copy_of(FILE_SYSTEM& file_system, std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string base = std::string(name) + std::string(EMERGENCY_SUFFIX);
  std::optional<std::string> found;
  for (int number = 0; number < MOST_COPIES; ++number) {
    std::string copy = numbered(base, number);
    if (!file_system.identity(copy)) break;
    found = std::move(copy);
  }
  return found;
}

bool tell_of_emergency_copy(EBUF& buffer) {
  FILE_SYSTEM& file_system = buffer.file_context.file_system;
  const std::optional<std::string> copy = emergency_copy_of(file_system, buffer.name);
  if (!copy) return false;
  buffer.message("emergency copy found: " + file_part(file_system, *copy), MESSAGE_KIND::FAILURE);
  buffer.file_context.status_request = STATUS_NOTHING;
  return true;
}

}  // namespace tazel
