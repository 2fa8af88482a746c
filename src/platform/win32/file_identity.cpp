// What is at a name on Windows: the file a name reaches (through a symbolic link or junction),
// told by its volume and file index, with its size and last write time, and whether the name
// itself is a reparse point.
#include "platform/win32/system_names.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/windows_api.h"

namespace tazel {

std::optional<FILE_IDENTITY> WIN32_FILE_SYSTEM::identity(std::string_view path) {
  const std::optional<std::wstring> name = win32::system_name(path);
  if (!name) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(name->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  // No access asked for: only the attributes are read, which nobody's sharing can refuse.
  HANDLE file =
      CreateFileW(name->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  const bool read = GetFileInformationByHandle(file, &information) != FALSE;
  CloseHandle(file);
  if (!read) return std::nullopt;
  const auto joined = [](DWORD high, DWORD low) { return (uint64_t{high} << 32) | low; };
  const auto modified = static_cast<int64_t>(joined(information.ftLastWriteTime.dwHighDateTime,
                                                    information.ftLastWriteTime.dwLowDateTime));
  // In units of 100 ns: a FAT volume keeps even seconds.
  constexpr int64_t SECOND = 10'000'000;
  return FILE_IDENTITY{
      .device = information.dwVolumeSerialNumber,
      .file = joined(information.nFileIndexHigh, information.nFileIndexLow),
      .size = joined(information.nFileSizeHigh, information.nFileSizeLow),
      .modified = modified,
      .coarse_times = modified % SECOND == 0,
      .symbolic_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
  };
}

}  // namespace tazel
