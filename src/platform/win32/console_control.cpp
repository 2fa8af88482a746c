#include "platform/win32/console_control.h"

namespace tazel::win32 {

namespace {

// Ctrl+C, pressed and let go, as the console reports the key when processed input is off.
void put_back_ctrl_c(HANDLE keys) {
  INPUT_RECORD records[2] = {};
  for (int i = 0; i < 2; ++i) {
    records[i].EventType = KEY_RECORD;
    KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    key.bKeyDown = i == 0 ? TRUE : FALSE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = 'C';
    key.wVirtualScanCode = 0x2E;
    key.uChar.AsciiChar = 3;
    key.dwControlKeyState = LEFT_CTRL_PRESSED;
  }
  DWORD written = 0;
  WriteConsoleInputA(keys, records, 2, &written);
}

bool on_close(CONSOLE_CONTROL& control) {
  bool hooked = false;
  bool clean = false;
  {
    const std::lock_guard guard(control.lock);
    hooked = static_cast<bool>(control.close_hook);
    clean = hooked && control.close_hook();
  }
  control.closing_clean = clean;
  if (hooked && !clean) {
    // The system ends the process when this returns: the editor keeps the changes first.
    control.ending = true;
    SetEvent(control.ending_event);
    WaitForSingleObject(control.kept_event, control.keep_wait_ms);
  }
  return !clean;
}

}  // namespace

CONSOLE_CONTROL::CONSOLE_CONTROL()
    : ending_event(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      kept_event(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CONSOLE_CONTROL::~CONSOLE_CONTROL() {
  if (ending_event) CloseHandle(ending_event);
  if (kept_event) CloseHandle(kept_event);
}

bool on_control_event(DWORD event, CONSOLE_CONTROL& control) {
  switch (event) {
    case CTRL_C_EVENT:
      // Where the console makes an event of the key although processed input is off (wine),
      // it would never reach the editor as the copy key.
      if (HANDLE keys = control.keys) put_back_ctrl_c(keys);
      return true;
    case CTRL_BREAK_EVENT:
      return true;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return on_close(control);
    default:
      return false;
  }
}

void changes_kept(CONSOLE_CONTROL& control) {
  SetEvent(control.kept_event);
}

CONSOLE_CONTROL& process_console_control() {
  static CONSOLE_CONTROL control;
  return control;
}

BOOL WINAPI console_ctrl_handler(DWORD event) {
  return on_control_event(event, process_console_control()) ? TRUE : FALSE;
}

}  // namespace tazel::win32
