// The real tazel in a pseudo-terminal compiling with the real g++: F10 steps to the errors the
// compiler reports, the command line set with Ctrl+F10 comes back in the next run, and a file
// name that would mean something to the shell compiles exactly that file and runs nothing else.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty_terminal.h"
#include "scratch_home.h"
#include "support/file_bytes.h"

namespace tazel {
namespace {

namespace fs = std::filesystem;

class CompileInTerminal : public testing::Test {
 protected:
  CompileInTerminal() { fs::create_directory(temp_folder()); }

  PTY_OPTIONS editing(std::vector<std::string> names) const {
    PTY_OPTIONS o;
    o.command = {TAZEL_BINARY};
    o.command.insert(o.command.end(), names.begin(), names.end());
    o.environment = home_.environment();
    o.environment.push_back("TMPDIR=" + temp_folder().string());
    o.directory = home_.path().string();
    return o;
  }
  fs::path temp_folder() const { return home_.path() / "tmp"; }
  bool temp_folder_empty() const { return fs::is_empty(temp_folder()); }

  // The two fields of the status line, told apart by where the location starts: the compiler's
  // message may hold characters of several bytes each.
  static std::string location(PTY_TERMINAL& terminal) {
    const std::string row = terminal.row_text(terminal.rows() - 1);
    const std::size_t at = row.rfind(" line: ");
    return at == std::string::npos ? std::string() : row.substr(at);
  }
  static std::string message(PTY_TERMINAL& terminal) {
    const std::string row = terminal.row_text(terminal.rows() - 1);
    return row.substr(0, row.rfind(" line: "));
  }
  // Waits for the cursor's place on the status line, and the compiler's message naming what.
  static bool shows_error(PTY_TERMINAL& terminal, std::string_view place, std::string_view what) {
    return terminal.wait_until([&] {
      return location(terminal).starts_with(place) && message(terminal).starts_with("error: ") &&
             message(terminal).find(what) != std::string::npos;
    });
  }
  static void set_compiler(PTY_TERMINAL& terminal, std::string_view command) {
    ASSERT_TRUE(terminal.send_key("Ctrl+F10"));
    ASSERT_TRUE(terminal.wait_until([&] { return message(terminal).starts_with("compiler: "); }))
        << terminal.screen_text();
    terminal.send(std::string(command) + "\r");
    ASSERT_TRUE(terminal.wait_until([&] { return !message(terminal).starts_with("compiler: "); }));
  }
  static void quit(PTY_TERMINAL& terminal) {
    ASSERT_TRUE(terminal.send_key("Alt+x"));
    const std::optional<int> status = terminal.wait_for_exit();
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  }

  SCRATCH_HOME home_;
};

constexpr const char* TWO_ERRORS =
    "int first = missing_one;\n"
    "int fine = 1;\n"
    "int second = missing_two;\n";

TEST_F(CompileInTerminal, StepsThroughTheErrorsOfGppAndKeepsTheCommandForTheNextRun) {
  write_file(home_.path() / "two.cpp", TWO_ERRORS);
  {
    PTY_TERMINAL terminal(editing({"two.cpp"}));
    ASSERT_TRUE(terminal.wait_for_text("line: 1    col: 1"));
    set_compiler(terminal, "g++ -c");
    ASSERT_TRUE(terminal.send_key("F10"));
    ASSERT_TRUE(shows_error(terminal, " line: 1    col: 13", "missing_one"))
        << terminal.screen_text();
    EXPECT_EQ(terminal.cursor().row, 0);
    EXPECT_EQ(terminal.cursor().col, 12);
    ASSERT_TRUE(terminal.send_key("F4"));
    ASSERT_TRUE(shows_error(terminal, " line: 3    col: 14", "missing_two"))
        << terminal.screen_text();
    EXPECT_EQ(terminal.cursor().row, 2);
    EXPECT_EQ(terminal.cursor().col, 13);
    // g++ quotes the source under each error: lines that no rule reads, so the output is shown.
    ASSERT_TRUE(terminal.send_key("F4"));
    ASSERT_TRUE(terminal.wait_for_text("compiler output")) << terminal.screen_text();
    ASSERT_TRUE(terminal.send_key("Escape"));
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.screen_text().find("compiler output") == std::string::npos; }));
    EXPECT_FALSE(temp_folder_empty());
    quit(terminal);
    EXPECT_TRUE(temp_folder_empty());
  }
  PTY_TERMINAL terminal(editing({"two.cpp"}));
  // The file comes back where it was left, at the second error.
  ASSERT_TRUE(terminal.wait_for_text("line: 3    col: 14"));
  ASSERT_TRUE(terminal.send_key("Ctrl+F10"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return message(terminal).starts_with("compiler: g++ -c ");
  })) << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("End"));
  terminal.send(" -fno-diagnostics-show-caret\r");
  ASSERT_TRUE(terminal.send_key("F10"));
  ASSERT_TRUE(shows_error(terminal, " line: 1    col: 13", "missing_one"))
      << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("F4"));
  ASSERT_TRUE(shows_error(terminal, " line: 3    col: 14", "missing_two"))
      << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("F4"));
  EXPECT_TRUE(terminal.wait_until([&] { return message(terminal).starts_with("no more errors"); }))
      << terminal.screen_text();
  quit(terminal);
  EXPECT_TRUE(temp_folder_empty());
}

