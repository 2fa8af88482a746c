// write_all puts bytes into an open file handle whole, as a file writer needs them.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/win32/windows_api.h"

namespace tazel::win32 {

// False when a write failed or wrote nothing (a full disk).
inline bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // A megabyte at a time, as on POSIX, where one huge write was much slower.
    const auto count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), count, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace tazel::win32
