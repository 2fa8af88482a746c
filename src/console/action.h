// An ACTION is the command code every key maps to and every handler receives; one table gives
// each its name, the part of the editor that carries it out and whether it asks for a text.
#pragma once

#include <cstdint>
#include <string_view>

namespace tazel {

enum ACTION : int32_t {
  BACKSPACE = 0,
  BOTTOM_OF_SCREEN = 1,
  CENTER_LINE = 2,
  CLOSE_FILE = 3,
  COMPILE_FILE = 4,
  COPY = 5,
  CUT = 6,
  DELETE = 7,
  DELETE_TO_EOL = 8,
  DELETE_LINE = 9,
  TABS_TO_SPACES = 10,
  DOWN = 11,
  END = 12,
  END_END = 13,
  END_END_END = 14,
  END_OF_FILE = 15,
  ENTER = 16,
  ESCAPE = 17,
  SEARCH_AGAIN = 18,
  SEARCH = 19,
  SEARCH_BACK = 20,
  GOTO_BOOKMARK_0 = 21,
  GOTO_BOOKMARK_1 = 22,
  GOTO_BOOKMARK_2 = 23,
  GOTO_BOOKMARK_3 = 24,
  GOTO_BOOKMARK_4 = 25,
  GOTO_BOOKMARK_5 = 26,
  GOTO_BOOKMARK_6 = 27,
  GOTO_BOOKMARK_7 = 28,
  GOTO_BOOKMARK_8 = 29,
  GOTO_BOOKMARK_9 = 30,
  HELP = 31,
  HOME = 32,
  HOME_HOME = 33,
  HOME_HOME_HOME = 34,
  OPEN_LINE = 35,
  LEFT = 36,
  LEFT_OF_SCREEN = 37,
  LINE_TO_BOTTOM = 38,
  LINE_TO_TOP = 39,
  SELECT_ALL = 40,
  MARK_COLUMNS = 41,
  MARK = 42,
  NO_MARK = 43,
  MARK_LINES = 44,
  SHIFT_MARK = 45,
  GOTO_LINE = 46,
  OUTPUT_FILENAME = 47,
  NEXT_FILE = 48,
  NEXT_WORD = 49,
  NEXT_ERROR = 50,
  EDIT_FILE = 51,
  NONE = 52,
  PASTE = 53,
  PAGE_DOWN = 54,
  PAGE_UP = 55,
  PREVIOUS_FILE = 56,
  PREVIOUS_WORD = 57,
  INSERT_CHAR = 58,
  EXIT = 59,
  REPLACE_AGAIN = 60,
  REPLACE = 61,
  REPLACE_BACK = 62,
  RIGHT = 63,
  RIGHT_OF_SCREEN = 64,
  PLAY_MACRO = 65,
  WRITE_FILE = 66,
  SCROLL_DOWN = 67,
  SCROLL_LEFT = 68,
  SCROLL_RIGHT = 69,
  SCROLL_UP = 70,
  SET_BOOKMARK_0 = 71,
  SET_BOOKMARK_1 = 72,
  SET_BOOKMARK_2 = 73,
  SET_BOOKMARK_3 = 74,
  SET_BOOKMARK_4 = 75,
  SET_BOOKMARK_5 = 76,
  SET_BOOKMARK_6 = 77,
  SET_BOOKMARK_7 = 78,
  SET_BOOKMARK_8 = 79,
  SET_BOOKMARK_9 = 80,
  COMPILER_COMMAND = 81,
  SHELL = 82,
  SHIFT_END = 83,
  SHIFT_DOWN = 84,
  SHIFT_HOME = 85,
  SHIFT_LEFT = 86,
  SHIFT_PAGE_DOWN = 87,
  SHIFT_PAGE_UP = 88,
  SHIFT_RIGHT = 89,
  SHIFT_UP = 90,
  COMPILER_OUTPUT = 91,
  SHOW_PATH = 92,
  SWITCH_FILE = 93,
  VERSION = 94,
  START_OF_FILE = 95,
  TOGGLE_CASE = 96,
  TOGGLE_INSERT = 97,
  RECORD_MACRO = 98,
  TOP_OF_SCREEN = 99,
  UNDO_CHANGE = 100,
  UP = 101,
};

inline constexpr int32_t ACTION_COUNT = 102;

// Who carries a command out, along the chain every command the main loop reads goes down: the
// main loop itself, the macro layer (record_command), the workspace (run_workspace_command),
// every open file, or the current file's buffer (its handle). A command the main loop, the
// macro layer or the workspace takes goes no further, but for those of the main loop and the
// macro layer, which the buffer still sees to end a Shift selection and close its undo group.
// NOBODY for the codes that are no command of their own: NONE, and the mark modes.
enum class OWNER : uint8_t { NOBODY, MAIN_LOOP, MACRO, WORKSPACE, EVERY_FILE, BUFFER };

// Whether the command asks for a text on the bottom line before it is carried out: the main loop
// asks for a search's, a replacement's and a line number, the workspace for a file name or a
// command line. A macro step holds the answers and asks nothing when it is played back.
enum PROMPT : bool { NO_PROMPT = false, ASKS = true };

struct ACTION_ROW {
  ACTION action;
  std::string_view name;  // as the code spells it: "PAGE_DOWN"
  OWNER owner;
  PROMPT prompt;
};

// The command's row; a row named "" and owned by NOBODY outside 0 to 101.
const ACTION_ROW& action_row(ACTION action);
inline std::string_view action_name(ACTION action) {
  return action_row(action).name;
}
inline OWNER action_owner(ACTION action) {
  return action_row(action).owner;
}

}  // namespace tazel
