#include "platform/win32/input_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tazel::win32 {
namespace {

INPUT_RECORD key_record(bool down, WORD vk, uint8_t ch, DWORD state = 0, WORD repeat = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_RECORD;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wVirtualKeyCode = vk;
  record.Event.KeyEvent.uChar.AsciiChar = static_cast<CHAR>(ch);
  record.Event.KeyEvent.dwControlKeyState = state;
  record.Event.KeyEvent.wRepeatCount = repeat;
  return record;
}

INPUT_RECORD mouse_record(DWORD buttons, DWORD flags) {
  INPUT_RECORD record{};
  record.EventType = MOUSE_RECORD;
  record.Event.MouseEvent.dwButtonState = buttons;
  record.Event.MouseEvent.dwEventFlags = flags;
  return record;
}

INPUT_RECORD size_record(SHORT cols, SHORT rows) {
  INPUT_RECORD record{};
  record.EventType = WINDOW_SIZE_RECORD;
  record.Event.WindowBufferSizeEvent.dwSize = {cols, rows};
  return record;
}

INPUT_RECORD focus_record(bool gained) {
  INPUT_RECORD record{};
  record.EventType = FOCUS_RECORD;
  record.Event.FocusEvent.bSetFocus = gained ? TRUE : FALSE;
  return record;
}

INPUT_RECORD other_record(WORD type) {
  INPUT_RECORD record{};
  record.EventType = type;
  return record;
}

KEY_EVENT key(bool down, uint16_t vk, uint8_t ch, uint32_t state = 0, uint16_t repeat = 1) {
  return {.down = down, .vk = vk, .ch = ch, .control_state = state, .repeat = repeat};
}

struct CASE {
  std::string name;
  INPUT_RECORD record;
  std::optional<INPUT_EVENT> expected;
};

// The wheel distance is the signed high word of the button state: -120 is one notch towards
// the user, +120 one notch away; the low word may carry buttons held at the same time.
constexpr DWORD NOTCH_TOWARDS = 0xFF880000;
constexpr DWORD NOTCH_AWAY = 0x00780000;

TEST(Win32InputRecord, MapsEachRecordKind) {
  const std::vector<CASE> cases = {
      {"letter down", key_record(true, 'A', 'a'), key(true, 'A', 'a')},
      {"letter up", key_record(false, 'A', 'a'), key(false, 'A', 'a')},
      {"Ctrl+A keeps the control character and the state",
       key_record(true, 'A', 0x01, LEFT_CTRL_PRESSED), key(true, 'A', 0x01, LEFT_CTRL_PRESSED)},
      {"byte above 0x7F is not sign-extended", key_record(true, 0, 0x82), key(true, 0, 0x82)},
      {"enhanced Home with Num Lock keeps every state bit",
       key_record(true, VK_HOME, 0, ENHANCED_KEY | NUMLOCK_ON | RIGHT_CTRL_PRESSED),
       key(true, VK_HOME, 0, ENHANCED_KEY | NUMLOCK_ON | RIGHT_CTRL_PRESSED)},
      {"AltGr reports both Alt and Ctrl",
       key_record(true, 'Q', '@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED),
       key(true, 'Q', '@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED)},
      {"repeat count passes through", key_record(true, VK_DOWN, 0, 0, 3),
       key(true, VK_DOWN, 0, 0, 3)},
      {"repeat count 0 is one keystroke", key_record(true, 'B', 'b', 0, 0), key(true, 'B', 'b')},
      {"Escape without a character", key_record(true, VK_ESCAPE, 0), key(true, VK_ESCAPE, 27)},
      {"Escape with its character", key_record(true, VK_ESCAPE, 27), key(true, VK_ESCAPE, 27)},
      {"Escape key-up", key_record(false, VK_ESCAPE, 0), key(false, VK_ESCAPE, 27)},
      {"Alt+Escape from a doubled escape", key_record(true, VK_ESCAPE, 27, LEFT_ALT_PRESSED),
       key(true, VK_ESCAPE, 27, LEFT_ALT_PRESSED)},
      {"Alt key itself", key_record(false, VK_MENU, 0, 0), key(false, VK_MENU, 0)},
      {"wheel towards the user", mouse_record(NOTCH_TOWARDS, MOUSE_WHEELED),
       WHEEL_EVENT{.towards_user = true}},
      {"wheel away from the user", mouse_record(NOTCH_AWAY, MOUSE_WHEELED),
       WHEEL_EVENT{.towards_user = false}},
      {"wheel with a button held",
       mouse_record(NOTCH_TOWARDS | FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_WHEELED),
       WHEEL_EVENT{.towards_user = true}},
      {"horizontal wheel", mouse_record(NOTCH_TOWARDS, MOUSE_HWHEELED), std::nullopt},
      {"mouse move", mouse_record(0, MOUSE_MOVED), std::nullopt},
      {"mouse click", mouse_record(FROM_LEFT_1ST_BUTTON_PRESSED, 0), std::nullopt},
      {"double click", mouse_record(FROM_LEFT_1ST_BUTTON_PRESSED, DOUBLE_CLICK), std::nullopt},
      {"window size", size_record(100, 30), SIZE_EVENT{.rows = 30, .cols = 100}},
      {"focus gained", focus_record(true), FOCUS_EVENT{.gained = true}},
      {"focus lost", focus_record(false), FOCUS_EVENT{.gained = false}},
      {"menu record", other_record(MENU_RECORD), std::nullopt},
      {"unknown record kind", other_record(0x0020), std::nullopt},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_input_event(c.record), c.expected);
  }
}

}  // namespace
}  // namespace tazel::win32
