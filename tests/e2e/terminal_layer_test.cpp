// The terminal layer on a real pseudo-terminal: what reaches the screen, which keys arrive, and
// that the terminal is handed back however the program ends.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/posix/code_page.h"
#include "platform/posix/screen_shadow.h"
#include "platform/posix/utf8.h"
#include "pty_terminal.h"
#include "support/file_bytes.h"

namespace tazel {
namespace {

PTY_OPTIONS probe(std::vector<std::string> arguments = {},
                  std::vector<std::string> environment = {}) {
  PTY_OPTIONS options;
  options.command = {TERMINAL_PROBE};
  options.command.insert(options.command.end(), arguments.begin(), arguments.end());
  options.environment = std::move(environment);
  return options;
}

// The probe started after the shell printed a line on the main screen.
PTY_OPTIONS probe_after_text(std::vector<std::string> environment = {}) {
  PTY_OPTIONS options;
  options.command = {"/bin/sh", "-c", std::string("echo main screen text; exec ") + TERMINAL_PROBE};
  options.environment = std::move(environment);
  return options;
}

std::string glyph(uint8_t byte) {
  std::string out;
  append_utf8(out, byte == 0 || byte == 0xFF ? U' ' : cp437_glyph(byte));
  return out;
}

void expect_handed_back(PTY_TERMINAL& terminal) {
  EXPECT_EQ(terminal.modes_left_on(), std::vector<std::string>{});
  EXPECT_NE(terminal.screen_text().find("main screen text"), std::string::npos)
      << terminal.screen_text();
}

TEST(TerminalLayer, TakesTheTerminalOverAndHandsItBackOnExit) {
  PTY_TERMINAL terminal(probe_after_text());
  ASSERT_TRUE(terminal.wait_for_text("ready"));
  EXPECT_TRUE(terminal.alternate_screen());
  EXPECT_TRUE(terminal.raw_mode());
  EXPECT_EQ(terminal.kitty_keyboard_depth(true), 1);
  EXPECT_EQ(terminal.modify_other_keys(), 2);
  EXPECT_TRUE(terminal.mouse_reporting());
  EXPECT_TRUE(terminal.focus_reporting());
  EXPECT_TRUE(terminal.bracketed_paste());
  EXPECT_TRUE(terminal.application_keypad());
  EXPECT_EQ(terminal.screen_text().find("main screen text"), std::string::npos);
  terminal.send("q");
  std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  expect_handed_back(terminal);
}

// A cell the probe draws, as the terminal must show it; empty text for a wide glyph's right half.
struct SHOWN_CELL {
  int row;
  int col;
  std::string text;
};

// Everything the probe draws before it waits for input.
std::vector<SHOWN_CELL> probe_screen() {
  std::vector<SHOWN_CELL> cells;
  auto row_of = [&](int row, int col, const std::vector<std::string>& texts) {
    for (const std::string& text : texts) cells.push_back({row, col++, text});
  };
  for (int byte = 0; byte < 256; ++byte) {
    cells.push_back({1 + byte / 32, 1 + byte % 32, glyph(static_cast<uint8_t>(byte))});
  }
  const std::string sequences =
      "\x1b]52;c;aGVsbG8=\x07\x1b]2;evil\x07\x1b]0;evil\x1b\\\x1b[?1049l\x1b[?25l\x9b?25l\x1b[2J";
  for (size_t i = 0; i < sequences.size(); ++i) {
    cells.push_back({10, static_cast<int>(i), glyph(static_cast<uint8_t>(sequences[i]))});
  }
  // Characters in their first cell, those of no width blank; a bidirectional control or a C1
  // control: glyphs.
  row_of(12, 0, {"[", "é", " ", "€", " ", " ", "𝄞", " ", " ", " ", "日", "", " ", "e"});
  row_of(12, 14, {" ", " ", " ", " ", " "});
  row_of(12, 19, {glyph(0xE2), glyph(0x80), glyph(0xAE)});
  row_of(12, 22, {glyph(0xC2), glyph(0x9B), "]"});
  // Cut inside a run: glyphs; cut by the end of a run or of the screen: blanks.
  row_of(13, 0, {"[", glyph(0xE2), glyph(0x82), "]", "x", "[", glyph(0xF0), glyph(0x9F)});
  row_of(13, 8, {glyph(0x98), "]"});
  row_of(14, 0, {"a", "b", " ", " ", "c", "d"});
  row_of(14, 10, {" ", " ", "e", "f"});
  row_of(14, 78, {" ", " "});
  row_of(15, 0, {"x", "€", " ", " ", "y"});
  return cells;
}

// The frame, whatever the terminal's encoding.
void expect_frame(PTY_TERMINAL& terminal) {
  EXPECT_EQ(terminal.row_text(17).substr(0, 12), "┌──┐");
  EXPECT_EQ(terminal.row_text(18).substr(0, 8), "│  │");
  EXPECT_EQ(terminal.row_text(19).substr(0, 12), "└──┘");
}

TEST(TerminalLayer, EveryByteShowsAsOneGlyphAndChangesNothingElse) {
  PTY_TERMINAL terminal(probe());
  const std::vector<SHOWN_CELL> expected = probe_screen();
  // Output may arrive in several reads: the test waits until all of it has been shown.
  auto everything_shown = [&] {
    const TERMINAL_CURSOR cursor = terminal.cursor();
    if (cursor.row != 20 || cursor.col != 5 || !cursor.visible || cursor.block) return false;
    if (!terminal.row_text(0).starts_with("ready")) return false;
    return std::all_of(expected.begin(), expected.end(), [&](const SHOWN_CELL& c) {
      return terminal.cell(c.row, c.col).text == c.text;
    });
  };
  EXPECT_TRUE(terminal.wait_until(everything_shown)) << terminal.screen_text();
  for (const SHOWN_CELL& c : expected) {
    EXPECT_EQ(terminal.cell(c.row, c.col).text, c.text) << "row " << c.row << " column " << c.col;
  }
  EXPECT_EQ(terminal.cell(12, 10).width, 2) << "a wide character takes two cells";
  expect_frame(terminal);
  EXPECT_EQ(terminal.cell(10, 0).bg.index, 4) << "drawn in its own colours";
  EXPECT_EQ(windows_colour(terminal.cell(15, 1).bg), 0) << "in the colour of its first cell";
  EXPECT_EQ(windows_colour(terminal.cell(15, 3).bg), 7);
  EXPECT_EQ(terminal.title(), "");
  EXPECT_TRUE(terminal.other_osc_commands().empty()) << "no clipboard or other OSC request";
  EXPECT_TRUE(terminal.alternate_screen());
  TERMINAL_CURSOR cursor = terminal.cursor();
  EXPECT_EQ(cursor.row, 20);
  EXPECT_EQ(cursor.col, 5);
  EXPECT_TRUE(cursor.visible);
  EXPECT_FALSE(cursor.block) << "size 25 is an underline";
}

// A terminal emulator alone, with no program in it.
PTY_OPTIONS emulator(int rows, int cols) {
  PTY_OPTIONS options;
  options.rows = rows;
  options.cols = cols;
  return options;
}

// One write of cells onto row 0.
struct RUN_OF_CELLS {
  int col;
  uint8_t attribute;
  std::string bytes;
  bool glyphs = false;
  // The text's own bytes before the run, which the screen does not show.
  std::string before = {};
};

struct DISPLAY_CASE {
  const char* what;
  std::vector<RUN_OF_CELLS> runs;
  // Row 0 as the terminal shows it, cell by cell ("" for a wide glyph's right half).
  std::vector<std::string> cells;
  // The Windows background colour of each cell, where it matters.
  std::vector<int> backgrounds = {};
};

// The terminal layer's screen drawn into a terminal emulator, over a blank screen or over one
// that showed other text (only what changed is sent then).
std::vector<SCREEN_CELL> shown_row(const std::vector<RUN_OF_CELLS>& runs, bool over_text) {
  PTY_TERMINAL terminal(emulator(1, 12));
  SCREEN_SHADOW shadow(1, 12, TERMINAL_STYLE{});
  shadow.fill(0x17);
  if (over_text)
    shadow.put(0, 0, 0x17,
               "0\xe6\x97\xa5\xe6\x9c\xac"
               "4567\xc3\xa9");
  std::string out;
  shadow.render(out);
  for (const RUN_OF_CELLS& run : runs) {
    if (run.glyphs) {
      shadow.put_glyphs(0, run.col, run.attribute, run.bytes);
    } else {
      shadow.put(0, run.col, run.attribute, run.bytes, run.before);
    }
  }
  shadow.render(out);
  terminal.show(out);
  std::vector<SCREEN_CELL> cells;
  for (int col = 0; col < 12; ++col) cells.push_back(terminal.cell(0, col));
  return cells;
}

TEST(TerminalLayer, Utf8ShowsAsCharactersOneCellPerByte) {
  ASSERT_TRUE(adopt_utf8_character_type());
  const std::string blanks(12, ' ');
  const std::vector<DISPLAY_CASE> cases = {
      {"two, three and four bytes",
       {{0, 0x17, "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e" + blanks}},
       {"é", " ", "€", " ", " ", "𝄞", " ", " ", " ", " ", " ", " "}},
      {"wide characters take two cells of their three",
       {{0, 0x17, "\xe6\x97\xa5\xe6\x9c\xac" + blanks}},
       {"日", "", " ", "本", "", " ", " ", " ", " ", " ", " ", " "}},
      {"zero-width characters of text show blanks, a C1 control its bytes",
       {{0, 0x17, "e\xcc\x81\xe2\x80\x8b\xc2\x85" + blanks}},
       {"e", " ", " ", " ", " ", " ", "┬", "à", " ", " ", " ", " "}},
      {"a red heart with its variation selector, a joiner",
       {{0, 0x17, "\xe2\x9d\xa4\xef\xb8\x8f\xe2\x80\x8d" + blanks}},
       {"❤", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "}},
      {"bidirectional controls show their bytes",
       {{0, 0x17, "\xe2\x80\xae\xe2\x81\xa6\xd8\x9c" + blanks}},
       {"Γ", "Ç", "«", "Γ", "ü", "ª", "╪", "£", " ", " ", " ", " "}},
      {"invalid bytes show their glyphs",
       {{0, 0x17, "\xff(\xc3(\x80\xed\xa0\x80\xc0\xaf" + blanks}},
       {" ", "(", "├", "(", "Ç", "φ", "á", "Ç", "└", "»", " ", " "}},
      {"cut off by the left edge of a field",
       {{0, 0x17, "p:"},
        {2, 0x17,
         "\x82\xac"
         "x" +
             blanks,
         false, "\xe2"}},
       {"p", ":", " ", " ", "x", " ", " ", " ", " ", " ", " ", " "}},
      {"continuing no character at the start of a field",
       {{0, 0x17, "\x97\xa5"}, {2, 0x17, "\xa9" + blanks, false, "\xc3\xa9"}},
       {"ù", "Ñ", "⌐", " ", " ", " ", " ", " ", " ", " ", " ", " "}},
      {"a cut that continues no character: glyphs",
       {{0, 0x17, "\x82\xac" + blanks, false, "\xe2\x41"}},
       {"é", "¼", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "}},
      {"cut off by the left edge of the screen",
       {{-1, 0x17, "\xe6\x97\xa5x" + blanks}},
       {" ", " ", "x", " ", " ", " ", " ", " ", " ", " ", " ", " "}},
      {"cut off by the right edge of a field",
       {{0, 0x17, "ab\xe2\x82"}, {4, 0x17, "|" + blanks}},
       {"a", "b", " ", " ", "|", " ", " ", " ", " ", " ", " ", " "}},
      {"cut off by the right edge of the screen",
       {{0, 0x17, blanks}, {9, 0x17, "a\xe6\x97"}},
       {" ", " ", " ", " ", " ", " ", " ", " ", " ", "a", " ", " "}},
      {"a mark boundary inside a character",
       {{0, 0x17, "a\xe2\x82"},
        {3, 0x71,
         "\xac"
         "b",
         false, "a\xe2\x82"},
        {5, 0x17, blanks, false,
         "a\xe2\x82\xac"
         "b"}},
       {"a", "€", " ", " ", "b", " ", " ", " ", " ", " ", " ", " "},
       {1, 1, 1, 7, 7, 1}},
      {"a mark boundary inside a wide character",
       {{0, 0x17, "\xe6"},
        {1, 0x71, "\x97\xa5", false, "\xe6"},
        {3, 0x17, blanks, false, "\xe6\x97\xa5"}},
       {"日", "", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "},
       {1, 1, 7, 1}},
      {"overwriting part of a character cuts the rest off",
       {{0, 0x17, "\xe6\x97\xa5\xc3\xa9" + blanks}, {1, 0x17, "x"}, {3, 0x17, "y"}},
       {" ", "x", " ", "y", " ", " ", " ", " ", " ", " ", " ", " "}},
      {"line-drawing glyphs are never read as characters",
       {{0, 0x17, "\xda\xc4\xc4\xbf\xb3" + blanks, true}},
       {"┌", "─", "─", "┐", "│", " ", " ", " ", " ", " ", " ", " "}},
  };
  for (const DISPLAY_CASE& c : cases) {
    for (bool over_text : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (over_text ? ", over text" : ""));
      const std::vector<SCREEN_CELL> cells = shown_row(c.runs, over_text);
      for (size_t col = 0; col < c.cells.size(); ++col) {
        EXPECT_EQ(cells[col].text, c.cells[col]) << "column " << col;
      }
      for (size_t col = 0; col < c.backgrounds.size(); ++col) {
        EXPECT_EQ(windows_colour(cells[col].bg), c.backgrounds[col]) << "column " << col;
      }
    }
  }
}

TEST(TerminalLayer, TheCursorSitsOnTheCellOfItsByteWithinACharacter) {
  ASSERT_TRUE(adopt_utf8_character_type());
  for (int col = 0; col < 6; ++col) {
    PTY_TERMINAL terminal(emulator(1, 12));
    SCREEN_SHADOW shadow(1, 12, TERMINAL_STYLE{});
    shadow.put(0, 0, 0x17,
               "\xe6\x97\xa5\xc3\xa9"
               "x");
    shadow.set_cursor(0, col);
    std::string out;
    shadow.render(out);
    terminal.show(out);
    EXPECT_EQ(terminal.cursor().col, col);
  }
}

TEST(TerminalLayer, TitleShowsEveryByteAsAGlyph) {
  PTY_TERMINAL terminal(probe({"title"}));
  ASSERT_TRUE(terminal.wait_for_text("ready"));
  std::string expected;
  for (int byte = 1; byte < 256; ++byte) expected += glyph(static_cast<uint8_t>(byte));
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.title() == expected; }))
      << terminal.title();
  EXPECT_TRUE(terminal.other_osc_commands().empty());
}

TEST(TerminalLayer, KeysArriveAsWindowsKeyEventsInEveryEncoding) {
  struct CASE {
    const char* key;
    KEY_ENCODING encoding;
    const char* event;
  };
  const CASE cases[] = {
      {"Ctrl+c", KEY_ENCODING::LEGACY, "key vk=43 ch=03 st=008"},  // no SIGINT in raw mode
      {"Ctrl+z", KEY_ENCODING::LEGACY, "key vk=5A ch=1A st=008"},
      {"Ctrl+\\", KEY_ENCODING::LEGACY, "key vk=DC ch=1C st=008"},
      {"Ctrl+s", KEY_ENCODING::LEGACY, "key vk=53 ch=13 st=008"},
      {"Escape", KEY_ENCODING::LEGACY, "key vk=1B ch=1B st=000"},
      {"Alt+x", KEY_ENCODING::LEGACY, "key vk=58 ch=78 st=002"},
      {"Alt+X", KEY_ENCODING::LEGACY, "key vk=58 ch=78 st=002"},  // the X key, no Shift
      {"Alt+Shift+X", KEY_ENCODING::LEGACY, "key vk=58 ch=58 st=012"},
      {"Ctrl+PgUp", KEY_ENCODING::LEGACY, "key vk=21 ch=00 st=108"},
      {"Keypad+", KEY_ENCODING::LEGACY, "key vk=6B ch=2B st=000"},
      {"Ctrl+Tab", KEY_ENCODING::MODIFY_OTHER_KEYS, "key vk=09 ch=00 st=008"},
      {"Ctrl+Enter", KEY_ENCODING::KITTY, "key vk=0D ch=0A st=008"},
      {"Escape", KEY_ENCODING::KITTY, "key vk=1B ch=1B st=000"},
      {"é", KEY_ENCODING::LEGACY, "text 195 169"},
      {"日", KEY_ENCODING::KITTY, "text 230 151 165"},
  };
  PTY_TERMINAL terminal(probe());
  ASSERT_TRUE(terminal.wait_for_text("ready"));
  int row = 0;
  for (const CASE& c : cases) {
    ASSERT_TRUE(terminal.send_key(c.key, c.encoding)) << c.key;
    std::string line = std::to_string(row++) + " " + c.event;
    EXPECT_TRUE(terminal.wait_until([&] { return terminal.row_text(24).starts_with(line); }))
        << c.key << " in " << encoding_name(c.encoding) << ": " << terminal.row_text(24);
  }
  terminal.paste("\x1bw\r\n");
  EXPECT_TRUE(terminal.wait_for_text(std::to_string(row++) + " paste 27 119 13 10"))
      << "a paste is one text, an Escape in it too: " << terminal.screen_text();
  terminal.send("\x1b[<65;3;3M");
  EXPECT_TRUE(terminal.wait_for_text("wheel towards"));
}

TEST(TerminalLayer, SuspendHandsTheTerminalToAChildAndResumeTakesItBack) {
  PTY_TERMINAL terminal(probe_after_text());
  ASSERT_TRUE(terminal.wait_for_text("ready"));
  terminal.send("s");
  ASSERT_TRUE(terminal.wait_for_text("child runs"));
  EXPECT_EQ(terminal.modes_left_on(), std::vector<std::string>{});
  EXPECT_NE(terminal.screen_text().find("main screen text"), std::string::npos);
  terminal.send("\r");
  EXPECT_TRUE(
      terminal.wait_until([&] { return terminal.alternate_screen() && terminal.raw_mode(); }));
  EXPECT_TRUE(terminal.wait_for_text("ready")) << "the screen is drawn again";
  EXPECT_EQ(terminal.kitty_keyboard_depth(true), 1);
  terminal.send("x");
  EXPECT_TRUE(terminal.wait_for_text("1 key vk=58 ch=78")) << terminal.screen_text();
}

// SIGSTOP cannot be caught, so the terminal stays taken; a SIGTSTP hands it back and, here in a
// process group that nobody could continue, takes it again at once. Either way it is taken
// once, not twice.
TEST(TerminalLayer, StoppedAndContinuedItKeepsTheTerminalBalanced) {
  for (int signal_number : {SIGSTOP, SIGTSTP}) {
    SCOPED_TRACE(strsignal(signal_number));
    PTY_TERMINAL terminal(probe_after_text());
    ASSERT_TRUE(terminal.wait_for_text("ready"));
    terminal.send_signal(signal_number);
    terminal.send_signal(SIGCONT);
    terminal.send("x");
    EXPECT_TRUE(terminal.wait_for_text("0 key vk=58 ch=78"));
    EXPECT_TRUE(terminal.alternate_screen());
    EXPECT_TRUE(terminal.raw_mode());
    EXPECT_EQ(terminal.kitty_keyboard_depth(true), 1);
    terminal.send("q");
    ASSERT_TRUE(terminal.wait_for_exit());
    expect_handed_back(terminal);
  }
}

TEST(TerminalLayer, ResizeArrivesAsOneSizeEvent) {
  PTY_TERMINAL terminal(probe());
  ASSERT_TRUE(terminal.wait_for_text("ready"));
  terminal.resize(30, 100);
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(29).starts_with("0 size 30x100");
  })) << terminal.screen_text();
  terminal.resize(20, 60);
  terminal.resize(22, 70);
  EXPECT_TRUE(terminal.wait_for_text("size 22x70")) << terminal.screen_text();
}

