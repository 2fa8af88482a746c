// What is at a name on POSIX: the file a name reaches (through a symbolic link), told by its
// device and inode, with its size and times, and whether the name is a link.
#include <sys/stat.h>

#include "platform/c_path.h"
#include "platform/posix/posix_file_system.h"

namespace tazel {

FILE_IDENTITY identity_of(const struct stat& status, bool symbolic_link) {
  constexpr int64_t NANOSECONDS = 1'000'000'000;
  const auto time = [](const timespec& at) {
    return static_cast<int64_t>(at.tv_sec) * NANOSECONDS + at.tv_nsec;
  };
  return FILE_IDENTITY{
      .device = static_cast<uint64_t>(status.st_dev),
      .file = static_cast<uint64_t>(status.st_ino),
      .size = static_cast<uint64_t>(status.st_size),
      .modified = time(status.st_mtim),
      .changed = time(status.st_ctim),
      // A file system with finer times gives both a whole second once in a billion times.
      .coarse_times = status.st_mtim.tv_nsec == 0 && status.st_ctim.tv_nsec == 0,
      .symbolic_link = symbolic_link,
  };
}

std::optional<FILE_IDENTITY> POSIX_FILE_SYSTEM::identity(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  if (!name) return std::nullopt;
  struct stat link;
  struct stat status;
  if (lstat(name->c_str(), &link) != 0 || stat(name->c_str(), &status) != 0) return std::nullopt;
  return identity_of(status, S_ISLNK(link.st_mode));
}

}  // namespace tazel
