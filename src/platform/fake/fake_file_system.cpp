#include "platform/fake/fake_file_system.h"

#include <algorithm>
#include <cstring>

#include "platform/latched_writer.h"

namespace tazel {

namespace {

char lower_case(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte;
}

// "*" and "?" are the wildcards, on both systems; every other byte stands for itself.
bool wildcard_matches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    for (std::size_t skip = 0; skip <= name.size(); ++skip) {
      if (wildcard_matches(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  return (pattern[0] == '?' || pattern[0] == name[0]) &&
         wildcard_matches(pattern.substr(1), name.substr(1));
}

}  // namespace

// Serves reads from the contents the file had when it was opened, with its fault.
class FAKE_FILE_SYSTEM::READER : public FILE_READER {
 public:
  READER(std::shared_ptr<const std::string> bytes, std::optional<FAULT> fault)
      : bytes_(std::move(bytes)), fault_(fault) {}
  uint64_t size() const override {
    return fault_ && fault_->kind == READ_FAULT::GREW ? fault_->from : bytes_->size();
  }
  std::optional<std::size_t> read_at(uint64_t offset, std::span<char> bytes) override {
    uint64_t end = bytes_->size();
    if (fault_ && fault_->kind != READ_FAULT::GREW && offset + bytes.size() > fault_->from) {
      if (fault_->kind == READ_FAULT::FAILS) return std::nullopt;
      end = std::min(end, fault_->from);
    }
    if (offset >= end) return 0;
    const std::size_t count = std::min<std::size_t>(bytes.size(), end - offset);
    std::memcpy(bytes.data(), bytes_->data() + offset, count);
    return count;
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::optional<FAULT> fault_;
};

// Keeps the bytes until commit, then gives them to the file of that name; a file written in
// place takes each write at once, and a new file is there from the start and goes again unless
// committed.
class FAKE_FILE_SYSTEM::WRITTEN_FILE {
 public:
  // REPLACE_LINK: the name was a symbolic link, which the new file takes the place of.
  enum class MODE : uint8_t { REPLACE, REPLACE_LINK, IN_PLACE, NEW };
  // The name is the one the writing was asked for, the path the file it reaches.
  WRITTEN_FILE(FAKE_FILE_SYSTEM& files, std::string path, MODE mode, std::string name = {})
      : files_(files),
        path_(std::move(path)),
        name_(name.empty() ? path_ : std::move(name)),
        mode_(mode) {
    if (mode_ != MODE::NEW) files_.last_replacement = REPLACEMENT{path_};
  }
  WRITTEN_FILE(const WRITTEN_FILE&) = delete;
  WRITTEN_FILE& operator=(const WRITTEN_FILE&) = delete;

  bool reserve(uint64_t) { return mode_ != MODE::IN_PLACE || !files_.failing_reserve; }
  bool put(std::string_view bytes) {
    const bool fails = ++writes_ == files_.failing_write;
    if (mode_ != MODE::NEW) files_.last_replacement.writes = writes_;
    if (fails) return false;
    bytes_ += bytes;
    if (mode_ == MODE::IN_PLACE) {
      const std::string old = files_.contents(path_).value_or("");
      files_.change_file(path_, bytes_ + old.substr(std::min(bytes_.size(), old.size())));
    }
    return true;
  }
  bool finish() {
    if (files_.on_commit) files_.on_commit();
    if (files_.failing_commit) return false;
    if (mode_ == MODE::REPLACE_LINK) {
      files_.aliases_.erase(files_.key_of(path_));
      files_.symbolic_links_.erase(files_.key_of(path_));
    }
    if (mode_ == MODE::REPLACE || mode_ == MODE::REPLACE_LINK) {
      files_.add_file(path_, bytes_);
    } else {
      files_.change_file(path_, bytes_);
    }
    if (mode_ != MODE::NEW) files_.last_replacement.committed = true;
    written_ = files_.identity(name_);
    if (files_.after_commit) files_.after_commit();
    return true;
  }
  void abandon() {
    if (mode_ == MODE::NEW) files_.delete_file(path_);
  }
  bool in_place() const { return mode_ == MODE::IN_PLACE; }
  std::optional<FILE_IDENTITY> written_identity() const { return written_; }

 private:
  FAKE_FILE_SYSTEM& files_;
  std::string path_;
  std::string name_;
  std::optional<FILE_IDENTITY> written_;
  MODE mode_;
  std::string bytes_;
  int32_t writes_ = 0;
};

FAKE_FILE_SYSTEM::FAKE_FILE_SYSTEM(PATH_SYNTAX syntax, std::string current)
    : syntax_(syntax), current_(std::move(current)) {
  add_directory(current_);
}

std::string FAKE_FILE_SYSTEM::spelled(std::string_view path) const {
  std::string result(path);
  if (windows()) std::replace(result.begin(), result.end(), '/', syntax_.separator);
  return result;
}

std::string FAKE_FILE_SYSTEM::without_trailing_separator(std::string_view path) const {
  std::string result = spelled(path);
  while (result.size() > 1 && result.back() == syntax_.separator &&
         !(windows() && result.size() == 3 && result[1] == ':')) {
    result.pop_back();
  }
  return result;
}

std::string FAKE_FILE_SYSTEM::key_of(std::string_view path) const {
  std::string key = without_trailing_separator(path);
  if (windows()) {
    for (char& byte : key) byte = lower_case(byte);
  }
  return key;
}

std::string FAKE_FILE_SYSTEM::parent_of(std::string_view path) const {
  const std::string whole = without_trailing_separator(path);
  const std::size_t last = whole.find_last_of(syntax_.separator);
  if (last == std::string::npos) return {};
  const bool root = windows() ? last == 2 && whole[1] == ':' : last == 0;
  return whole.substr(0, root ? last + 1 : last);
}

FAKE_FILE_SYSTEM::ENTRY& FAKE_FILE_SYSTEM::add(std::string_view path) {
  const std::string key = key_of(path);
  const std::string parent = parent_of(path);
  if (!parent.empty() && key_of(parent) != key && !entries_.contains(key_of(parent))) {
    add_directory(parent);
  }
  ENTRY& entry = entries_[key] =
      ENTRY{.path = without_trailing_separator(path), .bytes = nullptr, .fault = std::nullopt};
  entry.id = ++files_made_;
  entry.version = ++clock_;
  return entry;
}

void FAKE_FILE_SYSTEM::add_file(std::string_view path, std::string_view bytes) {
  add(path).bytes = std::make_shared<const std::string>(bytes);
}

void FAKE_FILE_SYSTEM::add_directory(std::string_view path) {
  add(path).directory = true;
}

void FAKE_FILE_SYSTEM::hide(std::string_view path) {
  if (ENTRY* entry = lookup(path)) entry->hidden = true;
}

void FAKE_FILE_SYSTEM::add_alias(std::string_view alias, std::string_view target) {
  aliases_[key_of(alias)] = key_of(target);
}

void FAKE_FILE_SYSTEM::add_symbolic_link(std::string_view link, std::string_view target) {
  delete_file(link);
  add_alias(link, target);
  symbolic_links_.insert(key_of(link));
}

void FAKE_FILE_SYSTEM::change_file(std::string_view path, std::string_view bytes) {
  ENTRY* entry = lookup(path);
  if (entry == nullptr || entry->directory) return add_file(path, bytes);
  entry->bytes = std::make_shared<const std::string>(bytes);
  entry->version = ++clock_;
}

FAKE_FILE_SYSTEM::ENTRY* FAKE_FILE_SYSTEM::find(std::string_view path) {
  std::string key = key_of(path);
  for (const auto& [alias, target] : aliases_) {
    if (key == alias || key.starts_with(alias + syntax_.separator)) {
      key = target + key.substr(alias.size());
      break;
    }
  }
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

FAKE_FILE_SYSTEM::ENTRY* FAKE_FILE_SYSTEM::lookup(std::string_view path) {
  const std::optional<FULL_PATH_NAME> full = full_path_name(path);
  return full ? find(full->path) : nullptr;
}

std::optional<std::string> FAKE_FILE_SYSTEM::contents(std::string_view path) {
  const ENTRY* entry = lookup(path);
  if (entry == nullptr || entry->directory) return std::nullopt;
  return *entry->bytes;
}

void FAKE_FILE_SYSTEM::fault_reads(std::string_view path, uint64_t from, READ_FAULT fault) {
  entries_.at(key_of(path)).fault = FAULT{from, fault};
}

std::optional<FULL_PATH_NAME> FAKE_FILE_SYSTEM::full_path_name(std::string_view typed) {
  if (typed.empty()) return std::nullopt;
  const char separator = syntax_.separator;
  const std::string spelling = spelled(typed);
  const std::string_view path = spelling;
  std::string root;
  std::string rest;
  if (windows() && path.size() >= 2 && path[1] == ':') {
    root = std::string(path.substr(0, 2)) + separator;
    rest = path.substr(2);
  } else if (path[0] == separator) {
    root = windows() ? current_.substr(0, 3) : std::string(1, separator);
    rest = path;
  } else {
    root = windows() ? current_.substr(0, 3) : std::string(1, separator);
    rest = current_.substr(root.size()) + separator + std::string(path);
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = rest.find(separator, start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  FULL_PATH_NAME full{root, std::string::npos};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) full.path += separator;
    if (i + 1 == parts.size()) full.last_component = full.path.size();
    full.path += parts[i];
  }
  if (path.back() == separator && !parts.empty()) {
    full.path += separator;
    full.last_component = std::string::npos;
  }
  return full;
}

// A relative name stays relative on Windows, as GetLongPathName gives it, and is resolved on
// POSIX, as realpath does.
std::optional<std::string> FAKE_FILE_SYSTEM::long_path_name(std::string_view path) {
  const ENTRY* entry = lookup(path);
  if (entry == nullptr) return std::nullopt;
  std::string result = entry->path;
  const std::string here = without_trailing_separator(current_) + syntax_.separator;
  const bool relative = path[0] != syntax_.separator && !(path.size() >= 2 && path[1] == ':');
  if (windows() && relative && result.starts_with(here)) result.erase(0, here.size());
  if (!path.empty() && path.back() == syntax_.separator && result.back() != syntax_.separator) {
    result += syntax_.separator;
  }
  return result;
}

bool FAKE_FILE_SYSTEM::is_directory(std::string_view path) {
  const ENTRY* entry = lookup(path);
  return entry != nullptr && entry->directory;
}

bool FAKE_FILE_SYSTEM::hidden(const ENTRY& entry, std::string_view name) const {
  return windows() ? entry.hidden : name.starts_with('.');
}

bool FAKE_FILE_SYSTEM::matches(std::string_view pattern, std::string_view name) const {
  return wildcard_matches(pattern, name);
}

std::vector<std::string> FAKE_FILE_SYSTEM::list_directory(std::string_view pattern) {
  std::vector<std::string> names;
  const std::optional<FULL_PATH_NAME> full = full_path_name(pattern);
  if (!full || full->last_component == std::string::npos) return names;
  const std::string directory = key_of(full->path.substr(0, full->last_component));
  std::string wanted = full->path.substr(full->last_component);
  if (windows()) {
    for (char& byte : wanted) byte = lower_case(byte);
  }
  for (const auto& [key, entry] : entries_) {
    if (key == directory || key_of(parent_of(entry.path)) != directory) continue;
    const std::string name = entry.path.substr(entry.path.find_last_of(syntax_.separator) + 1);
    if (hidden(entry, name) ||
        !matches(wanted, windows() ? key.substr(key.size() - name.size()) : name))
      continue;
    names.push_back(entry.directory ? name + syntax_.separator : name);
  }
  // As the POSIX file system sorts them: folders with their separator.
  if (!windows()) std::sort(names.begin(), names.end());
  return names;
}

bool FAKE_FILE_SYSTEM::change_directory(std::string_view path) {
  if (path.empty() || !is_directory(path)) return false;
  current_ = full_path_name(path)->path;
  return true;
}

std::string FAKE_FILE_SYSTEM::temp_file_name() {
  if (!can_make_temp_files) return {};
  std::string name = current_ + syntax_.separator + "tazel" + std::to_string(++temp_count_);
  add_file(name);
  return name;
}

void FAKE_FILE_SYSTEM::remove_tree(std::string_view path) {
  const std::string top = key_of(without_trailing_separator(path));
  const auto inside = [&](const std::string& key) {
    return key == top || (key.starts_with(top) && key[top.size()] == syntax_.separator);
  };
  std::erase_if(entries_, [&](const auto& entry) { return inside(entry.first); });
}

bool FAKE_FILE_SYSTEM::delete_file(std::string_view path) {
  const std::optional<FULL_PATH_NAME> full = full_path_name(path);
  if (!full) return false;
  const auto found = entries_.find(key_of(full->path));
  if (found == entries_.end() || found->second.directory) return false;
  entries_.erase(found);
  return true;
}

OPENED_FILE FAKE_FILE_SYSTEM::open_for_reading(std::string_view path) {
  const ENTRY* entry = lookup(path);
  if (entry == nullptr) return {};
  if (entry->directory) return {READ_OPENING::NO_TEXT, nullptr};
  return {READ_OPENING::OPENED, std::make_unique<READER>(entry->bytes, entry->fault)};
}

// Only into a folder that is there, and never over a folder; through a symbolic link the file
// it names is written.
std::unique_ptr<FILE_WRITER> FAKE_FILE_SYSTEM::replace_file(std::string_view path) {
  std::string name(path);
  if (unwritable.contains(name) || is_directory(name) || !is_directory(parent_of(name))) {
    return nullptr;
  }
  if (const ENTRY* entry = lookup(name); entry != nullptr) name = entry->path;
  const auto mode =
      written_in_place.contains(name) ? WRITTEN_FILE::MODE::IN_PLACE : WRITTEN_FILE::MODE::REPLACE;
  return std::make_unique<LATCHED_WRITER<WRITTEN_FILE>>(*this, name, mode, std::string(path));
}

std::unique_ptr<FILE_WRITER> FAKE_FILE_SYSTEM::replace_name(std::string_view path) {
  const std::optional<FULL_PATH_NAME> full = full_path_name(path);
  if (!full || !symbolic_links_.contains(key_of(full->path))) return replace_file(path);
  if (unwritable.contains(full->path) || !is_directory(parent_of(full->path))) return nullptr;
  return std::make_unique<LATCHED_WRITER<WRITTEN_FILE>>(*this, full->path,
                                                        WRITTEN_FILE::MODE::REPLACE_LINK);
}

std::optional<FILE_IDENTITY> FAKE_FILE_SYSTEM::identity(std::string_view path) {
  const ENTRY* entry = lookup(path);
  if (entry == nullptr) return std::nullopt;
  const std::optional<FULL_PATH_NAME> full = full_path_name(path);
  return FILE_IDENTITY{.device = 1,
                       .file = entry->id,
                       .size = entry->bytes ? entry->bytes->size() : 0,
                       .modified = coarse_times ? 0 : static_cast<int64_t>(entry->version),
                       .coarse_times = coarse_times,
                       .symbolic_link = symbolic_links_.contains(key_of(full->path))};
}

NEW_FILE FAKE_FILE_SYSTEM::create_new_file(std::string_view path) {
  const std::optional<FULL_PATH_NAME> full = full_path_name(path);
  if (!full) return {};
  if (lookup(full->path) != nullptr || aliases_.contains(key_of(full->path))) {
    return {CREATION::EXISTS, nullptr};
  }
  const std::string folder = parent_of(full->path);
  if (unwritable.contains(folder) || !is_directory(folder)) return {};
  add_file(full->path);
  created.push_back(full->path);
  return {CREATION::CREATED, std::make_unique<LATCHED_WRITER<WRITTEN_FILE>>(
                                 *this, full->path, WRITTEN_FILE::MODE::NEW)};
}

CREATION FAKE_FILE_SYSTEM::move_to_new_name(std::string_view from, std::string_view to) {
  const std::optional<FULL_PATH_NAME> full = full_path_name(to);
  const std::optional<std::string> bytes = contents(from);
  if (!full || !bytes) return CREATION::FAILED;
  if (lookup(full->path) != nullptr || aliases_.contains(key_of(full->path))) {
    return CREATION::EXISTS;
  }
  if (unwritable.contains(parent_of(full->path))) return CREATION::FAILED;
  add_file(full->path, *bytes);
  delete_file(from);
  return CREATION::CREATED;
}

}  // namespace tazel
