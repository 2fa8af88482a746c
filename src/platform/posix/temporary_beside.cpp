#include "platform/posix/temporary_beside.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace tazel {

int make_temp_beside(const std::string& target, std::string& temp) {
  const std::size_t name_start = target.find_last_of('/') + 1;
  temp = target.substr(0, name_start) + "." + target.substr(name_start, 200) + ".tazel-XXXXXX";
  return mkostemp(temp.data(), O_CLOEXEC);
}

void sync_folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    (void)fsync(folder_fd);
    (void)close(folder_fd);
  }
}

}  // namespace tazel
