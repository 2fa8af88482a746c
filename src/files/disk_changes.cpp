#include "files/disk_changes.h"

#include <span>
#include <utility>
#include <vector>

#include "files/file_list.h"

namespace tazel {

namespace {

// How much of each end of a file its sample reads; a file up to twice this is read whole.
constexpr std::size_t SAMPLE_BLOCK = 32 * 1024;

// FNV-1a, 64 bits.
uint64_t hashed(uint64_t hash, std::span<const char> bytes) {
  for (const char byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * 1099511628211u;
  return hash;
}

// A hash of the file's size and of its first and last blocks; empty when it cannot be read.
std::optional<uint64_t> content_sample(FILE_SYSTEM& file_system, const std::string& name) {
  const OPENED_FILE opened = file_system.open_for_reading(name);
  if (!opened.reader) return std::nullopt;
  const uint64_t size = opened.reader->size();
  uint64_t hash =
      hashed(14695981039346656037u, std::span(reinterpret_cast<const char*>(&size), sizeof size));
  using PART = std::pair<uint64_t, std::size_t>;  // an offset and a length
  const std::vector<PART> parts =
      size <= 2 * SAMPLE_BLOCK
          ? std::vector<PART>{{0, static_cast<std::size_t>(size)}}
          : std::vector<PART>{{0, SAMPLE_BLOCK}, {size - SAMPLE_BLOCK, SAMPLE_BLOCK}};
  for (const auto& [offset, length] : parts) {
    std::vector<char> bytes(length);
    const std::optional<std::size_t> got = opened.reader->read_at(offset, bytes);
    if (!got) return std::nullopt;
    hash = hashed(hash, std::span(bytes.data(), *got));
  }
  return hash;
}

// The sample, where the file's times cannot tell a change within the same second.
std::optional<uint64_t> sample_if_coarse(FILE_SYSTEM& file_system, const std::string& name,
                                         const std::optional<FILE_IDENTITY>& identity) {
  if (!identity || !identity->coarse_times) return std::nullopt;
  return content_sample(file_system, name);
}

// A question about a file is asked over that file: saving every file may come to one that is
// not the current file, which then becomes current.
void show_file(FILE_LIST& list, EBUF& buffer) {
  const std::size_t index = list.index_of(buffer);
  if (index == list.size() || index == list.current_index()) return;
  list.set_current(index);
  list.show(buffer);
}

}  // namespace

DISK_CHANGE disk_change(const EBUF& buffer) {
  FILE_SYSTEM& file_system = buffer.file_context.file_system;
  const std::optional<FILE_IDENTITY> now = file_system.identity(buffer.name);
  const bool same_name = buffer.name == buffer.on_disk.name;
  if (now == buffer.on_disk.identity) {
    const bool same = !same_name || !buffer.on_disk.sample ||
                      sample_if_coarse(file_system, buffer.name, now) == buffer.on_disk.sample;
    return same ? DISK_CHANGE::NONE : DISK_CHANGE::CHANGED;
  }
  if (same_name) return DISK_CHANGE::CHANGED;
  return now ? DISK_CHANGE::OTHER_FILE : DISK_CHANGE::NONE;
}

void note_file_on_disk(EBUF& buffer, std::optional<FILE_IDENTITY> written) {
  FILE_SYSTEM& file_system = buffer.file_context.file_system;
  const std::optional<FILE_IDENTITY> identity =
      written ? written : file_system.identity(buffer.name);
  buffer.on_disk = {buffer.name, identity, sample_if_coarse(file_system, buffer.name, identity)};
}

bool link_put_in_its_place(const EBUF& buffer) {
  const std::optional<FILE_IDENTITY> now = buffer.file_context.file_system.identity(buffer.name);
  const std::optional<FILE_IDENTITY>& seen = buffer.on_disk.identity;
  return now && now->symbolic_link && buffer.name == buffer.on_disk.name &&
         !(seen && seen->symbolic_link);
}

bool may_overwrite(FILE_LIST& list, EBUF& buffer) {
  const DISK_CHANGE change = disk_change(buffer);
  if (change == DISK_CHANGE::NONE) return true;
  show_file(list, buffer);
  if (buffer.ask(change == DISK_CHANGE::CHANGED ? "file changed on disk, overwrite [yn]? "
                                                : "file exists, overwrite [yn]? ") == 'y') {
    return true;
  }
  buffer.message("file not saved", MESSAGE_KIND::NORMAL);
  return false;
}

bool notice_change_on_disk(EBUF& buffer) {
  if (buffer.changes != 0 || buffer.name.empty() || disk_change(buffer) != DISK_CHANGE::CHANGED) {
    return false;
  }
  buffer.message("file changed on disk", MESSAGE_KIND::FAILURE);
  return true;
}

}  // namespace tazel
