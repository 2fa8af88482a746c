#include "files/tests/native_file_system.h"
#include "platform/win32/win32_file_system.h"

namespace tazel {

std::unique_ptr<FILE_SYSTEM> native_file_system() {
  return std::make_unique<WIN32_FILE_SYSTEM>();
}

}  // namespace tazel
