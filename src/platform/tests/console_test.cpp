#include <gtest/gtest.h>

#include "platform/fake/fake_console.h"
#include "platform/tests/services_under_test.h"

#ifdef _WIN32
#include "platform/win32/win32_console.h"
#endif

namespace tazel::testing {
namespace {

// What every console keeps to, the fake too. The terminal needs a terminal of its own, which the
// end-to-end tests give it; under wine the test program has the Windows console.
using CONSOLE_MAKER = SERVICE_MAKER<CONSOLE>;

class ConsoleContract : public ::testing::TestWithParam<CONSOLE_MAKER> {
 protected:
  std::unique_ptr<CONSOLE> console_ = GetParam().make();
};

std::unique_ptr<CONSOLE> make_fake_console() {
  return std::make_unique<FAKE_CONSOLE>(25, 80);
}

#ifdef _WIN32
std::unique_ptr<CONSOLE> make_system_console() {
  return std::make_unique<WIN32_CONSOLE>();
}

INSTANTIATE_TEST_SUITE_P(EveryConsole, ConsoleContract,
                         ::testing::Values(CONSOLE_MAKER{"system", make_system_console},
                                           CONSOLE_MAKER{"fake", make_fake_console}),
                         SERVICE_NAME);
#else
INSTANTIATE_TEST_SUITE_P(EveryConsole, ConsoleContract,
                         ::testing::Values(CONSOLE_MAKER{"fake", make_fake_console}), SERVICE_NAME);
#endif

TEST_P(ConsoleContract, ClearTakesTheAttributeAndPutsTheCursorTopLeft) {
  ASSERT_TRUE(console_->set_cursor_position(2, 3));
  ASSERT_TRUE(console_->clear(0x1E));
  EXPECT_EQ(console_->text_attribute(), 0x1E);
  const CURSOR_STATE cursor = console_->cursor_state();
  EXPECT_EQ(cursor.row, 0);
  EXPECT_EQ(cursor.col, 0);
}

TEST_P(ConsoleContract, TheCursorIsWhereItWasPutAndAsLargeAsItWasSet) {
  for (const int size : {25, 100, 0}) {
    ASSERT_TRUE(console_->set_cursor_position(1, 2));
    ASSERT_TRUE(console_->set_cursor_size(size));
    EXPECT_EQ(console_->cursor_state(), (CURSOR_STATE{.row = 1, .col = 2, .size = size}));
  }
}

TEST_P(ConsoleContract, ASavedCursorComesBack) {
  for (const CURSOR_STATE& saved :
       {CURSOR_STATE{.row = 3, .col = 4, .size = 100}, CURSOR_STATE{.row = 0, .col = 0, .size = 0},
        CURSOR_STATE{.row = 2, .col = 7, .size = 25}}) {
    console_->restore_cursor_state(saved);
    EXPECT_EQ(console_->cursor_state(), saved);
  }
}

TEST_P(ConsoleContract, CellsAndGlyphsAreWrittenAnywhereInTheWindow) {
  const SCREEN_SIZE size = console_->window_size();
  ASSERT_GT(size.rows, 0);
  ASSERT_GT(size.cols, 1);
  EXPECT_TRUE(console_->put_cells(0, 0, 0x07, "abc"));
  EXPECT_TRUE(console_->put_cells(size.rows - 1, size.cols - 2, 0x1F, "yz"));
  EXPECT_TRUE(console_->put_glyphs(size.rows - 1, 0, 0x07, "\xC4\xB3\xDA"));
}

}  // namespace
}  // namespace tazel::testing