// The address sanitizer's own crash handlers would otherwise report and end the program.
const std::string OWN_CRASH_HANDLERS =
    "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";

// Every signal whose default ends the program, sent by another program, hands the terminal back
// and ends it by that signal once the input has ended, so that the program keeps what it must
// (the probe makes its kept file then): the crash signals too, which tell of no fault when they
// are sent.
TEST(TerminalLayer, EveryFatalSignalSentHandsTheTerminalBackAndEndsTheProgram) {
  const int cases[] = {
      SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,   SIGALRM,  SIGPIPE,
      SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMAX,
      SIGSEGV, SIGABRT,   SIGBUS,  SIGFPE,  SIGILL,  SIGSYS,    SIGTRAP,
  };
  const std::filesystem::path kept_file =
      std::filesystem::temp_directory_path() / ("tazel-probe-kept-" + std::to_string(getpid()));
  for (const int signal_number : cases) {
    SCOPED_TRACE(strsignal(signal_number));
    std::filesystem::remove(kept_file);
    PTY_TERMINAL terminal(
        probe_after_text({"PROBE_KEPT_FILE=" + kept_file.string(), OWN_CRASH_HANDLERS}));
    ASSERT_TRUE(terminal.wait_for_text("ready"));
    terminal.send_signal(signal_number);
    std::optional<int> status = terminal.wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal_number) << *status;
    expect_handed_back(terminal);
    EXPECT_TRUE(std::filesystem::exists(kept_file));
  }
  std::filesystem::remove(kept_file);
}

