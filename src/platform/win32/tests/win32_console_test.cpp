// Runs in a real console (under wine: inside a pseudo-terminal), which the tests drive and
// inspect through their own handles, beside the WIN32_CONSOLE under test.
#include "platform/win32/win32_console.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win32/cell_glyphs.h"
#include "platform/win32/console_control.h"
#include "platform/win32/windows_api.h"

namespace tazel {
namespace {

HANDLE open_console(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

struct CELLS {
  std::string text;
  std::vector<WORD> attributes;
};

class Win32Console : public ::testing::Test {
 protected:
  void SetUp() override {
    in = open_console("CONIN$");
    out = open_console("CONOUT$");
    ASSERT_NE(in, INVALID_HANDLE_VALUE);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    start = info();
    ASSERT_TRUE(GetConsoleMode(in, &start_mode));
    FlushConsoleInputBuffer(in);
  }

  // Every test leaves the console's geometry, colour and mode as it found them.
  void TearDown() override {
    SetConsoleScreenBufferSize(out, start.dwSize);
    SetConsoleWindowInfo(out, TRUE, &start.srWindow);
    SetConsoleTextAttribute(out, start.wAttributes);
    SetConsoleMode(in, start_mode);
    CloseHandle(in);
    CloseHandle(out);
  }

  CONSOLE_SCREEN_BUFFER_INFO info() const {
    CONSOLE_SCREEN_BUFFER_INFO now{};
    EXPECT_TRUE(GetConsoleScreenBufferInfo(out, &now));
    return now;
  }

  DWORD input_mode() const {
    DWORD mode = 0;
    EXPECT_TRUE(GetConsoleMode(in, &mode));
    return mode;
  }

  CONSOLE_CURSOR_INFO cursor() const {
    CONSOLE_CURSOR_INFO now{};
    EXPECT_TRUE(GetConsoleCursorInfo(out, &now));
    return now;
  }

  void write(SHORT row, SHORT col, WORD attribute, const std::string& text) const {
    std::vector<CHAR_INFO> cells(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      cells[i].Char.AsciiChar = text[i];
      cells[i].Attributes = attribute;
    }
    const auto length = static_cast<SHORT>(text.size());
    SMALL_RECT rect = {col, row, static_cast<SHORT>(col + length - 1), row};
    ASSERT_TRUE(WriteConsoleOutputA(out, cells.data(), {length, 1}, {0, 0}, &rect));
  }

  CELLS read(SHORT row, SHORT col, SHORT length) const {
    std::vector<CHAR_INFO> cells(static_cast<size_t>(length));
    SMALL_RECT rect = {col, row, static_cast<SHORT>(col + length - 1), row};
    EXPECT_TRUE(ReadConsoleOutputA(out, cells.data(), {length, 1}, {0, 0}, &rect));
    CELLS result;
    for (const CHAR_INFO& cell : cells) {
      result.text += cell.Char.AsciiChar;
      result.attributes.push_back(cell.Attributes);
    }
    return result;
  }

  std::wstring read_wide(SHORT row, SHORT col, SHORT length) const {
    std::vector<CHAR_INFO> cells(static_cast<size_t>(length));
    SMALL_RECT rect = {col, row, static_cast<SHORT>(col + length - 1), row};
    EXPECT_TRUE(ReadConsoleOutputW(out, cells.data(), {length, 1}, {0, 0}, &rect));
    std::wstring text;
    for (const CHAR_INFO& cell : cells) text += cell.Char.UnicodeChar;
    return text;
  }

  // Whether every cell of the buffer is a blank in the attribute.
  bool all_blank(WORD attribute) const {
    const CONSOLE_SCREEN_BUFFER_INFO now = info();
    for (SHORT row = 0; row < now.dwSize.Y; ++row) {
      const CELLS cells = read(row, 0, now.dwSize.X);
      if (cells.text != std::string(static_cast<size_t>(now.dwSize.X), ' ')) return false;
      for (WORD cell : cells.attributes) {
        if (cell != attribute) return false;
      }
    }
    return true;
  }

  SHORT window_rows() const {
    return static_cast<SHORT>(start.srWindow.Bottom - start.srWindow.Top + 1);
  }
  SHORT window_cols() const {
    return static_cast<SHORT>(start.srWindow.Right - start.srWindow.Left + 1);
  }

  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  CONSOLE_SCREEN_BUFFER_INFO start{};
  DWORD start_mode = 0;
};

bool same_rect(const SMALL_RECT& a, const SMALL_RECT& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// A window with 300 rows of scroll-back, scrolled away from the top: the editor works in a
// buffer of exactly the window's size, and afterwards the buffer, the window, the old text,
// the cursor, the colour and the input mode are all back.
TEST_F(Win32Console, TakesOverTheWindowAndHandsEverythingBack) {
  const SHORT rows = window_rows();
  const SHORT cols = window_cols();
  ASSERT_TRUE(SetConsoleScreenBufferSize(out, {cols, 300}));
  const SMALL_RECT scrolled = {0, 100, static_cast<SHORT>(cols - 1),
                               static_cast<SHORT>(100 + rows - 1)};
  ASSERT_TRUE(SetConsoleWindowInfo(out, TRUE, &scrolled));
  write(3, 2, 0x1E, "scroll-back text");
  write(102, 0, 0x4F, "text in the window");
  write(299, static_cast<SHORT>(cols - 8), 0x2A, "last row");
  ASSERT_TRUE(SetConsoleCursorPosition(out, {7, 105}));
  const CONSOLE_CURSOR_INFO half = {50, TRUE};
  ASSERT_TRUE(SetConsoleCursorInfo(out, &half));
  ASSERT_TRUE(SetConsoleTextAttribute(out, 0x2A));
  const DWORD user_mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                          ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;
  ASSERT_TRUE(SetConsoleMode(in, user_mode));
  const SMALL_RECT user_window = info().srWindow;

  {
    WIN32_CONSOLE console;
    const CONSOLE_SCREEN_BUFFER_INFO taken = info();
    EXPECT_EQ(taken.dwSize.X, cols);
    EXPECT_EQ(taken.dwSize.Y, rows);
    EXPECT_EQ(taken.srWindow.Top, 0);
    EXPECT_EQ(console.window_size(), (SCREEN_SIZE{.rows = rows, .cols = cols}));
    EXPECT_EQ(console.text_attribute(), 0x2A);
    const DWORD mode = input_mode();
    EXPECT_EQ(
        mode & (ENABLE_PROCESSED_INPUT | ENABLE_QUICK_EDIT_MODE | ENABLE_VIRTUAL_TERMINAL_INPUT),
        0u);
    EXPECT_EQ(mode & (ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT),
              ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT);
    EXPECT_EQ(mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_EXTENDED_FLAGS),
              ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_EXTENDED_FLAGS);

    EXPECT_TRUE(console.clear(0x1F));
    EXPECT_TRUE(console.put_cells(2, 0, 0x70, "the editor's own text"));
    EXPECT_TRUE(console.set_cursor_size(0));
    EXPECT_TRUE(console.set_cursor_position(1, 1));
  }

  const CONSOLE_SCREEN_BUFFER_INFO back = info();
  EXPECT_EQ(back.dwSize.X, cols);
  EXPECT_EQ(back.dwSize.Y, 300);
  EXPECT_TRUE(same_rect(back.srWindow, user_window));
  EXPECT_EQ(read(3, 2, 16).text, "scroll-back text");
  EXPECT_EQ(read(3, 2, 16).attributes, std::vector<WORD>(16, 0x1E));
  EXPECT_EQ(read(102, 0, 18).text, "text in the window");
  EXPECT_EQ(read(299, static_cast<SHORT>(cols - 8), 8).text, "last row");
  EXPECT_EQ(back.dwCursorPosition.X, 7);
  EXPECT_EQ(back.dwCursorPosition.Y, 105);
  EXPECT_EQ(back.wAttributes, 0x2A);
  EXPECT_EQ(cursor().dwSize, 50u);
  EXPECT_TRUE(cursor().bVisible);
  EXPECT_EQ(input_mode(), user_mode);
}

// The old cells no longer fit a window the user resized while editing: the screen is cleared
// in the colour found at start-up and the cursor put at the window's top-left corner.
TEST_F(Win32Console, AResizedWindowIsClearedInsteadOfRestored) {
  ASSERT_TRUE(SetConsoleTextAttribute(out, 0x1E));
  write(0, 0, 0x4F, "old text");
  {
    WIN32_CONSOLE console;
    EXPECT_TRUE(console.clear(0x70));
    EXPECT_TRUE(console.put_cells(1, 0, 0x70, "editing"));
    const SMALL_RECT smaller = {0, 0, static_cast<SHORT>(window_cols() - 11),
                                static_cast<SHORT>(window_rows() - 6)};
    ASSERT_TRUE(SetConsoleWindowInfo(out, TRUE, &smaller));
  }
  EXPECT_TRUE(all_blank(0x1E));
  const CONSOLE_SCREEN_BUFFER_INFO back = info();
  EXPECT_EQ(back.dwCursorPosition.X, back.srWindow.Left);
  EXPECT_EQ(back.dwCursorPosition.Y, back.srWindow.Top);
  EXPECT_EQ(back.wAttributes, 0x1E);
}

// Each byte is one cell, written as the character the console's code page has for it; the
// control bytes show their glyphs, so that a terminal behind the console (wine's) never gets
// them as controls, and NUL shows as a blank.
TEST_F(Win32Console, PutCellsWritesOneCellPerByte) {
  WIN32_CONSOLE console;
  const int last_row = window_rows() - 1;
  const int last_col = window_cols() - 1;
  const win32::CELL_GLYPHS glyphs = win32::cell_glyphs(GetConsoleOutputCP());
  struct CASE {
    std::string name;
    int row, col;
    uint16_t attribute;
    std::string bytes;
  };
  const std::vector<CASE> cases = {
      {"plain text", 0, 0, 0x1F, "hello"},
      {"line drawing and other high bytes", 1, 3, 0x3F, "\xC4\xB3\xDA\xBF\xC0\xD9\x82\xFF"},
      {"control bytes are cells too", 2, 0, 0x07,
       std::string("a\x01\x1B\x07\x1F"
                   "b\0c\x7F",
                   9)},
      {"a background colour with blink bit", 3, 10, 0xCE, "  x  "},
      {"up to the last column", last_row, last_col - 3, 0x4E, "edge"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(console.put_cells(c.row, c.col, c.attribute, c.bytes));
    const auto length = static_cast<SHORT>(c.bytes.size());
    const std::wstring shown =
        read_wide(static_cast<SHORT>(c.row), static_cast<SHORT>(c.col), length);
    std::wstring expected;
    for (char byte : c.bytes) expected += glyphs[static_cast<unsigned char>(byte)];
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(read(static_cast<SHORT>(c.row), static_cast<SHORT>(c.col), length).attributes,
              std::vector<WORD>(c.bytes.size(), c.attribute));
  }
  EXPECT_EQ(read_wide(0, 0, 5), L"hello");
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_TRUE(glyphs[byte] >= 0x20 && (glyphs[byte] < 0x7F || glyphs[byte] >= 0xA0)) << byte;
  }
  EXPECT_EQ(glyphs[0], L' ');
}

// Frames are drawn with code page 437's line-drawing glyphs whatever the console's code page.
TEST_F(Win32Console, PutGlyphsShowsCodePage437) {
  WIN32_CONSOLE console;
  EXPECT_TRUE(console.put_glyphs(0, 0, 0x1F, "\xC4\xB3\xDA\x01"));
  EXPECT_EQ(read_wide(0, 0, 4), L"\u2500\u2502\u250C\u263A");
}

TEST_F(Win32Console, PutCellsRefusesWhatCannotBeAddressed) {
  WIN32_CONSOLE console;
  write(0, 0, 0x07, "keep");
  EXPECT_TRUE(console.put_cells(0, 0, 0x1F, ""));
  EXPECT_FALSE(console.put_cells(-1, 0, 0x1F, "x"));
  EXPECT_FALSE(console.put_cells(0, -1, 0x1F, "x"));
  EXPECT_FALSE(console.put_cells(0, 0x7FFF, 0x1F, "xy"));
  EXPECT_FALSE(console.put_cells(0, 0, 0x1F, std::string(0x8000, 'x')));
  EXPECT_EQ(read(0, 0, 4).text, "keep");
}

TEST_F(Win32Console, ClearBlanksTheScreenInTheAttribute) {
  WIN32_CONSOLE console;
  write(2, 5, 0x07, "something");
  ASSERT_TRUE(SetConsoleCursorPosition(out, {5, 2}));
  EXPECT_TRUE(console.clear(0x5B));
  EXPECT_TRUE(all_blank(0x5B));
  const CONSOLE_SCREEN_BUFFER_INFO now = info();
  EXPECT_EQ(now.dwCursorPosition.X, now.srWindow.Left);
  EXPECT_EQ(now.dwCursorPosition.Y, now.srWindow.Top);
  EXPECT_EQ(now.wAttributes & 0xFF, 0x5B);
  EXPECT_EQ(console.text_attribute(), 0x5B);
}

TEST_F(Win32Console, CursorSizeZeroHidesAndOthersShow) {
  WIN32_CONSOLE console;
  struct CASE {
    int percent;
    DWORD size;
    bool visible;
  };
  for (const CASE c :
       {CASE{0, 1, false}, CASE{25, 25, true}, CASE{100, 100, true}, CASE{1, 1, true}}) {
    SCOPED_TRACE(c.percent);
    EXPECT_TRUE(console.set_cursor_size(c.percent));
    EXPECT_EQ(cursor().dwSize, c.size);
    EXPECT_EQ(cursor().bVisible != FALSE, c.visible);
  }
}

TEST_F(Win32Console, CursorStateRoundTrips) {
  WIN32_CONSOLE console;
  for (const CURSOR_STATE state :
       {CURSOR_STATE{4, 9, 100}, CURSOR_STATE{0, 0, 0}, CURSOR_STATE{2, 1, 25}}) {
    SCOPED_TRACE(testing::Message() << state.row << "," << state.col << " " << state.size);
    console.restore_cursor_state(state);
    EXPECT_EQ(console.cursor_state(), state);
    console.set_cursor_position(1, 2);
    console.set_cursor_size(50);
    console.restore_cursor_state(state);
    EXPECT_EQ(console.cursor_state(), state);
  }
}

TEST_F(Win32Console, SetsTheTitle) {
  WIN32_CONSOLE console;
  console.set_title("notes.txt - tazel");
  char title[64] = {};
  ASSERT_GT(GetConsoleTitleA(title, sizeof title), 0u);
  EXPECT_STREQ(title, "notes.txt - tazel");
  console.set_title("a\x1b]0;b\x07 - tazel");
  wchar_t wide[64] = {};
  ASSERT_GT(GetConsoleTitleW(wide, 64), 0u);
  EXPECT_STREQ(wide, L"a\u2190]0;b\u2022 - tazel") << "control bytes as their glyphs";
}

TEST_F(Win32Console, FramesAreDrawnWithLinesOnCodePage437) {
  WIN32_CONSOLE console;
  if (GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page is " << GetOEMCP();
  EXPECT_TRUE(console.can_draw_frames());
}

// Records go into the console's input queue as a keyboard and a window would put them there.
TEST_F(Win32Console, ReadEventSkipsRecordsThatAreNoEvents) {
  WIN32_CONSOLE console;
  std::vector<INPUT_RECORD> records(7);
  records[0].EventType = win32::MENU_RECORD;
  records[1].EventType = win32::KEY_RECORD;
  records[1].Event.KeyEvent = {TRUE, 1, 'X', 0x2D, {.AsciiChar = 'x'}, LEFT_ALT_PRESSED};
  records[2].EventType = win32::MOUSE_RECORD;
  records[2].Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
  records[3].EventType = win32::MOUSE_RECORD;
  records[3].Event.MouseEvent = {{3, 4}, 0xFF880000, 0, MOUSE_WHEELED};
  records[4].EventType = win32::WINDOW_SIZE_RECORD;
  records[4].Event.WindowBufferSizeEvent.dwSize = {90, 33};
  records[5].EventType = win32::FOCUS_RECORD;
  records[5].Event.FocusEvent.bSetFocus = TRUE;
  records[6].EventType = win32::KEY_RECORD;
  records[6].Event.KeyEvent = {TRUE, 1, VK_ESCAPE, 0x01, {.AsciiChar = 0}, 0};
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputA(in, records.data(), static_cast<DWORD>(records.size()), &written));
  ASSERT_EQ(written, records.size());

  const std::vector<INPUT_EVENT> expected = {
      KEY_EVENT{.down = true, .vk = 'X', .ch = 'x', .control_state = LEFT_ALT_PRESSED, .repeat = 1},
      WHEEL_EVENT{.towards_user = true},
      SIZE_EVENT{.rows = 33, .cols = 90},
      FOCUS_EVENT{.gained = true},
      KEY_EVENT{.down = true, .vk = VK_ESCAPE, .ch = 27, .control_state = 0, .repeat = 1},
  };
  for (const INPUT_EVENT& event : expected) EXPECT_EQ(console.read_event(), event);
}

// Where the console turns Ctrl+C into a control event although processed input is off (wine),
// the key comes back into the input, so that it copies; not while a child process reads it.
TEST_F(Win32Console, ACtrlCEventComesBackAsTheKey) {
  WIN32_CONSOLE console;
  win32::CONSOLE_CONTROL& control = win32::process_console_control();
  EXPECT_TRUE(win32::on_control_event(CTRL_C_EVENT, control));
  EXPECT_EQ(
      console.read_event(),
      INPUT_EVENT(KEY_EVENT{
          .down = true, .vk = 'C', .ch = 3, .control_state = LEFT_CTRL_PRESSED, .repeat = 1}));
  FlushConsoleInputBuffer(in);  // the key's release
  console.suspend();
  EXPECT_TRUE(win32::on_control_event(CTRL_C_EVENT, control));
  DWORD waiting = 0;
  ASSERT_TRUE(GetNumberOfConsoleInputEvents(in, &waiting));
  EXPECT_EQ(waiting, 0u) << "the child's own Ctrl+C";
  console.resume();
}

// The window is closing with unsaved changes: input ends, and the handler waits for the
// editor to say that it kept them.
TEST_F(Win32Console, ClosingWithChangesEndsTheInput) {
  WIN32_CONSOLE console;
  console.set_close_hook([] { return false; });
  win32::CONSOLE_CONTROL& control = win32::process_console_control();
  control.keep_wait_ms = INFINITE;
  std::thread system([&control] { win32::on_control_event(CTRL_CLOSE_EVENT, control); });
  EXPECT_EQ(console.read_event(), std::nullopt);
  console.changes_kept();
  system.join();
  control.keep_wait_ms = win32::KEEP_WAIT_MS;
  console.set_close_hook(nullptr);
}

TEST_F(Win32Console, SuspendGivesTheUsersInputModeBackUntilResume) {
  const DWORD user_mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
  ASSERT_TRUE(SetConsoleMode(in, user_mode));
  WIN32_CONSOLE console;
  const DWORD editor_mode = input_mode();
  EXPECT_NE(editor_mode, user_mode);
  console.suspend();
  EXPECT_EQ(input_mode(), user_mode);
  console.resume();
  EXPECT_EQ(input_mode(), editor_mode);
}

// The icon resource holds the three sizes the window and the task bar ask for.
TEST_F(Win32Console, IconResourceHasThreeSizes) {
#pragma pack(push, 2)
  struct GROUP_ENTRY {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
  };
  struct GROUP_HEADER {
    WORD reserved, type, count;
  };
#pragma pack(pop)
  const HMODULE module = GetModuleHandleA(nullptr);
  const HRSRC found =
      FindResourceA(module, MAKEINTRESOURCEA(101), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  ASSERT_NE(found, nullptr);
  const auto* header = static_cast<const GROUP_HEADER*>(LockResource(LoadResource(module, found)));
  ASSERT_NE(header, nullptr);
  const auto* entries = reinterpret_cast<const GROUP_ENTRY*>(header + 1);
  std::vector<int> sizes;
  for (WORD i = 0; i < header->count; ++i) sizes.push_back(entries[i].width);
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));
  for (int pixels : {16, 32, 48}) {
    const HANDLE icon = LoadImageA(module, MAKEINTRESOURCEA(101), IMAGE_ICON, pixels, pixels, 0);
    EXPECT_NE(icon, nullptr) << pixels;
    if (icon) DestroyIcon(static_cast<HICON>(icon));
  }
  WIN32_CONSOLE console;
}

}  // namespace
}  // namespace tazel
