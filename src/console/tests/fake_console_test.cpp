#include "platform/fake/fake_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"

namespace tazel {
namespace {

TEST(FakeConsole, CellsWrittenAreReadBackWithTheirAttributes) {
  FAKE_CONSOLE console(3, 8, 0x07);
  EXPECT_EQ(console.window_size(), (SCREEN_SIZE{3, 8}));
  EXPECT_TRUE(console.put_cells(1, 2, 0x1F, "abc"));
  EXPECT_EQ(console.row_text(1), "  abc   ");
  EXPECT_EQ(console.row_attributes(1),
            (std::vector<uint16_t>{0x07, 0x07, 0x1F, 0x1F, 0x1F, 0x07, 0x07, 0x07}));
  EXPECT_EQ(console.screen_text(), "        \n  abc   \n        \n");
  EXPECT_EQ(console.clipped_writes(), 0);
}

TEST(FakeConsole, WritesOutsideTheGridAreClippedAndCounted) {
  struct CASE {
    int row;
    int col;
    const char* text;
    const char* row_1;
  };
  const CASE cases[] = {
      {1, 6, "wxyz", "      wx"},        {1, -2, "wxyz", "yz      "},
      {1, -10, "wxyz", "        "},      {1, 8, "wxyz", "        "},
      {1, -1, "0123456789", "12345678"}, {-1, 0, "wxyz", "        "},
      {3, 0, "wxyz", "        "},        {1000000, 2000000000, "wxyz", "        "},
  };
  for (const CASE& c : cases) {
    FAKE_CONSOLE console(3, 8);
    console.put_cells(c.row, c.col, 0x1F, c.text);
    EXPECT_EQ(console.row_text(1), c.row_1) << c.row << "," << c.col;
    EXPECT_EQ(console.row_text(0) + console.row_text(2), std::string(16, ' '));
    EXPECT_EQ(console.clipped_writes(), 1);
  }
}

TEST(FakeConsole, ClearFillsTheScreenAndTakesTheAttribute) {
  FAKE_CONSOLE console(2, 3, 0x07);
  console.put_cells(0, 0, 0x07, "xyz");
  console.set_cursor_position(1, 2);
  EXPECT_TRUE(console.clear(0x1E));
  EXPECT_EQ(console.screen_text(), "   \n   \n");
  EXPECT_EQ(console.cell(1, 1), (FAKE_CONSOLE::CELL{' ', 0x1E}));
  EXPECT_EQ(console.text_attribute(), 0x1E);
  EXPECT_EQ(console.cursor().row, 0);
  EXPECT_EQ(console.cursor().col, 0);
}

TEST(FakeConsole, ResizingKeepsWhatFitsAndQueuesASizeEvent) {
  FAKE_CONSOLE console(2, 4, 0x07);
  console.put_cells(0, 0, 0x1F, "abcd");
  console.put_cells(1, 0, 0x1F, "efgh");
  console.resize_window(3, 2);
  EXPECT_EQ(console.screen_text(), "ab\nef\n  \n");
  EXPECT_EQ(console.cell(2, 0), (FAKE_CONSOLE::CELL{' ', 0x07}));
  console.resize_window(1, 5);
  EXPECT_EQ(console.screen_text(), "ab   \n");
  EXPECT_EQ(console.read_event(), INPUT_EVENT{(SIZE_EVENT{3, 2})});
  EXPECT_EQ(console.read_event(), INPUT_EVENT{(SIZE_EVENT{1, 5})});
}

TEST(FakeConsole, TheIdleHookScriptsMoreInputUntilItHasNoneLeft) {
  FAKE_CONSOLE console(2, 2);
  int idle_calls = 0;
  console.set_idle_hook([&] {
    if (++idle_calls == 1) console.push_event(WHEEL_EVENT{true});
  });
  console.push_event(FOCUS_EVENT{true});
  EXPECT_EQ(console.read_event(), INPUT_EVENT{FOCUS_EVENT{true}});
  EXPECT_EQ(idle_calls, 0);
  EXPECT_EQ(console.read_event(), INPUT_EVENT{WHEEL_EVENT{true}});
  EXPECT_EQ(console.read_event(), std::nullopt);
  EXPECT_EQ(idle_calls, 2);
  // Input has ended for good: the hook is not asked again, and the misuse is counted.
  EXPECT_EQ(console.read_event(), std::nullopt);
  EXPECT_EQ(idle_calls, 2);
  EXPECT_EQ(console.reads_after_end(), 1);
}

TEST(FakeConsole, RecordsTheCursorTitleSuspensionAndCloseHook) {
  FAKE_CONSOLE console(2, 2);
  console.set_cursor_position(1, 1);
  console.set_cursor_size(100);
  const CURSOR_STATE saved = console.cursor_state();
  console.set_cursor_size(0);
  EXPECT_EQ(console.cursor().size, 0);
  console.restore_cursor_state(saved);
  EXPECT_EQ(console.cursor(), (CURSOR_STATE{1, 1, 100}));

  console.set_title("a.txt - tazel");
  EXPECT_EQ(console.title(), "a.txt - tazel");

  console.suspend();
  EXPECT_TRUE(console.suspended());
  console.resume();
  EXPECT_FALSE(console.suspended());
  EXPECT_EQ(console.suspend_count(), 1);

  EXPECT_EQ(console.close_window(), std::nullopt);
  console.set_close_hook([] { return true; });
  EXPECT_EQ(console.close_window(), true);
}

class SCREEN_LISTENER : public RESIZE {
 public:
  SCREEN_LISTENER(SCREEN& screen, std::vector<std::string>& log, std::string name)
      : RESIZE(screen), log(log), name(std::move(name)) {}
  void on_resize(int rows, int cols) override {
    log.push_back(name + " " + std::to_string(rows) + "x" + std::to_string(cols));
  }
  std::vector<std::string>& log;
  std::string name;
};

TEST(Screen, TakesTheConsolesSizeAndColourAndShowsByte1FAsABlank) {
  FAKE_CONSOLE console(3, 6, 0x1F);
  SCREEN screen(console);
  EXPECT_EQ(screen.screen_rows, 3);
  EXPECT_EQ(screen.screen_cols, 6);
  EXPECT_EQ(screen.screen_attr, 0x1Fu);
  EXPECT_TRUE(screen.put_cells(0, 0, 0x1F,
                               "a\x1F"
                               "b"));
  EXPECT_TRUE(screen.put_cells(0, 5, 0x1F, ""));
  EXPECT_EQ(console.row_text(0), "a b   ");
}

TEST(Screen, ClearScreenSetsTheColourAndTheInsertCursor) {
  FAKE_CONSOLE console(2, 2, 0x07);
  SCREEN screen(console);
  screen.set_console_cursor(0);
  EXPECT_TRUE(screen.clear_screen(0x2F));
  EXPECT_EQ(screen.screen_attr, 0x2Fu);
  EXPECT_EQ(console.text_attribute(), 0x2F);
  EXPECT_EQ(console.cursor(), (CURSOR_STATE{0, 0, 25}));
}

TEST(Screen, FramesAreBlanksWhereLineDrawingCannotShow) {
  FAKE_CONSOLE lines(2, 2), plain(2, 2);
  plain.set_can_draw_frames(false);
  EXPECT_EQ(SCREEN(lines).frame_chars[0], "\xC4");
  for (const std::string& c : SCREEN(plain).frame_chars) EXPECT_EQ(c, " ");
}

TEST(Screen, ChangesReachEveryListenerInOrderOfConstructionWhileAnyExists) {
  FAKE_CONSOLE console(4, 10);
  SCREEN screen(console);
  std::vector<std::string> log;
  EXPECT_FALSE(screen.on_console_change);
  {
    SCREEN_LISTENER file(screen, log, "file");
    {
      SCREEN_LISTENER box(screen, log, "box");
      screen.screen_rows = 5;
      screen.on_console_change();
    }
    screen.on_console_change();
  }
  EXPECT_FALSE(screen.on_console_change);
  EXPECT_EQ(log, (std::vector<std::string>{"file 5x10", "box 5x10", "file 5x10"}));
}

TEST(Screen, CursorSaveRestoresThePositionAndShape) {
  FAKE_CONSOLE console(4, 10);
  SCREEN screen(console);
  screen.set_cursor_position(2, 3);
  screen.set_console_cursor(100);
  {
    CURSOR_SAVE save(screen);
    screen.set_cursor_position(0, 0);
    screen.set_console_cursor(0);
  }
  EXPECT_EQ(console.cursor(), (CURSOR_STATE{2, 3, 100}));
}

}  // namespace
}  // namespace tazel
