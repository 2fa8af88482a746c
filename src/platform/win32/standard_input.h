// The standard input as "tazel -" reads it: a pipe or a file, read once, from where it stands to
// its end, before the console is taken over (keys come from the console's own input).
#pragma once

#include <memory>

#include "platform/file_system.h"

namespace tazel {

// Reads the standard input in order; its size is 0, the reading finds its end. A read at any
// other offset than the next fails.
std::unique_ptr<FILE_READER> standard_input_reader();

}  // namespace tazel
