// tazel.exe of the Windows build, run under wine in an 80x25 pseudo-terminal: the console is
// taken over, the version banner shows in its colours, keys reach the editor, a file is saved,
// the shell runs and gives the screen back, Alt+X ends the program with status 0, and a compiler
// run by the command processor has its errors stepped through, every byte shows without one
// reaching the terminal as a control, Ctrl+C copies and a long path saves; names in the console's
// code page name their own files, long paths are one buffer, and the shell and the compiler
// refuse a folder the system cannot make current. Wine delivers no size,
// focus or wheel events, reports Escape without its character and resets colours wrongly after a
// cell of foreground 7, so these runs steer clear of all of them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "support/file_bytes.h"

namespace tazel {
namespace {

namespace fs = std::filesystem;

// A fresh wine prefix in a temporary folder, so that nothing depends on ~/.wine; removed with
// its wine server at the end.
class WINE_PREFIX {
 public:
  WINE_PREFIX() {
    std::string pattern = (fs::temp_directory_path() / "tazel-wine-e2e.XXXXXX").string();
    if (mkdtemp(pattern.data())) root = pattern;
  }
  WINE_PREFIX(const WINE_PREFIX&) = delete;
  WINE_PREFIX& operator=(const WINE_PREFIX&) = delete;
  ~WINE_PREFIX() {
    if (root.empty()) return;
    const std::string kill = "WINEPREFIX='" + prefix().string() + "' wineserver -k >/dev/null 2>&1";
    [[maybe_unused]] const int ignored = std::system(kill.c_str());
    std::error_code error;
    fs::remove_all(root, error);
  }

  fs::path prefix() const { return root / "prefix"; }
  fs::path work() const { return root / "work"; }

  // tazel.exe with these arguments in this prefix, in the work folder, on an 80x25 terminal.
  PTY_OPTIONS editing(std::vector<std::string> arguments) const {
    PTY_OPTIONS options{.command = {"wine", TAZEL_WINDOWS_EXE},
                        .environment = {"WINEPREFIX=" + prefix().string(), "WINEDEBUG=-all"},
                        .rows = 25,
                        .cols = 80,
                        .directory = work().string()};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    return options;
  }

  fs::path root;
};

// Starting wine in a fresh prefix first sets the prefix up, which takes a while.
constexpr auto START_UP = 120s;

// Waits until the editor under wine shows its banner and reads its input: wine makes the
// terminal raw only then, and keys sent before would be echoed by the line discipline.
void await_editor(PTY_TERMINAL& terminal) {
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_text("tazel v4.00", START_UP)) << terminal.screen_text();
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.raw_mode(); }));
}

// Why the Windows editor cannot be run here; empty when it can.
std::string missing_windows_editor() {
  if (!fs::exists(TAZEL_WINDOWS_EXE)) {
    return std::string(TAZEL_WINDOWS_EXE) + " is missing: build the Windows editor first with " +
           "cmake --preset windows && cmake --build --preset windows";
  }
  if (std::system("command -v wine >/dev/null 2>&1") != 0) return "wine is not installed";
  return {};
}

