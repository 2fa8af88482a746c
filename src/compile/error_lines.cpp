#include "compile/error_lines.h"

#include <algorithm>
#include <array>

#include "buffer/bytes.h"

namespace tazel {

namespace {

constexpr std::size_t NONE = std::string_view::npos;
constexpr int32_t LARGEST_NUMBER = INT32_MAX;

bool is_digit(char byte) {
  return byte >= '0' && byte <= '9';
}

// The decimal number of the text's leading digits, limited to what a row number can hold, and
// how many digits it has (0 when the text starts with none).
struct NUMBER {
  int64_t value = 0;
  std::size_t digits = 0;
};

NUMBER leading_number(std::string_view text) {
  NUMBER number;
  while (number.digits < text.size() && is_digit(text[number.digits])) {
    number.value =
        std::min<int64_t>(number.value * 10 + (text[number.digits] - '0'), LARGEST_NUMBER);
    ++number.digits;
  }
  return number;
}

// A number at the start of the text whose first non-digit is one of the closers; the text moves
// past the number and its closer, which is returned in closer.
std::optional<int64_t> number_closed_by(std::string_view& text, std::string_view closers,
                                        char& closer) {
  const NUMBER number = leading_number(text);
  if (number.digits == 0 || number.digits == text.size() ||
      closers.find(text[number.digits]) == NONE) {
    return std::nullopt;
  }
  closer = text[number.digits];
  text.remove_prefix(number.digits + 1);
  return number.value;
}

std::string_view up_to_last_text_byte(std::string_view text) {
  const std::size_t last = text.find_last_not_of("\r\n");
  return last == NONE ? std::string_view() : text.substr(0, last + 1);
}

// The message after a place: the rest of the line starts with blanks or colons, and the message
// is what follows them, without the line's terminator. A place with nothing after it (only
// blanks and the line end) is no error line.
std::optional<ERROR_LOCATION> with_message_after(ERROR_LOCATION error, std::string_view rest) {
  if (rest.empty() || (rest[0] != ' ' && rest[0] != ':')) return std::nullopt;
  const std::size_t start = rest.find_first_not_of(" :");
  if (start == NONE) return std::nullopt;
  error.message = up_to_last_text_byte(rest.substr(start));
  if (error.message.empty()) return std::nullopt;
  return error;
}

int32_t row_of(int64_t number) {
  return static_cast<int32_t>(number - 1);
}

int32_t column_of(int64_t number) {
  return static_cast<int32_t>(std::max<int64_t>(number - 1, 0));
}

// The position of the first of the characters, past a drive letter's colon at index 1.
std::size_t first_separator(std::string_view line, std::string_view separators) {
  std::size_t at = line.find_first_of(separators);
  if (at == 1 && line[1] == ':') at = line.find_first_of(separators, 2);
  return at;
}

// name(12) : message, name(12,5): message, name:12: message.
std::optional<ERROR_LOCATION> file_and_number(std::string_view line) {
  const std::size_t at = first_separator(line, "(:");
  if (at == NONE) return std::nullopt;
  ERROR_LOCATION error{.file = std::string(line.substr(0, at))};
  std::string_view rest = line.substr(at + 1);
  char closer = 0;
  const std::optional<int64_t> row = number_closed_by(rest, "),:", closer);
  if (!row) return std::nullopt;
  if (closer == ',') {
    const std::optional<int64_t> column = number_closed_by(rest, "):", closer);
    if (!column) return std::nullopt;
    error.col = column_of(*column);
  }
  if (*row < 1) return std::nullopt;
  error.row = row_of(*row);
  return with_message_after(std::move(error), rest);
}

// name  12  message: the last pair of blanks ends the number, the pair before it starts it.
std::optional<ERROR_LOCATION> two_blank_fields(std::string_view line) {
  const std::size_t last = line.rfind("  ");
  if (last == NONE || line.starts_with(' ') || last < 3) return std::nullopt;
  const std::size_t first = line.rfind("  ", last - 3);
  if (first == NONE) return std::nullopt;
  const std::string_view digits = line.substr(first + 2, last - first - 2);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
  const int64_t row = leading_number(digits).value;
  if (row < 1) return std::nullopt;
  const std::string_view message = line.substr(last + 2);
  return ERROR_LOCATION{.file = std::string(line.substr(0, first)),
                        .row = row_of(row),
                        .message = std::string(message.substr(0, message.find_first_of("\r\n")))};
}

// message (line 12, file name) more message.
std::optional<ERROR_LOCATION> place_in_message(std::string_view line) {
  constexpr std::string_view LINE_MARK = " (line ";
  constexpr std::string_view FILE_MARK = " file ";
  const std::size_t at = line.find(LINE_MARK);
  if (at == NONE) return std::nullopt;
  ERROR_LOCATION error{.message = std::string(line.substr(0, at))};
  std::string_view rest = line.substr(at + LINE_MARK.size());
  const NUMBER row = leading_number(rest);
  // The digits and one character after them, whatever it is.
  if (row.digits == 0 || row.digits == rest.size()) return std::nullopt;
  rest.remove_prefix(row.digits + 1);
  if (row.value < 1 || !rest.starts_with(FILE_MARK)) return std::nullopt;
  error.row = row_of(row.value);
  rest.remove_prefix(FILE_MARK.size());
  const std::size_t close = rest.find(')');
  if (close == NONE) return std::nullopt;
  error.file = rest.substr(0, close);
  rest.remove_prefix(close + 1);
  if (!rest.starts_with(' ')) return std::nullopt;
  error.message += up_to_last_text_byte(rest);
  return error;
}

// name:12:5: message.
std::optional<ERROR_LOCATION> file_row_and_column(std::string_view line) {
  const std::size_t at = first_separator(line, ":");
  if (at == NONE || at == 0) return std::nullopt;
  ERROR_LOCATION error{.file = std::string(line.substr(0, at))};
  std::string_view rest = line.substr(at + 1);
  char closer = 0;
  const std::optional<int64_t> row = number_closed_by(rest, ":", closer);
  if (!row) return std::nullopt;
  const std::optional<int64_t> column = number_closed_by(rest, ":", closer);
  if (!column || *row < 1) return std::nullopt;
  error.row = row_of(*row);
  error.col = column_of(*column);
  return with_message_after(std::move(error), rest);
}

std::string_view trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  if (end == NONE) return {};
  text = text.substr(0, end + 1);
  return text.substr(text.find_first_not_of(" \t"));
}

// The first lines of the output are where tools print who made them.
constexpr int32_t BANNER_ROWS = 4;

constexpr std::array<std::string_view, 4> BANNERS = {"microsoft ", "copyright ", "pc-lint for",
                                                     "setting environment for"};

}  // namespace

std::optional<ERROR_LOCATION> parse_error_line(std::string_view line) {
  for (const auto format :
       {file_and_number, two_blank_fields, place_in_message, file_row_and_column}) {
    if (std::optional<ERROR_LOCATION> error = format(line)) return error;
  }
  return std::nullopt;
}

bool is_noise(std::string_view line, int32_t row, std::string_view compiled_name) {
  const std::string lower = lower_case(line);
  const std::string_view text = trimmed(lower);
  if (text.empty()) return true;
  // Every line ends with an empty name: only a real one is an echo.
  if (!compiled_name.empty() && text.ends_with(lower_case(compiled_name))) return true;
  if (row >= 0 && row < BANNER_ROWS &&
      std::any_of(BANNERS.begin(), BANNERS.end(),
                  [&](std::string_view banner) { return text.starts_with(banner); })) {
    return true;
  }
  return text.starts_with("--- module: ") || text.starts_with("--- global wrap-up") ||
         text.find("successful completion, 0 messages produced") != NONE;
}

}  // namespace tazel
