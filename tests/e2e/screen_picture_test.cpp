// Pictures of the emulator's screen: each cell in its colours with its character drawn in, and
// the screenshot program that writes them as PNG files.
#include "screen_picture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "scratch_home.h"

namespace tazel {
namespace {

// Blue on bright white "AB", then a plain "C" in the default colours.
const std::string DRAWING = "printf '\\033[97;44mAB\\033[0m C'; exec cat";

constexpr RGB BLUE{0, 55, 218};
constexpr RGB BRIGHT_WHITE{242, 242, 242};
constexpr RGB BLACK{12, 12, 12};

bool cell_has(const SCREEN_PICTURE& picture, const CELL_FONT& font, int row, int col, RGB colour) {
  for (int y = row * font.cell_height(); y < (row + 1) * font.cell_height(); ++y) {
    for (int x = col * font.cell_width(); x < (col + 1) * font.cell_width(); ++x) {
      if (picture.at(x, y) == colour) return true;
    }
  }
  return false;
}

TEST(ScreenPicture, DrawsEachCellInItsColoursWithItsCharacter) {
  const auto font = CELL_FONT::open(SCREENSHOT_FONT, 18);
  ASSERT_TRUE(font);
  PTY_OPTIONS options;
  options.command = {"/bin/sh", "-c", DRAWING};
  options.rows = 3;
  options.cols = 8;
  PTY_TERMINAL terminal(options);
  ASSERT_TRUE(terminal.wait_for_text("AB C"));
  const SCREEN_PICTURE picture = draw_screen(terminal, *font);
  ASSERT_EQ(picture.width, 8 * font->cell_width());
  ASSERT_EQ(picture.height, 3 * font->cell_height());
  // A cell's corner is its background; its character is drawn in its foreground.
  EXPECT_EQ(picture.at(0, 0), BLUE);
  EXPECT_TRUE(cell_has(picture, *font, 0, 0, BRIGHT_WHITE));
  EXPECT_EQ(picture.at(3 * font->cell_width(), 0), BLACK);
  EXPECT_TRUE(cell_has(picture, *font, 0, 3, colour_rgb(CELL_COLOUR{}, true)));
  // A blank cell has nothing drawn in it.
  EXPECT_FALSE(cell_has(picture, *font, 2, 7, colour_rgb(CELL_COLOUR{}, true)));
}

TEST(ScreenPicture, TheScreenshotProgramWritesThePictureAfterItsSteps) {
  SCRATCH_HOME scratch;
  const std::string out = (scratch.path() / "shot.png").string();
  const std::string command = std::string(SCREENSHOT) + " --out " + out +
                              " --size 10x2 --pixels 18 --wait AB --type x --wait 'AB Cx' -- " +
                              "/bin/sh -c \"" + DRAWING + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const auto font = CELL_FONT::open(SCREENSHOT_FONT, 18);
  const std::optional<SCREEN_PICTURE> picture = read_png(out);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 10 * font->cell_width());
  EXPECT_EQ(picture->height, 2 * font->cell_height());
  EXPECT_EQ(picture->at(0, 0), BLUE);
  EXPECT_TRUE(cell_has(*picture, *font, 0, 4, colour_rgb(CELL_COLOUR{}, true)));  // the x typed
}

TEST(ScreenPicture, TheScreenshotProgramSaysWhatItMissed) {
  const std::string command = std::string(SCREENSHOT) +
                              " --out /dev/null --wait nothing-like-this -- /bin/true 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace tazel
