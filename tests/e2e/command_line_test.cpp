// The real tazel's command line: --help and --version answer without a terminal to take over,
// +N shows a file at a line, -- lets a name start with a dash, and a new file's name is no
// failure.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pty_terminal.h"
#include "scratch_home.h"
#include "support/file_bytes.h"
#include "support/numbered_rows.h"

namespace tazel {
namespace {

struct OUTPUT {
  int status = -1;
  std::string text;
};

// Runs the editor through the shell, its standard output read from a pipe and its input
// from nowhere: no terminal at all.
OUTPUT run_without_terminal(const std::string& arguments) {
  const std::string command = std::string(TAZEL_BINARY) + " " + arguments + " </dev/null";
  OUTPUT output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) {
    output.text.append(block, n);
  }
  const int status = pclose(pipe);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

TEST(CommandLine, VersionAndHelpNeedNoTerminal) {
  const OUTPUT version = run_without_terminal("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.text, "tazel v4.00\n");

  const OUTPUT help = run_without_terminal("notes.txt --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.text.starts_with("usage: tazel [+LINE] [FILE]...\n")) << help.text;
  EXPECT_NE(help.text.find("$TAZEL_CONFIG_DIR/settings, else $XDG_CONFIG_HOME/tazel/settings"),
            std::string::npos)
      << help.text;
  EXPECT_NE(help.text.find("Exit status: "), std::string::npos) << help.text;
}

// Refused before the terminal is looked at: also without one, the status is the usage error's.
TEST(CommandLine, AnUnknownOptionIsRefusedWithoutATerminal) {
  for (const char* option : {"--bogus", "-x"}) {
    const OUTPUT refused = run_without_terminal(std::string(option) + " notes.txt 2>&1");
    EXPECT_EQ(refused.status, 2) << option;
    EXPECT_EQ(refused.text, "tazel: unknown option " + std::string(option) +
                                " (to edit a file of that name: tazel -- " + option + ")\n");
  }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
  EXPECT_EQ(run_without_terminal("--version >/dev/full 2>/dev/null").status, 1);
}

// In a terminal the answer is printed where the user typed the command: no alternate screen,
// nothing taken over.
TEST(CommandLine, HelpInATerminalLeavesTheTerminalAlone) {
  SCRATCH_HOME home;
  PTY_OPTIONS options;
  options.command = {TAZEL_BINARY, "--help"};
  options.environment = home.environment();
  PTY_TERMINAL terminal(options);
  const std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(terminal.row_text(0).substr(0, 30), "usage: tazel [+LINE] [FILE]...");
  EXPECT_NE(terminal.screen_text().find("Alt+X       quit"), std::string::npos);
  EXPECT_EQ(terminal.modes_left_on(), std::vector<std::string>{});
}

// In a terminal the message is the only thing the terminal gets: nothing is taken over or drawn.
TEST(CommandLine, AnUnknownOptionInATerminalLeavesTheTerminalAlone) {
  SCRATCH_HOME home;
  PTY_OPTIONS options;
  options.command = {"/bin/sh", "-c", std::string("echo main screen text; exec \"$0\" --bogus"),
                     TAZEL_BINARY};
  options.environment = home.environment();
  PTY_TERMINAL terminal(options);
  const std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2);
  EXPECT_EQ(terminal.row_text(0).substr(0, 16), "main screen text");
  EXPECT_EQ(terminal.row_text(1).substr(0, 31), "tazel: unknown option --bogus (");
  EXPECT_FALSE(terminal.alternate_screen());
  EXPECT_EQ(terminal.title(), "");
  EXPECT_EQ(terminal.modes_left_on(), std::vector<std::string>{});
}

class EditingFromTheCommandLine : public testing::Test {
 protected:
  // The editor in the scratch folder, started by the shell with these arguments.
  PTY_TERMINAL start(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command = {TAZEL_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return PTY_TERMINAL({.command = command,
                         .environment = home_.environment(),
                         .rows = 6,
                         .cols = 60,
                         .directory = home_.path().string()});
  }

  // The editor started by the shell, which pipes the text into it.
  PTY_TERMINAL start_piped(const std::string& text, const std::string& arguments) const {
    return PTY_TERMINAL(
        {.command = {"/bin/sh", "-c", "printf '" + text + "' | exec \"$0\" " + arguments,
                     TAZEL_BINARY},
         .environment = home_.environment(),
         .rows = 6,
         .cols = 60,
         .directory = home_.path().string()});
  }

  std::string bottom(const PTY_TERMINAL& terminal) const {
    return terminal.row_text(terminal.rows() - 1);
  }

  SCRATCH_HOME home_;
};

TEST_F(EditingFromTheCommandLine, PlusNShowsTheFileAtThatLine) {
  write_file(home_.path() / "notes.txt", numbered_rows(30));
  PTY_TERMINAL terminal = start({"+12", "notes.txt"});
  ASSERT_TRUE(terminal.wait_until([&] {
    return bottom(terminal).find("line: 12") != std::string::npos;
  })) << terminal.screen_text();
  EXPECT_EQ(terminal.row_text(4).substr(0, 7), "row 12 ");
  EXPECT_EQ(terminal.cursor().row, 4);
  EXPECT_TRUE(bottom(terminal).starts_with("tazel v4.00")) << bottom(terminal);
}

TEST_F(EditingFromTheCommandLine, DashDashMakesAnOptionAFileName) {
  write_file(home_.path() / "--help", "a file named --help\n");
  PTY_TERMINAL terminal = start({"--", "--help"});
  ASSERT_TRUE(terminal.wait_for_text("a file named --help")) << terminal.screen_text();
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.title() == "--help - tazel"; }))
      << terminal.title();
}

TEST_F(EditingFromTheCommandLine, ANewFilesNameIsNoFailure) {
  PTY_TERMINAL terminal = start({"new.txt"});
  ASSERT_TRUE(terminal.wait_until([&] { return bottom(terminal).starts_with("tazel v4.00"); }))
      << terminal.screen_text();
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.title() == "new.txt (new) - tazel"; }))
      << terminal.title();
  terminal.send("hello");
  ASSERT_TRUE(terminal.send_key("Enter"));
  terminal.send("world");
  ASSERT_TRUE(terminal.send_key("Ctrl+S"));
  EXPECT_TRUE(terminal.wait_until([&] {
    return read_file(home_.path() / "new.txt") == "hello\nworld";
  })) << "a new file gets the system's own line ends";
}

