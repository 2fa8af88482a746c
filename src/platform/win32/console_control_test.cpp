#include "platform/win32/console_control.h"

#include <gtest/gtest.h>

#include <string>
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
  int hook_calls;
};

TEST(Win32ConsoleControl, AnswersEachControlEvent) {
  const std::vector<CASE> cases = {
      {"Ctrl+C is ignored", CTRL_C_EVENT, HOOK::UNSAVED, true, false, 0},
      {"Ctrl+Break is ignored", CTRL_BREAK_EVENT, HOOK::CLEAN, true, false, 0},
      {"close before the hook exists", CTRL_CLOSE_EVENT, HOOK::NONE, true, false, 0},
      {"close with unsaved changes", CTRL_CLOSE_EVENT, HOOK::UNSAVED, true, false, 1},
      {"close with nothing unsaved", CTRL_CLOSE_EVENT, HOOK::CLEAN, false, true, 1},
      {"log-off with unsaved changes", CTRL_LOGOFF_EVENT, HOOK::UNSAVED, true, false, 1},
      {"log-off with nothing unsaved", CTRL_LOGOFF_EVENT, HOOK::CLEAN, false, true, 1},
      {"shut-down with unsaved changes", CTRL_SHUTDOWN_EVENT, HOOK::UNSAVED, true, false, 1},
      {"shut-down with nothing unsaved", CTRL_SHUTDOWN_EVENT, HOOK::CLEAN, false, true, 1},
      {"an unknown event is left to the system", 3, HOOK::CLEAN, false, false, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CONSOLE_CONTROL control;
    int calls = 0;
    if (c.hook != HOOK::NONE) {
      control.close_hook = [&calls, clean = c.hook == HOOK::CLEAN] {
        ++calls;
        return clean;
      };
    }
    EXPECT_EQ(on_control_event(c.event, control), c.handled);
    EXPECT_EQ(control.closing_clean.load(), c.clean);
    EXPECT_EQ(calls, c.hook_calls);
  }
}

TEST(Win32ConsoleControl, LaterCloseWithChangesClearsAnEarlierCleanAnswer) {
  CONSOLE_CONTROL control;
  bool clean = true;
  control.close_hook = [&clean] { return clean; };
  EXPECT_FALSE(on_control_event(CTRL_CLOSE_EVENT, control));
  EXPECT_TRUE(control.closing_clean);
  clean = false;
  EXPECT_TRUE(on_control_event(CTRL_CLOSE_EVENT, control));
  EXPECT_FALSE(control.closing_clean);
}

}  // namespace
}  // namespace tazel::win32
