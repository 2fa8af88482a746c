// The main loop's recovery and start-up, on the fake console with an in-memory file system.

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>

#include "app/main_loop.h"
#include "app/tazel.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_console.h"
#include "platform/fake/fake_file_system.h"
#include "support/fake_platform.h"
#include "support/key_names.h"

namespace tazel {
namespace {

// One editor run on a 40x5 fake console; each entry of `script` is played when the editor
// waits for input: keys to type, or a function that looks at the screen or throws.
struct RUN : FAKE_PLATFORM {
  RUN() : FAKE_PLATFORM(5, 40, POSIX_SYNTAX, "/work") {}
  std::vector<std::function<void()>> script;
  std::size_t next = 0;

  void keys(std::string_view sequence) {
    script.push_back([this, text = std::string(sequence)] {
      console.push_events(parse_key_sequence(text).events);
    });
  }
  void then(std::function<void()> step) { script.push_back(std::move(step)); }

  int run(std::vector<START_FILE> files = {}) {
    console.set_idle_hook([this] {
      if (next < script.size()) script[next++]();
    });
    return run_tazel(platform, files);
  }
  std::string bottom() const {
    std::string row = console.row_text(4);
    for (char& c : row) c = c == '\0' ? ' ' : c;
    return row.substr(0, 15);
  }
};

TEST(MainLoop, QuitsWithStatusZeroOnAltX) {
  RUN run;
  run.keys("Alt+X");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.console.pending_events(), 0u);
}

TEST(MainLoop, EndOfInputEndsTheProgramInsteadOfTypingZeros) {
  RUN run;
  run.keys("\"ab\"");
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.console.reads_after_end(), 0);
}

// Whether the console's text is UTF-8 reaches every buffer at start-up.
TEST(MainLoop, EditsACharacterOfSeveralBytesWholeOnlyOnAConsoleOfUtf8Text) {
  for (const bool utf8 : {true, false}) {
    RUN run;
    run.console.set_text_is_utf8(utf8);
    run.keys(R"("ab" Text"\xc3\xa9" Backspace)");
    run.then([&run, utf8] {
      EXPECT_EQ(run.console.row_text(0).substr(0, 3), utf8 ? "ab " : "ab\xc3") << utf8;
    });
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.next, run.script.size());
  }
}

TEST(MainLoop, RecoversFromAnExhaustedHeapKeepingTheText) {
  RUN run;
  run.keys("\"abc\"");
  run.then([] { throw std::bad_alloc(); });
  run.then([&run] {
    EXPECT_EQ(run.bottom(), "out of memory  ");
    EXPECT_EQ(run.console.cell(4, 0).attribute, 0x1C);
    EXPECT_EQ(run.console.row_text(0).substr(0, 3), "abc");
    // The undo history was given up, so there is nothing left to undo.
    run.console.push_events(parse_key_sequence("Ctrl+Z").events);
  });
  run.then([&run] {
    EXPECT_EQ(run.bottom(), "nothing to undo");
    EXPECT_EQ(run.console.row_text(0).substr(0, 3), "abc");
  });
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.next, run.script.size());
}

TEST(MainLoop, RecoversFromAnyOtherFailureAndDropsTheCommand) {
  // On 40 columns the message field holds the first 15 characters of the message.
  RUN run;
  run.then([] { throw std::runtime_error("a fault"); });
  run.then([&run] {
    EXPECT_EQ(run.bottom(), "internal error,");
    EXPECT_EQ(run.console.cell(4, 0).attribute, 0x1C);
    run.console.push_events(parse_key_sequence("Alt+X").events);
  });
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.next, run.script.size());
}

TEST(MainLoop, TitleShowsTheChangedMarkOnceTheFileChanges) {
  RUN run;
  run.then([&run] {
    EXPECT_EQ(run.console.title(), "new file - tazel");
    run.console.push_events(parse_key_sequence("\"x\"").events);
  });
  run.then([&run] { EXPECT_EQ(run.console.title(), "new file* - tazel"); });
  run.run();
  EXPECT_EQ(run.next, run.script.size());
}

