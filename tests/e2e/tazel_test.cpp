// The real tazel in a pseudo-terminal: the status line, resizing, quitting, and the terminal
// handed back however the program ends.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pty_terminal.h"
#include "scratch_home.h"

namespace tazel {
namespace {

struct SIZE {
  int rows;
  int cols;
};

// A scratch home and settings folder per test, so that no run sees another's settings.
class TazelInTerminal : public testing::TestWithParam<SIZE> {
 protected:
  PTY_OPTIONS options() const {
    PTY_OPTIONS o;
    o.command = {"/bin/sh", "-c", std::string("echo main screen text; exec ") + TAZEL_BINARY};
    o.environment = home_.environment();
    o.rows = GetParam().rows;
    o.cols = GetParam().cols;
    o.directory = home_.path().string();
    return o;
  }

  // The version banner at the start of the bottom row, by default in the message colour of the
  // colour setting 0x1F: yellow (14) on blue (1).
  static bool banner_on_bottom_row(PTY_TERMINAL& terminal, int fg = 14) {
    int bottom = terminal.rows() - 1;
    SCREEN_CELL first = terminal.cell(bottom, 0);
    return terminal.row_text(bottom).starts_with("tazel v4.00") && windows_colour(first.fg) == fg &&
           windows_colour(first.bg) == 1;
  }

  static void expect_handed_back(PTY_TERMINAL& terminal) {
    EXPECT_EQ(terminal.modes_left_on(), std::vector<std::string>{});
    EXPECT_NE(terminal.screen_text().find("main screen text"), std::string::npos)
        << terminal.screen_text();
  }

  SCRATCH_HOME home_;
};

TEST_P(TazelInTerminal, ShowsTheBannerAndQuitsWithAltX) {
  PTY_TERMINAL terminal(options());
  ASSERT_TRUE(terminal.wait_until([&] { return banner_on_bottom_row(terminal); }))
      << terminal.screen_text();
  EXPECT_TRUE(terminal.alternate_screen());
  EXPECT_TRUE(terminal.raw_mode());
  ASSERT_TRUE(terminal.send_key("Alt+x"));
  std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status) << terminal.screen_text();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  expect_handed_back(terminal);
}

TEST_P(TazelInTerminal, TypingACharacterSendsOnlyWhatChanged) {
  PTY_TERMINAL terminal(options());
  ASSERT_TRUE(terminal.wait_until([&] { return banner_on_bottom_row(terminal); }));
  terminal.pump(100ms);  // nothing more is drawn at rest
  size_t before = terminal.output_bytes();
  terminal.send("a");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("a "); }));
  ASSERT_TRUE(terminal.wait_for_text("col: 2"));
  size_t sent = terminal.output_bytes() - before;
  EXPECT_LT(sent, 120u) << "a screen is " << terminal.rows() * terminal.cols() << " cells";
}

TEST_P(TazelInTerminal, ResizingLaysTheStatusLineOutOnTheNewBottomRow) {
  PTY_TERMINAL terminal(options());
  ASSERT_TRUE(terminal.wait_until([&] { return banner_on_bottom_row(terminal); }));
  for (SIZE size : {SIZE{GetParam().rows + 7, GetParam().cols + 13}, SIZE{12, 50}}) {
    terminal.resize(size.rows, size.cols);
    // A layout paints the standing message again, in the colour setting itself (15 on 1).
    EXPECT_TRUE(terminal.wait_until([&] { return banner_on_bottom_row(terminal, 15); }))
        << size.rows << "x" << size.cols << "\n"
        << terminal.screen_text();
    std::string bottom = terminal.row_text(size.rows - 1);
    EXPECT_NE(bottom.find("line: 1"), std::string::npos) << bottom;
  }
}

TEST_P(TazelInTerminal, SigtermAndSighupHandTheTerminalBack) {
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    PTY_TERMINAL terminal(options());
    ASSERT_TRUE(terminal.wait_until([&] { return banner_on_bottom_row(terminal); }));
    terminal.send_signal(signal_number);
    std::optional<int> status = terminal.wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal_number);
    expect_handed_back(terminal);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TazelInTerminal, testing::Values(SIZE{25, 80}, SIZE{40, 120}),
                         [](const testing::TestParamInfo<SIZE>& info) {
                           return std::to_string(info.param.cols) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace tazel
