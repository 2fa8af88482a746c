#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/key_map.h"
#include "console/tests/printers.h"
#include "platform/fake/fake_console.h"
#include "platform/virtual_keys.h"
#include "support/key_names.h"

namespace tazel {
namespace {

KEY_EVENT down(uint16_t code, uint8_t ch = 0, uint32_t state = 0, uint16_t repeat = 1) {
  return KEY_EVENT{.down = true, .vk = code, .ch = ch, .control_state = state, .repeat = repeat};
}

KEY_EVENT up(uint16_t code, uint8_t ch = 0, uint32_t state = 0) {
  KEY_EVENT event = down(code, ch, state);
  event.down = false;
  return event;
}

using COMMAND = std::pair<ACTION, int>;

// Records every size or colour change it hears of, with the screen size at that moment.
class LISTENER : public RESIZE {
 public:
  explicit LISTENER(SCREEN& screen) : RESIZE(screen) {}
  void on_resize(int rows, int cols) override { heard.emplace_back(rows, cols); }
  std::vector<std::pair<int, int>> heard;
};

// A console with its screen and keyboard, as the editor holds them.
struct RIG {
  void push(std::initializer_list<INPUT_EVENT> events) {
    for (const INPUT_EVENT& event : events) console.push_event(event);
  }
  void type(std::string_view script) {
    const KEY_SCRIPT keys = parse_key_sequence(script);
    ASSERT_TRUE(keys.ok()) << keys.error;
    console.push_events(keys.events);
  }
  KEY key() { return read_key(keyboard, screen); }
  COMMAND command() {
    ACTION action = NONE;
    uint8_t ch = 0xFF;
    read_action(keyboard, screen, action, ch);
    return {action, ch};
  }
  // Every command up to the end of input.
  std::vector<COMMAND> commands() {
    std::vector<COMMAND> result;
    try {
      for (;;) result.push_back(command());
    } catch (const INPUT_ENDED&) {
    }
    return result;
  }

