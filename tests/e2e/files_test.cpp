// The real tazel in a pseudo-terminal with real files: a file's rows, location and title, saving,
// search and replace, files whose bytes or whose name hold every value, each byte shown as one
// code page 437 glyph and none of them reaching the terminal as a control, and the help box
// framed over a file.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pty_terminal.h"
#include "scratch_home.h"
#include "support/file_bytes.h"

namespace tazel {
namespace {

namespace fs = std::filesystem;

// Code page 437 as the screen must show it, sixteen bytes a line; 0x00 and 0xFF are blanks.
constexpr std::string_view CP437_ROWS[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno",  "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  "áíóúñÑªº¿⌐¬½¼¡«»",  "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  "αßΓπΣσµτΦΘΩδ∞φε∩",  "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ",
};

// The glyph of each byte, as UTF-8, taken from the table above.
std::vector<std::string> glyph_table() {
  std::vector<std::string> glyphs;
  for (std::string_view row : CP437_ROWS) {
    for (std::size_t i = 0; i < row.size();) {
      std::size_t length = 1;
      while (i + length < row.size() && (row[i + length] & 0xC0) == 0x80) ++length;
      glyphs.emplace_back(row.substr(i, length));
      i += length;
    }
  }
  return glyphs;
}

// The title shows every byte through the table.
std::string glyphs_of(std::string_view bytes) {
  static const std::vector<std::string> table = glyph_table();
  std::string out;
  for (unsigned char byte : bytes) out += table.at(byte);
  return out;
}

// The screen's cells do too, except that a cell given the byte 0x1F shows a blank.
std::string screen_glyphs_of(std::string_view bytes) {
  std::string cells(bytes);
  std::replace(cells.begin(), cells.end(), '\x1F', ' ');
  return glyphs_of(cells);
}

// The bytes first to last, in order.
std::string bytes(int first, int last) {
  std::string out;
  for (int byte = first; byte <= last; ++byte) out += static_cast<char>(byte);
  return out;
}

// A scratch folder per test that is also home and holds the settings, so runs stay apart.
class FilesInTerminal : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(glyph_table().size(), 256u); }

  PTY_OPTIONS editing(const std::string& name, int cols = 80) const {
    PTY_OPTIONS o;
    o.command = {"/bin/sh", "-c", std::string("echo main screen text; exec \"$0\" \"$1\""),
                 TAZEL_BINARY, name};
    o.environment = home_.environment();
    o.rows = 25;
    o.cols = cols;
    o.directory = folder_.string();
    return o;
  }

  void write(const std::string& name, std::string_view contents) const {
    write_file(folder_ / name, contents);
  }

  // The location field: the rightmost 25 columns of the bottom row.
  static std::string location(PTY_TERMINAL& terminal) {
    return terminal.row_text(terminal.rows() - 1).substr(terminal.cols() - 25);
  }

  // A row as the screen shows it: the glyphs of the text, then blanks to the right edge.
  static std::string shown_row(std::string_view text, int cols) {
    return screen_glyphs_of(text) + std::string(cols - text.size(), ' ');
  }

  // Everything the editor took over is still in force, and it asked the terminal for nothing:
  // no title of its own choosing, no clipboard, no hyperlink.
  static void expect_terminal_untouched(PTY_TERMINAL& terminal) {
    EXPECT_TRUE(terminal.alternate_screen());
    EXPECT_TRUE(terminal.raw_mode());
    EXPECT_TRUE(terminal.cursor().visible);
    EXPECT_TRUE(terminal.mouse_reporting());
    EXPECT_TRUE(terminal.focus_reporting());
    EXPECT_TRUE(terminal.bracketed_paste());
    EXPECT_EQ(terminal.kitty_keyboard_depth(true), 1);
    EXPECT_EQ(terminal.kitty_keyboard_depth(false), 0);
    EXPECT_TRUE(terminal.other_osc_commands().empty()) << "clipboard, hyperlink or other OSC";
  }

