// The file system of the system the tests run on, for the tests that need real files.
#pragma once

#include <memory>

#include "platform/file_system.h"

namespace tazel {

std::unique_ptr<FILE_SYSTEM> native_file_system();

}  // namespace tazel
