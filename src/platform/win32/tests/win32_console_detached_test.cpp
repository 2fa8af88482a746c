// A process without a console (started detached, or after FreeConsole): the console calls fail
// and the editor's console reports it instead of crashing or waiting for input that never comes.
#include <gtest/gtest.h>

#include "platform/win32/win32_console.h"
#include "platform/win32/windows_api.h"

namespace tazel {
namespace {

TEST(Win32ConsoleDetached, EveryOperationFailsQuietly) {
  FreeConsole();
  WIN32_CONSOLE console;
  EXPECT_EQ(console.window_size(), (SCREEN_SIZE{0, 0}));
  EXPECT_EQ(console.text_attribute(), 0);
  EXPECT_FALSE(console.put_cells(0, 0, 0x1F, "text"));
  EXPECT_TRUE(console.put_cells(0, 0, 0x1F, ""));
  EXPECT_FALSE(console.clear(0x1F));
  EXPECT_FALSE(console.set_cursor_position(0, 0));
  EXPECT_FALSE(console.set_cursor_size(25));
  EXPECT_EQ(console.cursor_state(), CURSOR_STATE{});
  console.set_title("x - tazel");
  console.suspend();
  console.resume();
  EXPECT_EQ(console.read_event(), std::nullopt);
  EXPECT_EQ(console.read_event(), std::nullopt);
}

}  // namespace
}  // namespace tazel