  static void quit_and_expect_handed_back(PTY_TERMINAL& terminal) {
    ASSERT_TRUE(terminal.send_key("Alt+x"));
    std::optional<int> status = terminal.wait_for_exit();
    ASSERT_TRUE(status) << terminal.screen_text();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(terminal.modes_left_on(), std::vector<std::string>{});
    EXPECT_NE(terminal.screen_text().find("main screen text"), std::string::npos);
  }

  // A file of its own for each run, so that none finds the cursor where another left it.
  void show_help_and_leave(const std::string& locale, const std::string& name) {
    write(name, "first row\nsecond row\nthird\n");
    PTY_OPTIONS options = editing(name);
    options.environment.push_back(locale);
    PTY_TERMINAL terminal(options);
    ASSERT_TRUE(terminal.wait_until([&] {
      return location(terminal) == " line: 1    col: 1       ";
    })) << terminal.screen_text();
    ASSERT_TRUE(terminal.send_key("Down"));
    ASSERT_TRUE(terminal.send_key("Right"));
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.cursor().col == 1; }));

    ASSERT_TRUE(terminal.send_key("F1"));
    const auto across = [](int count) {
      std::string line;
      for (int i = 0; i < count; ++i) line += "─";
      return line;
    };
    const std::vector<std::string> help_rows = {
        "s┌" + across(34) + " help " + across(35) + "┐  ",
        "t│" + std::string(75, ' ') + "│  ",
        " │what makes tazel a great editor?" + std::string(43, ' ') + "│  ",
    };
    const std::string rule_row = " │" + across(15) + std::string(60, ' ') + "│  ";
    const std::string bottom_row = " └" + across(75) + "┘  ";
    const auto help_shown = [&] {
      return terminal.row_text(1) == help_rows[0] && terminal.row_text(2) == help_rows[1] &&
             terminal.row_text(3) == help_rows[2] && terminal.row_text(15) == rule_row &&
             terminal.row_text(22) == bottom_row && !terminal.cursor().visible;
    };
    EXPECT_TRUE(terminal.wait_until(help_shown)) << terminal.screen_text();
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(terminal.row_text(row), help_rows[row - 1]);
    EXPECT_EQ(terminal.row_text(15), rule_row);
    EXPECT_EQ(terminal.row_text(22), bottom_row);
    EXPECT_FALSE(terminal.cursor().visible);
    const SCREEN_CELL text = terminal.cell(3, 2);
    EXPECT_EQ(windows_colour(text.fg), 15);
    EXPECT_EQ(windows_colour(text.bg), 2) << "bright white on green";
    EXPECT_EQ(windows_colour(terminal.cell(3, 78).bg), 0) << "the shadow";
    EXPECT_EQ(windows_colour(terminal.cell(23, 2).bg), 0) << "the shadow";

    ASSERT_TRUE(terminal.send_key("Escape"));
    const std::vector<std::string> file_rows = {"first row", "second row", "third"};
    const auto file_shown = [&] {
      for (int row = 0; row < 24; ++row) {
        const std::string text = row < 3 ? file_rows[static_cast<std::size_t>(row)] : "";
        if (terminal.row_text(row) != shown_row(text, 80)) return false;
      }
      return terminal.cursor().visible && terminal.cursor().row == 1 && terminal.cursor().col == 1;
    };
    EXPECT_TRUE(terminal.wait_until(file_shown)) << terminal.screen_text();
    EXPECT_EQ(location(terminal), " line: 2    col: 2       ");
    expect_terminal_untouched(terminal);
    quit_and_expect_handed_back(terminal);
  }

  SCRATCH_HOME home_;
  const fs::path& folder_ = home_.path();
};

