// The bytes that put a terminal into the editor's modes at take-over, and those that undo them
// when it is handed back.
#pragma once

#include <string>

namespace tazel {

// The bytes that take a terminal over (sent in this order), ask it about the kitty protocol,
// and hand it back (everything undone in reverse).
struct TERMINAL_SEQUENCES {
  std::string take_over;
  std::string queries;
  std::string hand_back;
};
TERMINAL_SEQUENCES terminal_sequences(bool linux_console);

}  // namespace tazel
