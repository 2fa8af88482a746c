// terminal_bytes says which bytes a terminal sends for a key, in each of the three keyboard
// encodings a program may meet: the legacy xterm/VT one, xterm's modifyOtherKeys (level 2) and
// the kitty keyboard protocol (flag 1, "disambiguate"). All three assume the application keypad
// (DECKPAM) that tazel asks for.
//
// Key names are those of the editor's tests: any of "Shift+", "Ctrl+", "Alt+" followed by Enter,
// Escape (Esc), Tab, Backspace, Space, Insert (Ins), Delete (Del), Home, End, PgUp, PgDn, Up,
// Down, Left, Right, F1 to F12, the keypad with Num Lock off (Keypad0 to Keypad9; Keypad5 is
// Clear), Keypad+, Keypad-, Keypad*, Keypad/, KeypadEnter, or one character. With modifiers a
// character names the US key that carries it ("Alt+X" is Alt with the X key, "Ctrl+_" is
// Ctrl+Shift+-); alone it is that character typed ("A" is Shift+a). Characters are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tazel {

enum class KEY_ENCODING { LEGACY, MODIFY_OTHER_KEYS, KITTY };

std::string_view encoding_name(KEY_ENCODING encoding);

// The bytes the terminal sends for the key; empty when the name is not a key or the terminal
// sends nothing for it. Where an encoding cannot tell keys apart, the bytes are those of the
// key it confuses this one with (Shift+Backspace sends what Backspace sends).
std::optional<std::string> terminal_bytes(std::string_view name, KEY_ENCODING encoding);

// What a terminal sends when the user pastes the text, with bracketed paste on.
std::string bracketed_paste(std::string_view text);

}  // namespace tazel
