// Undo records: each makes its change, counts it, and takes it back byte for byte; and the groups
// that UNDO_CHANGE takes back one command at a time.
#include "buffer/undo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "buffer/tests/test_buffer.h"

namespace tazel {
namespace {

using ROWS = std::vector<std::string>;

struct RECORD_CASE {
  const char* name;
  ROWS before;
  std::function<std::unique_ptr<UNDO>(BUFFER&)> make;
  ROWS after;
  int32_t changes;
};

TEST(undo_records, make_their_change_and_take_it_back_exactly) {
  const RECORD_CASE cases[] = {
      {"row inserted in the middle",
       {"a\r\n", "c"},
       [](BUFFER& b) { return std::make_unique<INSERT_ROW>(b, 1, "b\r\n"); },
       {"a\r\n", "b\r\n", "c"},
       1},
      {"row past the end terminates the last row and fills the gap",
       {"x"},
       [](BUFFER& b) { return std::make_unique<INSERT_ROW>(b, 3, "y"); },
       {"x\r\n", "\r\n", "\r\n", "y"},
       1},
      {"terminated row at the end gets an empty row after it",
       {"a"},
       [](BUFFER& b) { return std::make_unique<INSERT_ROW>(b, 1, "b\n"); },
       {"a\r\n", "b\n", ""},
       1},
      {"rows into an empty buffer",
       {},
       [](BUFFER& b) { return std::make_unique<INSERT_ROW>(b, 2, "z"); },
       {"\r\n", "\r\n", "z"},
       1},
      {"last row deleted takes the line end of the row above",
       {"a\n", "b"},
       [](BUFFER& b) { return std::make_unique<DELETE_ROW>(b, 1); },
       {"a"},
       1},
      {"last row deleted takes a run of line ends",
       {"a\r\r\n", "b"},
       [](BUFFER& b) { return std::make_unique<DELETE_ROW>(b, 1); },
       {"a"},
       1},
      {"only row deleted",
       {"a"},
       [](BUFFER& b) { return std::make_unique<DELETE_ROW>(b, 0); },
       {},
       1},
      {"middle row deleted",
       {"a\r\n", "b\n", "c"},
       [](BUFFER& b) { return std::make_unique<DELETE_ROW>(b, 1); },
       {"a\r\n", "c"},
       1},
      {"columns inserted before the line end",
       {"ab\r\n", ""},
       [](BUFFER& b) { return std::make_unique<INSERT_COLS>(b, "xy", 0, 1); },
       {"axyb\r\n", ""},
       1},
      {"columns in virtual space fill with spaces before the line end",
       {"ab\n", ""},
       [](BUFFER& b) { return std::make_unique<INSERT_COLS>(b, "x", 0, 5); },
       {"ab   x\n", ""},
       1},
      {"columns two rows below the text make the rows, counted apart",
       {"ab"},
       [](BUFFER& b) { return std::make_unique<INSERT_COLS>(b, "x", 2, 1); },
       {"ab\r\n", "\r\n", " x"},
       2},
      {"no columns change nothing",
       {"ab"},
       [](BUFFER& b) { return std::make_unique<INSERT_COLS>(b, "", 3, 7); },
       {"ab"},
       0},
      {"a line end typed at the end of the last row gets an empty row after it",
       {"ab"},
       [](BUFFER& b) { return std::make_unique<INSERT_COLS>(b, "\n", 0, 2); },
       {"ab\n", ""},
       1},
      {"columns deleted",
       {"abcd\r\n", ""},
       [](BUFFER& b) { return std::make_unique<DELETE_COLS>(b, 0, 1, 2); },
       {"ad\r\n", ""},
       1},
      {"columns deleted with the line end",
       {"ab\r\n", "c"},
       [](BUFFER& b) { return std::make_unique<DELETE_COLS>(b, 0, 1, 3); },
       {"a", "c"},
       1},
      {"no columns deleted",
       {"ab"},
       [](BUFFER& b) { return std::make_unique<DELETE_COLS>(b, 0, 1, 0); },
       {"ab"},
       0},
      {"a deletion that bares a line end at the end of the last row",
       {"a\nbc"},
       [](BUFFER& b) { return std::make_unique<DELETE_COLS>(b, 0, 2, 2); },
       {"a\n", ""},
       1},
      {"a row split inside its text",
       {"abc\r\n", "d"},
       [](BUFFER& b) { return std::make_unique<SPLIT_ROW>(b, 0, 1); },
       {"a", "bc\r\n", "d"},
       1},
      {"the last row split at its end",
       {"x\n", "abc"},
       [](BUFFER& b) { return std::make_unique<SPLIT_ROW>(b, 1, 3); },
       {"x\n", "abc", ""},
       1},
      {"a row without a line end joined with the next",
       {"ab", "cd\n", "e"},
       [](BUFFER& b) { return std::make_unique<JOIN_ROWS>(b, 0, 2); },
       {"abcd\n", "e"},
       1},
      {"a join in virtual space fills with spaces, with the last row",
       {"x\n", "ab", "cd"},
       [](BUFFER& b) { return std::make_unique<JOIN_ROWS>(b, 1, 4); },
       {"x\n", "ab  cd"},
       1},
      {"a byte overwritten",
       {"abc"},
       [](BUFFER& b) { return std::make_unique<SET_CHAR>(b, 'X', 0, 1); },
       {"aXc"},
       1},
      {"a byte overwritten in virtual space is a space first, counted apart",
       {"ab\r\n", ""},
       [](BUFFER& b) { return std::make_unique<SET_CHAR>(b, 'X', 0, 4); },
       {"ab  X\r\n", ""},
       2},
      {"the last byte of the last row overwritten with a line end",
       {"ab"},
       [](BUFFER& b) { return std::make_unique<SET_CHAR>(b, '\r', 0, 1); },
       {"a\r", ""},
       1},
  };
  for (const RECORD_CASE& c : cases) {
    BUFFER_WORLD world;
    TEST_BUFFER buffer{world.context};
    for (const std::string& row : c.before) buffer.rows.append_row(row);
    std::unique_ptr<UNDO> made = c.make(buffer);
    EXPECT_EQ(buffer.lines(), c.after) << c.name;
    EXPECT_EQ(buffer.changes, c.changes) << c.name;
    made->undo();
    EXPECT_EQ(buffer.lines(), c.before) << c.name;
    EXPECT_EQ(buffer.changes, 0) << c.name;
  }
}

TEST(undo_records, restore_values_put_back_the_member_they_name) {
  BUFFER_WORLD world;
  TEST_BUFFER buffer{world.context};
  buffer.cursor = {3, 4};
  buffer.mark_mode = MARK_LINES;
  UNDO_VAL<CORD> cursor(buffer.cursor, CORD{1, 2});
  UNDO_VAL<ACTION> mark(buffer.mark_mode, NO_MARK);
  cursor.undo();
  mark.undo();
  EXPECT_EQ(buffer.cursor, (CORD{1, 2}));
  EXPECT_EQ(buffer.mark_mode, NO_MARK);
  EXPECT_EQ(buffer.changes, 0);
}

struct UNDO_GROUPS : ::testing::Test {
  BUFFER_WORLD world;
  TEST_BUFFER buffer{world.context};
};

TEST_F(UNDO_GROUPS, one_undo_takes_back_a_whole_command_with_its_cursor_and_view) {
  buffer.resize(2, 10);
  for (int i = 0; i < 10; ++i) buffer.rows.append_row("ab\r\n");
  buffer.rows.append_row("");
  const ROWS before = buffer.lines();
  buffer.cursor = {0, 5};
  buffer.press(INSERT_CHAR, 'x');
  EXPECT_EQ(buffer.lines()[0], "ab   x\r\n");
  buffer.press(GOTO_LINE, 0, "9");
  EXPECT_EQ(buffer.origin.row, 7);
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.cursor, (CORD{0, 6}));
  EXPECT_EQ(buffer.origin.row, 0);
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.lines(), before);
  EXPECT_EQ(buffer.cursor, (CORD{0, 5}));
  EXPECT_EQ(buffer.changes, 0);
  EXPECT_EQ(buffer.last_said(), "undone");
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.last_said(), "nothing to undo");
}

