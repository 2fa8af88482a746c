#include "platform/win32/win32_file_system.h"

#include "platform/c_path.h"
#include "platform/win32/system_names.h"
#include "platform/win32/windows_api.h"

namespace tazel {

namespace {

bool directory_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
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
    const std::optional<std::wstring> name = win32::system_name(path.substr(0, end));
    WIN32_FIND_DATAW found;
    HANDLE search = name ? FindFirstFileW(name->c_str(), &found) : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE) break;
    FindClose(search);
    const std::optional<std::string> on_disk = win32::editor_text(found.cFileName);
    if (on_disk && on_disk->size() == component.size()) {
      path.replace(start, component.size(), *on_disk);
    }
    start = end + 1;
  }
  return path;
}

// A name with characters the code page cannot show cannot be opened again by its shown form; its
// 8.3 form can.
std::string listed_name(const WIN32_FIND_DATAW& found) {
  if (std::optional<std::string> name = win32::editor_text(found.cFileName)) return *name;
  if (found.cAlternateFileName[0] != L'\0') {
    if (std::optional<std::string> name = win32::editor_text(found.cAlternateFileName)) {
      return *name;
    }
  }
  return win32::shown_name(found.cFileName);
}

}  // namespace

WIN32_FILE_SYSTEM::WIN32_FILE_SYSTEM() : next_temp_number_(GetCurrentProcessId() % 100000 * 1000) {}

std::optional<FULL_PATH_NAME> WIN32_FILE_SYSTEM::full_path_name(std::string_view path) {
  if (!c_path(path)) return std::nullopt;
  const std::optional<std::wstring> full = win32::full_wide_path(win32::wide_text(path));
  if (!full) return std::nullopt;
  const std::size_t separator = full->rfind(L'\\');
  if (separator == std::wstring::npos || separator + 1 == full->size()) {
    return FULL_PATH_NAME{win32::shown_name(*full), std::string::npos};
  }
  // Measured in bytes: in some code pages a character takes two.
  return FULL_PATH_NAME{
      win32::shown_name(*full),
      win32::shown_name(std::wstring_view(*full).substr(0, separator + 1)).size()};
}

std::optional<std::string> WIN32_FILE_SYSTEM::long_path_name(std::string_view path) {
  const std::optional<std::wstring> name = win32::system_name(path);
  // Wine gives a "\\?\" path back as it stands, found or not.
  if (!name || GetFileAttributesW(name->c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  const DWORD size = GetLongPathNameW(name->c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring long_name(size, L'\0');
  const DWORD length = GetLongPathNameW(name->c_str(), long_name.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  long_name.resize(length);
  return on_disk_case(win32::shown_name(long_name));
}

bool WIN32_FILE_SYSTEM::is_directory(std::string_view path) {
  const std::optional<std::wstring> name = win32::system_name(path);
  return name && directory_exists(*name);
}

std::vector<std::string> WIN32_FILE_SYSTEM::list_directory(std::string_view pattern) {
  std::vector<std::string> names;
  const std::optional<std::wstring> wanted = win32::system_name(pattern);
  if (!wanted) return names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wanted->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) continue;
    std::string name = listed_name(found);
    if (name == "." || name == "..") continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) name += '\\';
    names.push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

std::string WIN32_FILE_SYSTEM::current_directory() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
  if (!fits(length)) return {};
  return win32::editor_path(std::wstring_view(path, length));
}

// The system keeps the current folder in a buffer of 260 characters, its final "\" included; a
// longer one is refused here, since the system may fail to refuse it.
bool WIN32_FILE_SYSTEM::change_directory(std::string_view path) {
  if (!c_path(path)) return false;
  const std::optional<std::wstring> full = win32::full_wide_path(win32::wide_text(path));
  if (!full || full->size() + (full->ends_with(L'\\') ? 0 : 1) >= MAX_PATH) return false;
  return SetCurrentDirectoryW(full->c_str()) != FALSE;
}

std::string WIN32_FILE_SYSTEM::temp_file_name() {
  std::vector<std::wstring> folders;
  wchar_t tmp[MAX_PATH];
  const DWORD tmp_length = GetEnvironmentVariableW(L"TMP", tmp, MAX_PATH);
  if (fits(tmp_length) && directory_exists(std::wstring(tmp, tmp_length))) {
    folders.emplace_back(tmp, tmp_length);
  }
  wchar_t current[MAX_PATH];
  const DWORD current_length = GetCurrentDirectoryW(MAX_PATH, current);
  if (fits(current_length) && current_length >= 3 && current[1] == L':') {
    folders.emplace_back(current, 3);
  }
  if (fits(current_length)) folders.emplace_back(current, current_length);

  for (std::wstring folder : folders) {
    if (!folder.ends_with(L'\\') && !folder.ends_with(L'/')) folder += L'\\';
    // Other programs are given the name, in the editor's code page: it must fit their buffers
    // and that code page.
    if (folder.size() + 16 >= MAX_PATH || !win32::editor_text(folder)) continue;
    std::wstring name;
    HANDLE file = create_unused_file(folder, L"tazel", name);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return win32::shown_name(name);
    }
  }
  return {};
}

HANDLE WIN32_FILE_SYSTEM::create_unused_file(const std::wstring& folder, std::wstring_view prefix,
                                             std::wstring& name) {
  for (int attempt = 0; attempt < TEMP_ATTEMPTS; ++attempt) {
    name = folder + std::wstring(prefix) + std::to_wstring(next_temp_number_++);
    // Created here, exclusively, so that nobody else can take or plant the name meanwhile.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  name.clear();
  return INVALID_HANDLE_VALUE;
}

bool WIN32_FILE_SYSTEM::delete_file(std::string_view path) {
  const std::optional<std::wstring> name = win32::system_name(path);
  return name && DeleteFileW(name->c_str());
}

}  // namespace tazel
