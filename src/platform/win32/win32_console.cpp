#include "platform/win32/win32_console.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/cell_glyphs.h"
#include "platform/win32/console_control.h"
#include "platform/win32/console_save.h"
#include "platform/win32/input_record.h"
#include "platform/win32/windows_api.h"

namespace tazel {

namespace {

constexpr int ICON_RESOURCE = 101;
constexpr DWORD READ_WRITE = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD SHARE_READ_WRITE = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr int SHORT_LIMIT = 0x7FFF;

// A console handle that closes itself; INVALID_HANDLE_VALUE when the console could not be opened.
class OWNED_HANDLE {
 public:
  explicit OWNED_HANDLE(const char* name)
      : handle(
            CreateFileA(name, READ_WRITE, SHARE_READ_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  OWNED_HANDLE(const OWNED_HANDLE&) = delete;
  OWNED_HANDLE& operator=(const OWNED_HANDLE&) = delete;
  ~OWNED_HANDLE() { close(); }

  HANDLE get() const { return handle; }
  bool valid() const { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }
  void close() {
    if (valid()) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle;
};

// The editor's input mode: raw keys (Ctrl+C is a key, no quick-edit selection), with window
// and mouse events. Virtual-terminal input would turn keys into escape sequences, so it stays off.
DWORD editor_input_mode(DWORD mode) {
  mode &= ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_QUICK_EDIT_MODE |
                              ENABLE_VIRTUAL_TERMINAL_INPUT);
  return mode | ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT;
}

bool fits_short(int value) {
  return value >= 0 && value <= SHORT_LIMIT;
}

HICON load_icon(HMODULE module, int pixels) {
  return static_cast<HICON>(
      LoadImageA(module, MAKEINTRESOURCEA(ICON_RESOURCE), IMAGE_ICON, pixels, pixels, 0));
}

void send_icon(HWND window, WPARAM which, HICON icon) {
  SendMessageA(window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
}

// Code page 437's horizontal frame line as the system's ANSI text: a dash when the console's
// code page has line drawing at that byte.
bool oem_has_frame_lines() {
  char converted[2] = {};
  return OemToCharA("\xC4", converted) && converted[0] == '-';
}

}  // namespace

struct WIN32_CONSOLE::STATE {
  OWNED_HANDLE console_in{"CONIN$"};
  OWNED_HANDLE console_out{"CONOUT$"};
  std::unique_ptr<win32::CON_SAVE> saved;
  bool have_editor_mode = false;
  DWORD editor_mode = 0;
  bool frames = false;
  HWND window = nullptr;
  HICON big_icon = nullptr;
  HICON small_icon = nullptr;
  // The attribute last read or set, for when the console cannot be read.
  uint8_t attribute = 0;
  // Reused by every put_cells, so that drawing a row does not allocate.
  std::vector<CHAR_INFO> row_cells;
  // What the bytes show as in the console's code page, and in code page 437 for frames.
  win32::CELL_GLYPHS glyphs = win32::cell_glyphs(GetConsoleOutputCP());
  win32::CELL_GLYPHS oem_glyphs = win32::cell_glyphs(437);
  win32::CELL_GLYPHS title_glyphs = win32::cell_glyphs(GetACP());

  HANDLE in() const { return console_in.get(); }
  HANDLE out() const { return console_out.get(); }
};

WIN32_CONSOLE::WIN32_CONSOLE() : state(std::make_unique<STATE>()) {
  STATE& s = *state;
  s.saved = std::make_unique<win32::CON_SAVE>(s.in(), s.out());

  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(s.out(), &info)) {
    const SMALL_RECT window = info.srWindow;
    const COORD size = {static_cast<SHORT>(window.Right - window.Left + 1),
                        static_cast<SHORT>(window.Bottom - window.Top + 1)};
    // A window scrolled down its buffer would lie outside the shrunk buffer.
    if (window.Left != 0 || window.Top != 0) {
      const SMALL_RECT origin = {0, 0, static_cast<SHORT>(size.X - 1),
                                 static_cast<SHORT>(size.Y - 1)};
      SetConsoleWindowInfo(s.out(), TRUE, &origin);
    }
    // A buffer of the window's size has no scroll-back, and the window no scroll bars.
    SetConsoleScreenBufferSize(s.out(), size);
    s.attribute = static_cast<uint8_t>(info.wAttributes & 0xFF);
  }

  DWORD mode = 0;
  if (GetConsoleMode(s.in(), &mode)) {
    s.editor_mode = editor_input_mode(mode);
    s.have_editor_mode = SetConsoleMode(s.in(), s.editor_mode) != FALSE;
  }

  win32::CONSOLE_CONTROL& control = win32::process_console_control();
  control.closing_clean = false;
  control.ending = false;
  ResetEvent(control.ending_event);
  ResetEvent(control.kept_event);
  if (s.console_in.valid()) control.keys = s.in();
  SetConsoleCtrlHandler(win32::console_ctrl_handler, TRUE);

  s.frames = oem_has_frame_lines();

  s.window = GetConsoleWindow();
  if (s.window) {
    const HMODULE module = GetModuleHandleA(nullptr);
    s.big_icon = load_icon(module, 32);
    send_icon(s.window, ICON_BIG, s.big_icon);
    s.small_icon = load_icon(module, 16);
    send_icon(s.window, ICON_SMALL, s.small_icon);
  }
}

WIN32_CONSOLE::~WIN32_CONSOLE() {
  STATE& s = *state;
  win32::CONSOLE_CONTROL& control = win32::process_console_control();
  control.keys = nullptr;
  s.saved.reset();
  s.console_in.close();
  s.console_out.close();

  SetConsoleCtrlHandler(win32::console_ctrl_handler, FALSE);
  {
    const std::lock_guard guard(control.lock);
    control.close_hook = nullptr;
  }
  // A window that closes cleanly disappears with the process; its icons go with it.
  if (control.closing_clean || !s.window) return;
  send_icon(s.window, ICON_BIG, nullptr);
  send_icon(s.window, ICON_SMALL, nullptr);
  if (s.big_icon) DestroyIcon(s.big_icon);
  if (s.small_icon) DestroyIcon(s.small_icon);
}

SCREEN_SIZE WIN32_CONSOLE::window_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(state->out(), &info)) return {};
  return bounded({.rows = info.srWindow.Bottom - info.srWindow.Top + 1,
                  .cols = info.srWindow.Right - info.srWindow.Left + 1});
}

uint8_t WIN32_CONSOLE::text_attribute() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(state->out(), &info)) {
    state->attribute = static_cast<uint8_t>(info.wAttributes & 0xFF);
  }
  return state->attribute;
}