TEST_F(UNDO_GROUPS, each_cursor_movement_is_its_own_step) {
  buffer.fill({"abcdefghijklmnop"});
  for (int i = 0; i < 10; ++i) buffer.press(RIGHT);
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.cursor, (CORD{0, 9}));
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.cursor, (CORD{0, 8}));
}

TEST_F(UNDO_GROUPS, commands_that_change_nothing_leave_no_step_behind) {
  buffer.fill({"ab"});
  buffer.press(RIGHT);
  buffer.press(NONE);
  buffer.press(LEFT);
  buffer.press(LEFT);
  buffer.press(HOME);
  EXPECT_EQ(buffer.undo_stack.size(), 3u);
  EXPECT_TRUE(buffer.undo_stack.back().empty());
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.cursor, (CORD{0, 1}));
  EXPECT_EQ(buffer.last_said(), "undone");
}

TEST_F(UNDO_GROUPS, merged_commands_undo_as_one) {
  buffer.fill({""});
  buffer.press(NONE);
  for (char ch : std::string("abc"))
    buffer.press(INSERT_CHAR, ch, CANCELLED, CANCELLED, UNDO_MERGE::INTO_NEWEST);
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.lines(), (ROWS{""}));
  EXPECT_EQ(buffer.cursor, (CORD{0, 0}));
}