TEST(WineEndToEnd, ShowsTheBannerEditsSavesAndQuits) {
  if (const std::string missing = missing_windows_editor(); !missing.empty())
    GTEST_SKIP() << missing;
  WINE_PREFIX wine;
  ASSERT_FALSE(wine.root.empty());
  fs::create_directories(wine.work());
  write_file(wine.work() / "notes.txt", "hello wine\r\nsecond line\r\n");
  // Wine shows a link as a plain file; saving through it must still write the file it leads to.
  fs::create_directory(wine.work() / "real");
  write_file(wine.work() / "real" / "data.txt", "linked\r\n");
  fs::create_symlink("real/data.txt", wine.work() / "link.txt");

  PTY_TERMINAL terminal(wine.editing({"notes.txt", "link.txt"}));
  ASSERT_NO_FATAL_FAILURE(await_editor(terminal));

  const int bottom = terminal.rows() - 1;
  const std::string status = terminal.row_text(bottom);
  const auto banner = static_cast<int>(status.find("tazel v4.00"));
  ASSERT_GE(banner, 0) << "the banner is not on the bottom row:\n" << terminal.screen_text();
  for (int col = banner; col < banner + 11; ++col) {
    const SCREEN_CELL cell = terminal.cell(bottom, col);
    EXPECT_EQ(windows_colour(cell.fg), 14) << "column " << col;
    EXPECT_EQ(windows_colour(cell.bg), 1) << "column " << col;
  }
  EXPECT_EQ(terminal.row_text(0).substr(0, 10), "hello wine");
  EXPECT_EQ(terminal.row_text(1).substr(0, 11), "second line");

  terminal.send("abc");
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(0).starts_with("abchello wine");
  })) << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("Ctrl+S"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return read_file(wine.work() / "notes.txt") == "abchello wine\r\nsecond line\r\n";
  })) << read_file(wine.work() / "notes.txt");

  ASSERT_TRUE(terminal.send_key("Alt+n"));
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("linked"); }))
      << terminal.screen_text();
  terminal.send("z");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("zlinked"); }));
  ASSERT_TRUE(terminal.send_key("Ctrl+S"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return read_file(wine.work() / "real" / "data.txt") == "zlinked\r\n";
  })) << read_file(wine.work() / "real" / "data.txt");
  EXPECT_TRUE(fs::is_symlink(wine.work() / "link.txt"));

  // The shell is the command processor, in the current file's folder; the editor's screen comes
  // back when it exits.
  fs::create_directories(wine.work() / "sub");
  write_file(wine.work() / "sub" / "inner.txt", "inner\r\n");
  ASSERT_TRUE(terminal.send_key("Alt+e"));
  terminal.send("sub\\inner.txt\r");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("inner"); }));
  ASSERT_TRUE(terminal.send_key("Alt+z"));
  ASSERT_TRUE(terminal.wait_for_text("type \"exit\" to return to tazel")) << terminal.screen_text();
  ASSERT_TRUE(terminal.wait_for_text("sub>")) << terminal.screen_text();
  terminal.send("echo hi> out.txt\r");
  ASSERT_TRUE(terminal.wait_until([&] { return fs::exists(wine.work() / "sub" / "out.txt"); }));
  terminal.send("exit\r");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("inner"); }))
      << terminal.screen_text();
  EXPECT_EQ(read_file(wine.work() / "sub" / "out.txt"), "hi\r\n");

  ASSERT_TRUE(terminal.send_key("Alt+x"));
  const std::optional<int> status_code = terminal.wait_for_exit(30s);
  ASSERT_TRUE(status_code.has_value()) << "still running after Alt+X:\n" << terminal.screen_text();
  ASSERT_TRUE(WIFEXITED(*status_code));
  EXPECT_EQ(WEXITSTATUS(*status_code), 0);
}

// --help and --version print on the console as the user left it, without taking it over, and
// end with status 0.
TEST(WineEndToEnd, AnswersHelpAndVersionOnTheConsole) {
  if (const std::string missing = missing_windows_editor(); !missing.empty())
    GTEST_SKIP() << missing;
  WINE_PREFIX wine;
  ASSERT_FALSE(wine.root.empty());
  struct CASE {
    const char* option;
    const char* first_row;
    const char* later_text;
  };
  const CASE cases[] = {
      {"--version", "tazel v4.00", "tazel v4.00"},
      {"--help", "usage: tazel [+LINE] [FILE]...", "HKEY_CURRENT_USER\\software\\tazel"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.option);
    PTY_TERMINAL terminal(
        {.command = {"wine", TAZEL_WINDOWS_EXE, c.option},
         .environment = {"WINEPREFIX=" + wine.prefix().string(), "WINEDEBUG=-all"},
         .rows = 40,
         .cols = 80,
         .directory = wine.root.string()});
    ASSERT_TRUE(terminal.started());
    const std::optional<int> status = terminal.wait_for_exit(START_UP);
    ASSERT_TRUE(status.has_value()) << terminal.screen_text();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const std::string screen = terminal.screen_text();
    EXPECT_NE(screen.find(c.first_row), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.later_text), std::string::npos) << screen;
    EXPECT_EQ(screen.find("line: 1"), std::string::npos) << "the editor ran:\n" << screen;
  }
}