  FAKE_CONSOLE console{10, 40, 0x1F};
  SCREEN screen{console};
  KEYBOARD keyboard;
};

class KeyboardTest : public testing::Test, protected RIG {};

TEST_F(KeyboardTest, KeyEventsBecomeCommands) {
  struct CASE {
    const char* what;
    KEY_EVENT event;
    COMMAND expected;
  };
  const CASE cases[] = {
      {"a letter", down('A', 'a'), {INSERT_CHAR, 'a'}},
      {"Shift with a letter", down('A', 'A', SHIFT_PRESSED), {INSERT_CHAR, 'A'}},
      {"an unbound Ctrl letter", down('E', 5, LEFT_CTRL_PRESSED), {INSERT_CHAR, 5}},
      {"a bound Ctrl letter", down('S', 19, RIGHT_CTRL_PRESSED), {WRITE_FILE, 19}},
      {"Tab", down(vk::TAB, '\t'), {INSERT_CHAR, '\t'}},
      {"Ctrl Tab", down(vk::TAB, 0, LEFT_CTRL_PRESSED), {TABS_TO_SPACES, 0}},
      {"Alt with a letter", down('X', 'x', LEFT_ALT_PRESSED), {EXIT, 'x'}},
      {"Alt with Shift and a letter",
       down('X', 'X', LEFT_ALT_PRESSED | SHIFT_PRESSED),
       {NONE, 'X'}},
      {"an unbound Alt letter", down('Q', 'q', LEFT_ALT_PRESSED), {NONE, 'q'}},
      {"AltGr counts as Alt", down('Q', '@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), {NONE, '@'}},
      {"F2 is unbound", down(0x71), {NONE, 0}},
      {"Alt wins over Ctrl",
       down(vk::F5, 0, LEFT_ALT_PRESSED | LEFT_CTRL_PRESSED),
       {SEARCH_BACK, 0}},
      {"Ctrl wins over Shift",
       down(vk::LEFT, 0, SHIFT_PRESSED | LEFT_CTRL_PRESSED | ENHANCED_KEY),
       {PREVIOUS_WORD, 0}},
      {"keypad + is keyed by its code", down(vk::ADD, '+', NUMLOCK_ON), {PASTE, 0}},
      {"keypad / too", down(vk::DIVIDE, '/', NUMLOCK_ON | ENHANCED_KEY), {COPY, 0}},
      {"main keyboard +", down(0xBB, '+', SHIFT_PRESSED), {INSERT_CHAR, '+'}},
      {"Shift with keypad +", down(vk::ADD, '+', SHIFT_PRESSED | NUMLOCK_ON), {NONE, 0}},
      {"keypad 5 with Num Lock off", down(vk::CLEAR), {CENTER_LINE, 0}},
      {"keypad 5 with Num Lock on", down(vk::NUMPAD0 + 5, '5', NUMLOCK_ON), {INSERT_CHAR, '5'}},
      {"Ctrl digit", down('3', 0, LEFT_CTRL_PRESSED), {SET_BOOKMARK_3, 0}},
      {"Alt digit", down('3', '3', LEFT_ALT_PRESSED), {GOTO_BOOKMARK_3, '3'}},
      {"Ctrl -", down(vk::OEM_MINUS, 0, LEFT_CTRL_PRESSED), {CLOSE_FILE, 0}},
      {"Alt -", down(vk::OEM_MINUS, '-', LEFT_ALT_PRESSED), {PREVIOUS_FILE, '-'}},
      {"Ctrl Backspace", down(vk::BACK, 0x7F, LEFT_CTRL_PRESSED), {DELETE_TO_EOL, 0x7F}},
      {"Escape", down(vk::ESCAPE, 0x1B), {ESCAPE, 0x1B}},
      {"a byte the console has no key for", down(0, 0x82), {INSERT_CHAR, 0x82}},
  };
  for (const CASE& c : cases) {
    console.push_event(c.event);
    EXPECT_EQ(command(), c.expected) << c.what;
  }
}

// Text that came whole: the command, its character and its text.
TEST_F(KeyboardTest, TextThatCameWholeBecomesOneCommandWithItsText) {
  struct CASE {
    const char* what;
    const char* bytes;
    bool pasted;
    ACTION action;
    uint8_t ch;
    const char* text;  // none when null
  };
  const CASE cases[] = {
      {"a typed character of two bytes", "\xc3\xa9", false, INSERT_CHAR, 0xC3, "\xc3\xa9"},
      {"of four", "\xf0\x9f\x98\x80", false, INSERT_CHAR, 0xF0, "\xf0\x9f\x98\x80"},
      {"a typed byte is a plain character", "\x82", false, INSERT_CHAR, 0x82, nullptr},
      {"a paste", "one\rtwo\r", true, PASTE, 0, "one\rtwo\r"},
      {"a paste of one byte", "x", true, PASTE, 0, "x"},
  };
  for (const CASE& c : cases) {
    console.push_event(TEXT_EVENT{.bytes = c.bytes, .pasted = c.pasted});
    ACTION action = NONE;
    uint8_t ch = 0xFF;
    std::optional<std::string> text = "left over";
    read_action(keyboard, screen, action, ch, text);
    EXPECT_EQ(action, c.action) << c.what;
    EXPECT_EQ(ch, c.ch) << c.what;
    EXPECT_EQ(text, c.text ? std::optional<std::string>(c.text) : std::nullopt) << c.what;
  }
  push({down('A', 'a')});
  std::optional<std::string> text = "left over";
  ACTION action = NONE;
  uint8_t ch = 0;
  read_action(keyboard, screen, action, ch, text);
  EXPECT_EQ(text, std::nullopt) << "a key has no text";
}

// Readers of keys alone see a typed character as its first byte; a paste answers no question;
// empty text is nothing at all; and text ends a run of End or Home.
TEST_F(KeyboardTest, ReadersOfKeysSeeTextAsItsFirstByte) {
  push({TEXT_EVENT{"\xc3\xa9", true}, TEXT_EVENT{"", false}, TEXT_EVENT{"\xc3\xa9", false}});
  EXPECT_EQ(key(), (KEY{0xC3, 0, NO_MODIFIER}));
  EXPECT_EQ(console.pending_events(), 0u);
  type("End");
  push({TEXT_EVENT{"\xe2\x82\xac", false}});
  type("End");
  push({TEXT_EVENT{"pasted", true}});
  type("End");
  const std::vector<COMMAND> expected = {
      {END, 0}, {INSERT_CHAR, 0xE2}, {END, 0}, {PASTE, 0}, {END, 0}};
  EXPECT_EQ(commands(), expected);
}

TEST_F(KeyboardTest, EventsThatMakeNoKeystrokeAreConsumed) {
  push({up('A', 'a'), down(vk::SHIFT_KEY, 0, SHIFT_PRESSED), down(vk::CONTROL_KEY),
        down(vk::MENU, 0, LEFT_ALT_PRESSED), up(vk::MENU), down(0, 0), FOCUS_EVENT{false},
        down('B', 'b')});
  EXPECT_EQ(key(), (KEY{'b', 0, NO_MODIFIER}));
  EXPECT_EQ(console.pending_events(), 0u);
}

TEST_F(KeyboardTest, TheRepeatRuleCountsIdenticalKeysInARow) {
  struct CASE {
    const char* keys;
    std::vector<ACTION> expected;
  };
  const CASE cases[] = {
      {"End End End End", {END, END_END, END_END_END, END}},
      {"Home Home Home Home Home", {HOME, HOME_HOME, HOME_HOME_HOME, HOME, HOME}},
      {"Home End Home", {HOME, END, HOME}},
      {"End End Right End", {END, END_END, RIGHT, END}},
      // Shift End is a different key, and Shift End repeated is not End.
      {"End Shift+End End", {END, SHIFT_END, END}},
      {"Shift+End Shift+End", {SHIFT_END, SHIFT_END}},
  };
  for (const CASE& c : cases) {
    RIG rig;
    rig.type(c.keys);
    std::vector<ACTION> actions;
    for (const COMMAND& command : rig.commands()) actions.push_back(command.first);
    EXPECT_EQ(actions, c.expected) << c.keys;
  }
}

TEST_F(KeyboardTest, ARepeatCountYieldsTheKeyThatOftenAndCountsForTheRepeatRule) {
  push({down('A', 'a', 0, 3), down(vk::END, 0, ENHANCED_KEY, 3)});
  EXPECT_EQ(key(), (KEY{'a', 0, NO_MODIFIER}));
  EXPECT_EQ(keyboard.pending_keys.size(), 2u);
  EXPECT_EQ(console.pending_events(), 1u);
  const std::vector<COMMAND> expected = {
      {INSERT_CHAR, 'a'}, {INSERT_CHAR, 'a'}, {END, 0}, {END_END, 0}, {END_END_END, 0}};
  EXPECT_EQ(commands(), expected);
}

TEST_F(KeyboardTest, PendingKeysComeBeforeTheConsole) {
  keyboard.pending_keys.push_back(KEY{0, vk::F1, NO_MODIFIER});
  push({down('A', 'a')});
  EXPECT_EQ(command(), (COMMAND{HELP, 0}));
  EXPECT_EQ(command(), (COMMAND{INSERT_CHAR, 'a'}));
}

// Holding Alt and typing keypad digits types the character with the number's low 8 bits.
TEST_F(KeyboardTest, AltNumbers) {
  const uint16_t numpad6 = vk::NUMPAD0 + 6, numpad5 = vk::NUMPAD0 + 5;
  const uint32_t alt = LEFT_ALT_PRESSED, alt_numlock = LEFT_ALT_PRESSED | NUMLOCK_ON;
  struct CASE {
    const char* what;
    std::vector<INPUT_EVENT> events;
    KEY expected;
    // What the rest of the events make: usually nothing, least of all a stray Alt number.
    std::vector<COMMAND> after = {};
  };
  const CASE cases[] = {
      {"Num Lock on",
       {down(vk::MENU, 0, alt), down(numpad6, 0, alt_numlock), up(numpad6, 0, alt_numlock),
        down(numpad5, 0, alt_numlock), up(numpad5, 0, alt_numlock), up(vk::MENU, 'A')},
       {'A', 0, NO_MODIFIER}},
      {"Num Lock off",
       {down(vk::RIGHT, 0, alt), down(vk::CLEAR, 0, alt), up(vk::MENU)},
       {'A', 0, NO_MODIFIER}},
      {"above 255 keeps the low 8 bits",
       {down(vk::NEXT, 0, alt), down(vk::INSERT, 0, alt), down(vk::INSERT, 0, alt), up(vk::MENU)},
       {',', 0, NO_MODIFIER}},
      {"a long number",  // 1234567890123 = 0x11F71FB04CB, low byte 0xCB
       [&] {
         std::vector<INPUT_EVENT> events;
         for (const char digit : std::string("1234567890123")) {
           events.push_back(down(static_cast<uint16_t>(vk::NUMPAD0 + digit - '0'), 0, alt));
         }
         events.push_back(up(vk::MENU));
         return events;
       }(),
       {0xCB, 0, NO_MODIFIER}},
      {"0 is the empty key", {down(vk::NUMPAD0, 0, alt), up(vk::MENU)}, {0, 0, NO_MODIFIER}},
      {"256 as well",
       {down(vk::DOWN, 0, alt), down(vk::NUMPAD0 + 5, 0, alt), down(vk::NUMPAD0 + 6, 0, alt),
        up(vk::MENU)},
       {0, 0, NO_MODIFIER}},
      {"the keypad's Home is a digit",
       {down(vk::HOME, 0, alt), up(vk::HOME, 0, alt), up(vk::MENU)},
       {7, 0, NO_MODIFIER}},
      {"the dedicated Home is not",
       {down(vk::HOME, 0, alt | ENHANCED_KEY), up(vk::MENU)},
       {0, vk::HOME, ALT}},
      {"the dedicated End is not",
       {down(vk::END, 0, alt | ENHANCED_KEY), up(vk::MENU)},
       {0, vk::END, ALT}},
      {"another key abandons the digits",
       {down(numpad6, 0, alt), down('X', 'x', alt), up(vk::MENU), down('B', 'b')},
       {'x', 0, ALT},
       {{INSERT_CHAR, 'b'}}},
      {"Alt alone makes nothing",
       {down(vk::MENU, 0, alt), up(vk::MENU), down('B', 'b')},
       {'b', 0, NO_MODIFIER}},
      {"keypad digits without Alt are keys",
       {down(vk::HOME), up(vk::MENU)},
       {0, vk::HOME, NO_MODIFIER}},
  };
  for (const CASE& c : cases) {
    RIG rig;
    rig.console.push_events(c.events);
    EXPECT_EQ(rig.key(), c.expected) << c.what;
    EXPECT_EQ(rig.commands(), c.after) << c.what;
  }
}

TEST_F(KeyboardTest, AltHomeAndEndReachTheirCommandsFromTheDedicatedKeys) {
  type("Alt+Home Alt+End Alt+Keypad7");
  const std::vector<COMMAND> expected = {
      {LEFT_OF_SCREEN, 0}, {RIGHT_OF_SCREEN, 0}, {INSERT_CHAR, 7}};
  EXPECT_EQ(commands(), expected);
}

TEST_F(KeyboardTest, AWheelNotchScrollsThreeLines) {
  push({WHEEL_EVENT{true}, WHEEL_EVENT{false}});
  const std::vector<COMMAND> expected = {{SCROLL_DOWN, 0}, {SCROLL_DOWN, 0}, {SCROLL_DOWN, 0},
                                         {SCROLL_UP, 0},   {SCROLL_UP, 0},   {SCROLL_UP, 0}};
  EXPECT_EQ(commands(), expected);
}

TEST_F(KeyboardTest, AResizeDuringReadKeyIsHeardBeforeTheNextKey) {
  LISTENER listener(screen);
  console.resize_window(6, 30);
  type("x");
  EXPECT_EQ(key(), (KEY{'x', 0, NO_MODIFIER}));
  EXPECT_EQ(listener.heard, (std::vector<std::pair<int, int>>{{6, 30}}));
  EXPECT_EQ(screen.screen_rows, 6);
  EXPECT_EQ(screen.screen_cols, 30);
}

TEST_F(KeyboardTest, AResizeWithNoOneListeningIsNotStored) {
  console.resize_window(6, 30);
  type("x");
  EXPECT_EQ(key(), (KEY{'x', 0, NO_MODIFIER}));
  EXPECT_EQ(screen.screen_rows, 10);
  EXPECT_EQ(screen.screen_cols, 40);
}

TEST_F(KeyboardTest, ColoursChangedWhileAwayAreNoticedOnReturn) {
  LISTENER listener(screen);
  push({FOCUS_EVENT{true}});     // same colours: nothing to do
  console.change_colours(0x2E);  // queues a gained focus
  push({FOCUS_EVENT{false}});
  type("x");
  EXPECT_EQ(key(), (KEY{'x', 0, NO_MODIFIER}));
  EXPECT_EQ(screen.screen_attr, 0x2Eu);
  EXPECT_EQ(listener.heard, (std::vector<std::pair<int, int>>{{10, 40}}));
}

TEST_F(KeyboardTest, TheEndOfInputEndsReadingForGood) {
  EXPECT_THROW(key(), INPUT_ENDED);
  ACTION action = NONE;
  uint8_t ch = 0;
  EXPECT_THROW(read_action(keyboard, screen, action, ch), INPUT_ENDED);
  EXPECT_EQ(console.reads_after_end(), 1);
}

TEST_F(KeyboardTest, InputEndsEvenHalfwayThroughAnAltNumber) {
  push({down(vk::NUMPAD0 + 6, 0, LEFT_ALT_PRESSED)});
  EXPECT_THROW(key(), INPUT_ENDED);
}

TEST_F(KeyboardTest, TheIdleHookMayScriptMoreInputBeforeItEnds) {
  int idle_calls = 0;
  console.set_idle_hook([&] {
    if (++idle_calls == 1) type("Ctrl+Z");
  });
  type("a");
  const std::vector<COMMAND> expected = {{INSERT_CHAR, 'a'}, {UNDO_CHANGE, 26}};
  EXPECT_EQ(commands(), expected);
  EXPECT_EQ(idle_calls, 2);
}

}  // namespace
}  // namespace tazel
