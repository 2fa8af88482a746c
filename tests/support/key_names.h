// Key names are how tests and benchmarks write keystrokes: "Ctrl+End", "Alt+X", "F5",
// "Shift+Left", "Keypad+", and plain text typed as it stands.
//
// A name is any of the modifiers "Shift+", "Ctrl+", "Alt+" and "AltGr+" followed by a key:
//   - a named key: Enter, Escape (Esc), Tab, Backspace, Space, Insert (Ins), Delete (Del), Home,
//     End, PgUp, PgDn, Up, Down, Left, Right, F1 to F12, LineFeed (a bare line-feed character);
//   - the keypad: Keypad0 to Keypad9 with Num Lock off (Keypad5 is Clear, the others act as the
//     cursor keys they are labelled with), Keypad+, Keypad-, Keypad*, Keypad/, KeypadEnter;
//   - "Alt+Keypad" and a decimal number: Alt held while those keypad digits are typed, then
//     released, which types the character with the number's low 8 bits;
//   - WheelUp and WheelDown: one notch of the mouse wheel (no modifiers);
//   - one character: with modifiers, the key that carries it on a US keyboard ("Ctrl+-",
//     "Alt+X"); alone, that character typed ("a", "A", "+").
// Each name becomes the input events a Windows console delivers for it: the virtual-key code,
// the character Windows gives with those modifiers (Ctrl+A 1, Ctrl+5 0, Ctrl+Enter 10,
// Ctrl+Backspace 127, Ctrl+Tab 0, Alt+X 'x'), and ENHANCED_KEY on the dedicated cursor keys.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "platform/console.h"

namespace tazel {

// The events of one key name; empty when the name is not one.
std::optional<std::vector<INPUT_EVENT>> key_name_events(std::string_view name);

// The events of typing the bytes of a text, one key per byte: Tab, Enter for CR and LF, Escape,
// Ctrl+letter for the other control characters, and bytes above 127 as a bare character.
std::vector<INPUT_EVENT> typed_text_events(std::string_view text);

struct KEY_SCRIPT {
  std::vector<INPUT_EVENT> events;
  // Empty when everything parsed; else says what could not be read.
  std::string error;
  bool ok() const { return error.empty(); }
};

// Key names separated by blanks, with typed text in double quotes:
//   Right Right "abc" Enter "say \"hi\"\t\x82"
// Inside quotes \" \\ \n \r \t \0 and \xHH stand for those bytes. Text that a terminal delivers
// whole is written with its kind before the quotes: Paste"one\ntwo" is a paste, Text"\xc3\xa9"
// one character of several bytes typed.
KEY_SCRIPT parse_key_sequence(std::string_view script);

// Reads the double-quoted text that starts at text[at], escapes as above, and moves at past its
// closing quote; none, with the reason in error, when it is not a well-formed quoted text.
std::optional<std::string> unquote(std::string_view text, std::size_t& at, std::string& error);

// A list such as {"Alt+S", "abc", "Enter"}: an element that is a key name is that key, any
// other element is text typed; a modifier followed by an unknown key is an error.
KEY_SCRIPT parse_key_list(std::span<const std::string_view> names);
KEY_SCRIPT parse_key_list(std::initializer_list<std::string_view> names);

// The name of a key as read_key returns it, for diagnostics ("Ctrl+End", "Alt+X", "a").
std::string key_name(KEY key);

}  // namespace tazel