TEST_F(UNDO_GROUPS, at_most_2001_commands_can_be_taken_back) {
  for (int i = 0; i < 2005; ++i) buffer.press(INSERT_CHAR, 'a');
  EXPECT_EQ(buffer.undo_stack.size(), 2001u);
  int undone = 0;
  for (buffer.press(UNDO_CHANGE); buffer.last_said() == "undone"; buffer.press(UNDO_CHANGE)) {
    ++undone;
  }
  EXPECT_EQ(undone, 2001);
  EXPECT_EQ(buffer.lines(), (ROWS{"aaaa"}));
  // The first character also made the row.
  EXPECT_EQ(buffer.changes, 5);
}

// Once every step is taken back, the edited rows lie where they were stored again, one run of
// plain rows as before any edit, so that their side rows give their memory back.
TEST_F(UNDO_GROUPS, taking_every_step_back_leaves_the_rows_as_they_were_stored) {
  for (int i = 0; i < 40; ++i) {
    buffer.rows.append_row((i % 3 == 0 ? "needle " : "hay ") + std::to_string(i) + "\n");
  }
  buffer.rows.append_row("");
  const ROWS before = buffer.lines();
  buffer.cursor = {3, 4};
  buffer.type("xy");
  buffer.press(ENTER);
  buffer.cursor = {10, 2};
  buffer.press(DELETE);
  buffer.cursor = {11, buffer.row_length(11)};
  buffer.press(DELETE);
  buffer.cursor = {0, 0};
  buffer.answers = "g";
  buffer.press(REPLACE, 0, "needle", "thimble");
  EXPECT_EQ(buffer.lines()[11], "hay 10hay 11\n");
  EXPECT_EQ(buffer.rows.run_from(0, buffer.rows.size()).end, 0);
  while (!buffer.undo_stack.empty()) buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.lines(), before);
  EXPECT_EQ(buffer.rows.run_from(0, buffer.rows.size()).end, buffer.rows.size());
  EXPECT_EQ(buffer.rows.broken_invariant(), std::nullopt);
}

TEST_F(UNDO_GROUPS, clear_undo_makes_the_text_the_new_start) {
  buffer.type("ab");
  buffer.clear_undo();
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.last_said(), "nothing to undo");
  EXPECT_EQ(buffer.lines(), (ROWS{"ab"}));
}

TEST_F(UNDO_GROUPS, deleting_the_last_row_and_undoing_restores_both_rows) {
  buffer.fill({"one\n", "two"});
  buffer.cursor = {1, 0};
  buffer.press(DELETE_LINE);
  EXPECT_EQ(buffer.lines(), (ROWS{"one"}));
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.lines(), (ROWS{"one\n", "two"}));
}

}  // namespace
}  // namespace tazel
