// The real tazel in a pseudo-terminal: the status line, resizing, quitting, and the terminal
// handed back however the program ends.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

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

// The editor as a job of an interactive shell, or run where it cannot draw. The shell edits no
// lines, so that the terminal modes it reads with are its plain ones.
class TazelUnderAShell : public testing::Test {
 protected:
  PTY_OPTIONS shell() const {
    PTY_OPTIONS o;
    o.command = {"bash", "--norc", "--noprofile", "--noediting", "-i"};
    o.environment = home_.environment();
    o.environment.insert(o.environment.end(), {"PS1=$ ", "HISTFILE=/dev/null"});
    o.directory = home_.path().string();
    return o;
  }
  // The editor run by /bin/sh, which then says how it ended.
  PTY_OPTIONS run_by_sh(std::string before, std::vector<std::string> environment) const {
    PTY_OPTIONS o;
    o.command = {"/bin/sh", "-c", "echo main screen text; " + before + "\"$0\"; echo \"exit=$?\"",
                 TAZEL_BINARY};
    o.environment = home_.environment();
    o.environment.insert(o.environment.end(), environment.begin(), environment.end());
    o.directory = home_.path().string();
    return o;
  }

  SCRATCH_HOME home_;
};

// The process the shell runs in the foreground.
pid_t child_of(pid_t parent) {
  const std::string task = std::to_string(parent);
  std::ifstream children("/proc/" + task + "/task/" + task + "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

TEST_F(TazelUnderAShell, StoppedFromOutsideItHandsTheTerminalToTheShellAndTakesItBackAfter) {
  std::ofstream(home_.path() / "a.txt") << "one\n";
  PTY_TERMINAL terminal(shell());
  ASSERT_TRUE(terminal.wait_for_text("$ ")) << terminal.screen_text();
  terminal.send("echo main screen text; '" + std::string(TAZEL_BINARY) + "' a.txt\r");
  ASSERT_TRUE(terminal.wait_for_text("tazel v4.00")) << terminal.screen_text();
  terminal.send("x");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("xone "); }));
  const pid_t editor = child_of(terminal.pid());
  ASSERT_GT(editor, 0);

  kill(editor, SIGTSTP);
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.modes_left_on().empty() &&
           terminal.screen_text().find("Stopped") != std::string::npos;
  })) << "the shell's terminal: "
      << testing::PrintToString(terminal.modes_left_on()) << "\n"
      << terminal.screen_text();
  EXPECT_NE(terminal.screen_text().find("main screen text"), std::string::npos);

  terminal.send("fg\r");  // the shell sends SIGCONT
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.alternate_screen() && terminal.raw_mode() &&
           terminal.row_text(0).starts_with("xone ") &&
           terminal.row_text(24).starts_with("tazel v4.00");
  })) << "taken and drawn again: "
      << terminal.screen_text();
  EXPECT_EQ(terminal.kitty_keyboard_depth(true), 1);
  terminal.send("y");
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("xyone "); }));
  terminal.send_key("Alt+x");
  ASSERT_TRUE(terminal.wait_for_text("before exit [yn]?"));
  terminal.send("n");
  // The modes go in two steps (the sequences, then the line discipline): wait for both.
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.modes_left_on().empty(); }))
      << testing::PrintToString(terminal.modes_left_on());
  EXPECT_TRUE(terminal.wait_for_text("$ "));
}

// Nothing reaches the terminal but the main screen's text, the one line and the exit status.
TEST_F(TazelUnderAShell, ATerminalThatCannotShowTheEditorIsRefusedWithOneLine) {
  struct CASE {
    const char* what;
    std::string before;
    std::vector<std::string> environment;
    const char* message;
  };
  const std::vector<CASE> cases = {
      {"TERM=dumb", "", {"TERM=dumb"}, "tazel: cannot run on a dumb terminal (TERM=dumb)"},
      {"no size", "stty rows 0 cols 0; ", {}, "tazel: the terminal does not tell its size"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    PTY_TERMINAL terminal(run_by_sh(c.before, c.environment));
    ASSERT_TRUE(terminal.wait_for_text("exit=")) << terminal.screen_text();
    EXPECT_EQ(terminal.row_text(0).substr(0, 16), "main screen text");
    EXPECT_EQ(terminal.row_text(1).substr(0, std::string_view(c.message).size()), c.message);
    EXPECT_TRUE(terminal.row_text(2).starts_with("exit=1 ")) << terminal.screen_text();
    EXPECT_EQ(
        terminal.screen_text().find_first_not_of(" \n", terminal.screen_text().find("exit=1") + 6),
        std::string::npos);
    EXPECT_FALSE(terminal.alternate_screen());
    EXPECT_EQ(terminal.title(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TazelInTerminal, testing::Values(SIZE{25, 80}, SIZE{40, 120}),
                         [](const testing::TestParamInfo<SIZE>& info) {
                           return std::to_string(info.param.cols) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace tazel
