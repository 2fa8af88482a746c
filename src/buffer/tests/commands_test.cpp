// The command handler: movement, typing, deleting, splitting, tabs, word motions, the selection
// rule and the redraw decision.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/tests/test_buffer.h"

namespace tazel {
namespace {

using namespace std::literals;
using ROWS = std::vector<std::string>;

constexpr int32_t LAST_COLUMN = std::numeric_limits<int32_t>::max();

struct COMMANDS : ::testing::Test {
  BUFFER_WORLD world;
  TEST_BUFFER buffer{world.context};
};

// Twenty rows "row 0" to "row 19", each with CR LF, and an empty last row.
void twenty_rows(TEST_BUFFER& buffer) {
  buffer.rows.clear();
  for (int i = 0; i < 20; ++i) buffer.rows.append_row("row " + std::to_string(i) + "\r\n");
  buffer.rows.append_row("");
}

struct MOVE_CASE {
  ACTION action;
  CORD cursor;
  CORD origin;
  CORD expected_cursor;
  CORD expected_origin;
};

TEST_F(COMMANDS, cursor_and_view_movements_on_a_five_by_ten_view) {
  const MOVE_CASE cases[] = {
      {UP, {0, 3}, {0, 0}, {0, 3}, {0, 0}},
      {DOWN, {24, 0}, {20, 0}, {25, 0}, {21, 0}},
      {DOWN, {25, 0}, {21, 0}, {25, 0}, {21, 0}},
      {LEFT, {3, 0}, {0, 0}, {3, 0}, {0, 0}},
      {RIGHT, {3, 5}, {0, 0}, {3, 6}, {0, 0}},
      {RIGHT, {3, LAST_COLUMN}, {0, LAST_COLUMN - 9}, {3, LAST_COLUMN}, {0, LAST_COLUMN - 9}},
      {HOME, {3, 4}, {0, 0}, {3, 0}, {0, 0}},
      {END, {12, 0}, {10, 0}, {12, 6}, {10, 0}},
      {END, {30, 4}, {26, 0}, {30, 0}, {26, 0}},
      {END_END, {2, 0}, {1, 0}, {5, 5}, {1, 0}},
      {END_END_END, {2, 0}, {0, 0}, {20, 0}, {16, 0}},
      {END_OF_FILE, {2, 3}, {0, 0}, {20, 0}, {16, 0}},
      {HOME_HOME, {7, 3}, {4, 0}, {4, 3}, {4, 0}},
      {TOP_OF_SCREEN, {7, 3}, {4, 0}, {4, 3}, {4, 0}},
      {HOME_HOME_HOME, {7, 3}, {4, 0}, {0, 3}, {0, 0}},
      {START_OF_FILE, {7, 3}, {4, 0}, {0, 0}, {0, 0}},
      {BOTTOM_OF_SCREEN, {5, 1}, {4, 0}, {8, 1}, {4, 0}},
      {LEFT_OF_SCREEN, {0, 27}, {0, 20}, {0, 20}, {0, 20}},
      {RIGHT_OF_SCREEN, {0, 22}, {0, 20}, {0, 29}, {0, 20}},
      {RIGHT_OF_SCREEN,
       {0, LAST_COLUMN},
       {0, LAST_COLUMN - 2},
       {0, LAST_COLUMN},
       {0, LAST_COLUMN - 2}},
      {PAGE_DOWN, {1, 0}, {0, 0}, {6, 0}, {5, 0}},
      {PAGE_DOWN, {23, 0}, {19, 0}, {25, 0}, {21, 0}},
      {PAGE_UP, {7, 0}, {3, 0}, {2, 0}, {0, 0}},
      {SCROLL_DOWN, {0, 0}, {0, 0}, {1, 0}, {1, 0}},
      {SCROLL_DOWN, {4, 0}, {21, 0}, {21, 0}, {21, 0}},
      {SCROLL_UP, {7, 0}, {3, 0}, {6, 0}, {2, 0}},
      {SCROLL_LEFT, {0, 23}, {0, 20}, {0, 22}, {0, 19}},
      {SCROLL_LEFT, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
      {SCROLL_RIGHT, {0, 3}, {0, 0}, {0, 4}, {0, 1}},
      {CENTER_LINE, {10, 0}, {0, 0}, {10, 0}, {8, 0}},
      {LINE_TO_BOTTOM, {10, 0}, {0, 0}, {10, 0}, {6, 0}},
      {LINE_TO_TOP, {10, 0}, {0, 0}, {10, 0}, {10, 0}},
      {LINE_TO_TOP, {24, 0}, {20, 0}, {24, 0}, {21, 0}},
  };
  for (const MOVE_CASE& c : cases) {
    twenty_rows(buffer);
    buffer.cursor = c.cursor;
    buffer.origin = c.origin;
    buffer.press(c.action);
    EXPECT_EQ(buffer.cursor, c.expected_cursor) << action_name(c.action) << " " << c.cursor.row;
    EXPECT_EQ(buffer.origin, c.expected_origin) << action_name(c.action) << " " << c.cursor.row;
  }
}

struct GOTO_CASE {
  std::string_view line;
  std::string_view column;
  CORD expected;
};

TEST_F(COMMANDS, goto_line_reads_the_leading_number_of_each_text) {
  const GOTO_CASE cases[] = {
      {"0", "\033", {0, 0}},
      {"abc", "\033", {0, 0}},
      {"  +3xyz", "\033", {2, 0}},
      {"\t-4", "\033", {0, 0}},
      {"12", "7", {11, 6}},
      {"12", "0", {11, 0}},
      {"12", "", {11, 0}},
      {"99999999999999999999", "\033", {25, 0}},
      {"5", "99999999999999999999", {4, LAST_COLUMN - 1}},
  };
  for (const GOTO_CASE& c : cases) {
    twenty_rows(buffer);
    buffer.cursor = {3, 3};
    buffer.press(GOTO_LINE, 0, c.line, c.column);
    EXPECT_EQ(buffer.cursor, c.expected) << c.line << " " << c.column;
  }
  buffer.cursor = {3, 3};
  buffer.press(GOTO_LINE, 0, "\033", "5");
  EXPECT_EQ(buffer.cursor, (CORD{3, 3}));
}

TEST_F(COMMANDS, typing_into_an_empty_buffer_and_below_it_makes_rows) {
  buffer.press(INSERT_CHAR, 'a');
  EXPECT_EQ(buffer.lines(), (ROWS{"a"}));
  buffer.press(DOWN);
  EXPECT_EQ(buffer.cursor, (CORD{1, 1}));
  buffer.press(INSERT_CHAR, 'b');
  EXPECT_EQ(buffer.lines(), (ROWS{"a\r\n", " b"}));
}

TEST_F(COMMANDS, typing_in_virtual_space_fills_and_one_undo_takes_both_back) {
  buffer.fill({"ab"});
  buffer.cursor = {0, 2};
  for (int i = 0; i < 3; ++i) buffer.press(RIGHT);
  buffer.press(INSERT_CHAR, 'x');
  EXPECT_EQ(buffer.lines(), (ROWS{"ab   x"}));
  EXPECT_EQ(buffer.cursor, (CORD{0, 6}));
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.lines(), (ROWS{"ab"}));
  EXPECT_EQ(buffer.cursor, (CORD{0, 5}));
}

TEST_F(COMMANDS, every_byte_value_is_typed_as_itself) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\r' && byte != '\n') all += static_cast<char>(byte);
  }
  buffer.type(all);
  EXPECT_EQ(buffer.lines(), (ROWS{all}));
}

