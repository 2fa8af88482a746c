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

// A place as the line gives it: views into the line, made into an ERROR_LOCATION only once
// chosen, so that trying every place a name could end copies nothing.
struct PLACE {
  std::string_view file{};
  int32_t row = 0;
  int32_t col = 0;
  std::string_view message{};
  // Format 3's message goes on after the place.
  std::string_view more_message{};
};

ERROR_LOCATION location_of(const PLACE& place) {
  std::string message(place.message);
  message += place.more_message;
  return {.file = std::string(place.file),
          .row = place.row,
          .col = place.col,
          .message = std::move(message)};
}

// The message after a place: the rest of the line starts with blanks or colons, and the message
// is what follows them, without the line's terminator. A place with nothing after it (only
// blanks and the line end) is no error line.
std::optional<PLACE> with_message_after(PLACE place, std::string_view rest) {
  if (rest.empty() || (rest[0] != ' ' && rest[0] != ':')) return std::nullopt;
  const std::size_t start = rest.find_first_not_of(" :");
  if (start == NONE) return std::nullopt;
  place.message = up_to_last_text_byte(rest.substr(start));
  if (place.message.empty()) return std::nullopt;
  return place;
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

// name(12) : message, name(12,5): message, name:12: message; the name ends at `at`.
std::optional<PLACE> file_and_number_at(std::string_view line, std::size_t at) {
  if (at == NONE) return std::nullopt;
  PLACE place{.file = line.substr(0, at)};
  std::string_view rest = line.substr(at + 1);
  char closer = 0;
  const std::optional<int64_t> row = number_closed_by(rest, "),:", closer);
  if (!row) return std::nullopt;
  if (closer == ',') {
    const std::optional<int64_t> column = number_closed_by(rest, "):", closer);
    if (!column) return std::nullopt;
    place.col = column_of(*column);
  }
  if (*row < 1) return std::nullopt;
  place.row = row_of(*row);
  return with_message_after(place, rest);
}

std::optional<PLACE> file_and_number(std::string_view line) {
  return file_and_number_at(line, first_separator(line, "(:"));
}

// name  12  message: the last pair of blanks ends the number, the pair before it starts it.
std::optional<PLACE> two_blank_fields(std::string_view line) {
  const std::size_t last = line.rfind("  ");
  if (last == NONE || line.starts_with(' ') || last < 3) return std::nullopt;
  const std::size_t first = line.rfind("  ", last - 3);
  if (first == NONE) return std::nullopt;
  const std::string_view digits = line.substr(first + 2, last - first - 2);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
  const int64_t row = leading_number(digits).value;
  if (row < 1) return std::nullopt;
  const std::string_view message = line.substr(last + 2);
  return PLACE{.file = line.substr(0, first),
               .row = row_of(row),
               .message = message.substr(0, message.find_first_of("\r\n"))};
}

constexpr std::string_view LINE_MARK = " (line ";
constexpr std::string_view FILE_MARK = " file ";

// message (line 12, file name) more message; the name ends at the first closing parenthesis
// from `close` on.
std::optional<PLACE> place_in_message_from(std::string_view line, std::size_t close) {
  const std::size_t at = line.find(LINE_MARK);
  if (at == NONE) return std::nullopt;
  PLACE place{.message = line.substr(0, at)};
  std::string_view rest = line.substr(at + LINE_MARK.size());
  const NUMBER row = leading_number(rest);
  // The digits and one character after them, whatever it is.
  if (row.digits == 0 || row.digits == rest.size()) return std::nullopt;
  rest.remove_prefix(row.digits + 1);
  if (row.value < 1 || !rest.starts_with(FILE_MARK)) return std::nullopt;
  place.row = row_of(row.value);
  rest.remove_prefix(FILE_MARK.size());
  const std::size_t name_start = line.size() - rest.size();
  const std::size_t name_end = line.find(')', std::max(close, name_start));
  if (name_end == NONE) return std::nullopt;
  place.file = line.substr(name_start, name_end - name_start);
  rest = line.substr(name_end + 1);
  if (!rest.starts_with(' ')) return std::nullopt;
  place.more_message = up_to_last_text_byte(rest);
  return place;
}

std::optional<PLACE> place_in_message(std::string_view line) {
  return place_in_message_from(line, 0);
}

// name:12:5: message; the name ends at `at`.
std::optional<PLACE> file_row_and_column_at(std::string_view line, std::size_t at) {
  if (at == NONE || at == 0) return std::nullopt;
  PLACE place{.file = line.substr(0, at)};
  std::string_view rest = line.substr(at + 1);
  char closer = 0;
  const std::optional<int64_t> row = number_closed_by(rest, ":", closer);
  if (!row) return std::nullopt;
  const std::optional<int64_t> column = number_closed_by(rest, ":", closer);
  if (!column || *row < 1) return std::nullopt;
  place.row = row_of(*row);
  place.col = column_of(*column);
  return with_message_after(place, rest);
}

std::optional<PLACE> file_row_and_column(std::string_view line) {
  return file_row_and_column_at(line, first_separator(line, ":"));
}

std::optional<PLACE> first_place(std::string_view line) {
  for (const auto format :
       {file_and_number, two_blank_fields, place_in_message, file_row_and_column}) {
    if (std::optional<PLACE> place = format(line)) return place;
  }
  return std::nullopt;
}

// Where a format's name may end, and the format reading a name that ends there.
struct NAME_ENDS {
  std::string_view ends;
  std::optional<PLACE> (*format)(std::string_view line, std::size_t at);
};

constexpr NAME_ENDS FORMATS_BY_NAME_END[] = {
    {"(:", file_and_number_at}, {")", place_in_message_from}, {":", file_row_and_column_at}};

// The first place of the line whose name ends at one of the format's characters and names a
// file that is there.
std::optional<PLACE> place_of_file_there(std::string_view line, const NAME_ENDS& format,
                                         const FILE_IS_THERE& is_there) {
  const std::string_view names = line.substr(0, LONGEST_NAME + 1);
  for (std::size_t at = names.find_first_of(format.ends); at != NONE;
       at = names.find_first_of(format.ends, at + 1)) {
    if (std::optional<PLACE> place = format.format(line, at); place && is_there(place->file)) {
      return place;
    }
  }
  return std::nullopt;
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
  const std::optional<PLACE> place = first_place(line);
  if (!place) return std::nullopt;
  return location_of(*place);
}

std::optional<ERROR_LOCATION> reading_of_file_there(std::string_view line,
                                                    const FILE_IS_THERE& is_there) {
  const std::optional<PLACE> first = first_place(line);
  if (!first) return std::nullopt;
  if (is_there(first->file)) return location_of(*first);
  for (const NAME_ENDS& format : FORMATS_BY_NAME_END) {
    if (std::optional<PLACE> place = place_of_file_there(line, format, is_there)) {
      return location_of(*place);
    }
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
