// c_path turns a path into the NUL-terminated string a system call takes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tazel {

// Empty for an empty path or one holding a NUL byte, which would name a different file.
inline std::optional<std::string> c_path(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

}  // namespace tazel
