#include "files/paths.h"

#include <optional>

#include "buffer/bytes.h"

namespace tazel {

std::string joined_path(const PATH_SYNTAX& syntax, std::string directory,
                        std::string_view component) {
  if (!directory.empty() && syntax.separators.find(directory.back()) == std::string_view::npos) {
    directory += syntax.separator;
  }
  directory += component;
  return directory;
}

bool has_drive_letters(const PATH_SYNTAX& syntax) {
  return syntax.separators.find(':') != std::string_view::npos;
}

namespace {

// A "?" in a long form stands for a character the code page cannot show; such a name could not
// be opened again.
bool showable(std::string_view long_form) {
  return long_form.find('?') == std::string_view::npos;
}

// A file that does not exist yet still gets the long form of its directory.
std::string long_form_of(FILE_SYSTEM& file_system, const FULL_PATH_NAME& full) {
  const PATH_SYNTAX syntax = file_system.syntax();
  if (std::optional<std::string> long_form = file_system.long_path_name(full.path)) {
    return showable(*long_form) ? *long_form : full.path;
  }
  if (full.last_component == std::string::npos || full.last_component > full.path.size()) {
    return full.path;
  }
  const std::string_view path = full.path;
  std::optional<std::string> directory =
      file_system.long_path_name(path.substr(0, full.last_component));
  if (!directory || !showable(*directory)) return full.path;
  return joined_path(syntax, std::move(*directory), path.substr(full.last_component));
}

}  // namespace

std::string full_path(FILE_SYSTEM& file_system, std::string_view path) {
  const std::optional<FULL_PATH_NAME> full = file_system.full_path_name(path);
  if (!full) return std::string(path);
  std::string result = long_form_of(file_system, *full);
  if (has_drive_letters(file_system.syntax()) && result.size() >= 2 && result[1] == ':') {
    result[0] = lower_case(result[0]);
  }
  return result;
}

bool is_directory(FILE_SYSTEM& file_system, std::string_view path) {
  return file_system.is_directory(path);
}

std::string file_part(FILE_SYSTEM& file_system, std::string_view path) {
  if (is_directory(file_system, path)) return {};
  const std::size_t last = path.find_last_of(file_system.syntax().separators);
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string directory_of(FILE_SYSTEM& file_system, std::string_view path) {
  if (is_directory(file_system, path)) return std::string(path);
  const PATH_SYNTAX syntax = file_system.syntax();
  const std::size_t last = path.find_last_of(syntax.separators);
  if (last == std::string_view::npos) return std::string(path);
  const bool at_root = path[last] == syntax.separator &&
                       (has_drive_letters(syntax) ? last == 2 && path[1] == ':' : last == 0);
  return std::string(path.substr(0, at_root ? last + 1 : last));
}

std::string extension_of(const PATH_SYNTAX& syntax, std::string_view path) {
  std::string ends(syntax.separators);
  ends += '.';
  const std::size_t last = path.find_last_of(ends);
  if (last == std::string_view::npos || path[last] != '.') return {};
  return lower_case(path.substr(last + 1));
}

std::string with_home_folder(FILE_SYSTEM& file_system, std::string_view typed) {
  if (!typed.starts_with("~/")) return std::string(typed);
  const std::string home = file_system.home_directory();
  if (home.empty()) return std::string(typed);
  return joined_path(file_system.syntax(), home, typed.substr(2));
}

std::string_view directory_prefix(const PATH_SYNTAX& syntax, std::string_view path) {
  const std::size_t last =
      path.find_last_of(has_drive_letters(syntax) ? ":\\/" : syntax.separators);
  return last == std::string_view::npos ? std::string_view{} : path.substr(0, last + 1);
}

}  // namespace tazel
