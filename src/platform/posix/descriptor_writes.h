// write_all puts bytes into an open file descriptor whole, as a file writer needs them.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace tazel {

// False when a write failed or wrote nothing (a full disk, a file-size limit).
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // Writes of a megabyte keep the page cache and its writeback flowing: one write of a whole
    // gigabyte was measured two to three times slower.
    const ssize_t count = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 20));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

}  // namespace tazel
