#include "support/key_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_map.h"
#include "console/keyboard.h"
#include "console/tests/printers.h"
#include "platform/fake/fake_console.h"
#include "platform/virtual_keys.h"

namespace tazel {
namespace {

constexpr uint32_t CTRL_STATE = LEFT_CTRL_PRESSED, ALT_STATE = LEFT_ALT_PRESSED;

KEY_EVENT down(uint16_t code, uint8_t ch, uint32_t state = 0) {
  return KEY_EVENT{.down = true, .vk = code, .ch = ch, .control_state = state, .repeat = 1};
}

// The keys and commands a run of events makes, read as the editor reads them.
std::vector<KEY> keys_of(const std::vector<INPUT_EVENT>& events) {
  FAKE_CONSOLE console(5, 20);
  SCREEN screen(console);
  KEYBOARD keyboard;
  console.push_events(events);
  std::vector<KEY> keys;
  try {
    for (;;) keys.push_back(read_key(keyboard, screen));
  } catch (const INPUT_ENDED&) {
  }
  return keys;
}

std::vector<ACTION> actions_of(const std::vector<INPUT_EVENT>& events) {
  std::vector<ACTION> actions;
  for (const KEY& key : keys_of(events)) actions.push_back(lookup_action(key));
  return actions;
}

// Each name gives the record a Windows console delivers for that key.
TEST(KeyNames, NamesBecomeTheEventsWindowsDelivers) {
  struct CASE {
    const char* name;
    KEY_EVENT event;
  };
  const CASE cases[] = {
      {"a", down('A', 'a')},
      {"A", down('A', 'A', SHIFT_PRESSED)},
      {"+", down(0xBB, '+', SHIFT_PRESSED)},
      {"5", down('5', '5')},
      {"Ctrl+A", down('A', 1, CTRL_STATE)},
      {"ctrl+a", down('A', 1, CTRL_STATE)},
      {"Ctrl+Shift+A", down('A', 1, CTRL_STATE | SHIFT_PRESSED)},
      {"Alt+X", down('X', 'x', ALT_STATE)},
      {"Alt+Shift+X", down('X', 'X', ALT_STATE | SHIFT_PRESSED)},
      {"AltGr+@", down('2', '@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED)},
      {"Ctrl+5", down('5', 0, CTRL_STATE)},
      {"Ctrl+-", down(vk::OEM_MINUS, 0, CTRL_STATE)},
      {"Ctrl+_", down(vk::OEM_MINUS, 0x1F, CTRL_STATE | SHIFT_PRESSED)},
      {"Ctrl+[", down(0xDB, 0x1B, CTRL_STATE)},
      {"Alt+-", down(vk::OEM_MINUS, '-', ALT_STATE)},
      {"Enter", down(vk::RETURN, '\r')},
      {"Ctrl+Enter", down(vk::RETURN, '\n', CTRL_STATE)},
      {"LineFeed", down(vk::RETURN, '\n')},
      {"KeypadEnter", down(vk::RETURN, '\r', ENHANCED_KEY)},
      {"Escape", down(vk::ESCAPE, 0x1B)},
      {"Esc", down(vk::ESCAPE, 0x1B)},
      {"Tab", down(vk::TAB, '\t')},
      {"Shift+Tab", down(vk::TAB, '\t', SHIFT_PRESSED)},
      {"Ctrl+Tab", down(vk::TAB, 0, CTRL_STATE)},
      {"Backspace", down(vk::BACK, '\b')},
      {"Ctrl+Backspace", down(vk::BACK, 0x7F, CTRL_STATE)},
      {"Space", down(vk::SPACE, ' ')},
      {"Ctrl+Space", down(vk::SPACE, ' ', CTRL_STATE)},
      {"Up", down(vk::UP, 0, ENHANCED_KEY)},
      {"Ctrl+End", down(vk::END, 0, CTRL_STATE | ENHANCED_KEY)},
      {"Shift+PgDn", down(vk::NEXT, 0, SHIFT_PRESSED | ENHANCED_KEY)},
      {"Del", down(vk::DELETE_KEY, 0, ENHANCED_KEY)},
      {"F1", down(vk::F1, 0)},
      {"Shift+F6", down(vk::F6, 0, SHIFT_PRESSED)},
      {"F12", down(vk::F12, 0)},
      {"Keypad+", down(vk::ADD, '+')},
      {"Shift+Keypad+", down(vk::ADD, '+', SHIFT_PRESSED)},
      {"Keypad/", down(vk::DIVIDE, '/', ENHANCED_KEY)},
      {"Keypad5", down(vk::CLEAR, 0)},
      {"Keypad7", down(vk::HOME, 0)},
      {"Alt+Home", down(vk::HOME, 0, ALT_STATE | ENHANCED_KEY)},
  };
  for (const CASE& c : cases) {
    const auto events = key_name_events(c.name);
    ASSERT_TRUE(events) << c.name;
    EXPECT_EQ(*events, std::vector<INPUT_EVENT>{c.event}) << c.name;
  }
}

TEST(KeyNames, AnAltKeypadNumberIsAltHeldOverTheDigits) {
  const auto events = key_name_events("Alt+Keypad65");
  ASSERT_TRUE(events);
  KEY_EVENT alt_up = down(vk::MENU, 'A');
  alt_up.down = false;
  KEY_EVENT six_up = down(vk::RIGHT, 0, ALT_STATE), five_up = down(vk::CLEAR, 0, ALT_STATE);
  six_up.down = five_up.down = false;
  const std::vector<INPUT_EVENT> expected = {down(vk::MENU, 0, ALT_STATE),
                                             down(vk::RIGHT, 0, ALT_STATE),
                                             six_up,
                                             down(vk::CLEAR, 0, ALT_STATE),
                                             five_up,
                                             alt_up};
  EXPECT_EQ(*events, expected);
  EXPECT_EQ(keys_of(*events), (std::vector<KEY>{{'A', 0, NO_MODIFIER}}));
  EXPECT_EQ(keys_of(*key_name_events("Alt+Keypad300")), (std::vector<KEY>{{',', 0, NO_MODIFIER}}));
}

TEST(KeyNames, TheWheelHasNames) {
  EXPECT_EQ(*key_name_events("WheelDown"), std::vector<INPUT_EVENT>{WHEEL_EVENT{true}});
  EXPECT_EQ(*key_name_events("WheelUp"), std::vector<INPUT_EVENT>{WHEEL_EVENT{false}});
}

TEST(KeyNames, UnknownNamesAreRefused) {
  for (const char* name : {"", "Foo", "Ctrl+Foo", "Ctrl+", "F0", "F13", "Keypad", "Keypad10",
                           "Keypad65", "Shift+WheelUp", "Hyper+A", "Ctrl+Alt+Keypad65"}) {
    EXPECT_FALSE(key_name_events(name)) << name;
  }
}

// Every bound key has a name that, typed, reaches its binding: names, events, read_key and the
// key map agree on what each key is.
TEST(KeyNames, EveryBindingIsReachedThroughItsName) {
  for (const KEY_BINDING& binding : key_map()) {
    const std::string name = key_name(binding.key);
    const auto events = key_name_events(name);
    ASSERT_TRUE(events) << name;
    EXPECT_EQ(keys_of(*events), std::vector<KEY>{binding.key}) << name;
  }
}

TEST(KeyNames, KeysPrintTheirNames) {
  struct CASE {
    KEY key;
    const char* name;
  };
  const CASE cases[] = {
      {{0, vk::END, CTRL}, "Ctrl+End"},
      {{0, vk::F6, SHIFT}, "Shift+F6"},
      {{'x', 0, ALT}, "Alt+X"},
      {{'A', 0, ALT}, "Alt+Shift+A"},
      {{'-', 0, ALT}, "Alt+-"},
      {{'a', 0, NO_MODIFIER}, "a"},
      {{'A', 0, SHIFT}, "A"},
      {{1, 0, CTRL}, "Ctrl+A"},
      {{'\n', 0, CTRL}, "Ctrl+Enter"},
      {{0x7F, 0, CTRL}, "Ctrl+Backspace"},
      {{'\b', 0, SHIFT}, "Shift+Backspace"},
      {{0, vk::TAB, CTRL}, "Ctrl+Tab"},
      {{0, '5', CTRL}, "Ctrl+5"},
      {{0, vk::OEM_MINUS, CTRL}, "Ctrl+-"},
      {{0, vk::ADD, NO_MODIFIER}, "Keypad+"},
      {{0, vk::CLEAR, NO_MODIFIER}, "Keypad5"},
      {{0, 0x71, NO_MODIFIER}, "F2"},
      {{0x1B, 0, NO_MODIFIER}, "Escape"},
      {{0x82, 0, NO_MODIFIER}, "0x82"},
      {{0, 0xE5, NO_MODIFIER}, "VK_0xE5"},
      {{0, 0, NO_MODIFIER}, "Alt+Keypad0"},
  };
  for (const CASE& c : cases) EXPECT_EQ(key_name(c.key), c.name);
}

TEST(KeyNames, ASequenceMixesNamesAndQuotedText) {
  const KEY_SCRIPT script = parse_key_sequence("Right  Right\n\"a \\\"b\\\"\" Enter Alt+S");
  ASSERT_TRUE(script.ok()) << script.error;
  const std::vector<KEY> expected = {{0, vk::RIGHT, NO_MODIFIER},
                                     {0, vk::RIGHT, NO_MODIFIER},
                                     {'a', 0, NO_MODIFIER},
                                     {' ', 0, NO_MODIFIER},
                                     {'"', 0, SHIFT},
                                     {'b', 0, NO_MODIFIER},
                                     {'"', 0, SHIFT},
                                     {'\r', 0, NO_MODIFIER},
                                     {'s', 0, ALT}};
  EXPECT_EQ(keys_of(script.events), expected);
}

TEST(KeyNames, QuotedTextHasEscapesForAnyByte) {
  const KEY_SCRIPT script = parse_key_sequence(R"("\\\t\x82\x00\xfF")");
  ASSERT_TRUE(script.ok()) << script.error;
  const std::vector<KEY> expected = {{'\\', 0, NO_MODIFIER},
                                     {'\t', 0, NO_MODIFIER},
                                     {0x82, 0, NO_MODIFIER},
                                     {0, 0, NO_MODIFIER},
                                     {0xFF, 0, NO_MODIFIER}};
  EXPECT_EQ(keys_of(script.events), expected);
}

TEST(KeyNames, TextThatArrivesWholeIsWrittenWithItsKind) {
  const KEY_SCRIPT script = parse_key_sequence(R"(Text"\xc3\xa9" Paste"a\r\nb" Right)");
  ASSERT_TRUE(script.ok()) << script.error;
  const std::vector<INPUT_EVENT> expected = {TEXT_EVENT{.bytes = "\xc3\xa9"},
                                             TEXT_EVENT{.bytes = "a\r\nb", .pasted = true},
                                             key_name_events("Right")->front()};
  EXPECT_EQ(script.events, expected);
  EXPECT_FALSE(parse_key_sequence(R"(Paste"abc)").ok()) << "unterminated";
}

TEST(KeyNames, ASequenceThatCannotBeReadSaysWhere) {
  struct CASE {
    const char* script;
    const char* error_mentions;
  };
  const CASE cases[] = {
      {"Right Rihgt Enter", "Rihgt"}, {"\"abc", "unterminated"},
      {R"("a\qb")", "\\q"},           {R"("\x8")", "\\x"},
      {R"("\xZZ")", "\\x"},
  };
  for (const CASE& c : cases) {
    const KEY_SCRIPT script = parse_key_sequence(c.script);
    EXPECT_FALSE(script.ok()) << c.script;
    EXPECT_NE(script.error.find(c.error_mentions), std::string::npos) << script.error;
  }
}

TEST(KeyNames, AListTakesNamesAsKeysAndAnythingElseAsText) {
  const KEY_SCRIPT script = parse_key_list({"Alt+S", "abc", "Enter", "C++"});
  ASSERT_TRUE(script.ok()) << script.error;
  const std::vector<ACTION> expected = {SEARCH, INSERT_CHAR, INSERT_CHAR, INSERT_CHAR,
                                        ENTER,  INSERT_CHAR, INSERT_CHAR, INSERT_CHAR};
  EXPECT_EQ(actions_of(script.events), expected);

  const KEY_SCRIPT bad = parse_key_list({"Enter", "Ctrl+Foo"});
  EXPECT_FALSE(bad.ok());
  EXPECT_NE(bad.error.find("Ctrl+Foo"), std::string::npos);
}

// Typed text reaches the buffer as the same bytes, except the bytes that are commands.
TEST(KeyNames, TypedTextInsertsEveryByteThatIsNotACommand) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string text(1, static_cast<char>(byte));
    const std::vector<KEY> keys = keys_of(typed_text_events(text));
    ASSERT_EQ(keys.size(), 1u) << byte;
    const ACTION action = lookup_action(keys[0]);
    if (action == INSERT_CHAR) {
      EXPECT_EQ(keys[0].ch, byte);
      continue;
    }
    // The commands: Backspace, Enter for CR and LF, Escape, and the bound Ctrl letters.
    const bool ctrl_letter =
        byte >= 1 && byte <= 26 && lookup_action({uint8_t(byte), 0, CTRL}) != INSERT_CHAR;
    EXPECT_TRUE(byte == '\b' || byte == '\r' || byte == '\n' || byte == 0x1B || ctrl_letter)
        << byte << " became " << action_name(action);
  }
}

}  // namespace
}  // namespace tazel
