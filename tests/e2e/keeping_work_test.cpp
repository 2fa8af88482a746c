// The real tazel in a pseudo-terminal on a worst day: the editor made to end with files changed
// (a hang-up, SIGTERM, the terminal closed) keeps them in copies; a file other programs change
// between the load and the save is not written over without a yes; a save under a file-size
// limit or on a full disk fails with the editor running and the file as it was.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pty_terminal.h"
#include "scratch_home.h"
#include "support/file_bytes.h"

namespace tazel {
namespace {

namespace fs = std::filesystem;

class KeepingWork : public testing::Test {
 protected:
  // The editor on the named files, started by a shell that first runs `before` (a limit, a
  // signal left ignored).
  PTY_OPTIONS editing(const std::vector<std::string>& names, const std::string& before = "") const {
    PTY_OPTIONS o;
    o.command = {"/bin/sh", "-c", before + "echo main screen text; exec \"$0\" \"$@\"",
                 TAZEL_BINARY};
    o.command.insert(o.command.end(), names.begin(), names.end());
    o.environment = home_.environment();
    o.directory = folder().string();
    return o;
  }

  const fs::path& folder() const { return home_.path(); }
  void write(const std::string& name, std::string_view contents) const {
    write_file(folder() / name, contents);
  }
  std::string read(const std::string& name) const { return read_file(folder() / name); }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder())) {
      if (entry.is_regular_file()) found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  static bool bottom_says(PTY_TERMINAL& terminal, std::string_view text) {
    return terminal.row_text(terminal.rows() - 1).starts_with(text);
  }
  static bool in_error_colour(PTY_TERMINAL& terminal) {
    const SCREEN_CELL first = terminal.cell(terminal.rows() - 1, 0);
    return windows_colour(first.fg) == 12 && windows_colour(first.bg) == 1;
  }
  static void quit_and_expect_handed_back(PTY_TERMINAL& terminal) {
    ASSERT_TRUE(terminal.send_key("Alt+x"));
    std::optional<int> status = terminal.wait_for_exit();
    ASSERT_TRUE(status) << terminal.screen_text();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(terminal.modes_left_on(), std::vector<std::string>{});
  }

  SCRATCH_HOME home_;
};

// How the editor is made to end: a signal sent to it, or the terminal closed (with SIGHUP left
// ignored by the shell that started it, or not).
struct ENDING {
  std::string name;
  int signal_number = 0;  // 0: the terminal is closed
  bool hang_up_ignored = false;
};

// Edits in two files, then the editor is made to end: both copies hold exactly the buffers, the
// files are untouched, no settings are stored, and the next start with a file tells of its copy.
// The crash signals sent by another program tell of no fault, and end the editor the same way.
TEST_F(KeepingWork, AnEditorMadeToEndKeepsEveryChangedFileInACopy) {
  const ENDING cases[] = {
      {"SIGHUP", SIGHUP},        {"SIGTERM", SIGTERM},
      {"SIGABRT sent", SIGABRT}, {"SIGSEGV sent", SIGSEGV},
      {"the terminal closed"},   {"the terminal closed, SIGHUP ignored", 0, true},
  };
  for (const ENDING& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : names()) fs::remove(folder() / name);
    fs::remove_all(folder() / "tazel");
    write("a.txt", "alpha\n");
    write("b.txt", "beta\r\n");
    {
      PTY_TERMINAL terminal(editing({"a.txt", "b.txt"}, c.hang_up_ignored ? "trap '' HUP; " : ""));
      ASSERT_TRUE(terminal.wait_for_text("alpha"));
      terminal.send("one ");
      ASSERT_TRUE(terminal.wait_for_text("one alpha"));
      ASSERT_TRUE(terminal.send_key("Alt+n"));
      ASSERT_TRUE(terminal.wait_for_text("beta"));
      terminal.send("two ");
      ASSERT_TRUE(terminal.wait_for_text("two beta"));
      if (c.signal_number != 0) {
        terminal.send_signal(c.signal_number);
      } else {
        terminal.hang_up();
      }
      const std::optional<int> status = terminal.wait_for_exit();
      ASSERT_TRUE(status);
      if (c.hang_up_ignored) {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
      } else {
        const int signal_number = c.signal_number != 0 ? c.signal_number : SIGHUP;
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal_number) << *status;
      }
      if (c.signal_number != 0) {
        EXPECT_EQ(terminal.modes_left_on(), std::vector<std::string>{});
      }
    }
    EXPECT_EQ(read("a.txt.tazel-save"), "one alpha\n");
    EXPECT_EQ(read("b.txt.tazel-save"), "two beta\r\n");
    EXPECT_EQ(read("a.txt"), "alpha\n");
    EXPECT_EQ(read("b.txt"), "beta\r\n");
    struct stat status {};
    ASSERT_EQ(stat((folder() / "a.txt.tazel-save").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(folder() / "tazel")) << "no settings stored, nor their folder made";

    PTY_TERMINAL again(editing({"b.txt"}));
    EXPECT_TRUE(again.wait_until([&] {
      return bottom_says(again, "emergency copy found: b.txt.tazel-save") && in_error_colour(again);
    })) << again.screen_text();
    quit_and_expect_handed_back(again);
  }
}

