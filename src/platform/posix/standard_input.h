// The standard input as "tazel -" reads it: a pipe or a file, read once, from where it stands to
// its end, before the terminal is taken over.
#pragma once

#include <memory>

#include "platform/file_system.h"

namespace tazel {

// Reads the standard input in order; its size is what a file holds from where it stands, 0 for
// a pipe. A read at any other offset than the next fails.
std::unique_ptr<FILE_READER> standard_input_reader();

// Puts the controlling terminal in the standard input's place once the stream is read, so that
// a shell started from the editor reads the keyboard; the stream stays when there is none.
void put_terminal_on_standard_input();

}  // namespace tazel
