#include "console/key_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/virtual_keys.h"

namespace tazel {
namespace {

// Marking kinds, list-box scrolling, the repeat rule's results and NONE: no key is bound to them.
const std::set<ACTION> KEYLESS = {NO_MARK,     SHIFT_MARK, SCROLL_LEFT,    SCROLL_RIGHT, END_END,
                                  END_END_END, HOME_HOME,  HOME_HOME_HOME, NONE};

TEST(KeyMap, IsSortedWithoutDuplicatesAndHasTheEntriesOfEachModifier) {
  const auto map = key_map();
  EXPECT_EQ(map.size(), 117u);
  EXPECT_TRUE(std::is_sorted(map.begin(), map.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
  EXPECT_EQ(std::adjacent_find(map.begin(), map.end(),
                               [](const auto& a, const auto& b) { return a.key == b.key; }),
            map.end());

  std::map<int32_t, int> per_modifier;
  for (const KEY_BINDING& binding : map) ++per_modifier[binding.key.modifier];
  const std::map<int32_t, int> expected = {{NO_MODIFIER, 28}, {SHIFT, 11}, {CTRL, 39}, {ALT, 39}};
  EXPECT_EQ(per_modifier, expected);
}

// Keys carry a character or a code, never both, and map to commands a key may produce.
TEST(KeyMap, EveryEntryIsAKeyReadKeyCanMakeBoundToAKeyCommand) {
  for (const KEY_BINDING& binding : key_map()) {
    SCOPED_TRACE(testing::Message() << "ch " << int(binding.key.ch) << " vk " << binding.key.vk
                                    << " modifier " << binding.key.modifier);
    EXPECT_FALSE(action_name(binding.action).empty());
    EXPECT_FALSE(KEYLESS.contains(binding.action));
    EXPECT_TRUE(binding.key.ch == 0 || binding.key.vk == 0);
    EXPECT_LE(binding.key.vk, 0xFFu);
  }
}

TEST(KeyMap, ReachesEveryCommandThatHasAKey) {
  std::set<ACTION> bound;
  for (const KEY_BINDING& binding : key_map()) bound.insert(binding.action);
  for (int32_t code = 0; code < ACTION_COUNT; ++code) {
    const auto action = static_cast<ACTION>(code);
    EXPECT_NE(bound.contains(action), KEYLESS.contains(action)) << action_name(action);
  }
}

TEST(KeyMap, UnboundKeysInsertTheirCharacterUnlessAltIsHeld) {
  struct CASE {
    const char* what;
    KEY key;
    ACTION action;
  };
  const CASE cases[] = {
      {"Ctrl E types its control character", {5, 0, CTRL}, INSERT_CHAR},
      {"Tab", {'\t', 0, NO_MODIFIER}, INSERT_CHAR},
      {"Shift with a letter", {'A', 0, SHIFT}, INSERT_CHAR},
      {"main keyboard +", {'+', 0, SHIFT}, INSERT_CHAR},
      {"a byte above 127", {0xE9, 0, NO_MODIFIER}, INSERT_CHAR},
      {"Alt with Shift and a letter", {'A', 0, ALT}, NONE},
      {"unbound Alt letter", {'q', 0, ALT}, NONE},
      {"F2", {0, 0x71, NO_MODIFIER}, NONE},
      {"F9", {0, 0x78, NO_MODIFIER}, NONE},
      {"Shift with keypad +", {0, vk::ADD, SHIFT}, NONE},
      {"keypad +", {0, vk::ADD, NO_MODIFIER}, PASTE},
      {"Ctrl Tab", {0, vk::TAB, CTRL}, TABS_TO_SPACES},
      {"Ctrl Enter", {'\n', 0, CTRL}, OPEN_LINE},
      {"line feed", {'\n', 0, NO_MODIFIER}, ENTER},
      {"the empty key", {0, 0, NO_MODIFIER}, INSERT_CHAR},
  };
  for (const CASE& c : cases) EXPECT_EQ(lookup_action(c.key), c.action) << c.what;
}

}  // namespace
}  // namespace tazel
