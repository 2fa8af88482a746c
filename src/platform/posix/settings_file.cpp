#include "platform/posix/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "platform/posix/descriptor_writes.h"
#include "platform/posix/temporary_beside.h"

namespace tazel {

namespace {

constexpr std::string_view HEADER = "tazel settings 1\n";
constexpr std::string_view FILE_NAME = "settings";

// Reads "<letter> <number> <number>\n" from the front of the text.
struct RECORD_HEAD {
  char type;
  std::size_t name_length;
  uint64_t second;  // the text's length or the number
};

std::optional<uint64_t> take_number(std::string_view& text, char end) {
  uint64_t value = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || stop == text.data() || stop == text.data() + text.size() ||
      *stop != end) {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(stop - text.data()) + 1);
  return value;
}

std::optional<RECORD_HEAD> take_head(std::string_view& text) {
  if (text.size() < 2 || (text[0] != 't' && text[0] != 'n') || text[1] != ' ') return std::nullopt;
  const char type = text[0];
  text.remove_prefix(2);
  const std::optional<uint64_t> name_length = take_number(text, ' ');
  if (!name_length || *name_length > text.size()) return std::nullopt;
  const std::optional<uint64_t> second = take_number(text, '\n');
  if (!second || (type == 'n' && *second > UINT32_MAX)) return std::nullopt;
  return RECORD_HEAD{type, static_cast<std::size_t>(*name_length), *second};
}

std::string stored_text(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

std::optional<std::string> read_file(const std::string& path) {
  // Not blocking: a FIFO put in the file's place must not hang the start-up.
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) return std::nullopt;
  std::optional<std::string> contents;
  struct stat status;
  if (fstat(file, &status) == 0 && S_ISREG(status.st_mode)) {
    // Read straight into the text: a block on the stack would cost a small stack its room.
    constexpr std::size_t BLOCK = 65536;
    std::string& text = contents.emplace();
    for (;;) {
      const std::size_t had = text.size();
      text.resize(had + BLOCK);
      const ssize_t count = read(file, text.data() + had, BLOCK);
      text.resize(had + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) contents.reset();
      if (count <= 0) break;
    }
  }
  close(file);
  return contents;
}

// Puts the whole new file in place or leaves the old one: a temporary file beside it, made
// durable before it is renamed over the old one.
void replace_settings(const std::string& folder, std::string_view contents) {
  const std::string target = folder + "/" + std::string(FILE_NAME);
  std::string temporary;
  const int file = make_temp_beside(target, temporary);
  if (file < 0) return;
  const bool written = write_all(file, contents) && fsync(file) == 0;
  const bool closed = close(file) == 0;
  if (!written || !closed || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    return;
  }
  sync_folder_of(target);
}

bool make_folder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat status;
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

class SETTINGS_FILE_KEY : public SETTINGS_KEY {
 public:
  SETTINGS_FILE_KEY(SETTINGS_VALUES values, std::string folder_to_write)
      : values_(std::move(values)), folder_(std::move(folder_to_write)) {}
  ~SETTINGS_FILE_KEY() override {
    if (changed_) replace_settings(folder_, format_settings(values_));
  }
  SETTINGS_FILE_KEY(const SETTINGS_FILE_KEY&) = delete;
  SETTINGS_FILE_KEY& operator=(const SETTINGS_FILE_KEY&) = delete;

  std::optional<std::string> read_text(std::string_view name) override {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    const std::string* text = std::get_if<std::string>(&found->second);
    if (text == nullptr || text->size() >= SETTINGS_VALUE_LIMIT) return std::nullopt;
    return *text;
  }
  std::optional<uint32_t> read_number(std::string_view name) override {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    const uint32_t* number = std::get_if<uint32_t>(&found->second);
    if (number == nullptr) return std::nullopt;
    return *number;
  }
  bool write_text(std::string_view name, std::string_view text) override {
    return write(name, stored_text(text));
  }
  bool write_number(std::string_view name, uint32_t value) override { return write(name, value); }

 private:
  bool write(std::string_view name, SETTINGS_VALUE value) {
    if (folder_.empty()) return false;
    values_.insert_or_assign(std::string(name), std::move(value));
    changed_ = true;
    return true;
  }

  SETTINGS_VALUES values_;
  std::string folder_;  // empty when read-only
  bool changed_ = false;
};

}  // namespace

std::string format_settings(const SETTINGS_VALUES& values) {
  std::string text(HEADER);
  for (const auto& [name, value] : values) {
    if (const std::string* stored = std::get_if<std::string>(&value)) {
      text += "t " + std::to_string(name.size()) + " " + std::to_string(stored->size()) + "\n";
      text += name;
      text += *stored;
    } else {
      text += "n " + std::to_string(name.size()) + " " + std::to_string(std::get<uint32_t>(value)) +
              "\n";
      text += name;
    }
    text += '\n';
  }
  return text;
}

std::optional<SETTINGS_VALUES> parse_settings(std::string_view text) {
  if (!text.starts_with(HEADER)) return std::nullopt;
  text.remove_prefix(HEADER.size());
  SETTINGS_VALUES values;
  while (!text.empty()) {
    const std::optional<RECORD_HEAD> head = take_head(text);
    if (!head) return std::nullopt;
    const std::size_t text_length = head->type == 't' ? head->second : 0;
    if (text_length > text.size() || head->name_length + text_length + 1 > text.size() ||
        text[head->name_length + text_length] != '\n') {
      return std::nullopt;
    }
    std::string name(text.substr(0, head->name_length));
    if (head->type == 't') {
      values.insert_or_assign(std::move(name),
                              std::string(text.substr(head->name_length, text_length)));
    } else {
      values.insert_or_assign(std::move(name), static_cast<uint32_t>(head->second));
    }
    text.remove_prefix(head->name_length + text_length + 1);
  }
  return values;
}

std::string settings_folder() {
  const auto absolute = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::string(value);
  };
  if (std::optional<std::string> folder = absolute("TAZEL_CONFIG_DIR")) return *folder;
  if (std::optional<std::string> config = absolute("XDG_CONFIG_HOME")) return *config + "/tazel";
  if (std::optional<std::string> home = absolute("HOME")) return *home + "/.config/tazel";
  return {};
}

std::string SETTINGS_FILE::own_folder(MISSING_FOLDER missing) {
  if (folder_.empty()) return {};
  struct stat status;
  const bool there = missing == MISSING_FOLDER::MAKE
                         ? make_folder(folder_)
                         : stat(folder_.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  return there ? folder_ : std::string();
}

std::unique_ptr<SETTINGS_KEY> SETTINGS_FILE::open(SETTINGS_ACCESS access) {
  if (folder_.empty()) return nullptr;
  const bool writable = access == SETTINGS_ACCESS::WRITABLE;
  const std::optional<std::string> contents = read_file(folder_ + "/" + std::string(FILE_NAME));
  if (!writable && !contents) return nullptr;
  SETTINGS_VALUES values;
  if (contents) values = parse_settings(*contents).value_or(SETTINGS_VALUES{});
  if (writable && !make_folder(folder_)) return nullptr;
  return std::make_unique<SETTINGS_FILE_KEY>(std::move(values), writable ? folder_ : std::string());
}

}  // namespace tazel
