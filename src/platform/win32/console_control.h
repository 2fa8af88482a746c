// The console control state: what the system's control handler shares with the editor when the
// window is closed, the user logs off or the system shuts down.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/win32/windows_api.h"

namespace tazel::win32 {

struct CONSOLE_CONTROL {
  // The handler runs on a thread of the system's while the editor may be setting the hook.
  std::mutex lock;
  // Returns whether there are no unsaved changes; empty until the application installs it.
  std::function<bool()> close_hook;
  // Set when the window is closing and nothing is unsaved: the window then goes away with the
  // process, and there is nothing to hand back.
  std::atomic<bool> closing_clean = false;
};

// Handles one control event; true = handled, false = the system's default handling (which
// ends the process) should follow.
bool on_control_event(DWORD event, CONSOLE_CONTROL& control);

// The one control state of the process, the only one the system's handler can reach: the
// handler is a plain function that receives no context.
CONSOLE_CONTROL& process_console_control();

// The handler registered with SetConsoleCtrlHandler.
BOOL WINAPI console_ctrl_handler(DWORD event);

}  // namespace tazel::win32
