#include "platform/win32/console_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tazel::win32 {
namespace {

enum class HOOK { NONE, CLEAN, UNSAVED };

struct CASE {
  std::string name;
  DWORD event;
  HOOK hook;
  bool handled;  // what the handler returns
  bool clean;    // closing_clean afterwards
  bool ending;   // the editor's input ends, to keep the changes
  int hook_calls;
};

TEST(Win32ConsoleControl, AnswersEachControlEvent) {
  const std::vector<CASE> cases = {
      {"Ctrl+C is no event of the editor's", CTRL_C_EVENT, HOOK::UNSAVED, true, false, false, 0},
      {"Ctrl+Break is ignored", CTRL_BREAK_EVENT, HOOK::CLEAN, true, false, false, 0},
      {"close before the hook exists", CTRL_CLOSE_EVENT, HOOK::NONE, true, false, false, 0},
      {"close with unsaved changes", CTRL_CLOSE_EVENT, HOOK::UNSAVED, true, false, true, 1},
      {"close with nothing unsaved", CTRL_CLOSE_EVENT, HOOK::CLEAN, false, true, false, 1},
      {"log-off with unsaved changes", CTRL_LOGOFF_EVENT, HOOK::UNSAVED, true, false, true, 1},
      {"log-off with nothing unsaved", CTRL_LOGOFF_EVENT, HOOK::CLEAN, false, true, false, 1},
      {"shut-down with unsaved changes", CTRL_SHUTDOWN_EVENT, HOOK::UNSAVED, true, false, true, 1},
      {"shut-down with nothing unsaved", CTRL_SHUTDOWN_EVENT, HOOK::CLEAN, false, true, false, 1},
      {"an unknown event is left to the system", 3, HOOK::CLEAN, false, false, false, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CONSOLE_CONTROL control;
    control.keep_wait_ms = 0;  // the changes are not kept here: the handler waits no time
    int calls = 0;
    if (c.hook != HOOK::NONE) {
      control.close_hook = [&calls, clean = c.hook == HOOK::CLEAN] {
        ++calls;
        return clean;
      };
    }
    EXPECT_EQ(on_control_event(c.event, control), c.handled);
    EXPECT_EQ(control.closing_clean.load(), c.clean);
    EXPECT_EQ(control.ending.load(), c.ending);
    EXPECT_EQ(WaitForSingleObject(control.ending_event, 0) == WAIT_OBJECT_0, c.ending);
    EXPECT_EQ(calls, c.hook_calls);
  }
}

TEST(Win32ConsoleControl, LaterCloseWithChangesClearsAnEarlierCleanAnswer) {
  CONSOLE_CONTROL control;
  control.keep_wait_ms = 0;
  bool clean = true;
  control.close_hook = [&clean] { return clean; };
  EXPECT_FALSE(on_control_event(CTRL_CLOSE_EVENT, control));
  EXPECT_TRUE(control.closing_clean);
  clean = false;
  EXPECT_TRUE(on_control_event(CTRL_CLOSE_EVENT, control));
  EXPECT_FALSE(control.closing_clean);
}

// The system ends the process when the handler returns: with changes, it returns only once the
// editor, woken by the ending event, says that it has kept them.
TEST(Win32ConsoleControl, AClosingWindowWaitsUntilTheChangesAreKept) {
  CONSOLE_CONTROL control;
  control.keep_wait_ms = INFINITE;
  control.close_hook = [] { return false; };
  std::atomic<bool> returned = false;
  std::thread system([&] {
    EXPECT_TRUE(on_control_event(CTRL_CLOSE_EVENT, control));
    returned = true;
  });
  ASSERT_EQ(WaitForSingleObject(control.ending_event, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(control.ending);
  EXPECT_FALSE(returned) << "it waits for the copies";
  changes_kept(control);
  system.join();
  EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace tazel::win32
