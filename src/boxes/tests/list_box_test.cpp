#include "boxes/list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.h"

namespace tazel {
namespace {

constexpr uint16_t TEXT = 0x3F;
constexpr uint16_t MARK = 0x0F;
constexpr uint16_t SHADOW = 0x07;

// A list box over a fake console, filled as its callers fill it: each item with "\r\n", then
// the empty last row.
struct LIST_WORLD : TEST_WORLD {
  explicit LIST_WORLD(const std::vector<std::string>& items, int rows = 25, int cols = 80,
                      std::string_view title = "switch to file")
      : TEST_WORLD(rows, cols), box(prompts, title, TEXT, MARK, "") {
    for (const std::string& item : items) box.rows.append_row(item + "\r\n");
    box.rows.append_row("");
  }

  // The user presses the keys, and then Escape, which leaves the screen as the keys made it.
  PICKED pick_after(std::vector<std::string_view> keys, std::string_view last = "Escape") {
    keys.push_back(last);
    const KEY_SCRIPT script = parse_key_list(keys);
    EXPECT_TRUE(script.ok()) << script.error;
    console.push_events(script.events);
    return box.pick();
  }

  std::string cells(int row, int col, int count) const {
    return console.row_text(row).substr(static_cast<std::size_t>(col),
                                        static_cast<std::size_t>(count));
  }
  std::vector<uint16_t> colors(int row, int col, int count) const {
    const std::vector<uint16_t> all = console.row_attributes(row);
    return {all.begin() + col, all.begin() + col + count};
  }

  LIST_BOX box;
};

std::string joined(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& part : parts) out += part;
  return out;
}

std::vector<std::string> numbered_items(int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i)
    items.push_back("item " + std::string(i < 10 ? "0" : "") + std::to_string(i));
  return items;
}

TEST(LIST_BOX, LaysItselfOutInTheMiddleOfTheConsole) {
  struct LAYOUT_CASE {
    const char* what;
    int rows, cols;
    std::vector<std::string> items;
    std::string_view title;
    int height, width, screen_row, screen_col, content_width;
  };
  const std::vector<LAYOUT_CASE> cases = {
      {"the padded title is wider than the longest item",
       25,
       80,
       {"/work/one.txt", "/work/two.txt*", "/work/three"},
       "switch to file",
       3,
       16,
       11,
       32,
       15},
      {"the longest item is wider than the title",
       25,
       80,
       {"a", std::string(40, 'x')},
       "help",
       2,
       41,
       11,
       19,
       41},
      {"more items than the console rows less 5", 25, 80, numbered_items(30), "t", 20, 8, 2, 36, 8},
      {"an item wider than the console less 5",
       25,
       30,
       {std::string(40, 'x')},
       "t",
       1,
       25,
       12,
       2,
       41},
      {"a console too small for any row", 4, 4, {"abc"}, "t", 0, 0, 2, 2, 4},
      {"a list without items", 25, 80, {}, "t", 0, 3, 12, 38, 1},
  };
  for (const LAYOUT_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    LIST_WORLD world(c.items, c.rows, c.cols, c.title);
    world.box.resize(c.rows, c.cols);
    EXPECT_EQ(world.box.height, c.height);
    EXPECT_EQ(world.box.width, c.width);
    EXPECT_EQ(world.box.screen_row, c.screen_row);
    EXPECT_EQ(world.box.screen_col, c.screen_col);
    EXPECT_EQ(world.box.content_width, c.content_width);
  }
}