TEST_F(COMMANDS, a_line_end_typed_at_the_end_of_the_text_starts_a_new_last_row) {
  buffer.fill({"ab"});
  buffer.cursor = {0, 2};
  buffer.press(INSERT_CHAR, '\n');
  EXPECT_EQ(buffer.lines(), (ROWS{"ab\n", ""}));
  buffer.press(INSERT_CHAR, 'c');
  EXPECT_EQ(buffer.lines(), (ROWS{"ab c\n", ""}));
  buffer.press(UNDO_CHANGE);
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.lines(), (ROWS{"ab"}));
}

TEST_F(COMMANDS, overwrite_mode_replaces_bytes_and_extends_at_the_end) {
  buffer.fill({"abc\r\n", ""});
  buffer.press(TOGGLE_INSERT);
  buffer.cursor = {0, 1};
  buffer.type("XYZW");
  EXPECT_EQ(buffer.lines(), (ROWS{"aXYZW\r\n", ""}));
  buffer.cursor = {1, 2};
  buffer.type("q");
  EXPECT_EQ(buffer.lines(), (ROWS{"aXYZW\r\n", "  q"}));
}

TEST_F(COMMANDS, toggle_insert_sets_the_cursor_size_of_each_mode) {
  buffer.press(TOGGLE_INSERT);
  EXPECT_FALSE(buffer.insert_mode);
  buffer.press(TOGGLE_INSERT);
  EXPECT_TRUE(buffer.insert_mode);
  EXPECT_EQ(buffer.cursor_sizes, (std::vector<int>{100, 25}));
}

