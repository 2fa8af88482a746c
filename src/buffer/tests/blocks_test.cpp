// Marks, copy, cut, delete and paste of the four kinds, and the exchange with the system
// clipboard.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "buffer/tests/test_buffer.h"

namespace tazel {
namespace {

using namespace std::literals;
using ROWS = std::vector<std::string>;

struct BLOCKS : ::testing::Test {
  BUFFER_WORLD world;
  TEST_BUFFER buffer{world.context, 10, 20};

  void load(const ROWS& rows) {
    buffer.rows.clear();
    for (const std::string& row : rows) buffer.rows.append_row(row);
  }
  void mark(ACTION kind, CORD from, CORD to) {
    buffer.cursor = from;
    buffer.press(kind);
    buffer.cursor = to;
  }
  const std::vector<std::string>& pieces() const { return world.clipboard.pieces; }
};

TEST_F(BLOCKS, mark_keys_start_switch_and_end_a_mark) {
  load({"abc"});
  buffer.cursor = {0, 1};
  buffer.press(MARK);
  EXPECT_EQ(buffer.mark_mode, MARK);
  EXPECT_EQ(buffer.anchor, (CORD{0, 1}));
  buffer.cursor = {0, 3};
  buffer.press(MARK_COLUMNS);
  EXPECT_EQ(buffer.mark_mode, MARK_COLUMNS);
  EXPECT_EQ(buffer.anchor, (CORD{0, 1}));
  buffer.press(MARK_COLUMNS);
  EXPECT_EQ(buffer.mark_mode, NO_MARK);
  buffer.press(MARK_LINES);
  EXPECT_EQ(buffer.anchor, (CORD{0, 3}));
  buffer.press(ESCAPE);
  EXPECT_EQ(buffer.mark_mode, NO_MARK);
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.mark_mode, MARK_LINES);
}

TEST_F(BLOCKS, copy_without_a_mark_copies_the_row_with_a_cr_lf_whatever_its_own_line_end) {
  load({"one\n", "two\n", "three"});
  buffer.cursor = {1, 7};
  buffer.press(COPY);
  EXPECT_EQ(world.system.contents, "two\r\n");
  EXPECT_EQ(world.clipboard.kind, MARK_LINES);
  EXPECT_EQ(buffer.last_said(), "line copied");
  buffer.cursor = {2, 0};
  buffer.press(COPY);
  EXPECT_EQ(world.system.contents, "three");
  EXPECT_EQ(buffer.lines(), (ROWS{"one\n", "two\n", "three"}));
  EXPECT_EQ(buffer.changes, 0);
}

struct COPY_CASE {
  const char* name;
  ACTION kind;
  CORD anchor;
  CORD cursor;
  std::vector<std::string> pieces;
  ROWS after_delete;
  CORD cursor_after_delete;
};

TEST_F(BLOCKS, each_kind_copies_and_deletes_its_span) {
  const ROWS text = {"0123456789\r\n", "a\r\n", "abcdef\r\n", "xyz"};
  const COPY_CASE cases[] = {
      {"column block over a short row",
       MARK_COLUMNS,
       {0, 2},
       {2, 4},
       {"234\r\n", "\r\n", "cde\r\n"},
       {"0156789\r\n", "a\r\n", "abf\r\n", "xyz"},
       {2, 2}},
      {"column block on one row",
       MARK_COLUMNS,
       {2, 1},
       {2, 3},
       {"bcd"},
       {"0123456789\r\n", "a\r\n", "aef\r\n", "xyz"},
       {2, 1}},
      {"character mark over two rows joins what is left",
       MARK,
       {0, 4},
       {2, 2},
       {"456789\r\n", "a\r\n", "ab"},
       {"0123cdef\r\n", "xyz"},
       {0, 4}},
      {"character mark ending in virtual space takes the line end",
       SHIFT_MARK,
       {2, 30},
       {1, 0},
       {"a\r\n", "abcdef\r\n"},
       {"0123456789\r\n", "xyz"},
       {1, 0}},
      {"character mark to the end of the last row",
       MARK,
       {3, 1},
       {3, 9},
       {"yz"},
       {"0123456789\r\n", "a\r\n", "abcdef\r\n", "x"},
       {3, 1}},
      {"line mark takes whole rows",
       MARK_LINES,
       {2, 3},
       {1, 1},
       {"a\r\n", "abcdef\r\n"},
       {"0123456789\r\n", "xyz"},
       {1, 1}},
      {"line mark over the last row",
       MARK_LINES,
       {2, 0},
       {5, 0},
       {"abcdef\r\n", "xyz"},
       {"0123456789\r\n", "a\r\n", ""},
       {2, 0}},
  };
  for (const COPY_CASE& c : cases) {
    load(text);
    buffer.mark_mode = c.kind;
    buffer.anchor = c.anchor;
    buffer.cursor = c.cursor;
    buffer.press(COPY);
    EXPECT_EQ(pieces(), c.pieces) << c.name;
    EXPECT_EQ(world.clipboard.kind, c.kind) << c.name;
    EXPECT_EQ(buffer.mark_mode, NO_MARK) << c.name;
    EXPECT_EQ(buffer.last_said(), "text copied") << c.name;

    buffer.mark_mode = c.kind;
    buffer.anchor = c.anchor;
    buffer.cursor = c.cursor;
    world.clipboard.pieces = {"untouched"};
    buffer.press(DELETE);
    EXPECT_EQ(buffer.lines(), c.after_delete) << c.name;
    EXPECT_EQ(buffer.cursor, c.cursor_after_delete) << c.name;
    EXPECT_EQ(buffer.last_said(), "text deleted") << c.name;
    EXPECT_EQ(pieces(), (std::vector<std::string>{"untouched"})) << c.name;
    buffer.press(UNDO_CHANGE);
    EXPECT_EQ(buffer.lines(), text) << c.name;
    EXPECT_EQ(buffer.cursor, c.cursor) << c.name;
    EXPECT_EQ(buffer.mark_mode, c.kind) << c.name;
  }
}

TEST_F(BLOCKS, cut_copies_then_deletes) {
  load({"a\r\n", "b\r\n", "c"});
  buffer.cursor = {1, 0};
  buffer.press(CUT);
  EXPECT_EQ(buffer.lines(), (ROWS{"a\r\n", "c"}));
  EXPECT_EQ(world.system.contents, "b\r\n");
  EXPECT_EQ(buffer.last_said(), "line cut");
  mark(MARK, {0, 0}, {1, 1});
  buffer.press(CUT);
  EXPECT_EQ(buffer.lines(), (ROWS{""}));
  EXPECT_EQ(world.system.contents, "a\r\nc");
  EXPECT_EQ(buffer.last_said(), "text cut");
  EXPECT_EQ(buffer.mark_mode, NO_MARK);
}

TEST_F(BLOCKS, cutting_the_only_row_leaves_one_empty_row) {
  load({"abc"});
  buffer.press(CUT);
  EXPECT_EQ(buffer.lines(), (ROWS{""}));
  EXPECT_EQ(world.system.contents, "abc");
}

TEST_F(BLOCKS, backspace_with_a_mark_deletes_it_without_touching_the_clipboard) {
  load({"abcdef"});
  mark(MARK, {0, 1}, {0, 4});
  buffer.press(BACKSPACE);
  EXPECT_EQ(buffer.lines(), (ROWS{"aef"}));
  EXPECT_EQ(buffer.cursor, (CORD{0, 1}));
  EXPECT_EQ(world.system.puts, 0);
}

TEST_F(BLOCKS, a_line_paste_stands_above_the_cursor_row) {
  load({"r0\r\n", "r1\r\n", "r2\r\n", "r3\r\n", "r4\r\n", "r5\r\n", ""});
  mark(MARK_LINES, {0, 0}, {1, 0});
  buffer.press(COPY);
  buffer.cursor = {5, 3};
  buffer.press(PASTE);
  EXPECT_EQ(buffer.lines(), (ROWS{"r0\r\n", "r1\r\n", "r2\r\n", "r3\r\n", "r4\r\n", "r0\r\n",
                                  "r1\r\n", "r5\r\n", ""}));
  EXPECT_EQ(buffer.cursor, (CORD{7, 3}));
  EXPECT_EQ(buffer.last_said(), "text inserted");
}

TEST_F(BLOCKS, a_column_paste_forms_a_block_and_moves_down) {
  load({"abcdef\r\n", "ab\r\n", ""});
  mark(MARK_COLUMNS, {0, 1}, {0, 2});
  buffer.press(COPY);
  EXPECT_EQ(world.system.contents, "bc");
  buffer.cursor = {1, 4};
  buffer.press(PASTE);
  EXPECT_EQ(buffer.lines(), (ROWS{"abcdef\r\n", "ab  bc\r\n", ""}));
  EXPECT_EQ(buffer.cursor, (CORD{2, 4}));

  mark(MARK_COLUMNS, {0, 0}, {1, 1});
  buffer.press(COPY);
  buffer.cursor = {2, 1};
  buffer.press(PASTE);
  EXPECT_EQ(buffer.lines(), (ROWS{"abcdef\r\n", "ab  bc\r\n", " ab\r\n", " ab"}));
  EXPECT_EQ(buffer.cursor, (CORD{4, 1}));
}

TEST_F(BLOCKS, a_character_paste_of_rows_splits_the_cursor_row) {
  load({"0123\r\n", "abcd"});
  mark(MARK, {0, 2}, {1, 2});
  buffer.press(COPY);
  EXPECT_EQ(pieces(), (std::vector<std::string>{"23\r\n", "ab"}));
  buffer.cursor = {1, 3};
  buffer.press(PASTE);
  EXPECT_EQ(buffer.lines(), (ROWS{"0123\r\n", "abc23\r\n", "abd"}));
  EXPECT_EQ(buffer.cursor, (CORD{2, 2}));
}

TEST_F(BLOCKS, the_copied_kind_carries_to_another_buffer) {
  TEST_BUFFER other{world.context};
  load({"a\n", "b"});
  buffer.press(COPY);
  other.fill({"x\n", "y"});
  other.cursor = {1, 0};
  other.press(PASTE);
  EXPECT_EQ(other.lines(), (ROWS{"x\n", "a\r\n", "y"}));
}

TEST_F(BLOCKS, text_from_another_program_pastes_as_characters_with_this_buffers_line_end) {
  load({"<>"});
  buffer.eol = "\n";
  buffer.cursor = {0, 1};
  world.system.contents = "one\r\ntwo\n\rthree";
  buffer.press(PASTE);
  EXPECT_EQ(buffer.lines(), (ROWS{"<one\n", "two\n", "three>"}));
  EXPECT_EQ(world.clipboard.kind, MARK);
  EXPECT_EQ(buffer.cursor, (CORD{2, 5}));
}

// As after the clipboard was given up when memory ran out: no text is said to be inserted.
TEST_F(BLOCKS, paste_with_nothing_anywhere_inserts_nothing_and_says_so) {
  load({"ab"});
  world.system.contents.reset();
  buffer.press(PASTE);
  EXPECT_EQ(buffer.lines(), (ROWS{"ab"}));
  EXPECT_EQ(buffer.last_said(), "nothing to paste");
}

TEST_F(BLOCKS, an_unreadable_system_clipboard_pastes_this_programs_own_pieces) {
  load({"ab\r\n", ""});
  buffer.press(COPY);
  world.system.contents.reset();
  buffer.cursor = {1, 0};
  buffer.press(PASTE);
  EXPECT_EQ(buffer.lines(), (ROWS{"ab\r\n", "ab\r\n", ""}));
}

// The system clipboard keeps text only up to a NUL byte; this program's own copy still pastes
// back whole and as the kind it was copied as.
TEST_F(BLOCKS, a_copy_holding_a_nul_byte_pastes_back_whole_and_as_lines) {
  load({"a\0b\r\n"s, "next\r\n", ""});
  buffer.press(COPY);
  EXPECT_EQ(world.system.contents, "a");
  buffer.cursor = {2, 0};
  buffer.press(PASTE);
  EXPECT_EQ(buffer.lines(), (ROWS{"a\0b\r\n"s, "next\r\n", "a\0b\r\n"s, ""}));
  EXPECT_EQ(world.clipboard.kind, MARK_LINES);

  world.system.contents = "z";  // another program's text
  buffer.press(PASTE);
  EXPECT_EQ(world.clipboard.kind, MARK);
  EXPECT_EQ(pieces(), (std::vector<std::string>{"z"}));
}

struct SPLIT_CASE {
  std::string_view text;
  std::vector<std::string> pieces;
};

TEST_F(BLOCKS, the_system_clipboard_is_cut_after_each_line_end_keeping_pairs_together) {
  const SPLIT_CASE cases[] = {
      {"", {}},
      {"abc", {"abc"}},
      {"a\r\nb", {"a\r\n", "b"}},
      {"a\n\rb\r\r\n", {"a\n\r", "b\r", "\r\n"}},
      {"\n\n", {"\n", "\n"}},
      {"x\0y"sv, {"x"}},
  };
  for (const SPLIT_CASE& c : cases) {
    world.system.contents = std::string(c.text);
    std::vector<std::string> got = {"stale"};
    buffer.get_clipboard(got);
    EXPECT_EQ(got, c.pieces) << c.text;
  }
}

TEST_F(BLOCKS, select_all_marks_the_whole_text_as_a_selection) {
  load({"ab\r\n", "cd\r\n", "ef"});
  buffer.cursor = {1, 1};
  buffer.press(SELECT_ALL);
  EXPECT_EQ(buffer.mark_mode, SHIFT_MARK);
  EXPECT_EQ(buffer.anchor, (CORD{0, 0}));
  EXPECT_EQ(buffer.cursor, (CORD{2, 2}));
  buffer.press(COPY);
  EXPECT_EQ(world.system.contents, "ab\r\ncd\r\nef");
  buffer.press(SELECT_ALL);
  buffer.press(INSERT_CHAR, 'z');
  EXPECT_EQ(buffer.lines(), (ROWS{"z"}));
}

TEST_F(BLOCKS, a_character_mark_in_virtual_space_joins_with_filling) {
  load({"ab\r\n", "cd\r\n", "ef"});
  mark(MARK, {0, 5}, {1, 1});
  buffer.press(DELETE);
  EXPECT_EQ(buffer.lines(), (ROWS{"ab   d\r\n", "ef"}));
  EXPECT_EQ(buffer.cursor, (CORD{0, 5}));
}

TEST_F(BLOCKS, a_join_that_would_fill_too_far_lands_at_the_end_of_the_text) {
  load({"ab\r\n", "cd"});
  buffer.cursor = {0, BUFFER::max_filler + 10};
  buffer.press(DELETE);
  EXPECT_EQ(buffer.lines(), (ROWS{"abcd"}));
}

// The rows read without putting any in one piece, which would change how the store holds them.
ROWS read_in_pieces(const ROW_STORE& rows) {
  ROWS all;
  for (int32_t row = 0; row < rows.size(); ++row) {
    std::string& bytes = all.emplace_back(rows.row_size(row), '\0');
    rows.copy(row, 0, bytes);
  }
  return all;
}

// Enter anywhere in a long row, then Delete at the end of the first half, give the row back as
// it was, and undoing both brings back each state on the way with the undo steps as they were:
// in a row as appended, and in one edited near the split or far from it.
TEST_F(BLOCKS, a_long_row_split_and_joined_again_is_as_before_and_so_is_its_undo) {
  const std::string long_row = std::string(5000, 'x') + "\r\n";
  for (int32_t typed_at : {-1, 0, 2500, 4990}) {
    for (int32_t col : {0, 1, 2499, 2500, 2501, 2502, 4999, 5000}) {
      SCOPED_TRACE("typed at " + std::to_string(typed_at) + ", split at " + std::to_string(col));
      load({"above\n", long_row, "below"});
      if (typed_at >= 0) {
        buffer.cursor = {1, typed_at};
        buffer.type("ab");
      }
      const ROWS before = read_in_pieces(buffer.rows);
      const std::size_t steps = buffer.undo_stack.size();
      buffer.cursor = {1, col};
      buffer.press(ENTER);
      const ROWS split = read_in_pieces(buffer.rows);
      // Compared whole, not printed: the rows are long.
      const std::string& row = before[1];
      const auto at = static_cast<std::size_t>(col);
      EXPECT_TRUE(split ==
                  (ROWS{before[0], row.substr(0, at) + "\r\n", row.substr(at), before[2]}));
      buffer.cursor = {1, col};
      buffer.press(DELETE);
      EXPECT_TRUE(read_in_pieces(buffer.rows) == before);
      EXPECT_EQ(buffer.undo_stack.size(), steps + 2);
      buffer.press(UNDO_CHANGE);
      EXPECT_TRUE(read_in_pieces(buffer.rows) == split);
      buffer.press(UNDO_CHANGE);
      EXPECT_TRUE(read_in_pieces(buffer.rows) == before);
      EXPECT_EQ(buffer.undo_stack.size(), steps);
      EXPECT_EQ(buffer.rows.broken_invariant(), std::nullopt);
    }
  }
}

}  // namespace
}  // namespace tazel