TEST(LIST_BOX, DrawsTheSwitchListWithItsFrameAndShadowAndTheCurrentRowHighlighted) {
  LIST_WORLD world({"/work/one.txt", "/work/two.txt*", "/work/three"});
  world.box.cursor.row = 1;
  world.pick_after({});

  EXPECT_EQ(world.cells(10, 31, 18), "\xDA switch to file \xBF") << "top bar, the title filling it";
  EXPECT_EQ(world.cells(11, 31, 18), "\xB3/work/one.txt   \xB3");
  EXPECT_EQ(world.cells(12, 31, 18), "\xB3/work/two.txt*  \xB3");
  EXPECT_EQ(world.cells(13, 31, 18), "\xB3/work/three     \xB3");
  EXPECT_EQ(world.cells(14, 31, 18), joined({"\xC0", std::string(16, '\xC4'), "\xD9"}));
  EXPECT_EQ(world.colors(10, 31, 18), std::vector<uint16_t>(18, TEXT));
  EXPECT_EQ(world.colors(14, 31, 18), std::vector<uint16_t>(18, TEXT));
  // The line mark covers the item and one cell after it.
  std::vector<uint16_t> highlighted(16, TEXT);
  std::fill(highlighted.begin(), highlighted.begin() + 15, MARK);
  EXPECT_EQ(world.colors(12, 32, 16), highlighted);
  EXPECT_EQ(world.colors(11, 32, 16), std::vector<uint16_t>(16, TEXT));
  for (int row = 11; row <= 15; ++row) {
    EXPECT_EQ(world.cells(row, 49, 1), " ") << row;
    EXPECT_EQ(world.colors(row, 49, 1), std::vector<uint16_t>{SHADOW}) << row;
  }
  EXPECT_EQ(world.cells(15, 32, 18), std::string(18, ' '));
  EXPECT_EQ(world.colors(15, 32, 18), std::vector<uint16_t>(18, SHADOW));
  EXPECT_EQ(world.colors(10, 49, 1), std::vector<uint16_t>{DEFAULT_COLOR}) << "no shadow";
  EXPECT_EQ(world.colors(15, 31, 1), std::vector<uint16_t>{DEFAULT_COLOR}) << "no shadow";
  EXPECT_EQ(world.console.clipped_writes(), 0);
}

TEST(LIST_BOX, CentresATitleShorterThanTheBarBetweenHorizontalsAndCutsALongerOne) {
  LIST_WORLD centred({std::string(20, 'x')}, 25, 80, "ab");
  centred.pick_after({});
  EXPECT_EQ(centred.cells(11, 28, 23),
            joined({"\xDA", std::string(8, '\xC4'), " ab ", std::string(9, '\xC4'), "\xBF"}));

  LIST_WORLD cut({"x"}, 25, 12, "a long title");
  cut.pick_after({});
  EXPECT_EQ(cut.box.width, 7);
  EXPECT_EQ(cut.cells(11, 1, 9), "\xDA a long\xBF");
}

TEST(LIST_BOX, DrawsItsFrameWithBlanksWhereTheConsoleCannotShowLines) {
  LIST_WORLD world({"one", "two"});
  world.screen.frame_chars.fill(" ");  // what the screen holds on such a console
  world.pick_after({});
  EXPECT_EQ(world.cells(10, 31, 18), "  switch to file  ");
  EXPECT_EQ(world.cells(11, 31, 18), " one              ");
  EXPECT_EQ(world.colors(11, 31, 1), std::vector<uint16_t>{TEXT});
}

TEST(LIST_BOX, DrawsNothingOutsidePick) {
  LIST_WORLD world({"one", "two"});
  const std::string before = world.console.screen_text();
  world.box.resize(25, 80);
  world.box.draw();
  EXPECT_EQ(world.console.screen_text(), before);

  world.pick_after({});
  world.console.clear(DEFAULT_COLOR);
  world.console.resize_window(20, 60);
  world.type({"x"});
  read_key(world.keyboard, world.screen);  // the size event on the way lays the box out again
  EXPECT_EQ(world.box.screen_row, 9);
  std::string blank;
  for (int row = 0; row < 20; ++row) blank += std::string(60, ' ') + "\n";
  EXPECT_EQ(world.console.screen_text(), blank);
}

TEST(LIST_BOX, KeysMoveAmongTheItemsAndEnterOrEscapeEndsThePick) {
  struct KEY_CASE {
    const char* what;
    int preselected;
    std::vector<std::string_view> keys;
    std::string_view last;
    PICKED picked;
  };
  const std::vector<KEY_CASE> cases = {
      {"Enter on the first item", 0, {}, "Enter", {"alpha\r\n", 0}},
      {"Escape", 1, {"Down"}, "Escape", {"\033", -1}},
      {"Alt X cancels", 0, {}, "Alt+X", {"\033", -1}},
      {"Ctrl - cancels", 0, {}, "Ctrl+-", {"\033", -1}},
      {"the preselected item", 2, {}, "Enter", {"gamma\r\n", 2}},
      {"Down and Up", 0, {"Down", "Down", "Up"}, "Enter", {"beta\r\n", 1}},
      {"Down stops on the last item, not the empty row",
       0,
       {"Down", "Down", "Down", "Down"},
       "Enter",
       {"gamma\r\n", 2}},
      {"Ctrl End goes to the last item", 0, {"Ctrl+End"}, "Enter", {"gamma\r\n", 2}},
      {"PgDn goes to the last item", 0, {"PgDn"}, "Enter", {"gamma\r\n", 2}},
      {"Ctrl PgDn goes to the bottom of the box", 0, {"Ctrl+PgDn"}, "Enter", {"gamma\r\n", 2}},
      {"Ctrl Home goes to the first", 2, {"Ctrl+Home"}, "Enter", {"alpha\r\n", 0}},
      {"PgUp goes to the first", 2, {"PgUp"}, "Enter", {"alpha\r\n", 0}},
      {"Ctrl PgUp goes to the top of the box", 2, {"Ctrl+PgUp"}, "Enter", {"alpha\r\n", 0}},
      {"a preselection on the empty row is the last item", 3, {}, "Enter", {"gamma\r\n", 2}},
      {"editing keys change nothing",
       1,
       {"Backspace", "Delete", "Ctrl+Y", "Ctrl+V", "Ctrl+Z", "Tab", "Home", "Home", "End", "End"},
       "Enter",
       {"beta\r\n", 1}},
  };
  for (const KEY_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    LIST_WORLD world({"alpha", "beta", "gamma"});
    world.box.cursor.row = c.preselected;
    EXPECT_EQ(world.pick_after(c.keys, c.last), c.picked);
    EXPECT_EQ(world.box.rows.size(), 4);
    EXPECT_EQ(world.box.changes, 0);
    EXPECT_EQ(world.console.pending_events(), 0u);
  }
}