TEST_F(FilesInTerminal, ShowsTheFileWithItsLocationAndTitleAndSavesTheChange) {
  write("notes.txt", "first row\nsecond row\nthird\n");
  PTY_TERMINAL terminal(editing("notes.txt"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return location(terminal) == " line: 1    col: 1       ";
  })) << terminal.screen_text();
  EXPECT_EQ(terminal.row_text(0), shown_row("first row", 80));
  EXPECT_EQ(terminal.row_text(1), shown_row("second row", 80));
  EXPECT_EQ(terminal.row_text(2), shown_row("third", 80));
  EXPECT_EQ(terminal.row_text(3), shown_row("", 80));
  EXPECT_TRUE(terminal.row_text(24).starts_with("tazel v4.00"));
  EXPECT_EQ(terminal.cursor().row, 0);
  EXPECT_EQ(terminal.cursor().col, 0);
  EXPECT_EQ(terminal.title(), "notes.txt - tazel");

  terminal.send("x");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.title() == "notes.txt* - tazel"; }))
      << terminal.title();
  EXPECT_TRUE(
      terminal.wait_until([&] { return location(terminal) == " line: 1    col: 2       "; }));
  EXPECT_EQ(terminal.row_text(0), shown_row("xfirst row", 80));

  ASSERT_TRUE(terminal.send_key("Ctrl+s"));
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.title() == "notes.txt - tazel"; }))
      << terminal.title();
  EXPECT_TRUE(terminal.wait_for_text("save successful"));
  EXPECT_EQ(read_file(folder_ / "notes.txt"), "xfirst row\nsecond row\nthird\n");
  expect_terminal_untouched(terminal);
  quit_and_expect_handed_back(terminal);
}

TEST_F(FilesInTerminal, TheProgressTextIsOnTheTerminalWhileTheSaveRuns) {
  write("notes.txt", "first row\n");
  PTY_TERMINAL terminal(editing("notes.txt"));
  ASSERT_TRUE(
      terminal.wait_until([&] { return location(terminal) == " line: 1    col: 1       "; }));
  terminal.send("x");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.title() == "notes.txt* - tazel"; }));
  terminal.watch([&] { return terminal.row_text(24).starts_with("saving...  "); });
  ASSERT_TRUE(terminal.send_key("Ctrl+s"));
  ASSERT_TRUE(terminal.wait_for_text("save successful"));
  EXPECT_TRUE(terminal.watched()) << "saving... was never on the terminal";
  quit_and_expect_handed_back(terminal);
}

TEST_F(FilesInTerminal, AWindowReportedAsHugeCostsNoMoreThanTheLargestScreen) {
  write("notes.txt", "first row\n");
  PTY_TERMINAL terminal(editing("notes.txt"));
  ASSERT_TRUE(
      terminal.wait_until([&] { return location(terminal) == " line: 1    col: 1       "; }));
  // The emulator stays 25 x 80; the title tells that the editor drew its screen after the key.
  terminal.report_size(65535, 65535);
  terminal.send("x");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.title() == "notes.txt* - tazel"; }));
  terminal.resize(25, 80);
  ASSERT_TRUE(terminal.wait_until([&] {
    return location(terminal) == " line: 1    col: 2       ";
  })) << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("Ctrl+s"));
  ASSERT_TRUE(terminal.wait_for_text("save successful"));
  EXPECT_EQ(read_file(folder_ / "notes.txt"), "xfirst row\n");
  // The editor's peak memory stays far below the 4 billion cells of the window it was told of.
  const std::string status = read_file("/proc/" + std::to_string(terminal.pid()) + "/status");
  const std::size_t peak = status.find("VmHWM:");
  ASSERT_NE(peak, std::string::npos);
  EXPECT_LT(std::stoul(status.substr(peak + 6)), 512ul * 1024) << "kB";
  quit_and_expect_handed_back(terminal);
}

