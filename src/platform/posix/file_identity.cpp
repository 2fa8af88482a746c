// What is at a name on POSIX: the file a name reaches (through a symbolic link), told by its
// device and inode, with its size and modification time, and whether the name is a link.
#include <sys/stat.h>

#include "platform/c_path.h"
#include "platform/posix/posix_file_system.h"

namespace tazel {

std::optional<FILE_IDENTITY> POSIX_FILE_SYSTEM::identity(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  if (!name) return std::nullopt;
  struct stat link;
  struct stat status;
  if (lstat(name->c_str(), &link) != 0 || stat(name->c_str(), &status) != 0) return std::nullopt;
  constexpr int64_t NANOSECONDS = 1'000'000'000;
  return FILE_IDENTITY{
      .device = static_cast<uint64_t>(status.st_dev),
      .file = static_cast<uint64_t>(status.st_ino),
      .size = static_cast<uint64_t>(status.st_size),
      .modified =
          static_cast<int64_t>(status.st_mtim.tv_sec) * NANOSECONDS + status.st_mtim.tv_nsec,
      .symbolic_link = S_ISLNK(link.st_mode),
  };
}

}  // namespace tazel
