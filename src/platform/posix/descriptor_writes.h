// write_all puts bytes into an open file descriptor whole: a file's contents, the settings, or
// a terminal's output, each with the patience that suits it.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace tazel {

// What a write does when the descriptor takes nothing for now. Both parts must be
// async-signal-safe where the write is made in a signal handler.
struct WRITE_PATIENCE {
  // A descriptor that does not block and has no room is waited on, in steps of a tenth of a
  // second, rather than taken as failed.
  bool waits_for_room = false;
  // Asked before each new try after an interruption or a wait, with how many came before it;
  // true gives the write up.
  bool (*gives_up)(int retries) = [](int) { return false; };
};

// A file: tried again after an interruption, failed when full.
inline constexpr WRITE_PATIENCE FILE_PATIENCE{};

// False when a write failed, wrote nothing (a full disk, a file-size limit, a terminal gone) or
// was given up.
inline bool write_all(int fd, std::string_view bytes,
                      const WRITE_PATIENCE& patience = FILE_PATIENCE) {
  for (int retries = 0; !bytes.empty();) {
    // Writes of a megabyte keep the page cache and its writeback flowing: one write of a whole
    // gigabyte was measured two to three times slower.
    const ssize_t count = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 20));
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      continue;
    }
    const bool full = count < 0 && errno == EAGAIN && patience.waits_for_room;
    if (count == 0 || (errno != EINTR && !full)) return false;
    if (patience.gives_up(retries++)) return false;
    if (full) {
      // Looked at again now and then: a signal between the look and the wait wakes nothing.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    }
  }
  return true;
}

}  // namespace tazel