TEST_F(FilesInTerminal, EveryByteOfAFileShowsAsOneGlyphAndNoneActsOnTheTerminal) {
  // Bytes 0 to 255 in rows of 32; the LF at 0x0A and the CR at 0x0D end rows of their own.
  std::string contents;
  for (int first = 0; first < 0x100; first += 32) contents += bytes(first, first + 31) + "\n";
  // Sequences that would set the title, the clipboard, a hyperlink, leave the alternate screen,
  // clear it or hide the cursor, in their 7-bit and 8-bit forms.
  const std::vector<std::string> sequences = {
      "\x1b]0;evil\x07\x1b]2;evil\x1b\\",
      "\x1b]52;c;aGVsbG8=\x07",
      "\x1b]8;;http://example.com\x1b\\link\x1b]8;;\x1b\\",
      "\x1b[?1049l\x1b[2J\x1b[?25l\x1b[H",
      "\x9b?1049l\x9d"
      "0;evil\x9c\x90q\x9c",
  };
  for (const std::string& sequence : sequences) contents += sequence + "\n";
  write("bytes.bin", contents);

  PTY_TERMINAL terminal(editing("bytes.bin"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return location(terminal) == " line: 1    col: 1       ";
  })) << terminal.screen_text();
  std::vector<std::string> rows = {bytes(0x00, 0x09), bytes(0x0B, 0x0C), bytes(0x0E, 0x1F)};
  for (int first = 0x20; first < 0x100; first += 32) rows.push_back(bytes(first, first + 31));
  rows.insert(rows.end(), sequences.begin(), sequences.end());
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // Bytes that continue no character show their glyphs at the start of a row too.
    EXPECT_EQ(terminal.row_text(static_cast<int>(row)), shown_row(rows[row], 80)) << "row " << row;
  }
  for (int col = 0; col < 80; ++col) {
    EXPECT_EQ(windows_colour(terminal.cell(0, col).bg), 1) << "text colour, column " << col;
  }
  EXPECT_EQ(terminal.cursor().row, 0);
  EXPECT_EQ(terminal.cursor().col, 0);
  EXPECT_EQ(terminal.title(), "bytes.bin - tazel");
  expect_terminal_untouched(terminal);
  quit_and_expect_handed_back(terminal);
}

TEST_F(FilesInTerminal, ANameHoldingEveryByteShowsAsOneGlyphPerByteAndSavesUnderThatName) {
  const std::string name = bytes(1, '/' - 1) + bytes('/' + 1, 0xFF);
  write(name, "inside\n");
  // Wide enough for the whole path in the message field.
  const int cols = 420;
  PTY_TERMINAL terminal(editing(name, cols));
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(0) == shown_row("inside", cols);
  })) << terminal.screen_text();
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.title() == glyphs_of(name) + " - tazel"; }))
      << terminal.title();

  ASSERT_TRUE(terminal.send_key("Alt+f"));
  const std::string path = (folder_ / name).string();
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(24).starts_with(screen_glyphs_of(path) + " ");
  })) << terminal.row_text(24);

  terminal.send("x");
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.title() == glyphs_of(name) + "* - tazel";
  })) << terminal.title();
  ASSERT_TRUE(terminal.send_key("Ctrl+s"));
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.title() == glyphs_of(name) + " - tazel"; }))
      << terminal.title();
  EXPECT_EQ(read_file(folder_ / name), "xinside\n");
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{name}) << "saved under no other name";
  expect_terminal_untouched(terminal);
  quit_and_expect_handed_back(terminal);
}

TEST_F(FilesInTerminal, AFoundMatchIsShownSelectedWithTheCursorAtItsStart) {
  write("notes.txt", "alpha beta gamma\nbeta again\n");
  PTY_TERMINAL terminal(editing("notes.txt"));
  ASSERT_TRUE(
      terminal.wait_until([&] { return location(terminal) == " line: 1    col: 1       "; }));
  ASSERT_TRUE(terminal.send_key("Alt+s"));
  ASSERT_TRUE(terminal.wait_for_text("find: ")) << terminal.screen_text();
  terminal.send("GAMMA");
  ASSERT_TRUE(terminal.send_key("Enter"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(24).starts_with("search complete") &&
           location(terminal) == " line: 1    col: 12      ";
  })) << terminal.screen_text();
  // The mark colour of the colour setting 0x1F is bright blue on white (0x79).
  for (int col = 0; col < 20; ++col) {
    const bool selected = col >= 11 && col < 16;
    EXPECT_EQ(windows_colour(terminal.cell(0, col).bg), selected ? 7 : 1) << "column " << col;
    EXPECT_EQ(windows_colour(terminal.cell(0, col).fg), selected ? 9 : 15) << "column " << col;
  }
  EXPECT_EQ(terminal.cursor().row, 0);
  EXPECT_EQ(terminal.cursor().col, 11);
  quit_and_expect_handed_back(terminal);
}

