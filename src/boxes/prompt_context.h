// The PROMPT_CONTEXT is what every box on the bottom line works with: the screen it draws on,
// the keyboard it reads, the status line it reports to, the current colours and the text-buffer
// state that every BUFFER shares.
#pragma once

#include "boxes/colors.h"
#include "boxes/status_line.h"
#include "buffer/buffer.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace tazel {

struct PROMPT_CONTEXT {
  SCREEN& screen;
  KEYBOARD& keyboard;
  STATUS_LINE& status_line;
  // Derived from the colour setting; file buffers recompute them when the console changes.
  COLORS& colors;
  BUFFER_CONTEXT& buffer_context;
};

}  // namespace tazel
