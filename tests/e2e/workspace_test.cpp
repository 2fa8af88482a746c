// The real tazel in a pseudo-terminal across runs and around a shell: the settings of one run
// bring back the files and places of the last, and a shell gets the terminal and gives it back.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty_terminal.h"
#include "scratch_home.h"
#include "support/file_bytes.h"
#include "support/numbered_rows.h"

namespace tazel {
namespace {

namespace fs = std::filesystem;

class WorkspaceInTerminal : public testing::Test {
 protected:
  PTY_OPTIONS editing(std::vector<std::string> names) const {
    PTY_OPTIONS o;
    o.command = {TAZEL_BINARY};
    o.command.insert(o.command.end(), names.begin(), names.end());
    o.environment = home_.environment();
    o.environment.push_back("SHELL=/bin/sh");
    o.directory = home_.path().string();
    return o;
  }
  static std::string location(PTY_TERMINAL& terminal) {
    return terminal.row_text(terminal.rows() - 1).substr(terminal.cols() - 25);
  }
  static void quit(PTY_TERMINAL& terminal) {
    ASSERT_TRUE(terminal.send_key("Alt+x"));
    const std::optional<int> status = terminal.wait_for_exit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }

  SCRATCH_HOME home_;
};

TEST_F(WorkspaceInTerminal, ARunWithoutArgumentsOpensTheFilesOfTheLastRunWhereTheyWereLeft) {
  write_file(home_.path() / "one.txt", numbered_rows(60));
  write_file(home_.path() / "two.txt", numbered_rows(60));
  {
    PTY_TERMINAL terminal(editing({"one.txt", "two.txt"}));
    ASSERT_TRUE(terminal.wait_for_text("line: 1    col: 1"));
    ASSERT_TRUE(terminal.send_key("Alt+n"));
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.title() == "two.txt - tazel"; }));
    ASSERT_TRUE(terminal.send_key("Ctrl+g"));
    terminal.send("42\r");
    ASSERT_TRUE(terminal.wait_for_text("line: 42   col: 1"));
    quit(terminal);
  }
  PTY_TERMINAL terminal(editing({}));
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.title() == "two.txt - tazel"; }))
      << terminal.title();
  EXPECT_TRUE(terminal.wait_for_text("line: 42   col: 1")) << terminal.screen_text();
  EXPECT_TRUE(terminal.row_text(23).starts_with("row 42"));
  ASSERT_TRUE(terminal.send_key("Alt+n"));
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.title() == "one.txt - tazel"; }));
  quit(terminal);
}

TEST_F(WorkspaceInTerminal, TheShellRunsInTheFileFolderAndGivesTheScreenBack) {
  fs::create_directories(home_.path() / "project");
  write_file(home_.path() / "project" / "notes.txt", "notes\n");
  PTY_TERMINAL terminal(editing({"project/notes.txt"}));
  ASSERT_TRUE(terminal.wait_for_text("line: 1    col: 1"));
  terminal.send("x");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("xnotes"); }));
  ASSERT_TRUE(terminal.send_key("Alt+z"));
  ASSERT_TRUE(terminal.wait_for_text("type \"exit\" to return to tazel")) << terminal.screen_text();
  EXPECT_FALSE(terminal.alternate_screen());
  EXPECT_FALSE(terminal.raw_mode());
  terminal.send("pwd > out.txt; exit\n");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.alternate_screen(); }));
  // The whole screen is drawn anew, which may reach the terminal in more than one read.
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(0).starts_with("xnotes") &&
           location(terminal) == " line: 1    col: 2       ";
  })) << terminal.screen_text();
  EXPECT_TRUE(terminal.raw_mode());
  EXPECT_EQ(read_file(home_.path() / "project" / "out.txt"),
            (home_.path() / "project").string() + "\n");
  ASSERT_TRUE(terminal.send_key("Ctrl+s"));
  ASSERT_TRUE(terminal.wait_for_text("save successful"));
  EXPECT_EQ(read_file(home_.path() / "project" / "notes.txt"), "xnotes\n");
  quit(terminal);
}

}  // namespace
}  // namespace tazel
