#include "platform/win32/input_record.h"

#include <algorithm>

namespace tazel::win32 {

namespace {

constexpr uint8_t ESCAPE_CHAR = 27;

KEY_EVENT key_event(const KEY_EVENT_RECORD& record) {
  KEY_EVENT key;
  key.down = record.bKeyDown != FALSE;
  key.vk = record.wVirtualKeyCode;
  key.ch = static_cast<uint8_t>(record.uChar.AsciiChar);
  // Some consoles (wine's among them) report Escape without its character.
  if (key.vk == VK_ESCAPE) key.ch = ESCAPE_CHAR;
  key.control_state = record.dwControlKeyState;
  // A count of 0 still stands for the one keystroke that came.
  key.repeat = std::max<WORD>(record.wRepeatCount, 1);
  return key;
}

std::optional<INPUT_EVENT> mouse_event(const MOUSE_EVENT_RECORD& record) {
  if (record.dwEventFlags != MOUSE_WHEELED) return std::nullopt;
  // The high word of the button state is the signed wheel distance; negative is towards the user.
  const auto distance = static_cast<int16_t>(HIWORD(record.dwButtonState));
  return WHEEL_EVENT{.towards_user = distance < 0};
}

}  // namespace

std::optional<INPUT_EVENT> to_input_event(const INPUT_RECORD& record) {
  switch (record.EventType) {
    case KEY_RECORD:
      return key_event(record.Event.KeyEvent);
    case MOUSE_RECORD:
      return mouse_event(record.Event.MouseEvent);
    case WINDOW_SIZE_RECORD: {
      const SCREEN_SIZE size = bounded({.rows = record.Event.WindowBufferSizeEvent.dwSize.Y,
                                        .cols = record.Event.WindowBufferSizeEvent.dwSize.X});
      return SIZE_EVENT{.rows = size.rows, .cols = size.cols};
    }
    case FOCUS_RECORD:
      return FOCUS_EVENT{.gained = record.Event.FocusEvent.bSetFocus != FALSE};
    default:
      return std::nullopt;
  }
}

}  // namespace tazel::win32