// "-" reads the pipe into an unnamed file before the terminal is taken over; the keys come from
// the terminal, and saving asks for a name.
TEST_F(EditingFromTheCommandLine, DashEditsTheStandardInputInAnUnnamedFile) {
  PTY_TERMINAL terminal = start_piped("piped\\nsecond\\r\\n", "-");
  ASSERT_TRUE(terminal.wait_for_text("piped")) << terminal.screen_text();
  EXPECT_EQ(terminal.row_text(1).substr(0, 6), "second");
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.title() == "new file - tazel"; }))
      << terminal.title();
  ASSERT_TRUE(terminal.send_key("End"));
  ASSERT_TRUE(terminal.send_key("Enter"));
  terminal.send("x");
  ASSERT_TRUE(terminal.send_key("Ctrl+S"));
  ASSERT_TRUE(terminal.wait_for_text("new output filename: ")) << terminal.screen_text();
  terminal.send("kept.txt");
  ASSERT_TRUE(terminal.send_key("Enter"));
  EXPECT_TRUE(terminal.wait_until([&] {
    return read_file(home_.path() / "kept.txt") == "piped\nx\nsecond\r\n";
  })) << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("Alt+X"));
  const std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status) << terminal.screen_text();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "-"));
}

TEST_F(EditingFromTheCommandLine, DashQuitsCleanlyWhenNothingChanged) {
  PTY_TERMINAL terminal = start_piped("piped\\n", "-");
  ASSERT_TRUE(terminal.wait_for_text("piped")) << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("Alt+X"));
  const std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status) << terminal.screen_text();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "-"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_.path()), {}), 1)
      << "only the settings folder";
}

// Without a terminal "-" ends as every start without one does.
TEST(CommandLine, DashWithoutATerminalNeedsOne) {
  const OUTPUT refused = run_without_terminal("- 2>&1 </dev/null");
  EXPECT_EQ(refused.status, 1);
}

// Brackets are no wildcards: the name given is the file opened, existing or new, never another.
TEST_F(EditingFromTheCommandLine, BracketsInANameAreBytesOfTheName) {
  write_file(home_.path() / "q[1].txt", "with brackets\n");
  write_file(home_.path() / "q1.txt", "the other one\n");
  write_file(home_.path() / "i.tsx", "not this\n");
  PTY_TERMINAL terminal = start({"q[1].txt", "[id].tsx"});
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.title() == "q[1].txt - tazel"; }))
      << terminal.title();
  EXPECT_TRUE(terminal.wait_for_text("with brackets")) << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("Alt+N"));
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.title() == "[id].tsx (new) - tazel"; }))
      << terminal.title();
  ASSERT_TRUE(terminal.send_key("Alt+N"));
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.title() == "q[1].txt - tazel"; }))
      << "two files and no more: " << terminal.title();
}

TEST_F(EditingFromTheCommandLine, ANameInAMissingFolderStillCounts) {
  PTY_TERMINAL terminal = start({"new.txt", "missing/other.txt"});
  ASSERT_TRUE(terminal.wait_for_text("1 file could not be loaded")) << terminal.screen_text();
}

}  // namespace
}  // namespace tazel
