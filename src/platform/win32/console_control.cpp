#include "platform/win32/console_control.h"

namespace tazel::win32 {

bool on_control_event(DWORD event, CONSOLE_CONTROL& control) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return true;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      const std::lock_guard guard(control.lock);
      const bool clean = control.close_hook && control.close_hook();
      control.closing_clean = clean;
      return !clean;
    }
    default:
      return false;
  }
}

CONSOLE_CONTROL& process_console_control() {
  static CONSOLE_CONTROL control;
  return control;
}

BOOL WINAPI console_ctrl_handler(DWORD event) {
  return on_control_event(event, process_console_control()) ? TRUE : FALSE;
}

}  // namespace tazel::win32
