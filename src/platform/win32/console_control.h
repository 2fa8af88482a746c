// The console control state: what the system's control handler shares with the editor when
// Ctrl+C arrives as an event, the window is closed, the user logs off or the system shuts down.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/win32/windows_api.h"

namespace tazel::win32 {

// How long a closing window waits for the changed files to be kept. Windows itself ends the
// process about five seconds after a close, log-off or shut-down; this bound only matters
// where nothing else ends it.
inline constexpr DWORD KEEP_WAIT_MS = 20'000;

struct CONSOLE_CONTROL {
  CONSOLE_CONTROL();
  ~CONSOLE_CONTROL();
  CONSOLE_CONTROL(const CONSOLE_CONTROL&) = delete;
  CONSOLE_CONTROL& operator=(const CONSOLE_CONTROL&) = delete;

  // The handler runs on a thread of the system's while the editor may be setting the hook.
  std::mutex lock;
  // Returns whether there are no unsaved changes; empty until the application installs it.
  std::function<bool()> close_hook;
  // Set when the window is closing and nothing is unsaved: the window then goes away with the
  // process, and there is nothing to hand back.
  std::atomic<bool> closing_clean = false;
  // The console input the editor reads, where a Ctrl+C that came as a control event goes back
  // in as the key; null while the editor does not read it (a child process has the console).
  std::atomic<HANDLE> keys = nullptr;
  // Set, with its event, when the session ends while files are changed: the editor's input
  // ends, and the handler waits until the editor says that the changes are kept.
  std::atomic<bool> ending = false;
  HANDLE ending_event;
  HANDLE kept_event;
  DWORD keep_wait_ms = KEEP_WAIT_MS;
};

// Handles one control event; true = handled, false = the system's default handling (which
// ends the process) should follow. A close with unsaved changes returns only once they are
// kept (or the wait is over).
bool on_control_event(DWORD event, CONSOLE_CONTROL& control);

// The editor has kept the changed files: a closing window may end the process now.
void changes_kept(CONSOLE_CONTROL& control);

// The one control state of the process, the only one the system's handler can reach: the
// handler is a plain function that receives no context.
CONSOLE_CONTROL& process_console_control();

// The handler registered with SetConsoleCtrlHandler.
BOOL WINAPI console_ctrl_handler(DWORD event);

}  // namespace tazel::win32
