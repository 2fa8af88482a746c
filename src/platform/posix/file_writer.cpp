// Safe replacement of a file on POSIX: the new contents go to a temporary file beside the
// original, which is synced and renamed over it only when complete, so a failure at any step
// leaves the original as it was. Where a new file could not be the same file to its users (one
// of several hard links, another user's file, extended attributes that cannot be copied, a
// folder where no file can be made), the original is written where it is instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/latched_writer.h"
#include "platform/posix/descriptor_writes.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/temporary_beside.h"
#include "platform/posix/unfinished_file.h"

namespace tazel {

namespace {

// The system calls of a POSIX replacement: writes go to an open descriptor; finishing syncs and
// closes it and, when the bytes went to a temporary file, renames that over the target and
// syncs the folder.
bool copy_attributes(int fd, const struct stat& original, const std::string& original_path);

// What the written file is: devices and pipes are neither truncated nor synced.
enum class FILE_TYPE : bool { SPECIAL, REGULAR };
// What the name saved to is: the written file's own name, or a symbolic link to it.
enum class SAVED_NAME : bool { OWN, LINK };

class REPLACING_FILE {
 public:
  REPLACING_FILE(POSIX_FILE_SYSTEM& files, int fd, std::string target, std::string temp,
                 FILE_TYPE type, SAVED_NAME saved_name,
                 std::optional<struct stat> original = std::nullopt)
      : files_(files),
        fd_(fd),
        target_(std::move(target)),
        temp_(std::move(temp)),
        regular_(type == FILE_TYPE::REGULAR),
        through_link_(saved_name == SAVED_NAME::LINK),
        original_(original) {
    if (!temp_.empty()) note_unfinished_file(temp_);
  }
  REPLACING_FILE(const REPLACING_FILE&) = delete;
  REPLACING_FILE& operator=(const REPLACING_FILE&) = delete;

  bool reserve(uint64_t size);
  bool put(std::string_view bytes);
  bool finish();
  void abandon();
  bool in_place() const { return temp_.empty(); }
  std::optional<FILE_IDENTITY> written_identity() const { return written_identity_; }

 private:
  bool finish_file();
  bool close_file();

