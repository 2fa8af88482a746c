// A file in a console of no, one or two text rows: every view and cursor command keeps the
// cursor on a row the file can have, so that what is typed afterwards reaches the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/ebuf.h"
#include "support/test_world.h"

namespace tazel {
namespace {

const std::vector<ACTION> VIEW_AND_CURSOR_COMMANDS = {SCROLL_UP,
                                                      SCROLL_DOWN,
                                                      PAGE_UP,
                                                      PAGE_DOWN,
                                                      END_END,
                                                      HOME_HOME,
                                                      END_OF_FILE,
                                                      BOTTOM_OF_SCREEN,
                                                      TOP_OF_SCREEN,
                                                      CENTER_LINE,
                                                      LINE_TO_BOTTOM,
                                                      LINE_TO_TOP,
                                                      UP,
                                                      DOWN,
                                                      START_OF_FILE};

TEST(SmallWindow, EveryCommandKeepsTheCursorOnARowAndTypingReachesTheFile) {
  for (const int console_rows : {0, 1, 2, 3}) {
    for (const ACTION first : VIEW_AND_CURSOR_COMMANDS) {
      for (const ACTION second : {SCROLL_UP, PAGE_UP, SCROLL_DOWN, PAGE_DOWN}) {
        SCOPED_TRACE(std::to_string(console_rows) + " console rows, " +
                     std::string(action_name(first)) + " then " + std::string(action_name(second)));
        TEST_WORLD world(console_rows, 20);
        world.write("a.txt", "one\ntwo\nthree\n");
        EBUF& file = world.open("a.txt");
        for (const ACTION action : {first, second, second, first}) {
          run(file, action);
          EXPECT_GE(file.cursor.row, 0);
          EXPECT_LE(file.cursor.row, file.rows.size() + file.height - 1);
          EXPECT_GE(file.origin.row, 0);
          EXPECT_LE(file.origin.row, file.rows.size());
        }
        const int32_t row = file.cursor.row;
        run(file, INSERT_CHAR, 'x');
        ASSERT_TRUE(save_buffer(world.file_list, file));
        const std::string saved = world.read("a.txt");
        EXPECT_NE(saved.find('x'), std::string::npos) << saved;
        EXPECT_NE(std::string(file.rows[row]).find('x'), std::string::npos);
        run(file, DELETE_LINE);
        ASSERT_TRUE(save_buffer(world.file_list, file));
        EXPECT_EQ(world.read("a.txt").find('x'), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace tazel