TEST(LIST_BOX, AListWithoutItemsShowsItsFrameAndPicksNothing) {
  LIST_WORLD world({});
  world.when_keys_run_out(
      [&] {
        EXPECT_EQ(world.cells(11, 31, 18), "\xDA switch to file \xBF");
        EXPECT_EQ(world.cells(12, 31, 18), joined({"\xC0", std::string(16, '\xC4'), "\xD9"}));
      },
      {"Enter"});
  EXPECT_EQ(world.box.pick(), (PICKED{"\033", -1}));
}

// Nothing of a box reaches the status line: below 6 rows the layout has no row for items and
// no frame is drawn; from 6 rows on the frame and its shadow fit inside the text area, also for
// a list without items.
TEST(LIST_BOX, AWindowWithoutRoomForARowGetsNoFrameAndTheStatusLineStaysAsItWas) {
  for (const int rows : {1, 2, 3, 4, 5, 6, 7}) {
    for (const std::vector<std::string>& items :
         {std::vector<std::string>{"one", "two", "three"}, std::vector<std::string>{}}) {
      SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(items.size()) + " items");
      LIST_WORLD world(items, rows, 30);
      const std::string status(30, 's');
      world.screen.put_cells(rows - 1, 0, TEXT, status);
      bool framed = false;
      world.when_keys_run_out(
          [&] {
            framed = world.console.screen_text().find('\xDA') != std::string::npos;
            EXPECT_EQ(world.console.row_text(rows - 1), status);
          },
          {"Escape"});
      world.box.pick();
      EXPECT_EQ(framed, rows >= 6);
      EXPECT_EQ(world.console.row_text(rows - 1), status);
    }
  }
}

TEST(LIST_BOX, PgDnPagesALongListOneBoxHeightAtATime) {
  struct PAGE_CASE {
    std::vector<std::string_view> keys;
    int origin, cursor;
  };
  // 50 items in a box of 20 rows: the top row can go down to item 30.
  const std::vector<PAGE_CASE> cases = {
      {{"PgDn"}, 20, 20},
      {{"PgDn", "PgDn"}, 30, 40},
      {{"PgDn", "PgDn", "PgDn"}, 30, 49},
      {{"PgDn", "PgDn", "PgUp"}, 10, 20},
      {{"Ctrl+End", "PgUp"}, 10, 29},
      {{"Down", "Down", "PgDn", "Ctrl+PgUp"}, 20, 20},
  };
  for (const PAGE_CASE& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    LIST_WORLD world(numbered_items(50));
    world.pick_after(c.keys);
    EXPECT_EQ(world.box.height, 20);
    EXPECT_EQ(world.box.origin.row, c.origin);
    EXPECT_EQ(world.box.cursor.row, c.cursor);
    const int cursor_on_screen = 2 + c.cursor - c.origin;
    EXPECT_EQ(world.cells(2, 32, 7), "item " + std::to_string(c.origin));
    EXPECT_EQ(world.cells(21, 32, 7), "item " + std::to_string(c.origin + 19));
    EXPECT_EQ(world.cells(cursor_on_screen, 32, 7), "item " + std::to_string(c.cursor));
    EXPECT_EQ(world.colors(cursor_on_screen, 32, 1), std::vector<uint16_t>{MARK});
    for (int row = 2; row < 22; ++row) {
      if (row != cursor_on_screen) {
        EXPECT_EQ(world.colors(row, 32, 1)[0], TEXT) << row;
      }
    }
  }
}