  POSIX_FILE_SYSTEM& files_;
  int fd_;
  std::string target_;
  std::string temp_;   // empty when writing over the target where it is
  bool regular_;       // devices and pipes are neither truncated nor synced
  bool through_link_;  // the name saved to is a symbolic link to the file written
  // The file a temporary one replaces: writing clears set-user-ID bits and capabilities, so its
  // attributes are given to the new file once more when it is complete.
  std::optional<struct stat> original_;
  off_t written_ = 0;
  std::optional<FILE_IDENTITY> written_identity_;
};
using POSIX_FILE_WRITER = LATCHED_WRITER<REPLACING_FILE>;

bool REPLACING_FILE::put(std::string_view bytes) {
  if (!write_all(fd_, bytes)) return false;
  written_ += static_cast<off_t>(bytes.size());
  return true;
}

void REPLACING_FILE::abandon() {
  if (fd_ >= 0) (void)close(fd_);
  if (temp_.empty()) return;
  (void)unlink(temp_.c_str());
  forget_unfinished_file();
}

// Only a file written in place needs the room before it is written: a temporary file that runs
// out of room costs the original nothing.
bool REPLACING_FILE::reserve(uint64_t size) {
  if (!temp_.empty() || !regular_) return true;
  struct stat status;
  if (fstat(fd_, &status) != 0) return false;
  if (size <= static_cast<uint64_t>(status.st_size)) return true;
  const int error = posix_fallocate(fd_, 0, static_cast<off_t>(size));
  // A file system that cannot allocate ahead is written as it is.
  if (error == 0 || error == EOPNOTSUPP || error == EINVAL) return true;
  // Whatever part of the extension was made goes again.
  [[maybe_unused]] const int restored = ftruncate(fd_, status.st_size);
  return false;
}

// Syncs the written file; for a file written in place, cuts off what is left of the old
// contents first, and a replacement gets the original's attributes once more.
bool REPLACING_FILE::finish_file() {
  bool ok = true;
  if (regular_ && temp_.empty()) ok = ftruncate(fd_, written_) == 0;
  if (ok && original_) ok = copy_attributes(fd_, *original_, target_);
  if (ok && regular_) ok = fsync(fd_) == 0;
  return ok;
}

// Closes the written file once it has its name, noting first what it is then (a rename changes
// its status change time).
bool REPLACING_FILE::close_file() {
  struct stat status;
  if (regular_ && fstat(fd_, &status) == 0) written_identity_ = identity_of(status, through_link_);
  const bool closed = close(fd_) == 0;
  fd_ = -1;
  return closed;
}

bool REPLACING_FILE::finish() {
  if (!finish_file()) return false;
  if (temp_.empty()) return close_file();
  // The replaced file stays open across the rename and the folder's sync: freeing its blocks
  // waits for its close, which another thread makes once the sync is done, so that the save
  // waits for neither (a sync while the blocks are freed waits for the freeing to be logged).
  const int replaced = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    if (replaced >= 0) (void)close(replaced);
    return false;
  }
  temp_.clear();
  forget_unfinished_file();
  const bool closed = close_file();
  sync_folder_of(target_);
  if (replaced >= 0) files_.close_later(replaced);
  return closed;
}

bool is_link(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The file a link finally names; none when that does not exist yet.
std::optional<std::string> link_target(const std::string& link) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(link.c_str(), nullptr), &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

std::unique_ptr<FILE_WRITER> write_in_place(POSIX_FILE_SYSTEM& files, const std::string& target,
                                            FILE_TYPE type, SAVED_NAME saved_name) {
  int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<POSIX_FILE_WRITER>(files, fd, target, std::string(), type, saved_name);
}

// A new file gets what the umask leaves of read and write for everyone.
void give_new_file_mode(int fd) {
  mode_t mask = umask(0);
  umask(mask);
  (void)fchmod(fd, 0666 & ~mask);
}

// The names of a file's extended attributes, as the list call gives them; none when they cannot
// be read. A file system without extended attributes gives an empty list.
std::optional<std::vector<std::string>> attribute_names(
    const std::function<ssize_t(char*, std::size_t)>& list) {
  const ssize_t size = list(nullptr, 0);
  if (size < 0) return errno == ENOTSUP ? std::optional(std::vector<std::string>()) : std::nullopt;
  std::string packed(static_cast<std::size_t>(size), '\0');
  const ssize_t got = list(packed.data(), packed.size());
  if (got < 0) return std::nullopt;
  packed.resize(static_cast<std::size_t>(got));
  std::vector<std::string> names;
  // The names follow each other, each ending in a NUL.
  for (std::size_t at = 0, end; (end = packed.find('\0', at)) != std::string::npos; at = end + 1) {
    names.push_back(packed.substr(at, end - at));
  }
  return names;
}

// Makes the new file's extended attributes those of the original, its access control list
// among them: what the new file took from its folder (a default access list) goes.
bool copy_extended_attributes(int fd, const std::string& original) {
  const auto wanted = attribute_names(
      [&](char* names, std::size_t size) { return listxattr(original.c_str(), names, size); });
  const auto present =
      attribute_names([&](char* names, std::size_t size) { return flistxattr(fd, names, size); });
  if (!wanted || !present) return false;
  for (const std::string& name : *present) {
    if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
        fremovexattr(fd, name.c_str()) != 0) {
      return false;
    }
  }
  for (const std::string& name : *wanted) {
    const ssize_t length = getxattr(original.c_str(), name.c_str(), nullptr, 0);
    if (length < 0) return false;
    std::string value(static_cast<std::size_t>(length), '\0');
    if (getxattr(original.c_str(), name.c_str(), value.data(), value.size()) != length) {
      return false;
    }
    if (fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

// Gives the new file everything of the original that says who may use it: owner, group,
// extended attributes and permission bits (last, so that an access list's mask matches them).
// False when one of them cannot be set, since the replacement would then hand the file to
// another owner or widen who may read it.
bool copy_attributes(int fd, const struct stat& original, const std::string& original_path) {
  return fchown(fd, original.st_uid, original.st_gid) == 0 &&
         copy_extended_attributes(fd, original_path) && fchmod(fd, original.st_mode & 07777) == 0;
}

}  // namespace

std::unique_ptr<FILE_WRITER> POSIX_FILE_SYSTEM::replace_file(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return nullptr;
  std::string target(path);
  // Through a symbolic link the file it names is replaced, and the link stays; a link to a file
  // not made yet is written through, which creates that file.
  const SAVED_NAME saved_name = is_link(target) ? SAVED_NAME::LINK : SAVED_NAME::OWN;
  if (saved_name == SAVED_NAME::LINK) {
    std::optional<std::string> linked = link_target(target);
    if (!linked) return write_in_place(*this, target, FILE_TYPE::REGULAR, saved_name);
    target = *linked;
  }
  std::optional<struct stat> original;
  if (struct stat status; stat(target.c_str(), &status) == 0) original = status;
  if (original) {
    // A pipe would hold the editor until something reads it.
    if (S_ISFIFO(original->st_mode) || S_ISSOCK(original->st_mode)) return nullptr;
    if (!S_ISREG(original->st_mode)) {
      return write_in_place(*this, target, FILE_TYPE::SPECIAL, saved_name);
    }
    // A file this user may not write is not replaced either, although its folder would allow it.
    int probe = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (probe < 0) return nullptr;
    (void)close(probe);
    // Renaming a new file over one of several hard links would split them.
    if (original->st_nlink > 1) {
      return write_in_place(*this, target, FILE_TYPE::REGULAR, saved_name);
    }
  }
  std::string temp;
  const int fd = make_temp_beside(target, temp);
  if (fd < 0) {
    // A folder where no new file can be made still lets an existing file be written in place;
    // a full disk does not, and must not cost the original.
    bool no_rights = errno == EACCES || errno == EPERM;
    if (original && no_rights) return write_in_place(*this, target, FILE_TYPE::REGULAR, saved_name);
    return nullptr;
  }
  if (!original) {
    give_new_file_mode(fd);
  } else if (!copy_attributes(fd, *original, target)) {
    // Another user's file, or one whose access list cannot be copied: written where it is.
    (void)close(fd);
    (void)unlink(temp.c_str());
    return write_in_place(*this, target, FILE_TYPE::REGULAR, saved_name);
  }
  return std::make_unique<POSIX_FILE_WRITER>(*this, fd, target, temp, FILE_TYPE::REGULAR,
                                             saved_name, original);
}

// A link is replaced by a new file of its own: nothing of the file it named is taken over.
std::unique_ptr<FILE_WRITER> POSIX_FILE_SYSTEM::replace_name(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return nullptr;
  const std::string name(path);
  if (!is_link(name)) return replace_file(path);
  std::string temp;
  const int fd = make_temp_beside(name, temp);
  if (fd < 0) return nullptr;
  give_new_file_mode(fd);
  return std::make_unique<POSIX_FILE_WRITER>(*this, fd, name, temp, FILE_TYPE::REGULAR,
                                             SAVED_NAME::OWN);
}

void POSIX_FILE_SYSTEM::close_later(int fd) {
  if (closing_.joinable()) closing_.join();
  try {
    closing_ = std::jthread([fd] { (void)close(fd); });
  } catch (const std::system_error&) {
    (void)close(fd);
  }
}

}  // namespace tazel
