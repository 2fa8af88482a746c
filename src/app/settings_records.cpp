#include "app/settings_records.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <type_traits>

namespace tazel {

namespace {

bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a text field by field as a stream of the standard library would: numbers after any
// white space (line ends included), one separator character as it stands, the rest of a line.
class RECORD_READER {
 public:
  explicit RECORD_READER(std::string_view text) : text_(text) {}

  bool at_end() const { return at_ >= text_.size(); }

  template <typename NUMBER>
  std::optional<NUMBER> number() {
    while (at_ < text_.size() && is_white(text_[at_])) ++at_;
    NUMBER value{};
    const char* first = text_.data() + at_;
    // Signs as a stream takes them, which from_chars would refuse: a plus sign, and a minus
    // sign before an unsigned number, which wraps it around.
    const bool negated = std::is_unsigned_v<NUMBER> && at_ < text_.size() && text_[at_] == '-';
    if (at_ < text_.size() && (text_[at_] == '+' || negated)) ++first;
    const auto [end, error] = std::from_chars(first, text_.data() + text_.size(), value);
    if (error != std::errc{}) return std::nullopt;
    at_ = static_cast<std::size_t>(end - text_.data());
    return negated ? static_cast<NUMBER>(-value) : value;
  }

  std::optional<char> character() {
    if (at_ >= text_.size()) return std::nullopt;
    return text_[at_++];
  }

  // The path that ends a record: the rest of the line after the blank that follows its numbers.
  // Empty when the line ends there instead, so that the next record is read from the next line;
  // none at the end of the text or when another byte stands where the blank belongs.
  std::optional<std::string_view> path() {
    const std::optional<char> separator = character();
    if (separator == '\n') return std::string_view();
    if (separator != ' ') return std::nullopt;
    return line();
  }

  // The text up to the next line feed, which is taken too; none at the end of the text.
  std::optional<std::string_view> line() {
    if (at_ >= text_.size()) return std::nullopt;
    const std::size_t end = std::min(text_.find('\n', at_), text_.size());
    const std::string_view found = text_.substr(at_, end - at_);
    at_ = end < text_.size() ? end + 1 : end;
    return found;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<BOOKMARK_RECORD> parse_bookmarks(std::string_view text) {
  std::vector<BOOKMARK_RECORD> records;
  RECORD_READER reader(text);
  for (;;) {
    const auto number = reader.number<unsigned long>();
    const auto row = number ? reader.number<int32_t>() : std::nullopt;
    const auto col = row ? reader.number<int32_t>() : std::nullopt;
    const auto path = col ? reader.path() : std::nullopt;
    if (!path) return records;
    // A record without a path sets no bookmark.
    if (!path->empty()) records.push_back({*number, {*row, *col}, std::string(*path)});
  }
}

std::vector<POSITION> parse_recall(std::string_view text) {
  std::vector<POSITION> records;
  RECORD_READER reader(text);
  for (;;) {
    const auto cursor_row = reader.number<int32_t>();
    const auto cursor_col = cursor_row ? reader.number<int32_t>() : std::nullopt;
    const auto top = cursor_col ? reader.number<int32_t>() : std::nullopt;
    const auto left = top ? reader.number<int32_t>() : std::nullopt;
    const auto path = left ? reader.path() : std::nullopt;
    if (!path) return records;
    if (!path->empty()) {
      records.push_back({std::string(*path), {*cursor_row, *cursor_col}, {*top, *left}});
    }
  }
}

std::map<std::string, std::string> parse_compilers(std::string_view text) {
  std::map<std::string, std::string> compilers;
  RECORD_READER reader(text);
  for (;;) {
    const auto extension = reader.line();
    const auto command = extension ? reader.line() : std::nullopt;
    if (!command) return compilers;
    compilers[std::string(*extension)] = std::string(*command);
  }
}

std::vector<std::string> parse_names(std::string_view text) {
  std::vector<std::string> names;
  RECORD_READER reader(text);
  // Written lists hold no empty line; one in a damaged value would name no file.
  while (const auto name = reader.line()) {
    if (!name->empty()) names.emplace_back(*name);
  }
  return names;
}

void RECORD_WRITER::add(std::string_view record) {
  if (full_ || text_.size() + record.size() > LONGEST_SETTING_TEXT) {
    full_ = true;
    return;
  }
  text_ += record;
}

std::string bookmark_record(std::size_t number, CORD position, std::string_view path) {
  return std::to_string(number) + ' ' + std::to_string(position.row) + ' ' +
         std::to_string(position.col) + ' ' + std::string(path) + '\n';
}

std::string recall_record(const POSITION& position) {
  return std::to_string(position.cursor.row) + ' ' + std::to_string(position.cursor.col) + ' ' +
         std::to_string(position.origin.row) + ' ' + std::to_string(position.origin.col) + ' ' +
         position.path + '\n';
}

std::string compiler_record(std::string_view extension, std::string_view command) {
  return std::string(extension) + '\n' + std::string(command) + '\n';
}

}  // namespace tazel
