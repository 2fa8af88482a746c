#include "platform/posix/screen_shadow.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/utf8.h"

namespace tazel {
namespace {

std::string render(SCREEN_SHADOW& shadow) {
  std::string out;
  shadow.render(out);
  return out;
}

// A shadow whose whole screen has been sent once, with the cursor hidden.
SCREEN_SHADOW drawn(int rows, int cols, TERMINAL_STYLE style = {}) {
  SCREEN_SHADOW shadow(rows, cols, style);
  shadow.fill(0x1F);
  shadow.set_cursor_size(0);
  render(shadow);
  return shadow;
}

TEST(ScreenShadow, SendsOnlyTheChangedRunPositionedAndColoured) {
  SCREEN_SHADOW shadow = drawn(25, 80);
  EXPECT_EQ(render(shadow), "") << "nothing changed, nothing sent";
  shadow.put(3, 10, 0x1E, "x");
  shadow.set_cursor(3, 11);
  EXPECT_EQ(render(shadow), "\x1b[4;11H\x1b[0;93;44mx\x1b[4;12H");
  shadow.put(3, 10, 0x1E, "x");
  EXPECT_EQ(render(shadow), "") << "writing the same cells again sends nothing";
}

TEST(ScreenShadow, CloseChangesShareOneRunAndDistantOnesDoNot) {
  SCREEN_SHADOW shadow = drawn(2, 40);
  shadow.put(0, 0, 0x1F, "a");
  shadow.put(0, 4, 0x1F, "b");
  shadow.put(0, 20, 0x1F, "c");
  EXPECT_EQ(render(shadow), "\x1b[1;1Ha   b\x1b[1;21Hc\x1b[1;1H");
}

TEST(ScreenShadow, AttributeBytesBecomeBothColours) {
  struct CASE {
    uint8_t attribute;
    const char* sgr;
  };
  for (CASE c :
       {CASE{0x1F, "\x1b[0;97;44m"}, CASE{0x17, "\x1b[0;37;44m"}, CASE{0x70, "\x1b[0;30;47m"},
        CASE{0x4E, "\x1b[0;93;41m"}, CASE{0x07, "\x1b[0;37;40m"}, CASE{0x80, "\x1b[0;30;100m"},
        CASE{0x2C, "\x1b[0;91;42m"}, CASE{0x63, "\x1b[0;36;43m"}}) {
    SCREEN_SHADOW shadow(1, 1, {});
    shadow.set_cursor_size(0);
    shadow.put(0, 0, c.attribute, "z");
    EXPECT_NE(render(shadow).find(std::string(c.sgr) + "z"), std::string::npos)
        << std::hex << int(c.attribute);
  }
}

// The NUL shows as the blank already there, so drawing starts after it.
TEST(ScreenShadow, EveryByteIsOneGlyphAndNoneIsAControl) {
  SCREEN_SHADOW shadow = drawn(1, 8);
  shadow.put(0, 0, 0x1F, std::string("\x00\x1b\x07\x7f\x9b\xc4\xff", 7) + "A");
  EXPECT_EQ(render(shadow),
            "\x1b[1;2H\xe2\x86\x90\xe2\x80\xa2\xe2\x8c\x82\xc2\xa2\xe2\x94\x80 A\x1b[1;1H");

  SCREEN_SHADOW plain = drawn(1, 8, {.utf8 = false});
  plain.put(0, 0, 0x1F, std::string("\x00\x1b\x07\x7f\x9b\xc4\xff", 7) + "A");
  EXPECT_EQ(render(plain), "\x1b[1;2H????? A\x1b[1;1H");
}

TEST(ScreenShadow, WritesOutsideTheScreenAreDropped) {
  SCREEN_SHADOW shadow = drawn(2, 4);
  shadow.put(2, 0, 0x1F, "x");
  shadow.put(-1, 0, 0x1F, "x");
  shadow.put(1, -2, 0x1F, "abcdefgh");
  EXPECT_EQ(render(shadow), "\x1b[2;1Hcdef\x1b[1;1H");
}

TEST(ScreenShadow, CursorShapeVisibilityAndTitle) {
  SCREEN_SHADOW shadow = drawn(5, 5);
  shadow.set_cursor(1, 2);
  shadow.set_cursor_size(25);
  EXPECT_EQ(render(shadow), "\x1b[4 q\x1b[2;3H\x1b[?25h");
  shadow.set_cursor_size(100);
  EXPECT_EQ(render(shadow), "\x1b[2 q");
  shadow.set_cursor_size(0);
  EXPECT_EQ(render(shadow), "\x1b[?25l");
  shadow.set_title("a\x1b]52;c;eA==\x07\xe9");
  EXPECT_EQ(render(shadow), "\x1b]2;a\xe2\x86\x90]52;c;eA==\xe2\x80\xa2\xce\x98\x1b\\");
  EXPECT_EQ(render(shadow), "");

  SCREEN_SHADOW console = drawn(5, 5, {.linux_console = true});
  console.set_title("t");
  console.set_cursor_size(100);
  EXPECT_EQ(render(console), "\x1b[?6c\x1b[?25h")
      << "no title and no DECSCUSR on the Linux console";
}

TEST(ScreenShadow, TitleShowsUtf8AsCharactersAndNoByteRaw) {
  ASSERT_TRUE(adopt_utf8_character_type());
  SCREEN_SHADOW shadow = drawn(1, 1);
  // A right-to-left override and a C1 control are no characters a title may hold.
  shadow.set_title("caf\xc3\xa9 \xe2\x80\xae\x1b\xc2\x9b");
  EXPECT_EQ(render(shadow),
            "\x1b]2;caf\xc3\xa9 \xce\x93\xc3\x87\xc2\xab\xe2\x86\x90\xe2\x94\xac\xc2\xa2\x1b\\");
}

// A terminal may give a character another width than the shadow does (an ambiguous one drawn
// wide, a wide one narrow): the cells of its other bytes are blanked first, where they changed,
// and the cell after them is placed anew, so that it covers only cells of its own.
TEST(ScreenShadow, ACharacterOfSeveralBytesCannotShiftTheCellsAfterIt) {
  ASSERT_TRUE(adopt_utf8_character_type());
  SCREEN_SHADOW shadow = drawn(1, 8);
  shadow.put(0, 0, 0x1F,
             "\xe6\x97\xa5"
             "ab");
  EXPECT_EQ(render(shadow), "\x1b[1;1H\x1b[1;2H  \x1b[1;1H\xe6\x97\xa5\x1b[1;4Hab\x1b[1;1H");
  SCREEN_SHADOW blank = drawn(1, 8);
  blank.put(0, 0, 0x1F, "\xc5\x82\xc5\x82x");
  EXPECT_EQ(render(blank), "\x1b[1;1H\xc5\x82\x1b[1;3H\xc5\x82\x1b[1;5Hx\x1b[1;1H")
      << "blanks already shown are not sent again";
}

TEST(ScreenShadow, WithoutUtf8LineDrawingGlyphsUseTheDecLineDrawingSet) {
  SCREEN_SHADOW plain = drawn(1, 8, {.utf8 = false});
  plain.put_glyphs(0, 0, 0x1F, "\xda\xc4\xcd\xbf");
  plain.put_glyphs(0, 4, 0x1F, "\x82");
  plain.put(0, 5, 0x1F, "\xc4x");
  EXPECT_EQ(render(plain), "\x1b[1;1H\x1b(0lqqk\x1b(B??x\x1b[1;1H");
}

TEST(ScreenShadow, DrawingHidesAVisibleCursorUntilItIsPlaced) {
  SCREEN_SHADOW shadow = drawn(2, 2);
  shadow.set_cursor_size(25);
  render(shadow);
  shadow.put(0, 0, 0x1F, "q");
  EXPECT_EQ(render(shadow), "\x1b[?25l\x1b[1;1Hq\x1b[1;1H\x1b[?25h");
}

TEST(ScreenShadow, ResizeKeepsWhatFitsAndSendsEverything) {
  SCREEN_SHADOW shadow = drawn(2, 3);
  shadow.put(0, 0, 0x1F, "abc");
  shadow.put(1, 0, 0x1F, "def");
  render(shadow);
  shadow.resize(1, 2);
  const std::string everything = "\x1b[?25l\x1b[1;1H\x1b[0;97;44mab\x1b[1;1H";
  EXPECT_EQ(render(shadow), everything);
  shadow.forget_terminal();
  EXPECT_EQ(render(shadow), everything);
}

}  // namespace
}  // namespace tazel
