// A COMMAND is one command as it travels from the main loop through the macro layer and the
// workspace to a buffer: its code, the key's character, the answers its prompts received and the
// replace question's answer. A recorded macro step is one COMMAND.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/action.h"
#include "console/keyboard.h"

namespace tazel {

// The text argument that stands for no text: the answer of a cancelled prompt (Escape or Alt X),
// or of a prompt never asked.
inline constexpr std::string_view CANCELLED = "\033";

struct COMMAND {
  ACTION action = NONE;
  char ch = 0;
  // The first prompt's answer: a search pattern, a line number, or the answer of a prompt the
  // command asks itself (a file name, a compiler command line).
  std::string text1{CANCELLED};
  // The replacement text, or a column number.
  std::string text2{CANCELLED};
  // The answer to the replace question; 0 until one is given.
  char answer = 0;

  friend bool operator==(const COMMAND&, const COMMAND&) = default;
};

// A command as a key gives it: no prompt answered, no question asked yet.
inline COMMAND key_command(ACTION action, char ch = 0) {
  return {.action = action, .ch = ch};
}

// A command as read_action gives it: a key's, or one carrying the text that came whole with it
// in text1 (a typed character of several bytes for INSERT_CHAR, a terminal's paste for PASTE).
// A paste of the one byte that stands for no text is typed as that byte instead.
inline COMMAND typed_command(ACTION action, char ch, std::optional<std::string> text) {
  if (!text) return key_command(action, ch);
  if (*text == CANCELLED) return key_command(INSERT_CHAR, CANCELLED[0]);
  COMMAND command = key_command(action, ch);
  command.text1 = std::move(*text);
  return command;
}

// The next command the user gives: read_action's code and character, with the text that came
// whole with them.
inline COMMAND read_command(KEYBOARD& keyboard, SCREEN& screen) {
  ACTION action = NONE;
  uint8_t ch = 0;
  std::optional<std::string> text;
  read_action(keyboard, screen, action, ch, text);
  return typed_command(action, static_cast<char>(ch), std::move(text));
}

// Whether a command's undo records join the newest undo group (during macro playback, and for
// the steps of a command made of several) or start a group of their own.
enum class UNDO_MERGE : bool { OWN_GROUP = false, INTO_NEWEST = true };

// Whether a command comes from the keyboard or from the playback of a macro, which already holds
// the answers of its prompts.
enum class COMMAND_SOURCE : bool { TYPED = false, PLAYBACK = true };

inline constexpr UNDO_MERGE merged_if(COMMAND_SOURCE source) {
  return source == COMMAND_SOURCE::PLAYBACK ? UNDO_MERGE::INTO_NEWEST : UNDO_MERGE::OWN_GROUP;
}

}  // namespace tazel
