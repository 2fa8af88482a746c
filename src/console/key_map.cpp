#include "console/key_map.h"

#include <algorithm>
#include <array>

#include "platform/virtual_keys.h"

namespace tazel {

namespace {

constexpr KEY_BINDING by_vk(MODIFIER modifier, uint32_t code, ACTION action) {
  return {KEY{0, code, modifier}, action};
}

constexpr KEY_BINDING by_ch(MODIFIER modifier, char ch, ACTION action) {
  return {KEY{static_cast<uint8_t>(ch), 0, modifier}, action};
}

constexpr char ctrl(char letter) {
  return static_cast<char>(letter - 'A' + 1);
}

constexpr std::array UNSORTED = {
    by_vk(NO_MODIFIER, vk::CLEAR, CENTER_LINE),
    by_vk(NO_MODIFIER, vk::MULTIPLY, UNDO_CHANGE),
    by_vk(NO_MODIFIER, vk::ADD, PASTE),
    by_vk(NO_MODIFIER, vk::SUBTRACT, CUT),
    by_vk(NO_MODIFIER, vk::DIVIDE, COPY),
    by_vk(NO_MODIFIER, vk::LEFT, LEFT),
    by_vk(NO_MODIFIER, vk::RIGHT, RIGHT),
    by_vk(NO_MODIFIER, vk::UP, UP),
    by_vk(NO_MODIFIER, vk::DOWN, DOWN),
    by_vk(NO_MODIFIER, vk::HOME, HOME),
    by_vk(NO_MODIFIER, vk::END, END),
    by_vk(NO_MODIFIER, vk::PRIOR, PAGE_UP),
    by_vk(NO_MODIFIER, vk::NEXT, PAGE_DOWN),
    by_vk(NO_MODIFIER, vk::INSERT, TOGGLE_INSERT),
    by_vk(NO_MODIFIER, vk::DELETE_KEY, DELETE),
    by_vk(NO_MODIFIER, vk::F1, HELP),
    by_vk(NO_MODIFIER, vk::F3, SEARCH_AGAIN),
    by_vk(NO_MODIFIER, vk::F4, NEXT_ERROR),
    by_vk(NO_MODIFIER, vk::F5, SEARCH),
    by_vk(NO_MODIFIER, vk::F6, REPLACE),
    by_vk(NO_MODIFIER, vk::F7, RECORD_MACRO),
    by_vk(NO_MODIFIER, vk::F8, PLAY_MACRO),
    by_vk(NO_MODIFIER, vk::F10, COMPILE_FILE),
    by_ch(NO_MODIFIER, '\b', BACKSPACE),
    by_ch(NO_MODIFIER, '\r', ENTER),
    by_ch(NO_MODIFIER, '\n', ENTER),
    by_ch(NO_MODIFIER, '\x1B', ESCAPE),
    // The empty key: an Alt number whose low byte is 0 types a character 0.
    by_ch(NO_MODIFIER, '\0', INSERT_CHAR),

    by_ch(SHIFT, '\b', BACKSPACE),
    by_vk(SHIFT, vk::F5, SEARCH_AGAIN),
    by_vk(SHIFT, vk::F6, REPLACE_AGAIN),
    by_vk(SHIFT, vk::LEFT, SHIFT_LEFT),
    by_vk(SHIFT, vk::RIGHT, SHIFT_RIGHT),
    by_vk(SHIFT, vk::UP, SHIFT_UP),
    by_vk(SHIFT, vk::DOWN, SHIFT_DOWN),
    by_vk(SHIFT, vk::HOME, SHIFT_HOME),
    by_vk(SHIFT, vk::END, SHIFT_END),
    by_vk(SHIFT, vk::PRIOR, SHIFT_PAGE_UP),
    by_vk(SHIFT, vk::NEXT, SHIFT_PAGE_DOWN),

    by_vk(CTRL, '0', SET_BOOKMARK_0),
    by_vk(CTRL, '1', SET_BOOKMARK_1),
    by_vk(CTRL, '2', SET_BOOKMARK_2),
    by_vk(CTRL, '3', SET_BOOKMARK_3),
    by_vk(CTRL, '4', SET_BOOKMARK_4),
    by_vk(CTRL, '5', SET_BOOKMARK_5),
    by_vk(CTRL, '6', SET_BOOKMARK_6),
    by_vk(CTRL, '7', SET_BOOKMARK_7),
    by_vk(CTRL, '8', SET_BOOKMARK_8),
    by_vk(CTRL, '9', SET_BOOKMARK_9),
    by_vk(CTRL, vk::UP, SCROLL_UP),
    by_vk(CTRL, vk::DOWN, SCROLL_DOWN),
    by_vk(CTRL, vk::HOME, START_OF_FILE),
    by_vk(CTRL, vk::END, END_OF_FILE),
    by_vk(CTRL, vk::PRIOR, TOP_OF_SCREEN),
    by_vk(CTRL, vk::NEXT, BOTTOM_OF_SCREEN),
    by_vk(CTRL, vk::OEM_MINUS, CLOSE_FILE),
    by_vk(CTRL, vk::F5, TOGGLE_CASE),
    by_vk(CTRL, vk::F7, COMPILE_FILE),
    by_vk(CTRL, vk::F10, COMPILER_COMMAND),
    by_vk(CTRL, vk::LEFT, PREVIOUS_WORD),
    by_vk(CTRL, vk::RIGHT, NEXT_WORD),
    by_vk(CTRL, vk::TAB, TABS_TO_SPACES),
    by_ch(CTRL, '\x7F', DELETE_TO_EOL),
    by_ch(CTRL, '\n', OPEN_LINE),
    by_ch(CTRL, ctrl('A'), SELECT_ALL),
    by_ch(CTRL, ctrl('B'), LINE_TO_BOTTOM),
    by_ch(CTRL, ctrl('C'), COPY),
    by_ch(CTRL, ctrl('D'), SCROLL_UP),
    by_ch(CTRL, ctrl('G'), GOTO_LINE),
    by_ch(CTRL, ctrl('N'), NEXT_ERROR),
    by_ch(CTRL, ctrl('P'), COMPILER_OUTPUT),
    by_ch(CTRL, ctrl('S'), WRITE_FILE),
    by_ch(CTRL, ctrl('T'), LINE_TO_TOP),
    by_ch(CTRL, ctrl('U'), SCROLL_DOWN),
    by_ch(CTRL, ctrl('V'), PASTE),
    by_ch(CTRL, ctrl('X'), CUT),
    by_ch(CTRL, ctrl('Y'), DELETE_LINE),
    by_ch(CTRL, ctrl('Z'), UNDO_CHANGE),

    by_ch(ALT, '0', GOTO_BOOKMARK_0),
    by_ch(ALT, '1', GOTO_BOOKMARK_1),
    by_ch(ALT, '2', GOTO_BOOKMARK_2),
    by_ch(ALT, '3', GOTO_BOOKMARK_3),
    by_ch(ALT, '4', GOTO_BOOKMARK_4),
    by_ch(ALT, '5', GOTO_BOOKMARK_5),
    by_ch(ALT, '6', GOTO_BOOKMARK_6),
    by_ch(ALT, '7', GOTO_BOOKMARK_7),
    by_ch(ALT, '8', GOTO_BOOKMARK_8),
    by_ch(ALT, '9', GOTO_BOOKMARK_9),
    by_ch(ALT, 'a', MARK),
    by_ch(ALT, 'b', SWITCH_FILE),
    by_ch(ALT, 'c', MARK_COLUMNS),
    by_ch(ALT, 'd', DELETE_LINE),
    by_ch(ALT, 'e', EDIT_FILE),
    by_ch(ALT, 'f', SHOW_PATH),
    by_ch(ALT, 'g', GOTO_LINE),
    by_ch(ALT, 'h', HELP),
    by_ch(ALT, 'i', TOGGLE_INSERT),
    by_ch(ALT, 'k', DELETE_TO_EOL),
    by_ch(ALT, 'l', MARK_LINES),
    by_ch(ALT, 'm', MARK),
    by_ch(ALT, 'n', NEXT_FILE),
    by_ch(ALT, 'o', OUTPUT_FILENAME),
    by_ch(ALT, 'p', PREVIOUS_FILE),
    by_ch(ALT, 'r', REPLACE),
    by_ch(ALT, 's', SEARCH),
    by_ch(ALT, 't', REPLACE),
    by_ch(ALT, 'u', UNDO_CHANGE),
    by_ch(ALT, 'v', VERSION),
    by_ch(ALT, 'w', WRITE_FILE),
    by_ch(ALT, 'x', EXIT),
    by_ch(ALT, 'z', SHELL),
    by_ch(ALT, '-', PREVIOUS_FILE),
    by_vk(ALT, vk::F5, SEARCH_BACK),
    by_vk(ALT, vk::F6, REPLACE_BACK),
    by_vk(ALT, vk::F10, COMPILE_FILE),
    by_vk(ALT, vk::HOME, LEFT_OF_SCREEN),
    by_vk(ALT, vk::END, RIGHT_OF_SCREEN),
};

constexpr auto sorted(std::array<KEY_BINDING, UNSORTED.size()> bindings) {
  std::sort(bindings.begin(), bindings.end(),
            [](const KEY_BINDING& a, const KEY_BINDING& b) { return a.key < b.key; });
  return bindings;
}

constexpr auto KEY_MAP = sorted(UNSORTED);

constexpr bool keys_unique() {
  return std::adjacent_find(KEY_MAP.begin(), KEY_MAP.end(),
                            [](const KEY_BINDING& a, const KEY_BINDING& b) {
                              return a.key == b.key;
                            }) == KEY_MAP.end();
}
static_assert(keys_unique(), "a key is bound twice");

}  // namespace

std::span<const KEY_BINDING> key_map() {
  return KEY_MAP;
}

ACTION lookup_action(KEY key) {
  const auto found = std::lower_bound(
      KEY_MAP.begin(), KEY_MAP.end(), key,
      [](const KEY_BINDING& binding, const KEY& wanted) { return binding.key < wanted; });
  if (found != KEY_MAP.end() && found->key == key) return found->action;
  return key.ch != 0 && key.modifier != ALT ? INSERT_CHAR : NONE;
}

}  // namespace tazel