// "-" reads what a pipe holds into an unnamed file before the console is taken over. Wine's
// console reads its keys from the standard input, which is the pipe here, so only the screen
// is checked: on Windows the keys come from the console's own input.
TEST(WineEndToEnd, DashShowsWhatThePipeHolds) {
  if (const std::string missing = missing_windows_editor(); !missing.empty())
    GTEST_SKIP() << missing;
  WINE_PREFIX wine;
  ASSERT_FALSE(wine.root.empty());
  fs::create_directories(wine.work());
  PTY_OPTIONS options = wine.editing({});
  options.command = {"/bin/sh", "-c", "printf 'piped\\r\\nsecond\\r\\n' | exec wine \"$0\" -",
                     TAZEL_WINDOWS_EXE};
  PTY_TERMINAL terminal(options);
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.wait_for_text("tazel v4.00", START_UP)) << terminal.screen_text();
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(0).starts_with("piped ") &&
           terminal.row_text(1).starts_with("second ");
  })) << terminal.screen_text();
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.title() == "new file - tazel"; }))
      << terminal.title();
}

// A compiler run through the Windows command processor: a batch file that prints fixed output,
// set with Ctrl+F10 and run with F10, its errors stepped through with F4.
TEST(WineEndToEnd, StepsThroughTheErrorsOfACompilerRunByTheCommandProcessor) {
  if (const std::string missing = missing_windows_editor(); !missing.empty())
    GTEST_SKIP() << missing;
  WINE_PREFIX wine;
  ASSERT_FALSE(wine.root.empty());
  fs::create_directories(wine.work());
  write_file(wine.work() / "main.c", "int a;\r\nint b;\r\nint c = d;\r\n");
  write_file(wine.work() / "errors.txt",
             "Microsoft (R) C/C++ Optimizing Compiler\r\n\r\nmain.c\r\n"
             "main.c(2) : error one\r\nmain.c(3,9) : error two\r\n");
  write_file(wine.work() / "compiler.bat", "@type errors.txt\r\n");

  PTY_TERMINAL terminal(wine.editing({"main.c"}));
  ASSERT_NO_FATAL_FAILURE(await_editor(terminal));
  const auto status = [&] { return terminal.row_text(terminal.rows() - 1); };

  ASSERT_TRUE(terminal.send_key("Ctrl+F10"));
  ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("compiler: "); }))
      << terminal.screen_text();
  terminal.send("compiler.bat\r");
  ASSERT_TRUE(terminal.wait_until([&] { return !status().starts_with("compiler: "); }));
  ASSERT_TRUE(terminal.send_key("F10"));
  ASSERT_TRUE(terminal.wait_until(
      [&] {
        return status().starts_with("error one") &&
               status().find("line: 2    col: 1") != std::string::npos;
      },
      60s))
      << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("F4"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return status().starts_with("error two") &&
           status().find("line: 3    col: 9") != std::string::npos;
  })) << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("F4"));
  ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("no more errors"); }))
      << terminal.screen_text();

  ASSERT_TRUE(terminal.send_key("Alt+x"));
  const std::optional<int> status_code = terminal.wait_for_exit(30s);
  ASSERT_TRUE(status_code.has_value()) << "still running after Alt+X:\n" << terminal.screen_text();
  EXPECT_TRUE(WIFEXITED(*status_code) && WEXITSTATUS(*status_code) == 0);
}

