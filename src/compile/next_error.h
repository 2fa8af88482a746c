// Stepping through a compile's errors: the next error line of the output opens its file (or
// switches to it) with the cursor on the reported row and column, the line centred and the
// compiler's message on the status line; output that holds more than errors and noise is shown
// in the compile box, from which an error can be picked.
#pragma once

#include <cstdint>

#include "compile/compile_box.h"
#include "files/file_list.h"

namespace tazel {

// The start that shows the whole output first.
inline constexpr int32_t SHOW_OUTPUT = -1;

// Goes to the first error from the output row start on, or says that there is none; with
// SHOW_OUTPUT, or when the rows left hold lines that are neither errors nor noise, the user
// picks from the compile box instead.
void next_error(COMPILE& box, FILE_LIST& list, int32_t start);

}  // namespace tazel
