#include "platform/win32/win32_file_system.h"

#include "platform/c_path.h"
#include "platform/win32/windows_api.h"

namespace tazel {

namespace {

bool directory_exists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A result that filled the buffer is the length it would need, not a path.
bool fits(DWORD length) {
  return length > 0 && length < MAX_PATH;
}

constexpr int TEMP_ATTEMPTS = 10000;

// Where the components of an absolute path begin: after "d:\" or after "\\server\share\".
std::size_t root_length(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
  if (!path.starts_with("\\\\")) return 0;
  const std::size_t server_end = path.find('\\', 2);
  const std::size_t share_end =
      server_end == std::string_view::npos ? server_end : path.find('\\', server_end + 1);
  return share_end == std::string_view::npos ? path.size() : share_end + 1;
}

// Each existing component in the case it has on disk. The long form keeps a long name in the
// case it was typed, and names are case-insensitive: two spellings of one file must give one
// buffer.
std::string on_disk_case(std::string path) {
  std::size_t start = root_length(path);
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component = std::string_view(path).substr(start, end - start);
    if (component.empty() || component.find_first_of("*?") != std::string_view::npos) break;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.substr(0, end).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) break;
    FindClose(search);
    if (std::string_view(found.cFileName).size() == component.size()) {
      path.replace(start, component.size(), found.cFileName);
    }
    start = end + 1;
  }
  return path;
}

}  // namespace

WIN32_FILE_SYSTEM::WIN32_FILE_SYSTEM() : next_temp_number_(GetCurrentProcessId() % 100000 * 1000) {}

std::optional<FULL_PATH_NAME> WIN32_FILE_SYSTEM::full_path_name(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  if (!name) return std::nullopt;
  char full[MAX_PATH];
  char* last = nullptr;
  const DWORD length = GetFullPathNameA(name->c_str(), MAX_PATH, full, &last);
  if (!fits(length)) return std::nullopt;
  return FULL_PATH_NAME{std::string(full, length), last == nullptr
                                                       ? std::string::npos
                                                       : static_cast<std::size_t>(last - full)};
}

std::optional<std::string> WIN32_FILE_SYSTEM::long_path_name(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  if (!name) return std::nullopt;
  char long_name[MAX_PATH];
  const DWORD length = GetLongPathNameA(name->c_str(), long_name, MAX_PATH);
  if (!fits(length)) return std::nullopt;
  return on_disk_case(std::string(long_name, length));
}

bool WIN32_FILE_SYSTEM::is_directory(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  return name && directory_exists(*name);
}

std::vector<std::string> WIN32_FILE_SYSTEM::list_directory(std::string_view pattern) {
  std::vector<std::string> names;
  const std::optional<std::string> wanted = c_path(pattern);
  if (!wanted) return names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(wanted->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) continue;
    std::string name = found.cFileName;
    // A "?" stands for characters the code page cannot show: such a name cannot be opened
    // again, its 8.3 form can.
    if (name.find('?') != std::string::npos && found.cAlternateFileName[0] != '\0') {
      name = found.cAlternateFileName;
    }
    if (name == "." || name == "..") continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) name += '\\';
    names.push_back(std::move(name));
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string WIN32_FILE_SYSTEM::current_directory() {
  char path[MAX_PATH];
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, path);
  if (!fits(length)) return {};
  return std::string(path, length);
}

bool WIN32_FILE_SYSTEM::change_directory(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  return name && SetCurrentDirectoryA(name->c_str());
}

std::string WIN32_FILE_SYSTEM::temp_file_name() {
  std::vector<std::string> folders;
  char tmp[MAX_PATH];
  const DWORD tmp_length = GetEnvironmentVariableA("TMP", tmp, MAX_PATH);
  if (fits(tmp_length) && directory_exists(std::string(tmp, tmp_length))) {
    folders.emplace_back(tmp, tmp_length);
  }
  const std::string current = current_directory();
  if (current.size() >= 3 && current[1] == ':') folders.push_back(current.substr(0, 3));
  if (!current.empty()) folders.push_back(current);

  for (std::string folder : folders) {
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    // Other programs are given the name: it must fit their buffers.
    if (folder.size() + 16 >= MAX_PATH) continue;
    std::string name;
    HANDLE file = create_unused_file(folder, "tazel", name);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return name;
    }
  }
  return {};
}

HANDLE WIN32_FILE_SYSTEM::create_unused_file(const std::string& folder, std::string_view prefix,
                                             std::string& name) {
  for (int attempt = 0; attempt < TEMP_ATTEMPTS; ++attempt) {
    name = folder + std::string(prefix) + std::to_string(next_temp_number_++);
    // Created here, exclusively, so that nobody else can take or plant the name meanwhile.
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  name.clear();
  return INVALID_HANDLE_VALUE;
}

bool WIN32_FILE_SYSTEM::delete_file(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  return name && DeleteFileA(name->c_str());
}

}  // namespace tazel
