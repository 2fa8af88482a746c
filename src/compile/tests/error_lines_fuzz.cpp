// Fuzzes the reading of compiler output: any bytes, taken as an output row and as the compiled
// file's name, read without fault; an error place lies in the line, and noise does not depend on
// the case of letters or on blanks around the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compile/error_lines.h"

namespace {

using namespace tazel;

void check(bool holds) {
  if (!holds) std::abort();
}

std::string other_case(std::string_view text) {
  std::string swapped(text);
  for (char& byte : swapped) {
    if (byte >= 'a' && byte <= 'z') {
      byte = static_cast<char>(byte - 'a' + 'A');
    } else if (byte >= 'A' && byte <= 'Z') {
      byte = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return swapped;
}

void read_as_error_line(std::string_view line) {
  const auto error = parse_error_line(line);
  check(parse_error_line(line) == error);
  // With every name there, the first reading is the one; with that one's name gone, another
  // reading names another file of the line, or there is none.
  check(reading_of_file_there(line, [](std::string_view) { return true; }) == error);
  if (!error) return;
  const auto other =
      reading_of_file_there(line, [&error](std::string_view name) { return name != error->file; });
  check(!other || (other->file != error->file && line.find(other->file) != std::string_view::npos &&
                   other->row >= 0 && other->col >= 0));
  check(error->row >= 0 && error->col >= 0);
  check(line.find(error->file) != std::string_view::npos);
  check(error->message.size() < line.size());
  check(error->message.empty() || (error->message.back() != '\r' && error->message.back() != '\n'));
}

void read_as_noise(std::string_view line, int32_t row, std::string_view name) {
  const bool noise = is_noise(line, row, name);
  check(is_noise(other_case(line), row, other_case(name)) == noise);
  check(is_noise(" \t" + std::string(line) + "\t \r\n", row, name) == noise);
}

}  // namespace

// The first byte chooses the row the line stands in, the bytes up to the first NUL after it are
// the compiled file's name, and the rest is the line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto row = static_cast<int32_t>(data[0] % 8);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t end = rest.find('\0');
  const std::string_view name =
      end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
  const std::string_view line = end == std::string_view::npos ? rest : rest.substr(end + 1);
  read_as_error_line(line);
  read_as_error_line(rest);
  read_as_noise(line, row, name);
  return 0;
}
