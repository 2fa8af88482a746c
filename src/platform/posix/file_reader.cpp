// Reading a file on POSIX: only a regular file is read. The open never waits (a pipe without a
// writer would hold the editor) and never makes a terminal the controlling one; what it opened
// is then checked, so that a folder, a device or a pipe is refused by what it is, not by a name
// looked up beforehand.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/c_path.h"
#include "platform/posix/posix_file_system.h"

namespace tazel {

namespace {

class POSIX_FILE_READER : public FILE_READER {
 public:
  POSIX_FILE_READER(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~POSIX_FILE_READER() override { (void)close(fd_); }
  POSIX_FILE_READER(const POSIX_FILE_READER&) = delete;
  POSIX_FILE_READER& operator=(const POSIX_FILE_READER&) = delete;

  uint64_t size() const override { return size_; }
  std::optional<std::size_t> read_at(uint64_t offset, std::span<char> bytes) override;

 private:
  int fd_;
  uint64_t size_;
};

std::optional<std::size_t> POSIX_FILE_READER::read_at(uint64_t offset, std::span<char> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count =
        pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  return done;
}

}  // namespace

OPENED_FILE POSIX_FILE_SYSTEM::open_for_reading(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  if (!name) return {};
  const int fd = open(name->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A name under a file (ENOTDIR) names nothing either.
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    return {missing ? READ_OPENING::NOT_FOUND : READ_OPENING::NO_TEXT, nullptr};
  }
  struct stat status;
  const int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    (void)close(fd);
    return {READ_OPENING::NO_TEXT, nullptr};
  }
  return {READ_OPENING::OPENED,
          std::make_unique<POSIX_FILE_READER>(fd, static_cast<uint64_t>(status.st_size))};
}

}  // namespace tazel