TEST_F(CompileInTerminal, ANameTheShellWouldReadIsCompiledAsItStands) {
  const std::vector<std::string> names = {"-it's $(touch made) `touch made`; & x", "line\nfeed"};
  // A name that starts with a dash follows "--".
  std::vector<std::string> sources = {"--"};
  for (const std::string& name : names) {
    write_file(home_.path() / (name + ".cpp"), "int a = 1;\n");
    sources.push_back(name + ".cpp");
  }
  PTY_TERMINAL terminal(editing(sources));
  ASSERT_TRUE(terminal.wait_for_text("line: 1    col: 1"));
  set_compiler(terminal, "g++ -c");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(terminal.send_key("F10"));
    ASSERT_TRUE(terminal.wait_until([&] { return fs::exists(home_.path() / (name + ".o")); }))
        << terminal.screen_text();
    EXPECT_TRUE(terminal.wait_until([&] { return message(terminal).starts_with("no errors"); }))
        << terminal.screen_text();
    ASSERT_TRUE(terminal.send_key("Alt+n"));
  }
  EXPECT_FALSE(fs::exists(home_.path() / "made"));
  quit(terminal);
}

// A command line of several commands: what the first ones print goes where the compiler's output
// goes, so the escape sequences of a file it shows neither set the title, nor leave the editor's
// screen, nor make the terminal answer as if keys were typed.
TEST_F(CompileInTerminal, EveryCommandOfTheCompilerLineWritesIntoItsOutput) {
  write_file(home_.path() / "notes.txt", "\x1b]0;taken\x07\x1b[?1049l\x1b[c\x1b[2Jnotes shown\n");
  write_file(home_.path() / "one.cpp", "int a = 1;\n");
  PTY_TERMINAL terminal(editing({"one.cpp"}));
  ASSERT_TRUE(terminal.wait_for_text("line: 1    col: 1"));
  const std::string title = terminal.title();
  set_compiler(terminal, "cat notes.txt; g++ -c");
  ASSERT_TRUE(terminal.send_key("F10"));
  ASSERT_TRUE(terminal.wait_until([&] { return fs::exists(home_.path() / "one.o"); }))
      << terminal.screen_text();
  ASSERT_TRUE(terminal.wait_until([&] { return !message(terminal).starts_with("compiling"); }));
  EXPECT_EQ(terminal.title(), title);
  EXPECT_TRUE(terminal.alternate_screen());
  EXPECT_TRUE(terminal.mouse_reporting());
  ASSERT_TRUE(terminal.send_key("Escape"));
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("int a = 1;  "); }))
      << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("Alt+x"));
  const std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << "no answer of the terminal was typed into the file: " << terminal.screen_text();
  EXPECT_EQ(read_file(home_.path() / "one.cpp"), "int a = 1;\n");
}

}  // namespace
}  // namespace tazel
