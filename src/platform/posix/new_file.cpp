// A new file on POSIX, made exclusively with room for this user only (mode 0600): the editor's
// copies of changed files when it has to end without saving them.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/c_path.h"
#include "platform/latched_writer.h"
#include "platform/posix/descriptor_writes.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/temporary_beside.h"
#include "platform/posix/unfinished_file.h"

namespace tazel {

namespace {

// The system calls of a new file: finishing syncs and closes it, and a file not finished goes
// again.
class CREATED_FILE {
 public:
  CREATED_FILE(int fd, std::string path) : fd_(fd), path_(std::move(path)) {
    note_unfinished_file(path_);
  }
  CREATED_FILE(const CREATED_FILE&) = delete;
  CREATED_FILE& operator=(const CREATED_FILE&) = delete;

  bool put(std::string_view bytes) { return write_all(fd_, bytes); }
  bool finish() {
    if (fsync(fd_) != 0) return false;
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!closed) (void)unlink(path_.c_str());
    forget_unfinished_file();
    return closed;
  }
  void abandon() {
    if (fd_ < 0) return;
    (void)close(fd_);
    (void)unlink(path_.c_str());
    forget_unfinished_file();
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace

NEW_FILE POSIX_FILE_SYSTEM::create_new_file(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  if (!name) return {};
  // O_EXCL also refuses a symbolic link of that name, wherever it points.
  const int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return {errno == EEXIST ? CREATION::EXISTS : CREATION::FAILED, nullptr};
  return {CREATION::CREATED, std::make_unique<LATCHED_WRITER<CREATED_FILE>>(fd, *name)};
}

// A hard link, which never replaces anything, then the old name removed; where the file system
// has no hard links, a rename that refuses to replace. The folder is synced so the name lasts.
CREATION POSIX_FILE_SYSTEM::move_to_new_name(std::string_view from, std::string_view to) {
  const std::optional<std::string> old_name = c_path(from);
  const std::optional<std::string> new_name = c_path(to);
  if (!old_name || !new_name) return CREATION::FAILED;
  if (link(old_name->c_str(), new_name->c_str()) == 0) {
    (void)unlink(old_name->c_str());
  } else if (errno == EEXIST) {
    return CREATION::EXISTS;
  } else if (renameat2(AT_FDCWD, old_name->c_str(), AT_FDCWD, new_name->c_str(),
                       RENAME_NOREPLACE) != 0) {
    return errno == EEXIST ? CREATION::EXISTS : CREATION::FAILED;
  }
  sync_folder_of(*new_name);
  return CREATION::CREATED;
}

}  // namespace tazel
