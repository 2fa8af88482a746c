// A new file on POSIX, made exclusively with room for this user only (mode 0600): the editor's
// copies of changed files when it has to end without saving them.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/c_path.h"
#include "platform/posix/descriptor_writes.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/unfinished_file.h"

namespace tazel {

namespace {

// Writes into the new file; commit syncs and closes it, and a file never committed goes again.
class NEW_FILE_WRITER : public FILE_WRITER {
 public:
  NEW_FILE_WRITER(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    note_unfinished_file(path_);
  }
  ~NEW_FILE_WRITER() override {
    if (fd_ < 0) return;
    (void)close(fd_);
    (void)unlink(path_.c_str());
    forget_unfinished_file();
  }
  NEW_FILE_WRITER(const NEW_FILE_WRITER&) = delete;
  NEW_FILE_WRITER& operator=(const NEW_FILE_WRITER&) = delete;

  bool write(std::string_view bytes) override {
    failed_ = failed_ || !write_all(fd_, bytes);
    return !failed_;
  }
  bool commit() override {
    if (failed_ || fsync(fd_) != 0) return false;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!closed) (void)unlink(path_.c_str());
    forget_unfinished_file();
    return closed;
  }

 private:
  int fd_;
  std::string path_;
  bool failed_ = false;
};

}  // namespace

NEW_FILE POSIX_FILE_SYSTEM::create_new_file(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  if (!name) return {};
  // O_EXCL also refuses a symbolic link of that name, wherever it points.
  const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return {errno == EEXIST ? CREATION::EXISTS : CREATION::FAILED, nullptr};
  return {CREATION::CREATED, std::make_unique<NEW_FILE_WRITER>(fd, *name)};
}

}  // namespace tazel