// The cells go out as wide characters: a console that passes them on to a terminal (wine's)
// then never sends a byte of a file as a control, and the Windows console shows the glyphs it
// would show for the bytes.
bool WIN32_CONSOLE::write_cells(int row, int col, uint16_t attribute, std::string_view bytes,
                                const std::array<wchar_t, 256>& glyphs) {
  if (bytes.empty()) return true;
  if (!fits_short(row) || !fits_short(col) ||
      bytes.size() > static_cast<size_t>(SHORT_LIMIT - col)) {
    return false;
  }
  std::vector<CHAR_INFO>& cells = state->row_cells;
  cells.resize(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    cells[i].Char.UnicodeChar = glyphs[static_cast<unsigned char>(bytes[i])];
    cells[i].Attributes = attribute;
  }
  const auto length = static_cast<SHORT>(bytes.size());
  SMALL_RECT rect = {static_cast<SHORT>(col), static_cast<SHORT>(row),
                     static_cast<SHORT>(col + length - 1), static_cast<SHORT>(row)};
  return WriteConsoleOutputW(state->out(), cells.data(), {length, 1}, {0, 0}, &rect) != FALSE;
}

// Each byte is a character of the console's code page: what comes before a write changes none.
bool WIN32_CONSOLE::put_cells(int row, int col, uint16_t attribute, std::string_view bytes,
                              std::string_view) {
  return write_cells(row, col, attribute, bytes, state->glyphs);
}

bool WIN32_CONSOLE::put_glyphs(int row, int col, uint16_t attribute, std::string_view bytes) {
  return write_cells(row, col, attribute, bytes, state->oem_glyphs);
}

