#include "console/action.h"

#include <array>

namespace tazel {

namespace {

constexpr std::array<std::string_view, ACTION_COUNT> NAMES = {
    "BACKSPACE",       "BOTTOM_OF_SCREEN", "CENTER_LINE",     "CLOSE_FILE",      "COMPILE_FILE",
    "COPY",            "CUT",              "DELETE",          "DELETE_TO_EOL",   "DELETE_LINE",
    "TABS_TO_SPACES",  "DOWN",             "END",             "END_END",         "END_END_END",
    "END_OF_FILE",     "ENTER",            "ESCAPE",          "SEARCH_AGAIN",    "SEARCH",
    "SEARCH_BACK",     "GOTO_BOOKMARK_0",  "GOTO_BOOKMARK_1", "GOTO_BOOKMARK_2", "GOTO_BOOKMARK_3",
    "GOTO_BOOKMARK_4", "GOTO_BOOKMARK_5",  "GOTO_BOOKMARK_6", "GOTO_BOOKMARK_7", "GOTO_BOOKMARK_8",
    "GOTO_BOOKMARK_9", "HELP",             "HOME",            "HOME_HOME",       "HOME_HOME_HOME",
    "OPEN_LINE",       "LEFT",             "LEFT_OF_SCREEN",  "LINE_TO_BOTTOM",  "LINE_TO_TOP",
    "SELECT_ALL",      "MARK_COLUMNS",     "MARK",            "NO_MARK",         "MARK_LINES",
    "SHIFT_MARK",      "GOTO_LINE",        "OUTPUT_FILENAME", "NEXT_FILE",       "NEXT_WORD",
    "NEXT_ERROR",      "EDIT_FILE",        "NONE",            "PASTE",           "PAGE_DOWN",
    "PAGE_UP",         "PREVIOUS_FILE",    "PREVIOUS_WORD",   "INSERT_CHAR",     "EXIT",
    "REPLACE_AGAIN",   "REPLACE",          "REPLACE_BACK",    "RIGHT",           "RIGHT_OF_SCREEN",
    "PLAY_MACRO",      "WRITE_FILE",       "SCROLL_DOWN",     "SCROLL_LEFT",     "SCROLL_RIGHT",
    "SCROLL_UP",       "SET_BOOKMARK_0",   "SET_BOOKMARK_1",  "SET_BOOKMARK_2",  "SET_BOOKMARK_3",
    "SET_BOOKMARK_4",  "SET_BOOKMARK_5",   "SET_BOOKMARK_6",  "SET_BOOKMARK_7",  "SET_BOOKMARK_8",
    "SET_BOOKMARK_9",  "COMPILER_COMMAND", "SHELL",           "SHIFT_END",       "SHIFT_DOWN",
    "SHIFT_HOME",      "SHIFT_LEFT",       "SHIFT_PAGE_DOWN", "SHIFT_PAGE_UP",   "SHIFT_RIGHT",
    "SHIFT_UP",        "COMPILER_OUTPUT",  "SHOW_PATH",       "SWITCH_FILE",     "VERSION",
    "START_OF_FILE",   "TOGGLE_CASE",      "TOGGLE_INSERT",   "RECORD_MACRO",    "TOP_OF_SCREEN",
    "UNDO_CHANGE",     "UP",
};

}  // namespace

std::string_view action_name(ACTION action) {
  if (action < 0 || action >= ACTION_COUNT) return {};
  return NAMES[static_cast<std::size_t>(action)];
}

}  // namespace tazel