TEST_F(COMMANDS, typing_far_beyond_the_end_of_a_row_is_refused_and_changes_nothing) {
  buffer.fill({"ab"});
  for (const CORD at : {CORD{0, LAST_COLUMN}, CORD{0, 2 + BUFFER::max_filler + 1},
                        CORD{3, BUFFER::max_filler + 1}}) {
    for (const bool insert : {true, false}) {
      buffer.insert_mode = insert;
      buffer.cursor = at;
      buffer.forget();
      buffer.press(INSERT_CHAR, 'x');
      EXPECT_EQ(buffer.lines(), (ROWS{"ab"}));
      EXPECT_EQ(buffer.cursor, at);
      EXPECT_EQ(buffer.said, (std::vector<SAID>{{"too far beyond the end of the line", true}}));
      buffer.press(ENTER);
      buffer.press(PASTE);
      EXPECT_EQ(buffer.lines(), (ROWS{"ab"}));
    }
  }
  buffer.insert_mode = true;
  buffer.cursor = {0, 100'000};
  buffer.press(INSERT_CHAR, 'x');
  EXPECT_EQ(buffer.rows[0].size(), 100'001u);
}

struct DELETE_CASE {
  const char* name;
  ACTION action;
  ROWS before;
  CORD cursor;
  ROWS after;
  CORD expected;
};

TEST_F(COMMANDS, backspace_and_the_deletes_without_a_mark) {
  const DELETE_CASE cases[] = {
      {"backspace deletes the byte before", BACKSPACE, {"abc"}, {0, 2}, {"ac"}, {0, 1}},
      {"backspace never joins rows", BACKSPACE, {"ab\r\n", "cd"}, {1, 0}, {"ab\r\n", "cd"}, {1, 0}},
      {"backspace in virtual space only moves", BACKSPACE, {"ab"}, {0, 5}, {"ab"}, {0, 4}},
      {"delete takes the byte under the cursor", DELETE, {"abc"}, {0, 1}, {"ac"}, {0, 1}},
      {"delete at the end of a row joins the next",
       DELETE,
       {"ab\r\n", "cd"},
       {0, 2},
       {"abcd"},
       {0, 2}},
      {"delete in virtual space fills up to the cursor",
       DELETE,
       {"ab\n", "cd\n", ""},
       {0, 4},
       {"ab  cd\n", ""},
       {0, 4}},
      {"delete before an empty row drops it without filling",
       DELETE,
       {"ab\r\n", "\r\n", "c"},
       {0, 6},
       {"ab\r\n", "c"},
       {0, 6}},
      {"delete on an empty row removes it",
       DELETE,
       {"ab\r\n", "\r\n", "c"},
       {1, 0},
       {"ab\r\n", "c"},
       {1, 0}},
      {"delete past the end of the last row changes nothing",
       DELETE,
       {"ab"},
       {0, 4},
       {"ab"},
       {0, 4}},
      {"delete below the text changes nothing", DELETE, {"ab"}, {3, 0}, {"ab"}, {3, 0}},
      {"delete to the end keeps the line end",
       DELETE_TO_EOL,
       {"abcd\r\n", ""},
       {0, 1},
       {"a\r\n", ""},
       {0, 1}},
      {"delete to the end in virtual space changes nothing",
       DELETE_TO_EOL,
       {"ab\r\n", ""},
       {0, 2},
       {"ab\r\n", ""},
       {0, 2}},
      {"delete line keeps the cursor",
       DELETE_LINE,
       {"a\r\n", "b\r\n", "c"},
       {1, 1},
       {"a\r\n", "c"},
       {1, 1}},
      {"delete line below the text changes nothing", DELETE_LINE, {"a"}, {2, 0}, {"a"}, {2, 0}},
  };
  for (const DELETE_CASE& c : cases) {
    buffer.rows.clear();
    for (const std::string& row : c.before) buffer.rows.append_row(row);
    buffer.clear_undo();
    buffer.changes = 0;
    buffer.cursor = c.cursor;
    buffer.press(c.action);
    EXPECT_EQ(buffer.lines(), c.after) << c.name;
    EXPECT_EQ(buffer.cursor, c.expected) << c.name;
    buffer.press(UNDO_CHANGE);
    EXPECT_EQ(buffer.lines(), c.before) << c.name;
    EXPECT_EQ(buffer.changes, 0) << c.name;
  }
}

struct ENTER_CASE {
  const char* name;
  ROWS before;
  CORD cursor;
  ROWS after;
  CORD expected;
};

TEST_F(COMMANDS, enter_splits_the_row_and_indents_after_it) {
  const ENTER_CASE cases[] = {
      {"split in the middle of the last row", {"abcd"}, {0, 2}, {"ab\r\n", "cd"}, {1, 0}},
      {"split keeps the row's own line end",
       {"abcd\n", ""},
       {0, 2},
       {"ab\r\n", "cd\n", ""},
       {1, 0}},
      {"split in virtual space fills first", {"ab"}, {0, 4}, {"ab  \r\n", ""}, {1, 0}},
      {"after an opening brace", {"    {"}, {0, 5}, {"    {\r\n", ""}, {1, 6}},
      {"after a closing brace", {"    }"}, {0, 5}, {"    }\r\n", ""}, {1, 2}},
      {"after a statement", {"  foo();"}, {0, 8}, {"  foo();\r\n", ""}, {1, 0}},
      {"after a single other byte", {"   x"}, {0, 4}, {"   x\r\n", ""}, {1, 3}},
      {"not when text follows on the new row", {"  {cd"}, {0, 3}, {"  {\r\n", "cd"}, {1, 0}},
      {"in an empty buffer", {}, {0, 0}, {"\r\n", ""}, {1, 0}},
      {"below the text", {"x"}, {2, 1}, {"x\r\n", "\r\n", " \r\n", ""}, {3, 0}},
  };
  for (const ENTER_CASE& c : cases) {
    buffer.rows.clear();
    for (const std::string& row : c.before) buffer.rows.append_row(row);
    buffer.clear_undo();
    buffer.changes = 0;
    buffer.cursor = c.cursor;
    buffer.press(ENTER);
    EXPECT_EQ(buffer.lines(), c.after) << c.name;
    EXPECT_EQ(buffer.cursor, c.expected) << c.name;
    buffer.press(UNDO_CHANGE);
    EXPECT_EQ(buffer.lines(), c.before) << c.name;
    EXPECT_EQ(buffer.changes, 0) << c.name;
  }
}

TEST_F(COMMANDS, enter_uses_the_buffers_line_end_and_only_moves_in_overwrite_mode) {
  buffer.fill({"ab\n", "    {\n", "x"});
  buffer.eol = "\n";
  buffer.cursor = {0, 1};
  buffer.press(ENTER);
  EXPECT_EQ(buffer.lines(), (ROWS{"a\n", "b\n", "    {\n", "x"}));
  buffer.press(TOGGLE_INSERT);
  buffer.cursor = {2, 1};
  buffer.press(ENTER);
  EXPECT_EQ(buffer.lines(), (ROWS{"a\n", "b\n", "    {\n", "x"}));
  EXPECT_EQ(buffer.cursor, (CORD{3, 0}));
}

TEST_F(COMMANDS, open_line_adds_a_row_below_without_moving_text) {
  buffer.fill({"ab\n", "cd"});
  buffer.cursor = {0, 1};
  buffer.press(OPEN_LINE);
  EXPECT_EQ(buffer.lines(), (ROWS{"ab\n", "\r\n", "cd"}));
  EXPECT_EQ(buffer.cursor, (CORD{1, 0}));
  buffer.cursor = {2, 1};
  buffer.press(OPEN_LINE);
  EXPECT_EQ(buffer.lines(), (ROWS{"ab\n", "\r\n", "cd\r\n", ""}));
  EXPECT_EQ(buffer.cursor, (CORD{3, 0}));
}

struct TABS_CASE {
  ROWS before;
  ROWS after;
  std::string_view said;
};

TEST_F(COMMANDS, tabs_to_spaces_uses_stops_every_eight_columns_of_the_converted_row) {
  const TABS_CASE cases[] = {
      {{"\tx\t"}, {"        x       "}, "2 tabs converted to spaces"},
      {{"abcdefg\t|\r\n", "\t\r\n", "a\tb"},
       {"abcdefg |\r\n", "        \r\n", "a       b"},
       "3 tabs converted to spaces"},
      {{"ab\r\n", "\t\t"}, {"ab\r\n", "                "}, "2 tabs converted to spaces"},
      {{"a\t"}, {"a       "}, "1 tab converted to spaces"},
      {{"x\r\n", "y"}, {"x\r\n", "y"}, "file has no tabs"},
      {{}, {}, "file has no tabs"},
      {{"a\n\t"}, {"a\n      "}, "1 tab converted to spaces"},
  };
  for (const TABS_CASE& c : cases) {
    buffer.rows.clear();
    for (const std::string& row : c.before) buffer.rows.append_row(row);
    buffer.clear_undo();
    buffer.changes = 0;
    buffer.cursor = {0, 1};
    buffer.press(TABS_TO_SPACES);
    EXPECT_EQ(buffer.lines(), c.after) << c.said;
    EXPECT_EQ(buffer.last_said(), c.said);
    EXPECT_EQ(buffer.cursor, (CORD{0, 1}));
    buffer.press(UNDO_CHANGE);
    EXPECT_EQ(buffer.lines(), c.before) << c.said;
  }
}

struct WORD_CASE {
  ACTION action;
  ROWS rows;
  CORD from;
  CORD to;
};

TEST_F(COMMANDS, word_motions_cross_rows_and_stop_on_word_starts) {
  const WORD_CASE cases[] = {
      {PREVIOUS_WORD, {" abc"}, {0, 4}, {0, 1}},
      {PREVIOUS_WORD, {"ab cd"}, {0, 4}, {0, 3}},
      {PREVIOUS_WORD, {"ab cd"}, {0, 3}, {0, 0}},
      {PREVIOUS_WORD, {"ab\r\n", "\r\n", "  cd"}, {2, 2}, {0, 0}},
      {PREVIOUS_WORD, {"a.b/c:d\\e_f-g"}, {0, 12}, {0, 0}},
      {PREVIOUS_WORD, {"ab \xe9\xe9"}, {0, 5}, {0, 0}},
      {PREVIOUS_WORD, {"  ab"}, {0, 1}, {0, 0}},
      {PREVIOUS_WORD, {"ab"}, {0, 0}, {0, 0}},
      {PREVIOUS_WORD, {"ab  "}, {0, 30}, {0, 0}},
      {NEXT_WORD, {"ab cd"}, {0, 0}, {0, 3}},
      {NEXT_WORD, {"ab cd"}, {0, 3}, {0, 3}},
      {NEXT_WORD, {"ab\r\n", "\r\n", "  cd"}, {0, 1}, {2, 2}},
      {NEXT_WORD, {"ab  \r\n", "cd"}, {0, 9}, {1, 0}},
      {NEXT_WORD, {"a-b"}, {0, 1}, {0, 2}},
      {NEXT_WORD, {"ab  "}, {0, 0}, {0, 0}},
      {NEXT_WORD, {"ab"}, {4, 0}, {4, 0}},
  };
  for (const WORD_CASE& c : cases) {
    buffer.rows.clear();
    for (const std::string& row : c.rows) buffer.rows.append_row(row);
    buffer.cursor = c.from;
    buffer.origin = {};
    buffer.press(c.action);
    EXPECT_EQ(buffer.cursor, c.to)
        << action_name(c.action) << " " << c.rows.back() << " " << c.from.col;
  }
}

TEST_F(COMMANDS, a_shift_selection_grows_with_shift_keys_and_ends_with_other_commands) {
  buffer.fill({"abcdef"});
  buffer.cursor = {0, 1};
  buffer.press(SHIFT_RIGHT);
  buffer.press(SHIFT_RIGHT);
  EXPECT_EQ(buffer.mark_mode, SHIFT_MARK);
  EXPECT_EQ(buffer.anchor, (CORD{0, 1}));
  EXPECT_EQ(buffer.cursor, (CORD{0, 3}));
  for (const ACTION kept : {TOGGLE_CASE, TOGGLE_INSERT, PLAY_MACRO, UNDO_CHANGE}) {
    buffer.press(kept);
    EXPECT_EQ(buffer.mark_mode, SHIFT_MARK) << action_name(kept);
  }
  EXPECT_EQ(buffer.cursor, (CORD{0, 2}));
  buffer.press(GOTO_LINE, 0, "1", "6");
  EXPECT_EQ(buffer.mark_mode, SHIFT_MARK);
  EXPECT_EQ(buffer.anchor, (CORD{0, 1}));
  buffer.press(RIGHT);
  EXPECT_EQ(buffer.mark_mode, NO_MARK);
  buffer.press(GOTO_LINE, 0, "1", "1");
  EXPECT_EQ(buffer.mark_mode, NO_MARK);
}

TEST_F(COMMANDS, typing_enter_or_paste_replaces_a_shift_selection) {
  buffer.fill({"abcdef"});
  buffer.cursor = {0, 1};
  buffer.press(SHIFT_RIGHT);
  buffer.press(SHIFT_RIGHT);
  buffer.press(INSERT_CHAR, 'X');
  EXPECT_EQ(buffer.lines(), (ROWS{"aXdef"}));
  EXPECT_EQ(buffer.mark_mode, NO_MARK);
  buffer.press(SHIFT_LEFT);
  buffer.press(ENTER);
  EXPECT_EQ(buffer.lines(), (ROWS{"a\r\n", "def"}));
  buffer.press(UNDO_CHANGE);
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.lines(), (ROWS{"aXdef"}));
  buffer.press(UNDO_CHANGE);
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.lines(), (ROWS{"abcdef"}));
}

