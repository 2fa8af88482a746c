// The unfinished file is the one a save or an emergency copy is writing, known to the signal
// handlers: a signal that ends the editor at once (a crash) removes it, so that a save cut
// short leaves no temporary file behind.
#pragma once

#include <string_view>

namespace tazel {

// From the main thread, while the file is written; a longer name than a path may be is not kept.
void note_unfinished_file(std::string_view path);
void forget_unfinished_file();

// Async-signal-safe: unlink(2) only.
void remove_unfinished_file_from_signal();

}  // namespace tazel
