#include "platform/posix/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace tazel {

void wake_by_pipe(int write_end, WAKE_REASON reason) {
  const int saved_errno = errno;
  const char byte = static_cast<char>(reason);
  [[maybe_unused]] ssize_t n = ::write(write_end, &byte, 1);
  errno = saved_errno;
}

WAKE_PIPE::~WAKE_PIPE() {
  if (read_ >= 0) ::close(read_);
  if (write_ >= 0) ::close(write_);
}

bool WAKE_PIPE::open() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  read_ = fds[0];
  write_ = fds[1];
  return true;
}

bool WAKE_PIPE::drain_continued() {
  char reasons[64];
  ssize_t n;
  bool continued = false;
  while ((n = ::read(read_, reasons, sizeof reasons)) > 0) {
    continued = continued ||
                std::string_view(reasons, static_cast<size_t>(n))
                        .find(static_cast<char>(WAKE_REASON::CONTINUED)) != std::string_view::npos;
  }
  return continued;
}

}  // namespace tazel