// A file of every byte, shown through wine's console on a terminal: no byte of it reaches the
// terminal as a control, so the title, the modes and the cursor stay as the editor set them
// (byte 0 shows as a blank, the others as code page 437's glyphs). Ctrl+C, which wine turns into
// a control event, copies. A file whose full path is longer than 260 bytes, named relatively,
// saves. (Wine ends the program without a close event when its terminal hangs up, so the close
// handler's copies are shown by the Windows build's unit tests instead.)
TEST(WineEndToEnd, EveryByteShowsSafelyCtrlCCopiesAndALongPathSaves) {
  if (const std::string missing = missing_windows_editor(); !missing.empty())
    GTEST_SKIP() << missing;
  WINE_PREFIX wine;
  ASSERT_FALSE(wine.root.empty());
  fs::create_directories(wine.work());
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  write_file(wine.work() / "all.bin", every_byte);
  fs::path deep = wine.work();
  for (int i = 0; i < 6; ++i) deep /= std::string(40, 'd');
  fs::create_directories(deep);
  write_file(deep / "long.txt", "long\r\n");
  const std::string long_name = (deep / "long.txt").lexically_relative(wine.work()).string();
  ASSERT_GT(("z:" + (deep / "long.txt").string()).size(), 260u);

  PTY_TERMINAL terminal(wine.editing({long_name, "all.bin"}));
  ASSERT_NO_FATAL_FAILURE(await_editor(terminal));
  const std::vector<std::string> modes = terminal.modes_left_on();

  terminal.send("abc");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("abclong"); }));
  ASSERT_TRUE(terminal.send_key("Ctrl+S"));
  // The file is in place before the message is drawn: wait for both.
  ASSERT_TRUE(terminal.wait_until([&] {
    return read_file(deep / "long.txt") == "abclong\r\n" &&
           terminal.row_text(terminal.rows() - 1).starts_with("save successful");
  })) << read_file(deep / "long.txt")
      << terminal.screen_text();

  ASSERT_TRUE(terminal.send_key("Alt+n"));
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.title() == "all.bin - tazel"; }))
      << terminal.title();
  // The cursor comes to the top left once the file is drawn.
  ASSERT_TRUE(terminal.wait_until([&] {
    const TERMINAL_CURSOR cursor = terminal.cursor();
    return terminal.row_text(0).starts_with(" \u263A\u263B\u2665\u2666\u2663\u2660") &&
           cursor.visible && cursor.row == 0 && cursor.col == 0;
  })) << terminal.screen_text();
  EXPECT_EQ(terminal.modes_left_on(), modes);
  EXPECT_TRUE(terminal.other_osc_commands().empty()) << "clipboard, hyperlink or other OSC";

  ASSERT_TRUE(terminal.send_key("Ctrl+c"));
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(terminal.rows() - 1).starts_with("line copied");
  })) << terminal.screen_text();

  ASSERT_TRUE(terminal.send_key("Alt+x"));
  const std::optional<int> status_code = terminal.wait_for_exit(30s);
  ASSERT_TRUE(status_code.has_value()) << "still running after Alt+X:\n" << terminal.screen_text();
  EXPECT_TRUE(WIFEXITED(*status_code) && WEXITSTATUS(*status_code) == 0);
}

// Waits for the editor to end after Alt+X, with status 0.
void quit(PTY_TERMINAL& terminal) {
  ASSERT_TRUE(terminal.send_key("Alt+x"));
  const std::optional<int> status_code = terminal.wait_for_exit(30s);
  ASSERT_TRUE(status_code.has_value()) << "still running after Alt+X:\n" << terminal.screen_text();
  EXPECT_TRUE(WIFEXITED(*status_code) && WEXITSTATUS(*status_code) == 0);
}

