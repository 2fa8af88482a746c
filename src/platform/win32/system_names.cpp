#include "platform/win32/system_names.h"

#include "platform/c_path.h"
#include "platform/win32/windows_api.h"

namespace tazel::win32 {

namespace {

// The console's input code page, which typed names come in; the OEM code page, which a console
// starts with, when there is no console. Read once: names held since must keep their meaning.
UINT name_code_page() {
  static const UINT code_page = [] {
    const UINT console = GetConsoleCP();
    return console != 0 ? console : GetOEMCP();
  }();
  return code_page;
}

// The longest path the byte and plain wide calls take, less room for an 8.3 name that a folder
// being created must leave.
constexpr std::size_t PLAIN_PATH_LIMIT = MAX_PATH - 12;

constexpr std::wstring_view LONG_PREFIX = L"\\\\?\\";
constexpr std::wstring_view LONG_UNC_PREFIX = L"\\\\?\\UNC\\";

std::wstring with_long_prefix(const std::wstring& full) {
  if (full.starts_with(LONG_PREFIX)) return full;
  if (full.starts_with(L"\\\\")) return std::wstring(LONG_UNC_PREFIX) + full.substr(2);
  return std::wstring(LONG_PREFIX) + full;
}

std::wstring without_long_prefix(std::wstring_view name) {
  if (name.starts_with(LONG_UNC_PREFIX)) {
    return L"\\\\" + std::wstring(name.substr(LONG_UNC_PREFIX.size()));
  }
  if (name.starts_with(LONG_PREFIX)) name.remove_prefix(LONG_PREFIX.size());
  return std::wstring(name);
}

// The name as every wide call takes it, however long.
std::wstring callable(std::wstring wide) {
  if (wide.size() < PLAIN_PATH_LIMIT) return wide;
  const std::optional<std::wstring> full = full_wide_path(wide);
  return full ? with_long_prefix(*full) : wide;
}

// The bytes of the text in the code page, and whether a character had none and became "?".
std::string narrowed(std::wstring_view text, bool& lossy) {
  lossy = false;
  if (text.empty()) return {};
  const UINT code_page = name_code_page();
  // UTF-8 holds every character, and its conversion takes no default character.
  const bool utf8 = code_page == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* lossy_flag = utf8 ? nullptr : &used_default;
  const char* default_char = utf8 ? nullptr : "?";
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(code_page, flags, text.data(), length, nullptr, 0,
                                       default_char, lossy_flag);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(code_page, flags, text.data(), length, bytes.data(), size, default_char,
                      lossy_flag);
  lossy = size == 0 || used_default != FALSE;
  return bytes;
}

}  // namespace

std::wstring wide_text(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(name_code_page(), 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(name_code_page(), 0, text.data(), length, wide.data(), size);
  return wide;
}

std::optional<std::wstring> full_wide_path(const std::wstring& name) {
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::nullopt;
  full.resize(length);
  return full;
}

std::optional<std::wstring> system_name(std::string_view name) {
  if (!c_path(name)) return std::nullopt;
  return callable(wide_text(name));
}

std::optional<std::string> editor_text(std::wstring_view name) {
  bool lossy = false;
  std::string bytes = narrowed(name, lossy);
  if (lossy) return std::nullopt;
  return bytes;
}

std::string shown_name(std::wstring_view name) {
  bool lossy = false;
  return narrowed(without_long_prefix(name), lossy);
}

std::string editor_path(std::wstring_view path) {
  const std::wstring plain = without_long_prefix(path);
  if (std::optional<std::string> bytes = editor_text(plain)) return *bytes;
  const std::wstring asked = callable(plain);
  const DWORD size = GetShortPathNameW(asked.c_str(), nullptr, 0);
  if (size != 0) {
    std::wstring short_form(size, L'\0');
    const DWORD length = GetShortPathNameW(asked.c_str(), short_form.data(), size);
    if (length != 0 && length < size) {
      short_form.resize(length);
      if (std::optional<std::string> bytes = editor_text(without_long_prefix(short_form))) {
        return *bytes;
      }
    }
  }
  return shown_name(plain);
}

}  // namespace tazel::win32
