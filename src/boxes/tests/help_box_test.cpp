#include "boxes/help_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boxes/version.h"
#include "support/test_world.h"

namespace tazel {
namespace {

constexpr uint16_t HELP = 0x2F;

// The help as the user sees it: the box picked after these keys, then closed with Escape.
struct HELP_WORLD : TEST_WORLD {
  using TEST_WORLD::TEST_WORLD;

  PICKED read(std::vector<std::string_view> keys, std::string_view last = "Escape") {
    keys.push_back(last);
    const KEY_SCRIPT script = parse_key_list(keys);
    EXPECT_TRUE(script.ok()) << script.error;
    console.push_events(script.events);
    return box.pick();
  }
  // One text row of the box as shown, from its first text column.
  std::string shown(int text_row) const {
    return console.row_text(box.screen_row + text_row)
        .substr(static_cast<std::size_t>(box.screen_col), static_cast<std::size_t>(box.width));
  }
  // A row of the help text as the box shows it from the given column.
  std::string expected(int help_row, int from_col = 0) const {
    std::string row = help_text(true).at(static_cast<std::size_t>(help_row));
    row.pop_back();
    row.resize(static_cast<std::size_t>(from_col + box.width), ' ');
    return row.substr(static_cast<std::size_t>(from_col));
  }

  HELP_BOX box{prompts};
};

// Without the console's window menu the row that names it is blank, as wide as it was, so that
// the box keeps its width, and every other row stays.
TEST(HELP_TEXT, WithoutAWindowMenuItsRowIsBlank) {
  const std::vector<std::string> with_menu = help_text(true);
  const std::vector<std::string> without = help_text(false);
  ASSERT_EQ(without.size(), with_menu.size());
  for (std::size_t i = 0; i < with_menu.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string blank(with_menu[i].size() - 1, ' ');
    EXPECT_EQ(without[i], with_menu[i].starts_with("Alt Space") ? blank + "\n" : with_menu[i]);
  }
  EXPECT_EQ(std::count_if(with_menu.begin(), with_menu.end(),
                          [](const std::string& row) { return row.starts_with("Alt Space"); }),
            1);
}

TEST(HELP_TEXT, HasTheRowsTheKeyListIsLaidOutIn) {
  const std::vector<std::string> rows = help_text(true);
  ASSERT_EQ(rows.size(), 113u);
  std::size_t longest = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(rows[i].ends_with("\n"));
    EXPECT_EQ(rows[i].find_first_of("\r\n"), rows[i].size() - 1);
    longest = std::max(longest, rows[i].size() - 1);
    // A rule stands above and below each heading, as long as the heading.
    if (rows[i].starts_with("\xC4")) {
      const bool above = i + 2 < rows.size() && rows[i + 2] == rows[i];
      const std::string& heading = above ? rows[i + 1] : rows[i - 1];
      EXPECT_EQ(rows[i], std::string(heading.size() - 1, '\xC4') + "\n");
      EXPECT_EQ(rows[above ? i + 2 : i - 2], rows[i]);
    }
  }
  // Every key line pads its keys to 15 columns and puts its description at column 17.
  const std::vector<std::pair<std::size_t, std::size_t>> key_lines = {
      {16, 27}, {33, 41}, {48, 56}, {62, 67}, {73, 80}, {86, 87}, {93, 96}, {102, 105}};
  for (const auto& [first, last] : key_lines) {
    for (std::size_t i = first; i <= last; ++i) {
      EXPECT_EQ(rows[i].substr(14, 3), " - ") << i;
      EXPECT_NE(rows[i][17], ' ') << i;
    }
  }
  EXPECT_EQ(longest, 74u) << "row 102 is the longest";
  EXPECT_EQ(rows[102].size() - 1, 74u);
  EXPECT_EQ(rows[42].substr(0, 18), std::string(17, ' ') + "i") << "the continuation line";
  EXPECT_TRUE(rows[110].starts_with(VERSION_BANNER));
  EXPECT_EQ(rows[111], "\n");
  EXPECT_EQ(rows[109], "\n");
}

TEST(HELP_BOX, FillsTwentyRowsSeventyFiveWideOnAnEightyByTwentyFiveConsole) {
  HELP_WORLD world;
  world.read({});
  EXPECT_EQ(world.box.rows.size(), 114);
  EXPECT_EQ(world.box.rows[113], "");
  EXPECT_EQ(world.box.height, 20);
  EXPECT_EQ(world.box.width, 75);
  EXPECT_EQ(world.box.screen_row, 2);
  EXPECT_EQ(world.box.screen_col, 2);
  const std::string top = world.console.row_text(1).substr(1, 77);
  std::string bar = "\xDA";
  bar += std::string(34, '\xC4') + " help " + std::string(35, '\xC4');
  bar += "\xBF";
  EXPECT_EQ(top, bar);
  for (int row = 0; row < 20; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(world.shown(row), world.expected(row));
    EXPECT_EQ(world.console.row_attributes(2 + row)[2], HELP) << "the highlight looks the same";
    EXPECT_EQ(world.console.row_attributes(2 + row)[76], HELP);
  }
  EXPECT_EQ(world.console.clipped_writes(), 0);
}

TEST(HELP_BOX, IsConsoleColumnsLessFiveWideOnANarrowConsoleAndRightBringsTheLongLinesIn) {
  HELP_WORLD world(25, 60);
  world.read({"Down", "Right", "Right", "Right"});
  EXPECT_EQ(world.box.width, 55);
  EXPECT_EQ(world.box.screen_col, 2);
  EXPECT_EQ(world.box.origin.col, 3);
  EXPECT_EQ(world.shown(0), world.expected(1, 3));

  HELP_WORLD far(25, 60);
  far.read(std::vector<std::string_view>(30, "Right"));
  EXPECT_EQ(far.box.origin.col, 75 - 55) << "no further than the longest line";
}

TEST(HELP_BOX, UpAndDownScrollTheTextOneLineAndLettersDoNothing) {
  struct SCROLL_CASE {
    std::vector<std::string_view> keys;
    int top;
  };
  const std::vector<SCROLL_CASE> cases = {
      {{"Down"}, 1},
      {{"Down", "Down", "Down"}, 3},
      {{"Down", "Down", "Up"}, 1},
      {{"Up"}, 0},
      {{"c", "e", "x"}, 0},
      {{"Down", "c", "t"}, 1},
      {{"PgDn"}, 20},
      {{"PgDn", "Up"}, 19},
      {{"Ctrl+End"}, 93},
      {{"Ctrl+End", "Down"}, 93},
      {{"Ctrl+End", "Ctrl+Home"}, 0},
  };
  for (const SCROLL_CASE& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    HELP_WORLD world;
    world.read(c.keys);
    EXPECT_EQ(world.box.origin.row, c.top);
    EXPECT_GE(world.box.cursor.row, world.box.origin.row);
    EXPECT_LT(world.box.cursor.row, world.box.origin.row + world.box.height);
    EXPECT_EQ(world.shown(0), world.expected(c.top));
    EXPECT_EQ(world.shown(19), world.expected(c.top + 19));
  }
}

TEST(HELP_BOX, EnterEscapeAltXAndCtrlMinusCloseIt) {
  for (std::string_view key : {"Enter", "Escape", "Alt+X", "Ctrl+-"}) {
    SCOPED_TRACE(key);
    HELP_WORLD world;
    world.read({"Down"}, key);
    EXPECT_EQ(world.console.pending_events(), 0u);
    EXPECT_FALSE(world.box.shown);
  }
}

}  // namespace
}  // namespace tazel