// What a wine command prints on its standard output.
std::string wine_output(const WINE_PREFIX& wine, const std::string& command) {
  const std::string line = "WINEPREFIX='" + wine.prefix().string() + "' WINEDEBUG=-all " + command;
  std::string output;
  if (FILE* pipe = popen(line.c_str(), "r")) {
    char buffer[256];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

// The names of the files in a folder, as the host spells them.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Names with bytes 128 to 255 of the console's code page 437, which the ANSI code page 1252 reads
// as other characters: each opened one way, edited and saved to the one file of its name, and
// all of them open again in the next run. The host's names are UTF-8; the editor holds each as
// its code page 437 bytes.
TEST(WineEndToEnd, NamesInTheConsoleCodePageOpenAndSaveToTheirOwnFiles) {
  if (const std::string missing = missing_windows_editor(); !missing.empty())
    GTEST_SKIP() << missing;
  WINE_PREFIX wine;
  ASSERT_FALSE(wine.root.empty());
  fs::create_directories(wine.work() / "sub");
  // Wine's console takes the OEM code page; the prefix is made under the test's UTF-8 locale.
  PTY_TERMINAL code_page({.command = {"wine", "cmd", "/c", "chcp"},
                          .environment = {"WINEPREFIX=" + wine.prefix().string(), "WINEDEBUG=-all"},
                          .rows = 25,
                          .cols = 80,
                          .directory = wine.work().string()});
  ASSERT_TRUE(code_page.started());
  ASSERT_TRUE(code_page.wait_for_exit(START_UP).has_value());
  ASSERT_NE(code_page.screen_text().find("437"), std::string::npos) << code_page.screen_text();
  const std::string ansi =
      wine_output(wine, "wine reg query 'HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage'");
  ASSERT_NE(ansi.find("1252"), std::string::npos) << ansi;

  struct NAME {
    const char* host;   // UTF-8
    const char* typed;  // as the terminal sends it, where it is typed
    const char* way;
  };
  const NAME names[] = {
      {"café.txt", "", "from the command line"},
      {"box│─┐.txt", "", "by a wildcard on the command line"},
      {"über.txt", "über.txt\r", "typed after Alt+E"},
      {"niño.txt", "ni\t", "completed with Tab after Alt+E"},
      {"façade.c", "", "from a compiler's error line"},
  };
  // Each file's text once edited: a "+" typed at its start.
  const auto edited = [](const NAME& name) {
    std::string text = "+";
    text += name.way;
    return text;
  };
  for (const NAME& name : names)
    write_file(wine.work() / name.host, name.way + std::string("\r\n"));
  write_file(wine.work() / "sub" / "myfile.txt", "in sub\r\n");
  write_file(wine.work() / "myother.txt", "not in sub\r\n");
  write_file(wine.work() / "main.c", "int a;\r\n");
  // Compilers write names in the console's code page: ç is 0x87.
  write_file(wine.work() / "errors.txt",
             "fa\x87"
             "ade.c(1) : error in the name\r\n");
  write_file(wine.work() / "compiler.bat", "@type errors.txt\r\n");
  const std::vector<std::string> files_before = names_in(wine.work());

  PTY_TERMINAL terminal(wine.editing({"café.txt", "box*.txt", "main.c"}));
  ASSERT_NO_FATAL_FAILURE(await_editor(terminal));
  const auto status = [&] { return terminal.row_text(terminal.rows() - 1); };
  const auto edit_and_save = [&](const NAME& name) {
    SCOPED_TRACE(name.way);
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with(name.way); }))
        << terminal.screen_text();
    terminal.send("+");
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("+"); }));
    ASSERT_TRUE(terminal.send_key("Ctrl+S"));
    ASSERT_TRUE(terminal.wait_until([&] {
      return read_file(wine.work() / name.host) == edited(name) + "\r\n";
    })) << terminal.screen_text();
  };

  ASSERT_NO_FATAL_FAILURE(edit_and_save(names[0]));
  ASSERT_TRUE(terminal.send_key("Alt+n"));
  ASSERT_NO_FATAL_FAILURE(edit_and_save(names[1]));
  for (const NAME& name : {names[2], names[3]}) {
    ASSERT_TRUE(terminal.send_key("Alt+e"));
    ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("file: "); }));
    terminal.send(name.typed);
    if (std::string_view(name.typed).ends_with("\t")) {
      ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("file: niño.txt"); }))
          << terminal.screen_text();
      terminal.send("\r");
    }
    ASSERT_NO_FATAL_FAILURE(edit_and_save(name));
  }

  // "/" ends a folder for Tab as it does for the system.
  ASSERT_TRUE(terminal.send_key("Alt+e"));
  ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("file: "); }));
  terminal.send("sub/my\t");
  ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("file: sub/myfile.txt"); }))
      << terminal.screen_text();
  terminal.send("\r");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("in sub"); }))
      << terminal.screen_text();

  ASSERT_TRUE(terminal.send_key("Alt+e"));
  ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("file: "); }));
  terminal.send("main.c\r");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("int a;"); }))
      << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("Ctrl+F10"));
  ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("compiler: "); }));
  terminal.send("compiler.bat\r");
  ASSERT_TRUE(terminal.wait_until([&] { return !status().starts_with("compiler: "); }));
  ASSERT_TRUE(terminal.send_key("F10"));
  ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("error in the name"); }, 60s))
      << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("Home"));
  ASSERT_NO_FATAL_FAILURE(edit_and_save(names[4]));
  ASSERT_NO_FATAL_FAILURE(quit(terminal));

  // One file of each name, and no other.
  EXPECT_EQ(names_in(wine.work()), files_before);

  // The next run opens the files of this one again, each from its own file.
  PTY_TERMINAL again(wine.editing({}));
  ASSERT_NO_FATAL_FAILURE(await_editor(again));
  const auto top_row = [&] {
    const std::string row = again.row_text(0);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  };
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < std::size(names) + 2; ++i) {
    ASSERT_TRUE(again.wait_until([&] {
      return !top_row().empty() && (shown.empty() || top_row() != shown.back());
    })) << again.screen_text();
    shown.push_back(top_row());
    ASSERT_TRUE(again.send_key("Alt+n"));
  }
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> expected = {"in sub", "int a;"};
  for (const NAME& name : names) expected.push_back(edited(name));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shown, expected);
  ASSERT_NO_FATAL_FAILURE(quit(again));
}