bool WIN32_CONSOLE::clear(uint8_t attribute) {
  const bool ok = win32::clear_console(state->out(), attribute);
  if (ok) state->attribute = attribute;
  return ok;
}

bool WIN32_CONSOLE::set_cursor_position(int row, int col) {
  if (!fits_short(row) || !fits_short(col)) return false;
  const COORD place = {static_cast<SHORT>(col), static_cast<SHORT>(row)};
  return SetConsoleCursorPosition(state->out(), place) != FALSE;
}

bool WIN32_CONSOLE::set_cursor_size(int percent) {
  const CONSOLE_CURSOR_INFO cursor = {.dwSize = static_cast<DWORD>(std::max(percent, 1)),
                                      .bVisible = percent > 0 ? TRUE : FALSE};
  return SetConsoleCursorInfo(state->out(), &cursor) != FALSE;
}

CURSOR_STATE WIN32_CONSOLE::cursor_state() {
  CURSOR_STATE cursor_state;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(state->out(), &info)) {
    cursor_state.row = info.dwCursorPosition.Y;
    cursor_state.col = info.dwCursorPosition.X;
  }
  CONSOLE_CURSOR_INFO cursor{};
  if (GetConsoleCursorInfo(state->out(), &cursor)) {
    cursor_state.size = cursor.bVisible ? static_cast<int>(cursor.dwSize) : 0;
  }
  return cursor_state;
}

void WIN32_CONSOLE::restore_cursor_state(const CURSOR_STATE& saved) {
  set_cursor_size(saved.size);
  set_cursor_position(saved.row, saved.col);
}

// A name is in the system's code page; its control bytes show as glyphs, as in the cells, so
// that a console that sends the title on to a terminal (wine's) never sends them raw.
void WIN32_CONSOLE::set_title(std::string_view title) {
  std::wstring shown;
  for (char byte : title) shown += state->title_glyphs[static_cast<unsigned char>(byte)];
  SetConsoleTitleW(shown.c_str());
}

bool WIN32_CONSOLE::can_draw_frames() {
  return state->frames;
}

// The console types and shows one byte per character in its code page.
bool WIN32_CONSOLE::text_is_utf8() {
  return false;
}

std::optional<INPUT_EVENT> WIN32_CONSOLE::read_event() {
  if (!state->console_in.valid()) return std::nullopt;
  win32::CONSOLE_CONTROL& control = win32::process_console_control();
  for (;;) {
    // A closing window ends the input, so that the editor keeps the changed files.
    const HANDLE waits[] = {state->in(), control.ending_event};
    const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 + 1 || control.ending) return std::nullopt;
    INPUT_RECORD record{};
    DWORD count = 0;
    // A read that fails, or that returns without a record although it should block, means the
    // console input is gone: reading again would only spin.
    if (!ReadConsoleInputA(state->in(), &record, 1, &count) || count == 0) return std::nullopt;
    if (auto event = win32::to_input_event(record)) return event;
  }
}

void WIN32_CONSOLE::suspend() {
  win32::process_console_control().keys = nullptr;
  const win32::CON_SAVE& saved = *state->saved;
  if (saved.has_mode()) SetConsoleMode(state->in(), saved.saved_mode());
}

void WIN32_CONSOLE::resume() {
  STATE& s = *state;
  if (s.have_editor_mode) SetConsoleMode(s.in(), s.editor_mode);
  // The child may have changed the code page (chcp).
  s.glyphs = win32::cell_glyphs(GetConsoleOutputCP());
  if (s.console_in.valid()) win32::process_console_control().keys = s.in();
}

void WIN32_CONSOLE::write_text(std::string_view text) {
  DWORD written = 0;
  WriteConsoleA(state->out(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void WIN32_CONSOLE::set_close_hook(std::function<bool()> hook) {
  win32::CONSOLE_CONTROL& control = win32::process_console_control();
  const std::lock_guard guard(control.lock);
  control.close_hook = std::move(hook);
}

void WIN32_CONSOLE::changes_kept() {
  win32::changes_kept(win32::process_console_control());
}

}  // namespace tazel