// A fault of the program's own hands the terminal back at once and ends it by its signal,
// keeping nothing: a stack overflow too, whose handler has a stack of its own.
TEST(TerminalLayer, AFaultHandsTheTerminalBackAtOnce) {
  const struct {
    std::string kind;
    int signal_number;
  } cases[] = {{"segv", SIGSEGV}, {"abort", SIGABRT}, {"overflow", SIGSEGV}};
  const std::filesystem::path kept_file =
      std::filesystem::temp_directory_path() / ("tazel-probe-kept-" + std::to_string(getpid()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::filesystem::remove(kept_file);
    PTY_TERMINAL terminal(probe_after_text(
        {"PROBE_KEPT_FILE=" + kept_file.string(), "PROBE_FAULT=" + c.kind, OWN_CRASH_HANDLERS}));
    ASSERT_TRUE(terminal.wait_for_text("ready"));
    terminal.send("f");
    std::optional<int> status = terminal.wait_for_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal_number) << *status;
    expect_handed_back(terminal);
    EXPECT_FALSE(std::filesystem::exists(kept_file));
  }
}

// A crash while a file is replaced removes the temporary file the replacement was writing.
TEST(TerminalLayer, ACrashDuringASaveLeavesNoTemporaryFileBehind) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tazel-probe-save-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  write_file(folder / "f.txt", "original");
  PTY_TERMINAL terminal(probe_after_text(
      {"PROBE_SAVE_FILE=" + (folder / "f.txt").string(), "PROBE_FAULT=segv", OWN_CRASH_HANDLERS}));
  ASSERT_TRUE(terminal.wait_for_text("ready"));
  terminal.send("w");
  ASSERT_TRUE(terminal.wait_for_text("ch=77"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            2)
      << "the file and its unfinished replacement";
  terminal.send("f");
  ASSERT_TRUE(terminal.wait_for_exit());
  expect_handed_back(terminal);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"f.txt"});
  EXPECT_EQ(read_file(folder / "f.txt"), "original");
  std::filesystem::remove_all(folder);
}