TEST_F(COMMANDS, a_character_mark_is_not_replaced_by_typing) {
  buffer.fill({"abcdef"});
  buffer.press(MARK);
  buffer.press(RIGHT);
  buffer.press(INSERT_CHAR, 'X');
  EXPECT_EQ(buffer.lines(), (ROWS{"aXbcdef"}));
  EXPECT_EQ(buffer.mark_mode, MARK);
}

TEST_F(COMMANDS, only_the_cursor_is_placed_when_nothing_else_changed) {
  buffer.fill({"abcdef"});
  buffer.press(RIGHT);
  EXPECT_TRUE(buffer.drawn.empty());
  EXPECT_EQ(buffer.placed, (std::vector<PLACED>{{0, 1, 0, 1}}));
  buffer.forget();
  buffer.press(LEFT);
  buffer.press(LEFT);
  EXPECT_TRUE(buffer.drawn.empty());
  EXPECT_EQ(buffer.placed.size(), 1u);
  buffer.forget();
  buffer.press(HOME);
  EXPECT_TRUE(buffer.drawn.empty());
  EXPECT_TRUE(buffer.placed.empty());
}

TEST_F(COMMANDS, a_change_a_scroll_or_a_move_under_a_mark_redraws_every_row) {
  buffer.fill({"abcdef"});
  const auto full_redraw = [&](ACTION action) {
    buffer.forget();
    buffer.press(action, 'x');
    return buffer.drawn.size() == 15u && buffer.placed.size() == 1u;
  };
  EXPECT_TRUE(full_redraw(INSERT_CHAR));
  EXPECT_TRUE(full_redraw(SCROLL_DOWN));
  EXPECT_TRUE(full_redraw(MARK));
  EXPECT_TRUE(full_redraw(DOWN));
  EXPECT_FALSE(full_redraw(TOGGLE_INSERT));
}

TEST_F(COMMANDS, unhandled_commands_still_close_a_step_and_end_a_shift_selection) {
  buffer.fill({"abc"});
  buffer.press(SHIFT_RIGHT);
  buffer.press(NEXT_FILE);
  EXPECT_EQ(buffer.mark_mode, NO_MARK);
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.mark_mode, SHIFT_MARK);
}

}  // namespace
}  // namespace tazel
