// The EDITOR is one running editor: the state of every subsystem, owned in one place and
// wired together, so that a test can build a fresh editor on any platform in one line.
#pragma once

#include "boxes/colors.h"
#include "boxes/histories.h"
#include "boxes/status_line.h"
#include "boxes/status_request.h"
#include "buffer/buffer.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "files/file_context.h"
#include "files/file_list.h"
#include "files/position_memory.h"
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
  POSITION_MEMORY position_memory;
  STATUS_REQUEST status_request = STATUS_BANNER;
  FILE_LIST file_list;
  FILE_CONTEXT file_context;
  WORKSPACE workspace;
};

}  // namespace tazel