// A path of over 300 bytes is made absolute like any other: two spellings of it are one buffer,
// and the next run, started in another folder, opens it again by the full name it kept.
TEST(WineEndToEnd, APathOverThreeHundredBytesIsOneFileByAnySpelling) {
  if (const std::string missing = missing_windows_editor(); !missing.empty())
    GTEST_SKIP() << missing;
  WINE_PREFIX wine;
  ASSERT_FALSE(wine.root.empty());
  fs::path deep = wine.work();
  for (int i = 0; i < 7; ++i) deep /= std::string(40, 'd');
  fs::create_directories(deep);
  write_file(deep / "long.txt", "long\r\n");
  std::string relative = (deep / "long.txt").lexically_relative(wine.work()).string();
  std::replace(relative.begin(), relative.end(), '/', '\\');
  ASSERT_GT(("z:" + (deep / "long.txt").string()).size(), 300u);

  PTY_TERMINAL terminal(wine.editing({relative}));
  ASSERT_NO_FATAL_FAILURE(await_editor(terminal));
  terminal.send("abc");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("abclong"); }));
  // Another spelling switches to the buffer with the edit, not to a second one read from disk.
  ASSERT_TRUE(terminal.send_key("Alt+e"));
  ASSERT_TRUE(terminal.wait_until(
      [&] { return terminal.row_text(terminal.rows() - 1).starts_with("file: "); }));
  terminal.send(".\\" + relative + "\r");
  ASSERT_TRUE(terminal.wait_until(
      [&] { return !terminal.row_text(terminal.rows() - 1).starts_with("file: "); }));
  ASSERT_TRUE(terminal.send_key("Ctrl+S"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return read_file(deep / "long.txt") == "abclong\r\n" &&
           terminal.row_text(terminal.rows() - 1).starts_with("save successful");
  })) << terminal.screen_text();
  EXPECT_TRUE(terminal.row_text(0).starts_with("abclong")) << "a second buffer for the file";
  ASSERT_NO_FATAL_FAILURE(quit(terminal));

  PTY_OPTIONS elsewhere = wine.editing({});
  elsewhere.directory = wine.root.string();
  PTY_TERMINAL again(elsewhere);
  ASSERT_NO_FATAL_FAILURE(await_editor(again));
  ASSERT_TRUE(again.wait_until([&] { return again.row_text(0).starts_with("abclong"); }))
      << again.screen_text();
  ASSERT_NO_FATAL_FAILURE(quit(again));
}

