#include "platform/win32/registry.h"

#include <vector>

#include "platform/win32/system_names.h"
#include "platform/win32/windows_api.h"

namespace tazel {

namespace {

// REG is the open registry key; closing it is its destructor's work.
class REG : public SETTINGS_KEY {
 public:
  explicit REG(HKEY key) : key_(key) {}
  ~REG() override { RegCloseKey(key_); }
  REG(const REG&) = delete;
  REG& operator=(const REG&) = delete;

  // Any type is read as a text, as far as its first NUL; a value that does not fit in the
  // read buffer is absent.
  std::optional<std::string> read_text(std::string_view name) override {
    std::vector<char> buffer(SETTINGS_VALUE_LIMIT);
    buffer[0] = 0;
    DWORD size = static_cast<DWORD>(buffer.size());
    if (RegQueryValueExA(key_, std::string(name).c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    const std::string_view stored(buffer.data(), size);
    return std::string(stored.substr(0, stored.find('\0')));
  }

  std::optional<uint32_t> read_number(std::string_view name) override {
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key_, std::string(name).c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value) {
      return std::nullopt;
    }
    return value;
  }

  bool write_text(std::string_view name, std::string_view text) override {
    const std::string stored(text.substr(0, text.find('\0')));
    return RegSetValueExA(key_, std::string(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(stored.c_str()),
                          static_cast<DWORD>(stored.size() + 1)) == ERROR_SUCCESS;
  }

  bool write_number(std::string_view name, uint32_t value) override {
    const DWORD stored = value;
    return RegSetValueExA(key_, std::string(name).c_str(), 0, REG_DWORD,
                          reinterpret_cast<const BYTE*>(&stored), sizeof stored) == ERROR_SUCCESS;
  }

 private:
  HKEY key_;
};

}  // namespace

// The user's roaming application data, where a program keeps its files of this user's.
std::string REGISTRY::own_folder(MISSING_FOLDER missing) {
  std::string folder = folder_;
  if (folder.empty()) {
    wchar_t data[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", data, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    folder = win32::editor_path(std::wstring_view(data, length)) + "\\tazel";
  }
  const std::optional<std::wstring> name = win32::system_name(folder);
  if (!name) return {};
  if (missing == MISSING_FOLDER::LEAVE) {
    const DWORD attributes = GetFileAttributesW(name->c_str());
    const bool there =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return there ? folder : std::string();
  }
  if (!CreateDirectoryW(name->c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return {};
  }
  return folder;
}

std::unique_ptr<SETTINGS_KEY> REGISTRY::open(SETTINGS_ACCESS access) {
  HKEY key = nullptr;
  const LONG result = access == SETTINGS_ACCESS::WRITABLE
                          ? RegCreateKeyExA(HKEY_CURRENT_USER, sub_key_.c_str(), 0, nullptr, 0,
                                            KEY_ALL_ACCESS, nullptr, &key, nullptr)
                          : RegOpenKeyExA(HKEY_CURRENT_USER, sub_key_.c_str(), 0, KEY_READ, &key);
  if (result != ERROR_SUCCESS) return nullptr;
  return std::make_unique<REG>(key);
}

}  // namespace tazel
