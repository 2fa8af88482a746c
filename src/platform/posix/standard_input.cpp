#include "platform/posix/standard_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tazel {

namespace {

class STREAM_READER : public FILE_READER {
 public:
  STREAM_READER() {
    struct stat status;
    const off_t position = lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) && position >= 0 &&
        position < status.st_size) {
      size_ = static_cast<uint64_t>(status.st_size - position);
    }
  }

  uint64_t size() const override { return size_; }
  std::optional<std::size_t> read_at(uint64_t offset, std::span<char> bytes) override;
  bool reads_side_by_side() const override { return false; }

 private:
  uint64_t size_ = 0;
  uint64_t next_ = 0;
};

std::optional<std::size_t> STREAM_READER::read_at(uint64_t offset, std::span<char> bytes) {
  if (offset != next_) return std::nullopt;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = read(STDIN_FILENO, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  next_ += done;
  return done;
}

}  // namespace

std::unique_ptr<FILE_READER> standard_input_reader() {
  return std::make_unique<STREAM_READER>();
}

void put_terminal_on_standard_input() {
  const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return;
  (void)dup2(terminal, STDIN_FILENO);
  (void)close(terminal);
}

}  // namespace tazel
