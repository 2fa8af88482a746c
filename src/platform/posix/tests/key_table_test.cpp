// Every key of the key map, as each kind of terminal sends it, reaches read_key as the KEY the
// key map binds, wherever that terminal's encoding can express the key at all.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/key_map.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/fake/fake_console.h"
#include "platform/posix/key_decoder.h"
#include "support/key_names.h"
#include "terminal_keys.h"

namespace tazel {
namespace {

using enum KEY_ENCODING;
constexpr std::initializer_list<KEY_ENCODING> ENCODINGS = {LEGACY, MODIFY_OTHER_KEYS, KITTY};

struct KEY_ROW {
  KEY key;
  std::string name;  // the key name, or the bytes every terminal sends when `raw`
  std::set<KEY_ENCODING> cannot;
  bool raw = false;
};

std::vector<KEY_ROW> key_rows() {
  const std::set<KEY_ENCODING> all = {LEGACY, MODIFY_OTHER_KEYS, KITTY};
  const std::set<KEY_ENCODING> not_legacy = {LEGACY};
  std::vector<KEY_ROW> rows = {
      {{0, 0x0C, NO_MODIFIER}, "Keypad5", {}},
      {{0, 0x6A, NO_MODIFIER}, "Keypad*", {}},
      {{0, 0x6B, NO_MODIFIER}, "Keypad+", {}},
      {{0, 0x6D, NO_MODIFIER}, "Keypad-", {}},
      {{0, 0x6F, NO_MODIFIER}, "Keypad/", {}},
      {{8, 0, NO_MODIFIER}, "Backspace", {}},
      {{13, 0, NO_MODIFIER}, "Enter", {}},
      // A lone line feed: no key sends it, and a pasted one is text, not a key.
      {{10, 0, NO_MODIFIER}, "LineFeed", all},
      {{27, 0, NO_MODIFIER}, "Escape", {}},
      // Typing an Alt number needs the release of Alt, which no encoding here reports.
      {{0, 0, NO_MODIFIER}, "Alt+Keypad0", all},
      {{8, 0, SHIFT}, "Shift+Backspace", not_legacy},
      {{0, 0x2D, NO_MODIFIER}, "Insert", {}},
      {{0, 0x2E, NO_MODIFIER}, "Delete", {}},
      {{0, 0x09, CTRL}, "Ctrl+Tab", not_legacy},
      {{127, 0, CTRL}, "Ctrl+Backspace", {}},
      {{10, 0, CTRL}, "Ctrl+Enter", not_legacy},
      {{0, 0xBD, CTRL}, "Ctrl+-", {}},
      {{'-', 0, ALT}, "Alt+-", {}},
  };
  struct NAMED_VK {
    const char* name;
    uint32_t vk;
  };
  for (NAMED_VK k : {NAMED_VK{"Left", 0x25},
                     {"Right", 0x27},
                     {"Up", 0x26},
                     {"Down", 0x28},
                     {"Home", 0x24},
                     {"End", 0x23},
                     {"PgUp", 0x21},
                     {"PgDn", 0x22}}) {
    rows.push_back({{0, k.vk, NO_MODIFIER}, k.name, {}});
    rows.push_back({{0, k.vk, SHIFT}, std::string("Shift+") + k.name, {}});
  }
  for (NAMED_VK k : {NAMED_VK{"Up", 0x26},
                     {"Down", 0x28},
                     {"Home", 0x24},
                     {"End", 0x23},
                     {"PgUp", 0x21},
                     {"PgDn", 0x22},
                     {"Left", 0x25},
                     {"Right", 0x27},
                     {"F5", 0x74},
                     {"F7", 0x76},
                     {"F10", 0x79}}) {
    rows.push_back({{0, k.vk, CTRL}, std::string("Ctrl+") + k.name, {}});
  }
  for (NAMED_VK k : {NAMED_VK{"F1", 0x70},
                     {"F3", 0x72},
                     {"F4", 0x73},
                     {"F5", 0x74},
                     {"F6", 0x75},
                     {"F7", 0x76},
                     {"F8", 0x77},
                     {"F10", 0x79}}) {
    rows.push_back({{0, k.vk, NO_MODIFIER}, k.name, {}});
  }
  for (NAMED_VK k : {NAMED_VK{"F5", 0x74}, {"F6", 0x75}}) {
    rows.push_back({{0, k.vk, SHIFT}, std::string("Shift+") + k.name, {}});
  }
  for (NAMED_VK k :
       {NAMED_VK{"F5", 0x74}, {"F6", 0x75}, {"F10", 0x79}, {"Home", 0x24}, {"End", 0x23}}) {
    rows.push_back({{0, k.vk, ALT}, std::string("Alt+") + k.name, {}});
  }
  for (char digit = '0'; digit <= '9'; ++digit) {
    // Legacy terminals send nothing, the digit, or the byte of another key for Ctrl+digit.
    rows.push_back(
        {{0, static_cast<uint32_t>(digit), CTRL}, std::string("Ctrl+") + digit, not_legacy});
    rows.push_back({{static_cast<uint8_t>(digit), 0, ALT}, std::string("Alt+") + digit, {}});
  }
  for (char letter : std::string_view("abcdgnpstuvxyz")) {
    rows.push_back(
        {{static_cast<uint8_t>(letter - 'a' + 1), 0, CTRL}, std::string("Ctrl+") + letter, {}});
  }
  for (char letter : std::string_view("abcdefghiklmnoprstuvwxz")) {
    rows.push_back({{static_cast<uint8_t>(letter), 0, ALT}, std::string("Alt+") + letter, {}});
  }
  return rows;
}

// What read_key makes of the bytes: the one key they complete, or nothing.
std::optional<KEY> key_from_bytes(std::string_view bytes, KEY_ENCODING encoding) {
  KEY_DECODER decoder;
  decoder.set_kitty(encoding == KITTY);
  std::vector<DECODED> decoded;
  decoder.feed(bytes, decoded);
  while (decoder.pending() != DECODER_WAIT::NONE) decoder.expire(decoded);
  FAKE_CONSOLE console(25, 80);
  for (const DECODED& d : decoded) {
    if (const auto* event = std::get_if<KEY_EVENT>(&d)) console.push_event(*event);
  }
  SCREEN screen(console);
  KEYBOARD keyboard;
  try {
    KEY key = read_key(keyboard, screen);
    if (console.pending_events() != 0 || !keyboard.pending_keys.empty()) return std::nullopt;
    return key;
  } catch (const INPUT_ENDED&) {
    return std::nullopt;
  }
}

TEST(KeyTable, CoversTheWholeKeyMap) {
  std::set<KEY> bound;
  for (const KEY_BINDING& binding : key_map()) bound.insert(binding.key);
  std::set<KEY> listed;
  for (const KEY_ROW& row : key_rows()) {
    EXPECT_TRUE(listed.insert(row.key).second) << "listed twice: " << row.name;
  }
  EXPECT_EQ(listed, bound);
}

TEST(KeyTable, EachEncodingDeliversTheKeysItCanExpress) {
  for (const KEY_ROW& row : key_rows()) {
    for (KEY_ENCODING encoding : ENCODINGS) {
      std::optional<std::string> bytes =
          row.raw ? std::optional(row.name) : terminal_bytes(row.name, encoding);
      std::optional<KEY> key = bytes ? key_from_bytes(*bytes, encoding) : std::nullopt;
      std::string what =
          (row.raw ? key_name(row.key) : row.name) + " in " + std::string(encoding_name(encoding));
      if (row.cannot.contains(encoding)) {
        EXPECT_NE(key, row.key) << what << " is listed as impossible but works";
      } else {
        ASSERT_TRUE(bytes) << what << ": the terminal sends nothing";
        EXPECT_EQ(key, row.key) << what << ": got "
                                << (key ? key_name(*key) : std::string("no key"));
      }
    }
  }
}

// Byte strings the notes on terminals record, against the encoder the end-to-end tests use.
TEST(KeyTable, TerminalBytesMatchWhatTerminalsSend) {
  struct CASE {
    const char* name;
    KEY_ENCODING encoding;
    std::string bytes;
  };
  const CASE cases[] = {
      {"Ctrl+Left", LEGACY, "\x1b[1;5D"},
      {"Home", LEGACY, "\x1b[H"},
      {"F1", LEGACY, "\x1bOP"},
      {"Shift+F1", LEGACY, "\x1b[1;2P"},
      {"Alt+F5", LEGACY, "\x1b[15;3~"},
      {"Ctrl+PgUp", LEGACY, "\x1b[5;5~"},
      {"Shift+Tab", LEGACY, "\x1b[Z"},
      {"Ctrl+Backspace", LEGACY, "\x08"},
      {"Alt+x", LEGACY, "\x1bx"},
      {"Ctrl+Alt+a", LEGACY, "\x1b\x01"},
      {"Ctrl+Space", LEGACY, std::string(1, '\0')},
      {"Ctrl+-", LEGACY, "\x1f"},
      {"Keypad*", LEGACY, "\x1bOj"},
      {"KeypadEnter", LEGACY, "\x1bOM"},
      {"Keypad5", LEGACY, "\x1b[E"},
      {"é", LEGACY, "\xc3\xa9"},
      {"Ctrl+Tab", MODIFY_OTHER_KEYS, "\x1b[27;5;9~"},
      {"Ctrl+Enter", MODIFY_OTHER_KEYS, "\x1b[27;5;13~"},
      {"Ctrl+0", MODIFY_OTHER_KEYS, "\x1b[27;5;48~"},
      {"Ctrl+Shift+A", MODIFY_OTHER_KEYS, "\x1b[27;6;65~"},
      {"Alt+x", MODIFY_OTHER_KEYS, "\x1b[27;3;120~"},
      {"Ctrl+a", MODIFY_OTHER_KEYS, "\x1b[27;5;97~"},
      {"A", MODIFY_OTHER_KEYS, "A"},
      {"Escape", KITTY, "\x1b[27u"},
      {"Ctrl+a", KITTY, "\x1b[97;5u"},
      {"Ctrl+Shift+a", KITTY, "\x1b[97;6u"},
      {"Alt+x", KITTY, "\x1b[120;3u"},
      {"Ctrl+Tab", KITTY, "\x1b[9;5u"},
      {"Ctrl+Enter", KITTY, "\x1b[13;5u"},
      {"Ctrl+Backspace", KITTY, "\x1b[127;5u"},
      {"Ctrl+0", KITTY, "\x1b[48;5u"},
      {"Ctrl+-", KITTY, "\x1b[45;5u"},
      {"Alt+F5", KITTY, "\x1b[15;3~"},
      {"Ctrl+Up", KITTY, "\x1b[1;5A"},
      {"F1", KITTY, "\x1b[P"},
      {"F3", KITTY, "\x1b[13~"},
      {"Keypad*", KITTY, "\x1b[57411u"},
      {"Keypad5", KITTY, "\x1b[E"},
      {"Enter", KITTY, "\r"},
      {"Shift+a", KITTY, "A"},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(terminal_bytes(c.name, c.encoding), c.bytes)
        << c.name << " in " << encoding_name(c.encoding);
  }
  EXPECT_EQ(terminal_bytes("Hyper+x", LEGACY), std::nullopt);
}

}  // namespace
}  // namespace tazel