TEST_F(FilesInTerminal, ReplacingEveryOccurrenceShowsTheCountAndSavesTheBytes) {
  write("data.txt", "one two one\r\nx\xE9one\r\n\r\ngone\xFF");
  PTY_TERMINAL terminal(editing("data.txt"));
  ASSERT_TRUE(
      terminal.wait_until([&] { return location(terminal) == " line: 1    col: 1       "; }));
  ASSERT_TRUE(terminal.send_key("F6"));
  ASSERT_TRUE(terminal.wait_for_text("find: ")) << terminal.screen_text();
  terminal.send("one");
  ASSERT_TRUE(terminal.send_key("Enter"));
  ASSERT_TRUE(terminal.wait_for_text("replacement: ")) << terminal.screen_text();
  terminal.send("1");
  ASSERT_TRUE(terminal.send_key("Enter"));
  ASSERT_TRUE(terminal.wait_for_text("change [yes|no|gobal|one]? ")) << terminal.screen_text();
  terminal.send("g");
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(24).starts_with("4 occurrences changed ");
  })) << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("Ctrl+s"));
  ASSERT_TRUE(terminal.wait_for_text("save successful")) << terminal.screen_text();
  EXPECT_EQ(read_file(folder_ / "data.txt"),
            "1 two 1\r\nx\xE9"
            "1\r\n\r\ng1\xFF");
  quit_and_expect_handed_back(terminal);
}

// Under a UTF-8 locale a character of several bytes is one unit: Backspace after a typed one
// and Delete on one in the file each take all of its bytes.
TEST_F(FilesInTerminal, BackspaceAndDeleteTakeWholeCharactersUnderAUtf8Locale) {
  struct CASE {
    const char* name;
    std::string_view contents;
    std::string_view typed;
    const char* key;
    std::string_view saved;
  };
  for (const CASE& c :
       {CASE{"typed.txt", "", "caf\xc3\xa9", "Backspace", "caf"},
        CASE{"kanji.txt", "\xe6\x97\xa5\xe6\x9c\xac", "", "Delete", "\xe6\x9c\xac"}}) {
    write(c.name, c.contents);
    PTY_OPTIONS options = editing(c.name);
    options.environment.push_back("LC_ALL=C.UTF-8");
    PTY_TERMINAL terminal(options);
    ASSERT_TRUE(
        terminal.wait_until([&] { return location(terminal) == " line: 1    col: 1       "; }));
    terminal.send(c.typed);
    ASSERT_TRUE(terminal.wait_until([&] {
      return location(terminal).starts_with(" line: 1    col: " +
                                            std::to_string(c.typed.size() + 1));
    })) << terminal.screen_text();
    ASSERT_TRUE(terminal.send_key(c.key));
    ASSERT_TRUE(terminal.wait_until([&] {
      return terminal.title() == std::string(c.name) + "* - tazel";
    })) << c.name;
    ASSERT_TRUE(terminal.send_key("Ctrl+s"));
    ASSERT_TRUE(terminal.wait_for_text("save successful")) << terminal.screen_text();
    EXPECT_EQ(read_file(folder_ / c.name), c.saved) << c.name;
    quit_and_expect_handed_back(terminal);
  }
}

