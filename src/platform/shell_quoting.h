// A file name quoted for the POSIX shell, so that no byte in it changes the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tazel {

// Empty for a name with a NUL, which would end the argument that carries the command line.
inline std::optional<std::string> shell_quoted(std::string_view file_name) {
  if (file_name.find('\0') != std::string_view::npos) return std::nullopt;
  std::string quoted = "'";
  // A name that starts with "-" would be taken for an option.
  if (file_name.starts_with('-')) quoted += "./";
  for (char byte : file_name) {
    if (byte == '\'') {
      quoted += "'\\''";
    } else {
      quoted += byte;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace tazel