TEST(MainLoop, SearchingIsOnTheScreenBeforeTheSearchRuns) {
  RUN run;
  run.keys("\"xab\" Home Alt+S \"ab\" Enter");
  run.then([&run] {
    EXPECT_NE(run.console.presented_screen().find("searching..."), std::string::npos);
    EXPECT_EQ(run.bottom(), "search complete");
  });
  run.run();
  EXPECT_EQ(run.next, run.script.size());
}

TEST(MainLoop, ALongPathIsCutFromTheLeftBehindThreeDots) {
  RUN run;
  const std::string folder = "/work/" + std::string(30, 'd');
  const std::string name = folder + "/file.txt";
  run.file_system.add_directory(folder);
  run.keys("Alt+F");
  // The file is not on disk, so it is a new file and its title says so.
  run.then([&run] { EXPECT_EQ(run.bottom(), "...le.txt (new)"); });
  run.run({{name}});
  EXPECT_EQ(run.next, run.script.size());
}

// Another program rewrites the file while the user is in another window; coming back (a focus
// report) while the editor waits for a command tells of it, nothing is reloaded.
TEST(MainLoop, ComingBackToTheWindowTellsThatTheFileChangedOnDisk) {
  RUN run;
  run.file_system.add_file("/work/a.txt", "one\n");
  run.then([&run] {
    run.file_system.change_file("/work/a.txt", "theirs\n");
    run.console.push_event(FOCUS_EVENT{.gained = true});
  });
  run.then([&run] {
    EXPECT_EQ(run.bottom(), "file changed on");
    EXPECT_EQ(run.console.cell(4, 0).attribute, 0x1C);
    EXPECT_EQ(run.console.row_text(0).substr(0, 3), "one");
    EXPECT_EQ(run.console.cursor().row, 0) << "the cursor stays in the file";
    run.console.push_events(parse_key_sequence("Alt+X").events);
  });
  EXPECT_EQ(run.run({{"a.txt"}}), 0);
  EXPECT_EQ(run.next, run.script.size());
}

TEST(MainLoop, AFocusReportDuringAPromptLeavesThePromptAlone) {
  RUN run;
  run.file_system.add_file("/work/a.txt", "one\n");
  run.keys("Alt+S");
  run.then([&run] {
    run.file_system.change_file("/work/a.txt", "theirs\n");
    run.console.push_event(FOCUS_EVENT{.gained = true});
  });
  run.then([&run] {
    EXPECT_EQ(run.bottom(), "find:          ");
    run.console.push_events(parse_key_sequence("Escape Alt+X").events);
  });
  EXPECT_EQ(run.run({{"a.txt"}}), 0);
  EXPECT_EQ(run.next, run.script.size());
}

// The window is closed (or the terminal goes) with a file changed: the editor keeps it in a copy
// beside it, touches nothing else and stores no settings.
TEST(MainLoop, ClosingTheWindowWithChangesKeepsThemInACopyAndStoresNoSettings) {
  RUN run;
  run.file_system.add_file("/work/a.txt", "one\n");
  run.keys("\"x\"");
  run.then([&run] { EXPECT_EQ(run.console.close_window(), false); });
  EXPECT_EQ(run.run({{"a.txt"}}), 0);
  EXPECT_EQ(run.next, run.script.size());
  EXPECT_EQ(run.file_system.contents("/work/a.txt.tazel-save"), "xone\n");
  EXPECT_EQ(run.file_system.contents("/work/a.txt"), "one\n");
  EXPECT_EQ(run.console.changes_kept_count(), 1);
  EXPECT_TRUE(run.settings.values.empty());
}

TEST(MainLoop, ClosingTheWindowWithNothingChangedLeavesTheEditorToTheSystem) {
  RUN run;
  run.file_system.add_file("/work/a.txt", "one\n");
  run.then([&run] {
    EXPECT_EQ(run.console.close_window(), true);
    run.console.push_events(parse_key_sequence("Alt+X").events);
  });
  EXPECT_EQ(run.run({{"a.txt"}}), 0);
  EXPECT_EQ(run.file_system.created, std::vector<std::string>{});
  EXPECT_EQ(run.console.changes_kept_count(), 0);
}

}  // namespace
}  // namespace tazel
