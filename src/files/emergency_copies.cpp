#include "files/emergency_copies.h"

#include <algorithm>
#include <new>
#include <vector>

#include "boxes/status_line.h"
#include "files/paths.h"
#include "files/writer.h"

namespace tazel {

namespace {

// More copies of one file than anyone keeps: the search for a free name stops there.
constexpr int MOST_COPIES = 1000;
// The longest name a folder takes, in bytes, on the systems the editor runs on.
constexpr std::size_t LONGEST_NAME = 255;
// What a copy's name has at its end while the copy is written.
constexpr std::string_view UNFINISHED_MARK = "-unfinished";
// The longest name of a file that its copy's name starts with: room is left for the suffix,
// the unfinished mark and a number (".999").
constexpr std::size_t LONGEST_PART =
    LONGEST_NAME - EMERGENCY_SUFFIX.size() - UNFINISHED_MARK.size() - 4;
constexpr std::size_t HASH_DIGITS = 8;

// FNV-1a: the same in every run and on every system.
uint32_t hash_of(std::string_view bytes) {
  uint32_t hash = 2166136261u;
  for (const char byte : bytes) hash = (hash ^ static_cast<uint8_t>(byte)) * 16777619u;
  return hash;
}

// The file's name as its copy's name starts: the name itself, or a name too long for the
// suffix cut short at the start of a character, then "~" and a hash of the whole name, so that
// two long names that start alike keep apart.
std::string copy_part(std::string_view part) {
  if (part.size() <= LONGEST_PART) return std::string(part);
  std::size_t cut = LONGEST_PART - 1 - HASH_DIGITS;
  while (cut > 0 && (static_cast<uint8_t>(part[cut]) & 0xC0) == 0x80) --cut;
  std::string shortened(part.substr(0, cut));
  shortened += '~';
  const uint32_t hash = hash_of(part);
  for (int digit = HASH_DIGITS - 1; digit >= 0; --digit) {
    shortened += "0123456789abcdef"[(hash >> (4 * digit)) & 0xF];
  }
  return shortened;
}

std::string numbered(const std::string& base, int number) {
  return number == 0 ? base : base + "." + std::to_string(number);
}

// The name of the first copy of the file beside it; empty for a buffer without a name.
std::string base_beside(FILE_SYSTEM& file_system, const std::string& name) {
  const std::string part = file_part(file_system, name);
  if (part.empty()) return {};
  return name.substr(0, name.size() - part.size()) + copy_part(part) +
         std::string(EMERGENCY_SUFFIX);
}

// The name of the first copy of the file in the folder (UNNAMED_COPY for a buffer without a
// name).
std::string base_in(FILE_SYSTEM& file_system, const std::string& folder, const std::string& name) {
  const std::string part = file_part(file_system, name);
  return joined_path(file_system.syntax(), folder,
                     copy_part(part.empty() ? UNNAMED_COPY : part) + std::string(EMERGENCY_SUFFIX));
}

// The folder where copies go that cannot go beside their file, made when asked to.
std::string own_folder(FILE_CONTEXT& context, MISSING_FOLDER missing) {
  std::string folder = context.own_folder ? context.own_folder(missing) : std::string();
  return folder.empty() ? context.file_system.current_directory() : folder;
}

struct FOUND_COPY {
  std::string name;
  int number = 0;
  FILE_IDENTITY identity;
};

// Every copy of that base there is, gaps in the numbers passed over, in the order of their
// numbers.
std::vector<FOUND_COPY> copies_of(FILE_SYSTEM& file_system, const std::string& base) {
  std::vector<FOUND_COPY> found;
  for (int number = 0; number < MOST_COPIES; ++number) {
    std::string copy = numbered(base, number);
    if (const std::optional<FILE_IDENTITY> identity = file_system.identity(copy)) {
      found.push_back({std::move(copy), number, *identity});
    }
  }
  return found;
}

// Writes the rows under a name of their own, then gives that file the first free name of the
// run base, base.1, base.2, ... after the last copy there is (so that the highest number is the
// newest), never over anything: a copy cut short (a SIGKILL soon after the signal to end) never
// stands under a copy's name. False when no file could be made there or the writing failed (a
// copy written in part goes again).
bool write_copy(FILE_SYSTEM& file_system, const EBUF& buffer, const std::string& base) {
  std::string unfinished;
  NEW_FILE copy;
  for (int number = 0; number < MOST_COPIES && copy.outcome != CREATION::CREATED; ++number) {
    unfinished = numbered(base + std::string(UNFINISHED_MARK), number);
    copy = file_system.create_new_file(unfinished);
    if (copy.outcome == CREATION::FAILED) return false;
  }
  if (copy.outcome != CREATION::CREATED ||
      !write_rows(*copy.writer, buffer.rows, buffer.eof_mark) || !copy.writer->commit()) {
    return false;
  }
  const std::vector<FOUND_COPY> existing = copies_of(file_system, base);
  const int after_last = existing.empty() ? 0 : existing.back().number + 1;
  for (int tried = 0; tried < MOST_COPIES; ++tried) {
    const CREATION moved = file_system.move_to_new_name(
        unfinished, numbered(base, (after_last + tried) % MOST_COPIES));
    if (moved == CREATION::CREATED) return true;
    if (moved == CREATION::FAILED) break;
  }
  file_system.delete_file(unfinished);
  return false;
}

bool keep(FILE_CONTEXT& context, const EBUF& buffer) {
  FILE_SYSTEM& file_system = context.file_system;
  const std::string beside = base_beside(file_system, buffer.name);
  if (!beside.empty() && write_copy(file_system, buffer, beside)) return true;
  return write_copy(file_system, buffer,
                    base_in(file_system, own_folder(context, MISSING_FOLDER::MAKE), buffer.name));
}

}  // namespace

std::vector<std::string> keep_changed_buffers(const FILE_LIST& list) {
  FILE_CONTEXT& context = list.file_context;
  std::vector<std::pair<uint64_t, const EBUF*>> changed;
  for (const std::unique_ptr<EBUF>& file : list.buffers) {
    if (file->changes != 0) changed.emplace_back(text_size(file->rows), file.get());
  }
  std::stable_sort(changed.begin(), changed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> lost;
  lost.reserve(changed.size());
  for (const auto& [size, buffer] : changed) {
    // Memory may be short on the way out: a copy it stops does not stop the others.
    try {
      if (!keep(context, *buffer)) lost.push_back(buffer->name);
    } catch (const std::bad_alloc&) {
      lost.push_back(buffer->name);
    }
  }
  return lost;
}

std::optional<std::string> emergency_copy_of(FILE_CONTEXT& context, std::string_view name) {
  FILE_SYSTEM& file_system = context.file_system;
  const std::string file(name);
  std::vector<FOUND_COPY> found;
  if (const std::string beside = base_beside(file_system, file); !beside.empty()) {
    found = copies_of(file_system, beside);
  }
  std::vector<FOUND_COPY> kept_apart = copies_of(
      file_system, base_in(file_system, own_folder(context, MISSING_FOLDER::LEAVE), file));
  found.insert(found.end(), kept_apart.begin(), kept_apart.end());
  if (found.empty()) return std::nullopt;
  // The last of equals: the higher number, and the own folder's, were written later.
  const FOUND_COPY* newest = &found.front();
  for (const FOUND_COPY& copy : found) {
    if (copy.identity.modified >= newest->identity.modified) newest = &copy;
  }
  return newest->name;
}

bool tell_of_emergency_copy(EBUF& buffer) {
  FILE_SYSTEM& file_system = buffer.file_context.file_system;
  const std::optional<std::string> copy = emergency_copy_of(buffer.file_context, buffer.name);
  if (!copy) return false;
  // A copy beside its file is named by its name alone, one kept elsewhere by its whole path.
  const PATH_SYNTAX syntax = file_system.syntax();
  const bool beside = !buffer.name.empty() &&
                      directory_prefix(syntax, *copy) == directory_prefix(syntax, buffer.name);
  // A long name keeps its end, where the suffix and the number are.
  const std::string said = "emergency copy found: ";
  const int32_t room =
      buffer.file_context.status_line.status_message.width - static_cast<int32_t>(said.size());
  const std::string name = beside ? file_part(file_system, *copy) : *copy;
  buffer.message(said + (room > 3 ? end_fitted(name, room, buffer.context.utf8_characters) : name),
                 MESSAGE_KIND::FAILURE);
  buffer.file_context.status_request = STATUS_NOTHING;
  return true;
}

}  // namespace tazel