TEST(LIST_BOX, TypingALetterCyclesThroughTheItemsStartingWithItInEitherCase) {
  struct LETTER_CASE {
    std::vector<std::string_view> keys;
    int row;
  };
  // Items: 0 apple, 1 Banana, 2 avocado, 3 "" (an item of only a terminator), 4 berry, 5 Apricot
  const std::vector<LETTER_CASE> cases = {
      {{"a"}, 2},           {{"a", "a"}, 5},
      {{"a", "a", "a"}, 0}, {{"A", "a", "A", "a"}, 2},
      {{"b"}, 1},           {{"B", "B"}, 4},
      {{"b", "b", "b"}, 1}, {{"Down", "Down", "Down", "Down", "b"}, 1},
      {{"z"}, 0},           {{"Down", "z"}, 1},
      {{" "}, 0},
  };
  for (const LETTER_CASE& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    LIST_WORLD world({"apple", "Banana", "avocado", "", "berry", "Apricot"});
    world.pick_after(c.keys);
    EXPECT_EQ(world.box.cursor.row, c.row);
    EXPECT_EQ(world.box.cursor.col, 0);
    EXPECT_EQ(world.colors(9 + c.row, 32, 1), std::vector<uint16_t>{MARK});
  }
}

TEST(LIST_BOX, ALetterOnlyItemStaysWhereItIs) {
  LIST_WORLD world({"only"});
  world.pick_after({"o", "o"});
  EXPECT_EQ(world.box.cursor.row, 0);
}

TEST(LIST_BOX, LeftAndRightScrollSidewaysNoFurtherThanTheLongestItem) {
  // A 25-column console leaves 20 columns for items of up to 30 bytes (content width 31).
  const std::string longest = "abcdefghijklmnopqrstuvwxyz0123";
  struct SIDEWAYS_CASE {
    int rights, lefts, origin;
  };
  for (const SIDEWAYS_CASE& c :
       std::vector<SIDEWAYS_CASE>{{1, 0, 1}, {11, 0, 11}, {15, 0, 11}, {15, 3, 8}, {2, 5, 0}}) {
    SCOPED_TRACE(std::to_string(c.rights) + " right, " + std::to_string(c.lefts) + " left");
    LIST_WORLD world({"short", longest}, 25, 25);
    std::vector<std::string_view> keys(static_cast<std::size_t>(c.rights), "Right");
    keys.insert(keys.end(), static_cast<std::size_t>(c.lefts), "Left");
    world.pick_after(keys);
    EXPECT_EQ(world.box.width, 20);
    EXPECT_EQ(world.box.origin.col, c.origin);
    std::string in_view = longest;
    in_view.resize(static_cast<std::size_t>(c.origin) + 20, ' ');
    EXPECT_EQ(world.cells(12, 2, 20), in_view.substr(static_cast<std::size_t>(c.origin)));
  }
  LIST_WORLD wide({"short", longest});
  wide.pick_after({"Right", "Right"});
  EXPECT_EQ(wide.box.origin.col, 0) << "everything is in view already";
}

TEST(LIST_BOX, HidesTheConsoleCursorWhilePickedAndPutsItBack) {
  LIST_WORLD world({"one"});
  world.console.set_cursor_position(3, 4);
  world.console.set_cursor_size(25);
  int size_while_shown = -1;
  world.when_keys_run_out([&] { size_while_shown = world.console.cursor().size; }, {"Enter"});
  world.box.pick();
  EXPECT_EQ(size_while_shown, 0);
  EXPECT_EQ((CURSOR_STATE{3, 4, 25}), world.console.cursor());
  EXPECT_FALSE(world.box.shown);
}

TEST(LIST_BOX, AWindowChangeDuringPickLaysTheBoxOutAgainInTheMiddle) {
  LIST_WORLD world({"one", "two"});
  int idle = 0;
  std::string top_bar;
  world.console.set_idle_hook([&] {
    if (++idle == 1) {
      world.console.resize_window(15, 40);
    } else if (idle == 2) {
      top_bar = world.cells(5, 11, 18);
      world.type({"Down", "Enter"});
    }
  });
  EXPECT_EQ(world.box.pick(), (PICKED{"two\r\n", 1}));
  EXPECT_EQ(world.box.screen_row, 6);
  EXPECT_EQ(world.box.screen_col, 12);
  EXPECT_EQ(top_bar, "\xDA switch to file \xBF");
}

}  // namespace
}  // namespace tazel