// The copies that are hard to make or to find again: the copy of a name of 250 bytes (a name
// with the suffix would pass the folder's limit) is named in short, and the copy of a buffer
// without a name goes to the settings folder; the next start tells of each by the name it got.
TEST_F(KeepingWork, CopiesUnderAShortenedNameOrInTheSettingsFolderAreToldOfAtTheNextStart) {
  const std::string long_name = std::string(246, 'l') + ".txt";
  const struct {
    std::string name;
    std::vector<std::string> arguments;
    std::function<std::string()> told;  // what the next start says
  } cases[] = {
      {"a name of 250 bytes",
       {long_name},
       [&] {
         for (const std::string& name : names()) {
           if (name.ends_with(".tazel-save")) return name;
         }
         return std::string("no copy");
       }},
      {"no name", {}, [&] { return (folder() / "tazel" / "unnamed.tazel-save").string(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : names()) fs::remove(folder() / name);
    fs::remove_all(folder() / "tazel");
    if (!c.arguments.empty()) write(c.arguments[0], "text\n");
    {
      PTY_TERMINAL terminal(editing(c.arguments));
      ASSERT_TRUE(terminal.wait_for_text("line: 1 "));
      terminal.send("kept ");
      ASSERT_TRUE(terminal.wait_for_text("kept "));
      terminal.send_signal(SIGTERM);
      ASSERT_TRUE(terminal.wait_for_exit());
    }
    const std::string told = c.told();
    ASSERT_TRUE(fs::exists(folder() / told)) << told;
    EXPECT_EQ(read_file(folder() / told), c.arguments.empty() ? "kept " : "kept text\n");
    EXPECT_LE(fs::path(told).filename().string().size(), 255u);
    PTY_TERMINAL again(editing(c.arguments));
    EXPECT_TRUE(again.wait_until([&] {
      return again.row_text(again.rows() - 1).find("emergency copy found: ") == 0 &&
             in_error_colour(again);
    })) << again.screen_text();
    // The status line shows the end of a long name.
    const std::string said = again.row_text(again.rows() - 1);
    EXPECT_NE(said.find(told.substr(told.size() - 20)), std::string::npos) << said;
    quit_and_expect_handed_back(again);
  }
}

// A SIGKILL soon after SIGTERM (a service manager's stop grace) while a large buffer is being
// kept: under the copy's name there is the whole copy or nothing.
TEST_F(KeepingWork, ASigkillDuringTheCopyLeavesAWholeCopyOrNone) {
  const std::string big(64 << 20, 'b');
  const fs::path copy = folder() / "big.txt.tazel-save";
  const fs::path unfinished = folder() / "big.txt.tazel-save-unfinished";
  for (const auto delay : {0us, 200us, 2000us, 20000us}) {
    SCOPED_TRACE(std::to_string(delay.count()) + " us");
    for (const std::string& name : names()) fs::remove(folder() / name);
    write("big.txt", big);
    PTY_TERMINAL terminal(editing({"big.txt"}));
    ASSERT_TRUE(terminal.wait_for_text("bbbb", 30s));
    terminal.send("x");
    ASSERT_TRUE(terminal.wait_for_text("xbbb"));
    terminal.send_signal(SIGTERM);
    // Killed once the copy has begun, whatever its name.
    for (int tries = 0; tries < 10000 && !fs::exists(copy) && !fs::exists(unfinished); ++tries) {
      std::this_thread::sleep_for(100us);
    }
    std::this_thread::sleep_for(delay);
    terminal.send_signal(SIGKILL);
    ASSERT_TRUE(terminal.wait_for_exit());
    if (fs::exists(copy)) {
      EXPECT_EQ(fs::file_size(copy), big.size() + 1);
    }
  }
}

// No copy can be written anywhere (the file's folder is gone, the settings folder cannot be
// made, the current folder is gone): the editor says so on standard error as it ends.
TEST_F(KeepingWork, AnEndWithoutAnyCopySaysSo) {
  const fs::path work = folder() / "work";
  fs::create_directory(work);
  write_file(work / "a.txt", "alpha\n");
  PTY_OPTIONS options = editing({"a.txt"});
  options.directory = work.string();
  options.environment.push_back("TAZEL_CONFIG_DIR=/dev/null/tazel");
  PTY_TERMINAL terminal(options);
  ASSERT_TRUE(terminal.wait_for_text("alpha"));
  terminal.send("x");
  ASSERT_TRUE(terminal.wait_for_text("xalpha"));
  fs::remove_all(work);
  terminal.send_signal(SIGTERM);
  const std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
  // The notice wraps at the terminal's edge.
  std::string screen = terminal.screen_text();
  std::erase(screen, '\n');
  EXPECT_NE(screen.find("tazel: no emergency copy could be written of " +
                        (work / "a.txt").string() + "; its changes are lost"),
            std::string::npos)
      << terminal.screen_text();
}

// SIGTERM while the editor waits for a shell or a compile, or while the terminal reads nothing
// (the editor held in a write): the copy is kept at once, the editor ends by the signal, and the
// shell or the compiler may go on. Nothing of the terminal's output is read until the copy is
// there, so that a write to it would hold the editor. (A compile saves the file first: it has
// nothing to keep, but it must not hold the ending either.)
TEST_F(KeepingWork, AnEndingSignalDoesNotWaitForTheShellTheCompilerOrTheTerminal) {
  const std::string lines = [] {
    std::string text;
    for (int line = 0; line < 5000; ++line)
      text += std::to_string(line) + std::string(70, '-') + "\n";
    return text;
  }();
  const struct {
    std::string name;
    std::function<void(PTY_TERMINAL&)> hold;
    bool kept = true;
  } cases[] = {
      {"the shell",
       [](PTY_TERMINAL& terminal) {
         ASSERT_TRUE(terminal.send_key("Alt+z"));
         ASSERT_TRUE(terminal.wait_for_text("type \"exit\" to return to tazel"));
       }},
      {"a compile",
       [](PTY_TERMINAL& terminal) {
         ASSERT_TRUE(terminal.send_key("Ctrl+F10"));
         ASSERT_TRUE(terminal.wait_for_text("compiler: "));
         terminal.send("sleep 60; true\r");
         ASSERT_TRUE(terminal.send_key("F10"));
         ASSERT_TRUE(terminal.wait_for_text("compiling..."));
       },
       false},
      {"a terminal that reads nothing",
       [](PTY_TERMINAL& terminal) {
         // One key at a time: keys that come together are drawn once.
         for (int page = 0; page < 100; ++page) {
           terminal.send_key("PgDn");
           std::this_thread::sleep_for(10ms);
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : names()) fs::remove(folder() / name);
    write("f.txt", lines);
    PTY_OPTIONS options = editing({"f.txt"});
    options.environment.push_back("SHELL=/bin/sh");
    PTY_TERMINAL terminal(options);
    ASSERT_TRUE(terminal.wait_for_text("0-----"));
    terminal.send("x");
    ASSERT_TRUE(terminal.wait_for_text("x0-----"));
    c.hold(terminal);
    terminal.send_signal(SIGTERM);
    const fs::path copy = folder() / "f.txt.tazel-save";
    for (int tries = 0; c.kept && tries < 500 && !fs::exists(copy); ++tries) {
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(fs::exists(copy), c.kept) << "kept before the terminal read anything";
    terminal.wait_for_exit(5s);
    terminal.send_signal(SIGKILL);
    const std::optional<int> status = terminal.wait_for_exit();
    kill(-terminal.pid(), SIGKILL);  // the compiler or the shell left running
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
    if (c.kept) {
      EXPECT_EQ(read("f.txt.tazel-save"), "x" + lines);
      EXPECT_EQ(read("f.txt"), lines);
    } else {
      EXPECT_EQ(read("f.txt"), "x" + lines);
    }
  }
}

// Under a small stack limit the editor runs, or dies of a stack overflow at some step with the
// terminal handed back: its crash handler has a stack of its own, and no large buffer lives on
// the stack.
TEST_F(KeepingWork, ASmallStackLimitLeavesTheTerminalSane) {
  for (const int kibibytes : {12, 16, 24, 32, 48, 64}) {
    SCOPED_TRACE(std::to_string(kibibytes) + " KiB");
    fs::remove_all(folder() / "tazel");
    write("a.txt", "alpha\n");
    PTY_TERMINAL terminal(editing({"a.txt"}, "ulimit -s " + std::to_string(kibibytes) + "; "));
    std::optional<int> status;
    // Each step waits for its text, or for the editor's end.
    const auto step = [&](std::string_view keys, std::string_view text) {
      if (!keys.empty() && !status) terminal.send_key(keys);
      return terminal.wait_until([&] {
        status = status ? status : terminal.wait_for_exit(0ms);
        return status || terminal.screen_text().find(text) != std::string::npos;
      });
    };
    ASSERT_TRUE(step("", "alpha")) << terminal.screen_text();
    ASSERT_TRUE(step("x", "xalpha")) << terminal.screen_text();
    ASSERT_TRUE(step("Alt+x", "save 1 changed file before exit [yn]? ")) << terminal.screen_text();
    if (!status) terminal.send("n");
    status = status ? status : terminal.wait_for_exit();
    ASSERT_TRUE(status);
    // A sanitizer's run-time may give up on the small stack by exiting or by abort().
    EXPECT_TRUE(WIFEXITED(*status) || (WIFSIGNALED(*status) && (WTERMSIG(*status) == SIGSEGV ||
                                                                WTERMSIG(*status) == SIGABRT)))
        << *status;
    EXPECT_EQ(terminal.modes_left_on(), std::vector<std::string>{});
    EXPECT_EQ(read("a.txt"), "alpha\n");
  }
}

// Between the load and the save another program changes the file: the save asks, n leaves the
// disk as the other program left it, y writes. Coming back to the unchanged file tells of it.
TEST_F(KeepingWork, AFileChangedOnDiskIsWrittenOnlyOnYes) {
  const struct {
    std::string name;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"appended to", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "more\n"; }},
      {"truncated", [](const fs::path& f) { fs::resize_file(f, 0); }},
      {"replaced by a rename",
       [](const fs::path& f) {
         write_file(f.string() + ".new", "theirs\n");
         fs::rename(f.string() + ".new", f);
       }},
      {"deleted", [](const fs::path& f) { fs::remove(f); }},
      {"made a symbolic link to another file",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_symlink("other.txt", f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : names()) fs::remove(folder() / name);
    if (fs::is_symlink(folder() / "f.txt")) fs::remove(folder() / "f.txt");
    fs::remove_all(folder() / "tazel");  // the cursor is not remembered from the last case
    write("f.txt", "mine\n");
    write("other.txt", "other\n");
    PTY_TERMINAL terminal(editing({"f.txt"}));
    ASSERT_TRUE(terminal.wait_for_text("mine"));
    terminal.send("x");
    ASSERT_TRUE(terminal.wait_for_text("xmine"));
    c.change(folder() / "f.txt");
    const bool existed = fs::exists(folder() / "f.txt");
    const std::string left = existed ? read("f.txt") : "";
    ASSERT_TRUE(terminal.send_key("Ctrl+s"));
    ASSERT_TRUE(terminal.wait_until([&] {
      return bottom_says(terminal, "file changed on disk, overwrite [yn]? ");
    })) << terminal.screen_text();
    terminal.send("n");
    ASSERT_TRUE(terminal.wait_until([&] { return bottom_says(terminal, "file not saved"); }));
    EXPECT_EQ(fs::exists(folder() / "f.txt"), existed);
    if (existed) {
      EXPECT_EQ(read("f.txt"), left);
    }
    EXPECT_EQ(read("other.txt"), "other\n") << "the link's file is not written without yes";
    ASSERT_TRUE(terminal.send_key("Ctrl+s"));
    ASSERT_TRUE(terminal.wait_until(
        [&] { return bottom_says(terminal, "file changed on disk, overwrite [yn]? "); }));
    terminal.send("y");
    ASSERT_TRUE(terminal.wait_until([&] { return bottom_says(terminal, "save successful"); }));
    EXPECT_EQ(read("f.txt"), "xmine\n");
    // A link put in the file's place is replaced by the file: the file it names, which the user
    // never opened, is left alone.
    EXPECT_EQ(read("other.txt"), "other\n");
    EXPECT_FALSE(fs::is_symlink(folder() / "f.txt"));
    quit_and_expect_handed_back(terminal);
  }
}

TEST_F(KeepingWork, ComingBackToTheWindowTellsThatTheFileChanged) {
  write("f.txt", "mine\n");
  PTY_TERMINAL terminal(editing({"f.txt"}));
  ASSERT_TRUE(terminal.wait_for_text("mine"));
  write("f.txt", "theirs, longer\n");
  terminal.send("\x1b[O\x1b[I");  // the focus goes and comes back
  EXPECT_TRUE(terminal.wait_until([&] {
    return bottom_says(terminal, "file changed on disk") && in_error_colour(terminal);
  })) << terminal.screen_text();
  EXPECT_TRUE(terminal.row_text(0).starts_with("mine")) << "nothing reloaded";
  quit_and_expect_handed_back(terminal);
}

// The shell's file-size limit (ulimit -f, in blocks of 512 bytes) is below the file's size: the
// save fails as on a full disk, the editor keeps running with the file changed, and neither the
// file nor a temporary one beside it is left changed.
TEST_F(KeepingWork, ASaveBeyondTheFileSizeLimitFailsWithTheEditorRunning) {
  const std::string big(64 * 1024, 'b');
  write("big.txt", big);
  PTY_TERMINAL terminal(editing({"big.txt"}, "ulimit -f 16; "));
  ASSERT_TRUE(terminal.wait_for_text("bbbb"));
  terminal.send("x");
  ASSERT_TRUE(terminal.wait_for_text("xbbb"));
  ASSERT_TRUE(terminal.send_key("Ctrl+s"));
  EXPECT_TRUE(terminal.wait_until([&] {
    return bottom_says(terminal, "save failed ") && in_error_colour(terminal);
  })) << terminal.screen_text();
  terminal.send("y");
  EXPECT_TRUE(terminal.wait_for_text("xybbb")) << "the editor runs on";
  EXPECT_EQ(read("big.txt"), big);
  EXPECT_EQ(names(), std::vector<std::string>{"big.txt"});
  ASSERT_TRUE(terminal.send_key("Alt+x"));
  ASSERT_TRUE(terminal.wait_for_text("save 1 changed file before exit [yn]? "));
  terminal.send("n");
  const std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_EQ(terminal.modes_left_on(), std::vector<std::string>{});
}

// One of two hard links is written in place; on a file system with no room left for the new
// contents the save fails before a byte of it is overwritten. Needs a file system of its own,
// which this process may mount only as root.
TEST_F(KeepingWork, AHardLinkedFileOnAFullDiskKeepsItsContents) {
  const fs::path small = folder() / "small";
  fs::create_directory(small);
  if (mount("tazel-test", small.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "no file system can be mounted here";
  }
  const std::string original(100'000, 'o');
  write_file(small / "one.txt", original);
  ASSERT_EQ(link((small / "one.txt").c_str(), (small / "two.txt").c_str()), 0);
  {
    // Whatever room is left is taken.
    std::ofstream filler(small / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  {
    PTY_TERMINAL terminal(editing({"small/one.txt"}));
    ASSERT_TRUE(terminal.wait_for_text("oooo"));
    terminal.paste(std::string(20'000, 'n'));
    ASSERT_TRUE(
        terminal.wait_for_text("nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"));
    ASSERT_TRUE(terminal.send_key("Ctrl+s"));
    EXPECT_TRUE(terminal.wait_until([&] {
      return bottom_says(terminal, "save failed ") && in_error_colour(terminal);
    })) << terminal.screen_text();
    EXPECT_EQ(read_file(small / "two.txt"), original);
    ASSERT_TRUE(terminal.send_key("Alt+x"));
    ASSERT_TRUE(terminal.wait_for_text("save 1 changed file before exit [yn]? "));
    terminal.send("n");
    ASSERT_TRUE(terminal.wait_for_exit());
  }
  EXPECT_EQ(read_file(small / "one.txt"), original);
  EXPECT_EQ(umount2(small.c_str(), MNT_DETACH), 0);
}

}  // namespace
}  // namespace tazel