// In a folder whose path of 270 bytes the system cannot make current, the shell and the
// compiler refuse to start, saying so, and the editor goes on with every edit; a name that the
// command processor cannot be given between quotes is refused with its own message.
TEST(WineEndToEnd, TheShellAndTheCompilerRefuseAFolderTheSystemCannotEnter) {
  if (const std::string missing = missing_windows_editor(); !missing.empty())
    GTEST_SKIP() << missing;
  WINE_PREFIX wine;
  ASSERT_FALSE(wine.root.empty());
  const std::string work = "z:" + wine.work().string();
  const fs::path folder = wine.work() / std::string(270 - work.size() - 1, 'f');
  ASSERT_EQ(("z:" + folder.string()).size(), 270u);
  fs::create_directories(folder);
  write_file(folder / "notes.c", "notes\r\n");
  write_file(wine.work() / "100%.c", "percent\r\n");
  write_file(wine.work() / "compiler.bat", "@echo compiled\r\n");
  std::string relative = (folder / "notes.c").lexically_relative(wine.work()).string();
  std::replace(relative.begin(), relative.end(), '/', '\\');

  PTY_TERMINAL terminal(wine.editing({relative, "100%.c"}));
  ASSERT_NO_FATAL_FAILURE(await_editor(terminal));
  const auto status = [&] { return terminal.row_text(terminal.rows() - 1); };
  terminal.send("q");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("qnotes"); }));
  ASSERT_TRUE(terminal.send_key("Alt+z"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return status().starts_with("could not run the shell") &&
           terminal.row_text(0).starts_with("qnotes");
  })) << terminal.screen_text();

  ASSERT_TRUE(terminal.send_key("Ctrl+F10"));
  ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("compiler: "); }));
  terminal.send("compiler.bat\r");
  ASSERT_TRUE(terminal.wait_until([&] { return !status().starts_with("compiler: "); }));
  ASSERT_TRUE(terminal.send_key("F10"));
  ASSERT_TRUE(terminal.wait_until([&] { return status().starts_with("could not run compiler"); }))
      << terminal.screen_text();
  // F10 saved the edit before it tried the compiler.
  EXPECT_EQ(read_file(folder / "notes.c"), "qnotes\r\n");
  terminal.send("w");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("qwnotes"); }))
      << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("Ctrl+S"));
  ASSERT_TRUE(terminal.wait_until([&] { return read_file(folder / "notes.c") == "qwnotes\r\n"; }));

  ASSERT_TRUE(terminal.send_key("Alt+n"));
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0).starts_with("percent"); }));
  ASSERT_TRUE(terminal.send_key("F10"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return status().starts_with("cannot pass this file name to the compiler");
  })) << terminal.screen_text();
  ASSERT_NO_FATAL_FAILURE(quit(terminal));
}

}  // namespace
}  // namespace tazel
