// The row model: lengths, clamps, stepping over characters, following the cursor, and drawing.
#include <gtest/gtest.h>

#include <limits>
#include <string_view>

#include "buffer/tests/test_buffer.h"

namespace tazel {
namespace {

using namespace std::literals;

constexpr int32_t LAST_COLUMN = std::numeric_limits<int32_t>::max();

struct MODEL : ::testing::Test {
  BUFFER_WORLD world;
  TEST_BUFFER buffer{world.context};
};

TEST_F(MODEL, row_length_leaves_out_only_trailing_line_ends) {
  buffer.fill({"\r\n", "x\ty\r\n", "a\rb\n", "\n\r\r\n", "", "\0\xff"sv});
  const int32_t expected[] = {0, 3, 3, 0, 0, 2};
  for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(buffer.row_length(row), expected[row]) << row;
  EXPECT_EQ(buffer.row_length(6), 0);
  EXPECT_EQ(buffer.row_length(-1), 0);
}

TEST_F(MODEL, the_cursor_reaches_one_screenful_below_the_text_and_the_view_one_row) {
  buffer.resize(24, 80);
  for (int i = 0; i < 9; ++i) buffer.rows.append_row("x\r\n");
  buffer.rows.append_row("x");
  EXPECT_EQ(buffer.clamp_row(33), 33);
  EXPECT_EQ(buffer.clamp_row(34), 33);
  EXPECT_EQ(buffer.clamp_row(-5), 0);
  EXPECT_EQ(buffer.clamp_row(LAST_COLUMN), 33);
  EXPECT_EQ(buffer.clamp_top(10), 10);
  EXPECT_EQ(buffer.clamp_top(11), 10);
  EXPECT_EQ(buffer.clamp_top(-1), 0);
}

TEST_F(MODEL, clamp_left_keeps_the_cursor_inside_the_view_even_at_the_last_column) {
  buffer.resize(5, 80);
  struct CASE {
    int32_t cursor_col;
    int32_t left;
    int32_t expected;
  };
  for (const CASE& c :
       {CASE{0, 10, 10}, CASE{100, 0, 21}, CASE{100, 500, 179}, CASE{100, 50, 50},
        CASE{LAST_COLUMN, LAST_COLUMN, LAST_COLUMN}, CASE{LAST_COLUMN, 0, LAST_COLUMN - 79}}) {
    buffer.cursor.col = c.cursor_col;
    EXPECT_EQ(buffer.clamp_left(c.left), c.expected) << c.cursor_col << " " << c.left;
  }
}

struct STEP_CASE {
  std::vector<std::string_view> rows;
  CORD from;
  bool forward;
  bool moved;
  CORD to;
};

TEST_F(MODEL, stepping_visits_real_characters_and_passes_over_empty_rows) {
  const STEP_CASE cases[] = {
      {{"x\r\n", "\r\n", "y"}, {0, 0}, true, true, {2, 0}},
      {{"x\r\n", "\r\n", "y"}, {2, 0}, true, false, {2, 0}},
      {{"ab\r\n", "\r\n", ""}, {0, 1}, true, false, {2, 0}},
      {{"ab\r\n", "cd"}, {0, 5}, true, true, {1, 0}},
      {{"ab"}, {3, 4}, true, false, {3, 4}},
      {{"xy\r\n", "\r\n", "z"}, {2, 0}, false, true, {0, 1}},
      {{"xy\r\n", "\r\n", "z"}, {0, 0}, false, false, {0, 0}},
      {{"\r\n", "\r\n", "z"}, {2, 0}, false, false, {0, 0}},
      {{"ab\r\n", "cd"}, {1, 1000}, false, true, {1, 1}},
      {{"ab\r\n", "cd"}, {0, LAST_COLUMN}, false, true, {0, 1}},
      {{"ab\r\n", "cd"}, {4, 2}, false, true, {1, 1}},
  };
  for (const STEP_CASE& c : cases) {
    buffer.rows.clear();
    for (std::string_view row : c.rows) buffer.rows.append_row(row);
    buffer.cursor = c.from;
    const bool moved = c.forward ? buffer.step_forward() : buffer.step_back();
    EXPECT_EQ(moved, c.moved) << c.from.row << "," << c.from.col << " " << c.forward;
    EXPECT_EQ(buffer.cursor, c.to) << c.from.row << "," << c.from.col << " " << c.forward;
  }
}

TEST_F(MODEL, follow_cursor_jumps_by_the_scroll_step_and_snaps_back_after_a_command) {
  buffer.resize(24, 80);
  constexpr FOLLOW_MOMENT AFTER = FOLLOW_MOMENT::AFTER_COMMAND;
  constexpr FOLLOW_MOMENT DRAWING = FOLLOW_MOMENT::DRAWING;
  struct CASE {
    int32_t origin_col;
    int32_t cursor_col;
    FOLLOW_MOMENT moment;
    int32_t expected;
  };
  for (const CASE& c : {CASE{0, 80, AFTER, 10}, CASE{10, 5, AFTER, 0}, CASE{10, 5, DRAWING, 0},
                        CASE{100, 90, AFTER, 81}, CASE{100, 70, DRAWING, 61},
                        CASE{100, 59, AFTER, 0}, CASE{0, LAST_COLUMN, AFTER, LAST_COLUMN - 70}}) {
    buffer.origin = {0, c.origin_col};
    buffer.cursor = {0, c.cursor_col};
    buffer.follow_cursor(c.moment);
    EXPECT_EQ(buffer.origin.col, c.expected) << c.origin_col << " -> " << c.cursor_col;
  }
  buffer.origin = {10, 0};
  buffer.cursor = {40, 0};
  buffer.follow_cursor(AFTER);
  EXPECT_EQ(buffer.origin.row, 17);
  buffer.cursor = {3, 0};
  buffer.follow_cursor(AFTER);
  EXPECT_EQ(buffer.origin.row, 3);
}

TEST_F(MODEL, draw_shows_bytes_one_per_cell_and_everything_else_as_spaces) {
  buffer.fill({"a\tb\0c\r\n"sv, "0123456789abcdef\r\n", "\r\n", "z"});
  buffer.draw();
  EXPECT_EQ(buffer.cells, (std::vector<std::string>{std::string("a\tb\0c     ", 10), "0123456789",
                                                    "          ", "z         ", "          "}));
  buffer.scroll_step = 1;
  buffer.cursor = {1, 12};
  buffer.draw();
  EXPECT_EQ(buffer.origin.col, 3);
  EXPECT_EQ(buffer.cells[1], "3456789abc");
  EXPECT_EQ(buffer.placed.back(), (PLACED{1, 9, 1, 12}));
}

TEST_F(MODEL, draw_writes_three_runs_per_row_in_order_even_when_empty) {
  buffer.resize(2, 6);
  buffer.fill({"abcdef\r\n", "gh"});
  buffer.mark_mode = MARK;
  buffer.anchor = {0, 2};
  buffer.cursor = {0, 4};
  buffer.draw();
  const std::vector<DRAWN> expected = {
      {0, 0, TEXT, "ab"}, {0, 2, MARKED, "cd"}, {0, 4, TEXT, "ef"},
      {1, 0, TEXT, ""},   {1, 0, MARKED, ""},   {1, 0, TEXT, "gh    "},
  };
  EXPECT_EQ(buffer.drawn, expected);
  EXPECT_EQ(buffer.placed, (std::vector<PLACED>{{0, 4, 0, 4}}));
}

struct PAINT_CASE {
  const char* name;
  ACTION kind;
  CORD anchor;
  CORD cursor;
  int32_t origin_col;
  std::vector<std::string> colors;
};

TEST_F(MODEL, each_kind_of_mark_paints_its_own_cells) {
  buffer.resize(5, 12);
  const PAINT_CASE cases[] = {
      {"character mark over three rows of ten",
       MARK,
       {1, 3},
       {3, 2},
       0,
       {"............", "...########.", "###########.", "##..........", "............"}},
      {"character mark backwards is the same",
       SHIFT_MARK,
       {3, 2},
       {1, 3},
       0,
       {"............", "...########.", "###########.", "##..........", "............"}},
      {"anchor on the cursor paints nothing",
       MARK,
       {2, 4},
       {2, 4},
       0,
       {"............", "............", "............", "............", "............"}},
      {"column mark covers virtual space of short rows",
       MARK_COLUMNS,
       {3, 7},
       {4, 2},
       0,
       {"............", "............", "............", "..######....", "..######...."}},
      {"line mark on an empty row paints one cell",
       MARK_LINES,
       {4, 0},
       {4, 5},
       0,
       {"............", "............", "............", "............", "#..........."}},
      {"column mark shifted by the view",
       MARK_COLUMNS,
       {0, 2},
       {0, 7},
       5,
       {"###.........", "............", "............", "............", "............"}},
  };
  for (const PAINT_CASE& c : cases) {
    buffer.fill({"0123456789\r\n", "0123456789\r\n", "0123456789\r\n", "0123456789\r\n", ""});
    buffer.mark_mode = c.kind;
    buffer.anchor = c.anchor;
    buffer.cursor = c.cursor;
    buffer.resize(5, 12);
    buffer.origin = {0, c.origin_col};
    buffer.draw();
    EXPECT_EQ(buffer.colors, c.colors) << c.name;
  }
}

TEST_F(MODEL, rows_past_the_end_are_blank_and_marked_like_empty_rows) {
  buffer.resize(4, 4);
  buffer.fill({"ab"});
  buffer.mark_mode = MARK_LINES;
  buffer.anchor = {0, 1};
  buffer.cursor = {2, 0};
  buffer.draw();
  EXPECT_EQ(buffer.cells, (std::vector<std::string>{"ab  ", "    ", "    ", "    "}));
  EXPECT_EQ(buffer.colors, (std::vector<std::string>{"###.", "#...", "#...", "...."}));
}

TEST_F(MODEL, mark_span_reaches_the_last_column_without_overflowing) {
  buffer.fill({"abc"});
  EXPECT_EQ(buffer.mark_span(MARK_COLUMNS, {0, 1}, {0, LAST_COLUMN}, 0),
            (SPAN{1, int64_t{LAST_COLUMN} + 1}));
  EXPECT_EQ(buffer.mark_span(MARK, {0, 1}, {0, LAST_COLUMN}, 0), (SPAN{1, 4}));
  EXPECT_EQ(buffer.mark_span(NO_MARK, {0, 1}, {0, 2}, 0), (SPAN{0, 0}));
  EXPECT_EQ(buffer.mark_span(MARK_LINES, {0, 1}, {0, 2}, 1), (SPAN{0, 0}));
  buffer.resize(1, 5);
  buffer.scroll_step = 1;
  buffer.cursor = {0, LAST_COLUMN};
  buffer.mark_mode = MARK_COLUMNS;
  buffer.anchor = {0, 0};
  buffer.draw();
  EXPECT_EQ(buffer.colors[0], "#####");
  EXPECT_EQ(buffer.placed.back(), (PLACED{0, 4, 0, LAST_COLUMN}));
}

TEST_F(MODEL, a_zero_sized_box_draws_nothing_and_does_not_fail) {
  buffer.resize(0, 0);
  buffer.fill({"abc"});
  buffer.draw();
  EXPECT_TRUE(buffer.drawn.empty());
  EXPECT_EQ(buffer.placed.size(), 1u);
}

TEST_F(MODEL, load_without_a_loader_is_a_new_file) {
  EXPECT_FALSE(buffer.load());
  EXPECT_TRUE(buffer.is_new);
  EXPECT_EQ(buffer.eol, "\r\n");
  world.context.load_file = [](std::string_view path, ROW_STORE& rows, bool& eof_mark,
                               std::string& eol) {
    eol.assign(1, '\n');
    rows.append_row(std::string(path) + eol);
    rows.append_row("");
    eof_mark = true;
    return true;
  };
  EXPECT_TRUE(buffer.load());
  EXPECT_FALSE(buffer.is_new);
  EXPECT_TRUE(buffer.eof_mark);
  EXPECT_EQ(buffer.lines(), (std::vector<std::string>{"test\n", ""}));
}

TEST_F(MODEL, a_console_resize_reaches_the_resize_slot) {
  world.screen.resize_all();
  EXPECT_EQ(buffer.height, 25);
  EXPECT_EQ(buffer.width, 80);
}

}  // namespace
}  // namespace tazel