// Under a UTF-8 locale a byte that continues no character shows its glyph wherever it stands,
// a character of no width (a variation selector) shows blanks, and one that the view's left
// edge cuts shows blanks too.
TEST_F(FilesInTerminal, StrayBytesShowAsGlyphsAndCharactersOfNoWidthAsBlanks) {
  const std::string cut_row = std::string(20, 'a') + "\xe6\x97\xa5" + std::string(68, 'z');
  write("text.txt", "\x97\xa5 stray\n\xe2\x9d\xa4\xef\xb8\x8f heart\n" + cut_row + "\n");
  PTY_OPTIONS options = editing("text.txt");
  options.environment.push_back("LC_ALL=C.UTF-8");
  PTY_TERMINAL terminal(options);
  ASSERT_TRUE(terminal.wait_until([&] {
    return location(terminal) == " line: 1    col: 1       ";
  })) << terminal.screen_text();
  EXPECT_EQ(terminal.row_text(0), shown_row("\x97\xa5 stray", 80));
  EXPECT_EQ(terminal.row_text(1), "\xe2\x9d\xa4      heart" + std::string(68, ' '));
  ASSERT_TRUE(terminal.send_key("Down"));
  ASSERT_TRUE(terminal.send_key("Down"));
  ASSERT_TRUE(terminal.send_key("End"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return location(terminal).starts_with(" line: 3    col: 92");
  })) << terminal.screen_text();
  // The view starts at the second byte of the character.
  EXPECT_EQ(terminal.row_text(2), "  " + std::string(68, 'z') + std::string(10, ' '));
  quit_and_expect_handed_back(terminal);
}

// A terminal has no window menu of the editor's: the help's row for Alt+Space is blank there.
TEST_F(FilesInTerminal, TheHelpNamesNoWindowMenu) {
  write("short.txt", "text\n");
  PTY_TERMINAL terminal(editing("short.txt"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return location(terminal) == " line: 1    col: 1       ";
  })) << terminal.screen_text();
  ASSERT_TRUE(terminal.send_key("F1"));
  for (int page = 0; page < 8; ++page) ASSERT_TRUE(terminal.send_key("PgDn"));
  int version_row = -1;
  ASSERT_TRUE(terminal.wait_until([&] {
    for (int row = 1; row < 24; ++row) {
      if (terminal.row_text(row).find("│Alt V          - show version") != std::string::npos) {
        version_row = row;
      }
    }
    return version_row > 1;
  })) << terminal.screen_text();
  std::string above = terminal.row_text(version_row - 1);
  std::erase(above, ' ');
  EXPECT_EQ(above, "││") << terminal.screen_text();
  EXPECT_EQ(terminal.screen_text().find("Properties"), std::string::npos);
  ASSERT_TRUE(terminal.send_key("Escape"));
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(0) == shown_row("text", 80); }));
  quit_and_expect_handed_back(terminal);
}

// Opening a pipe that nobody writes would wait for a writer for ever; it is refused instead,
// and saving over it is refused too.
TEST_F(FilesInTerminal, APipeIsNotReadAndTheEditorStaysResponsive) {
  ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  PTY_TERMINAL terminal(editing("pipe"));
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(24).starts_with("1 file could not be loaded");
  })) << terminal.screen_text();
  terminal.send("x");
  ASSERT_TRUE(terminal.send_key("Ctrl+s"));
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.row_text(24).starts_with(
        "file was not read in full, save it under another name");
  })) << terminal.row_text(24);
  ASSERT_TRUE(terminal.send_key("Alt+x"));
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(24).starts_with("save 1"); }));
  terminal.send("n");
  std::optional<int> status = terminal.wait_for_exit();
  ASSERT_TRUE(status) << terminal.screen_text();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(fs::is_fifo(folder_ / "pipe"));
}

// The help's frame is made of code page 437's line-drawing bytes, which the terminal shows as
// their box-drawing characters; closing it puts the file and its cursor back.
// Under a UTF-8 locale and without one, the frame and the help's rules are lines.
TEST_F(FilesInTerminal, F1ShowsTheHelpFramedWithBoxDrawingAndEscapeGivesTheFileBack) {
  show_help_and_leave("LC_ALL=C.UTF-8", "utf-8.txt");
  show_help_and_leave("LC_ALL=C", "c.txt");
}

}  // namespace
}  // namespace tazel