TEST(TerminalLayer, WithoutUtf8PrintableAsciiAndAStandIn) {
  PTY_TERMINAL terminal(probe({}, {"LANG=C"}));
  // The cursor is placed last, once everything else is drawn.
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(0).starts_with("ready") && terminal.cursor().row == 20 &&
           terminal.cursor().col == 5;
  }));
  EXPECT_EQ(terminal.cell(3, 2).text, "A");
  EXPECT_EQ(terminal.cell(7, 5).text, "?") << "0xC4";
  EXPECT_EQ(terminal.cell(1, 28).text, "?") << "0x1B";
  EXPECT_EQ(terminal.cell(12, 1).text, "?") << "no UTF-8";
  expect_frame(terminal);
}

TEST(TerminalLayer, LinuxConsoleGetsNoAlternateScreenOrTitle) {
  PTY_TERMINAL terminal(probe({"title"}, {"TERM=linux"}));
  ASSERT_TRUE(terminal.wait_for_text("ready"));
  EXPECT_FALSE(terminal.alternate_screen());
  EXPECT_FALSE(terminal.mouse_reporting());
  EXPECT_FALSE(terminal.focus_reporting());
  EXPECT_EQ(terminal.kitty_keyboard_depth(false), 0);
  EXPECT_EQ(terminal.title(), "");
  terminal.send("q");
  ASSERT_TRUE(terminal.wait_for_exit());
  EXPECT_FALSE(terminal.raw_mode());
  EXPECT_EQ(terminal.screen_text().find("ready"), std::string::npos) << "cleared on exit";
}

// The harness itself: a long title that reaches it in two reads is still seen whole.
TEST(PtyTerminal, ATitleSplitBetweenTwoWritesArrivesWhole) {
  const std::string head(150, 'a');
  const std::string tail(150, 'b');
  PTY_OPTIONS options;
  options.command = {"/bin/sh", "-c",
                     "printf '\\033]2;" + head + "'; sleep 0.3; printf '" + tail + "\\a'; sleep 5"};
  PTY_TERMINAL terminal(options);
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.title() == head + tail; }))
      << terminal.title();
  EXPECT_EQ(terminal.other_osc_commands(), std::vector<int>{});
}

}  // namespace
}  // namespace tazel
