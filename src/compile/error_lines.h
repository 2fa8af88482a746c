// The lines of a compiler's output are read here: whether a line reports an error at a place in
// a file (which file, row, column and message), and whether a line that does not is noise (a
// banner, the compiler's echo of the file's name, a blank line) that the user never needs to see.
// Fixed text rules: no compiler is identified or configured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tazel {

// Where an output line puts an error. The file is named as the line names it, relative or
// absolute; row and column are 0-based, the column 0 when the line gives none.
struct ERROR_LOCATION {
  std::string file{};
  int32_t row = 0;
  int32_t col = 0;
  std::string message{};  // without the line's terminator
  friend bool operator==(const ERROR_LOCATION&, const ERROR_LOCATION&) = default;
};

// Reads one output row, its terminator included, in four formats tried in this order, the first
// that matches giving the place:
//   1. name(12) : message, name(12,5): message, name:12: message
//   2. name  12  message (the fields apart by two blanks)
//   3. message (line 12, file name) more message
//   4. name:12:5: message (row and column, as POSIX compilers print them)
// A row of 0 is no place in any format.
std::optional<ERROR_LOCATION> parse_error_line(std::string_view line);

// Whether a file of that name is there to be opened.
using FILE_IS_THERE = std::function<bool(std::string_view name)>;
// Names no longer than this are looked for (the longest path Linux takes).
inline constexpr std::size_t LONGEST_NAME = 4096;

// The reading of an error line that names a file that is there: parse_error_line's if its file
// is, else the first, in the order of the formats, that ends the name at a later separator (a
// name that holds the text of an error form, as compilers print such names). Only a line that
// parse_error_line reads is an error line; empty when none of its readings names a file there.
std::optional<ERROR_LOCATION> reading_of_file_there(std::string_view line,
                                                    const FILE_IS_THERE& is_there);

// Whether an output row that is not an error line is noise: blank, the compiled file's name
// echoed at its end (compiled_name is that name without its folder), a tool banner in the first
// four rows (row is the row's index in the output), or a fixed phrase of a tool's summary.
bool is_noise(std::string_view line, int32_t row, std::string_view compiled_name);

}  // namespace tazel
