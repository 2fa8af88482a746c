// The EDITOR is one running editor: the state of every subsystem, owned in one place and
// wired together, so that a test can build a fresh editor on any platform in one line. What the
// screen, the prompts and the buffers share is here; the open files and what the commands on
// them keep are the workspace's.
#pragma once

#include "boxes/colors.h"
#include "boxes/histories.h"
#include "boxes/status_line.h"
#include "buffer/buffer.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "workspace/workspace.h"

namespace tazel {

struct EDITOR {
  explicit EDITOR(PLATFORM& platform);
  EDITOR(const EDITOR&) = delete;
  EDITOR& operator=(const EDITOR&) = delete;

  PLATFORM& platform;
  SCREEN screen;
  KEYBOARD keyboard;
  COLORS colors;
  STATUS_LINE status_line;
  CLIPBOARD_STATE clipboard;
  SEARCH_STATE search;
  BUFFER_CONTEXT buffer_context;
  HISTORIES histories;
  WORKSPACE workspace;
};

}  // namespace tazel
