#include "console/keyboard.h"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <variant>

#include "console/key_map.h"
#include "platform/virtual_keys.h"

namespace tazel {

namespace {

constexpr int32_t modifier_of(uint32_t control_state) {
  int32_t modifier = NO_MODIFIER;
  if (control_state & SHIFT_PRESSED) modifier = SHIFT;
  if (control_state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) modifier = CTRL;
  if (control_state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) modifier = ALT;
  return modifier;
}

constexpr bool is_modifier_key(uint16_t code) {
  return code == vk::SHIFT_KEY || code == vk::CONTROL_KEY || code == vk::MENU;
}

// What one event contributes: nothing yet, a finished key, or text that came whole.
using STEP = std::optional<std::variant<KEY, TEXT_EVENT>>;

// alt_number collects the keypad digits typed while Alt is held; -1 until the first digit.
STEP on_key_event(KEYBOARD& keyboard, int32_t& alt_number, const KEY_EVENT& event) {
  if (event.vk == vk::MENU) {
    if (event.down || alt_number < 0) return std::nullopt;
    return KEY{static_cast<uint8_t>(alt_number), 0, NO_MODIFIER};
  }
  if (!event.down || is_modifier_key(event.vk)) return std::nullopt;
  // A record with neither a code nor a character names no key (some terminal hosts send these
  // for keys they cannot decode); taking it as the empty key would insert a character 0.
  if (event.vk == 0 && event.ch == 0) return std::nullopt;

  KEY key{0, 0, modifier_of(event.control_state)};
  // The dedicated cursor keys carry ENHANCED_KEY; only the keypad's own keys type Alt digits,
  // so that Alt with the dedicated Home and End still reaches their bindings.
  if (key.modifier == ALT && !(event.control_state & ENHANCED_KEY)) {
    if (const auto digit = keyboard.alt_digits.find(event.vk); digit != keyboard.alt_digits.end()) {
      // Only the low byte is returned, and (n * 10 + d) mod 256 depends only on n mod 256, so
      // keeping that byte lets any number of digits be typed without overflow.
      alt_number = (std::max(alt_number, 0) * 10 + digit->second) & 0xFF;
      return std::nullopt;
    }
  }
  if (event.ch != 0 && !vk::is_keypad_operator(event.vk)) {
    key.ch = event.ch;
  } else {
    key.vk = event.vk;
  }
  for (int copies = event.repeat; copies > 1; --copies) keyboard.pending_keys.push_back(key);
  return key;
}

STEP on_text(TEXT_EVENT& event) {
  if (event.bytes.empty()) return std::nullopt;
  return std::move(event);  // a paste may be megabytes
}

STEP on_wheel(KEYBOARD& keyboard, const WHEEL_EVENT& event) {
  const KEY key{0, event.towards_user ? vk::DOWN : vk::UP, CTRL};
  keyboard.pending_keys.insert(keyboard.pending_keys.end(), 2, key);
  return key;
}

STEP on_size(SCREEN& screen, const SIZE_EVENT& event) {
  if (screen.on_console_change) {
    screen.screen_rows = event.rows;
    screen.screen_cols = event.cols;
    screen.on_console_change();
  }
  return std::nullopt;
}

// The user may have changed the colours in the console's properties while away.
STEP on_focus(KEYBOARD& keyboard, SCREEN& screen, const FOCUS_EVENT& event) {
  if (!event.gained) return std::nullopt;
  if (keyboard.on_focus_gained) keyboard.on_focus_gained();
  if (!screen.on_console_change) return std::nullopt;
  const uint8_t attribute = screen.console.text_attribute();
  if (attribute != screen.screen_attr) {
    screen.screen_attr = attribute;
    screen.on_console_change();
  }
  return std::nullopt;
}

// Reads input events until a keystroke is complete or text has come whole.
std::variant<KEY, TEXT_EVENT> read_input(KEYBOARD& keyboard, SCREEN& screen) {
  if (!keyboard.pending_keys.empty()) {
    const KEY key = keyboard.pending_keys.front();
    keyboard.pending_keys.pop_front();
    return key;
  }
  int32_t alt_number = -1;
  for (;;) {
    std::optional<INPUT_EVENT> event = screen.console.read_event();
    if (!event) throw INPUT_ENDED{};
    STEP step = std::visit(
        [&](auto& e) -> STEP {
          using T = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<T, KEY_EVENT>) return on_key_event(keyboard, alt_number, e);
          if constexpr (std::is_same_v<T, WHEEL_EVENT>) return on_wheel(keyboard, e);
          if constexpr (std::is_same_v<T, SIZE_EVENT>) return on_size(screen, e);
          if constexpr (std::is_same_v<T, FOCUS_EVENT>) return on_focus(keyboard, screen, e);
          if constexpr (std::is_same_v<T, TEXT_EVENT>) return on_text(e);
        },
        *event);
    if (step) return std::move(*step);
  }
}

// The key a typed character of several bytes counts as: its first byte, typed.
KEY key_of(const TEXT_EVENT& text) {
  return KEY{static_cast<uint8_t>(text.bytes[0]), 0, NO_MODIFIER};
}

// Counts the run of identical keys; text ends a run.
void count_repeats(KEYBOARD& keyboard, KEY key) {
  keyboard.repeat_count = key == keyboard.last_key ? keyboard.repeat_count + 1 : 1;
  keyboard.last_key = key;
}

}  // namespace

std::map<uint16_t, uint8_t> build_alt_digits() {
  // Num Lock on gives the digit keys; Num Lock off gives the same keys' cursor functions.
  std::map<uint16_t, uint8_t> digits;
  for (uint8_t digit = 0; digit < 10; ++digit) {
    digits[static_cast<uint16_t>(vk::NUMPAD0 + digit)] = digit;
    digits[vk::KEYPAD_WITHOUT_NUM_LOCK[digit]] = digit;
  }
  return digits;
}

KEY read_key(KEYBOARD& keyboard, SCREEN& screen) {
  for (;;) {
    std::variant<KEY, TEXT_EVENT> input = read_input(keyboard, screen);
    if (const KEY* key = std::get_if<KEY>(&input)) return *key;
    const TEXT_EVENT& text = std::get<TEXT_EVENT>(input);
    if (!text.pasted) return key_of(text);
  }
}

void read_action(KEYBOARD& keyboard, SCREEN& screen, ACTION& action, uint8_t& ch,
                 std::optional<std::string>& text) {
  std::variant<KEY, TEXT_EVENT> input = read_input(keyboard, screen);
  if (TEXT_EVENT* typed = std::get_if<TEXT_EVENT>(&input)) {
    const KEY key = typed->pasted ? KEY{} : key_of(*typed);
    count_repeats(keyboard, key);
    action = typed->pasted ? PASTE : INSERT_CHAR;
    ch = key.ch;
    if (typed->pasted || typed->bytes.size() > 1) {
      text = std::move(typed->bytes);
    } else {
      text.reset();
    }
    return;
  }
  const KEY key = std::get<KEY>(input);
  count_repeats(keyboard, key);
  action = lookup_action(key);
  ch = key.ch;
  text.reset();
  if (action == END || action == HOME) {
    const bool is_end = action == END;
    if (keyboard.repeat_count == 2) action = is_end ? END_END : HOME_HOME;
    if (keyboard.repeat_count == 3) action = is_end ? END_END_END : HOME_HOME_HOME;
  }
}

void read_action(KEYBOARD& keyboard, SCREEN& screen, ACTION& action, uint8_t& ch) {
  std::optional<std::string> text;
  read_action(keyboard, screen, action, ch, text);
}

}  // namespace tazel
