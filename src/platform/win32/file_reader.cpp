// Reading a file on Windows: only a file on disk is read. A device name (aux.c, con) opens a
// device whose reading may never end, and a folder gives no text: both are refused by what the
// open found, which also reads a name's bytes in the same code page as every other file call.
#include <algorithm>
#include <memory>

#include "platform/win32/system_names.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/windows_api.h"

namespace tazel {

namespace {

class WIN32_FILE_READER : public FILE_READER {
 public:
  WIN32_FILE_READER(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  ~WIN32_FILE_READER() override { CloseHandle(file_); }
  WIN32_FILE_READER(const WIN32_FILE_READER&) = delete;
  WIN32_FILE_READER& operator=(const WIN32_FILE_READER&) = delete;

  uint64_t size() const override { return size_; }
  std::optional<std::size_t> read_at(uint64_t offset, std::span<char> bytes) override;
  // Measured under wine, reads from several threads at once took longer than from one.
  bool reads_side_by_side() const override { return false; }

 private:
  HANDLE file_;
  uint64_t size_;
};

// The most one ReadFile call is asked for: its count is 32-bit.
constexpr std::size_t MAX_READ = std::size_t{1} << 30;

std::optional<std::size_t> WIN32_FILE_READER::read_at(uint64_t offset, std::span<char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const uint64_t at = offset + done;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD wanted = static_cast<DWORD>(std::min(bytes.size() - done, MAX_READ));
    DWORD got = 0;
    if (!ReadFile(file_, bytes.data() + done, wanted, &got, &where)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return std::nullopt;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace

OPENED_FILE WIN32_FILE_SYSTEM::open_for_reading(std::string_view path) {
  const std::optional<std::wstring> name = win32::system_name(path);
  if (!name) return {};
  HANDLE file = CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return {missing ? READ_OPENING::NOT_FOUND : READ_OPENING::NO_TEXT, nullptr};
  }
  BY_HANDLE_FILE_INFORMATION information;
  LARGE_INTEGER size;
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    return {READ_OPENING::NO_TEXT, nullptr};
  }
  return {READ_OPENING::OPENED,
          std::make_unique<WIN32_FILE_READER>(file, static_cast<uint64_t>(size.QuadPart))};
}

}  // namespace tazel
