// The KEYBOARD is the key state every reader of keystrokes shares: keys waiting to be handed
// out, the keypad digits of Alt numbers, and the run of identical keys behind the repeat rule.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "console/action.h"
#include "console/key.h"
#include "console/screen.h"

namespace tazel {

// Thrown by read_key when the console will deliver no more input. It ends the program, so the
// main loop must catch it before its handlers for unexpected failures.
struct INPUT_ENDED : std::exception {
  const char* what() const noexcept override { return "console input ended"; }
};

// The keypad keys (Num Lock on and off) that type the digits of an Alt number.
std::map<uint16_t, uint8_t> build_alt_digits();

struct KEYBOARD {
  // Handed out before the console is read again: key repeats and wheel notches.
  std::deque<KEY> pending_keys;
  std::map<uint16_t, uint8_t> alt_digits = build_alt_digits();
  // The last key read_action returned and how many identical keys came in a row.
  KEY last_key;
  int32_t repeat_count = 0;
  // Called when the window gains the focus while a key is read, before the colours are looked
  // at again; empty for no call.
  std::function<void()> on_focus_gained;
};

// Reads input events until one keystroke is complete. Size and focus changes on the way update
// the screen and call its change notification. Throws INPUT_ENDED when input has ended.
// A character of several bytes that arrived whole counts as the key of its first byte; a paste
// is no keystroke and is passed over.
KEY read_key(KEYBOARD& keyboard, SCREEN& screen);

// Reads one key, maps it through the key map and applies the End/Home repeat rule. The
// character is the key's own (what INSERT_CHAR inserts), 0 for keys without one.
// Text that arrived whole comes with its bytes in text (empty for keys): a typed character of
// several bytes as INSERT_CHAR with its first byte as the character, a paste as PASTE.
void read_action(KEYBOARD& keyboard, SCREEN& screen, ACTION& action, uint8_t& ch,
                 std::optional<std::string>& text);
// The same for readers that take keys only: text is left out.
void read_action(KEYBOARD& keyboard, SCREEN& screen, ACTION& action, uint8_t& ch);

}  // namespace tazel
