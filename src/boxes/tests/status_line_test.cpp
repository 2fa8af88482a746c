#include "boxes/status_line.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_console.h"

namespace tazel {
namespace {

TEST(Colors, DerivedFromTheColourSetting) {
  struct CASE {
    uint32_t attribute;
    COLORS expected;
  };
  const CASE cases[] = {
      // Bright white on blue: the mark takes bright blue on grey; messages yellow, errors red.
      {0x1F, {.text = 0x1F, .mark = 0x79, .message = 0x1E, .error = 0x1C}},
      // Grey on black: the swap gives black on grey, and a black background sets no bright bit.
      {0x07, {.text = 0x07, .mark = 0x70, .message = 0x0E, .error = 0x0C}},
      // A background with bit 7 takes the dark yellow and dark red.
      {0x9F, {.text = 0x9F, .mark = 0x79, .message = 0x96, .error = 0x94}},
      // Black on black swaps into itself: both intensity bits flip.
      {0x00, {.text = 0x00, .mark = 0x88, .message = 0x0E, .error = 0x0C}},
  };
  for (const CASE& c : cases) {
    const COLORS colors = COLORS::derived_from(c.attribute);
    EXPECT_EQ(colors.text, c.expected.text) << std::hex << c.attribute;
    EXPECT_EQ(colors.mark, c.expected.mark) << std::hex << c.attribute;
    EXPECT_EQ(colors.message, c.expected.message) << std::hex << c.attribute;
    EXPECT_EQ(colors.error, c.expected.error) << std::hex << c.attribute;
  }
}

struct STATUS_WORLD {
  explicit STATUS_WORLD(int cols) : console(5, cols), screen(console), status(screen, colors) {
    status.lay_out(cols);
  }
  std::string bottom() const {
    std::string row = console.row_text(4);
    for (char& c : row) c = c == '\0' ? ' ' : c;
    return row;
  }
  FAKE_CONSOLE console;
  SCREEN screen;
  COLORS colors;
  STATUS_LINE status;
};

TEST(StatusLine, FieldsShareTheBottomRowAt80Columns) {
  STATUS_WORLD world(80);
  EXPECT_EQ(world.status.status_message.width, 55);
  EXPECT_EQ(world.status.status_location.width, 25);
  world.status.post_message("could not open file", MESSAGE_KIND::FAILURE);
  world.status.show_location(" line: 1    col: 1");
  const std::string row = world.bottom();
  EXPECT_EQ(row.substr(0, 19), "could not open file");
  EXPECT_EQ(row.substr(55, 18), " line: 1    col: 1");
  EXPECT_EQ(world.console.cell(4, 0).attribute, world.colors.error);
  EXPECT_EQ(world.console.cell(4, 54).attribute, world.colors.error);
  EXPECT_EQ(world.console.cell(4, 55).attribute, world.colors.text);
}

TEST(StatusLine, AShorterMessageWipesALongerOne) {
  STATUS_WORLD world(80);
  world.status.post_message("could not open file", MESSAGE_KIND::FAILURE);
  world.status.post_message("bookmark dropped");
  EXPECT_EQ(world.bottom().substr(0, 55), std::string("bookmark dropped") + std::string(39, ' '));
  EXPECT_EQ(world.console.cell(4, 30).attribute, world.colors.message);
}

TEST(StatusLine, ALongMessageIsCutAtTheField) {
  STATUS_WORLD world(40);
  world.status.show_location("L");
  world.status.post_message(std::string(30, 'x'));
  EXPECT_EQ(world.bottom().substr(0, 16), std::string(15, 'x') + "L");
}

TEST(StatusLine, NarrowConsoleHasNoMessageField) {
  STATUS_WORLD world(20);
  world.status.post_message("hidden");
  world.status.show_location(" line: 1    col: 1");
  EXPECT_EQ(world.status.status_message.width, 0);
  EXPECT_EQ(world.status.status_location.width, 20);
  EXPECT_EQ(world.bottom(), " line: 1    col: 1  ");
}

TEST(StatusLine, LayoutRepaintsTheLastTextsInTheNewPlaces) {
  STATUS_WORLD world(40);
  world.status.post_message("text deleted");
  world.status.show_location(" line: 2    col: 3");
  world.console.resize_window(5, 60);
  world.screen.screen_cols = 60;
  world.status.lay_out(60);
  const std::string row = world.bottom();
  EXPECT_EQ(row.substr(0, 12), "text deleted");
  EXPECT_EQ(row.substr(35, 18), " line: 2    col: 3");
  // The layout repaints the message in the layout colour.
  EXPECT_EQ(world.console.cell(4, 0).attribute, world.colors.text);
}

TEST(StatusLine, ThePathFlagLastsUntilTheNextPost) {
  STATUS_WORLD world(80);
  world.status.post_path("/home/user/a.txt");
  EXPECT_TRUE(world.status.status_message.shows_path);
  world.status.post_message("saved");
  EXPECT_FALSE(world.status.status_message.shows_path);
}

// A long path keeps its end: cut between bytes, or under UTF-8 between characters, so that no
// part of one is left after the dots and the dots stand for whole characters.
TEST(EndFitted, KeepsTheEndOfALongPathCutBetweenCharacters) {
  const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac";
  const struct {
    std::string path;
    int32_t width;
    bool utf8;
    std::string fitted;
  } cases[] = {
      {"/short/path", 11, false, "/short/path"},
      {"/a/long/path", 8, false, ".../path"},
      {"/a/long/path", 2, false, ".."},
      {"/a/long/path", 0, false, ""},
      {"/d" + euro + "j" + euro + "/x", 6, false, "..." + euro.substr(2) + "/x"},
      {"/d" + euro + "j" + euro + "/x", 6, true, "...x"},
      {"/caf" + e_acute + "/na" + e_acute + "ve", 8, true, "..." + e_acute + "ve"},
      {"/caf" + e_acute + "/na" + e_acute + "ve", 9, true, "...a" + e_acute + "ve"},
      {"/\x97\xa5\xa5/abc", 7, true, ".../abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " in " + std::to_string(c.width) + (c.utf8 ? " as UTF-8" : ""));
    EXPECT_EQ(end_fitted(c.path, c.width, c.utf8), c.fitted);
  }
}

}  // namespace
}  // namespace tazel
