#include "platform/win32/console_save.h"

#include <limits>

namespace tazel::win32 {

namespace {

COORD window_extent(const SMALL_RECT& window) {
  return {static_cast<SHORT>(window.Right - window.Left),
          static_cast<SHORT>(window.Bottom - window.Top)};
}

// The cell count of the buffer, or 0 when its size is not a sane positive area.
size_t cell_count(COORD size) {
  if (size.X <= 0 || size.Y <= 0) return 0;
  const auto width = static_cast<size_t>(size.X);
  const auto height = static_cast<size_t>(size.Y);
  if (width > std::numeric_limits<size_t>::max() / sizeof(CHAR_INFO) / height) return 0;
  return width * height;
}

SMALL_RECT row_rect(SHORT row, SHORT width) {
  return {0, row, static_cast<SHORT>(width - 1), row};
}

}  // namespace

bool clear_console(HANDLE out, uint8_t attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  const DWORD cells = static_cast<DWORD>(cell_count(info.dwSize));
  DWORD written = 0;
  bool ok = FillConsoleOutputAttribute(out, attribute, cells, {0, 0}, &written) != FALSE;
  ok = FillConsoleOutputCharacterA(out, ' ', cells, {0, 0}, &written) && ok;
  ok = SetConsoleCursorPosition(out, {info.srWindow.Left, info.srWindow.Top}) && ok;
  const auto text = static_cast<WORD>((info.wAttributes & 0xFF00) | attribute);
  ok = SetConsoleTextAttribute(out, text) && ok;
  return ok;
}

CURSOR_SAVE::CURSOR_SAVE(HANDLE out) : cursor_out(out) {
  have_screen = GetConsoleScreenBufferInfo(out, &screen) != FALSE;
  have_cursor = GetConsoleCursorInfo(out, &cursor) != FALSE;
}

CURSOR_SAVE::~CURSOR_SAVE() {
  if (have_cursor) SetConsoleCursorInfo(cursor_out, &cursor);
  if (have_screen) SetConsoleCursorPosition(cursor_out, screen.dwCursorPosition);
}

MODE_SAVE::MODE_SAVE(HANDLE in) : mode_in(in) {
  have_mode = GetConsoleMode(in, &mode) != FALSE;
}

MODE_SAVE::~MODE_SAVE() {
  if (have_mode) SetConsoleMode(mode_in, mode);
}

COLOR_SAVE::COLOR_SAVE(HANDLE out) : color_out(out) {
  have_colors = GetConsoleScreenBufferInfo(out, &colors) != FALSE;
}

COLOR_SAVE::~COLOR_SAVE() {
  if (have_colors) SetConsoleTextAttribute(color_out, colors.wAttributes);
}

CON_SAVE::CON_SAVE(HANDLE in, HANDLE out)
    : CURSOR_SAVE(out), MODE_SAVE(in), COLOR_SAVE(out), out(out) {
  have_buffer = GetConsoleScreenBufferInfo(out, &buffer) != FALSE;
  if (!have_buffer) return;
  cells.resize(cell_count(buffer.dwSize));
  const SHORT width = buffer.dwSize.X;
  for (SHORT row = 0; !cells.empty() && row < buffer.dwSize.Y; ++row) {
    SMALL_RECT rect = row_rect(row, width);
    CHAR_INFO* place = cells.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
    // A buffer that cannot be read whole is not written back at all rather than half garbage.
    if (!ReadConsoleOutputA(out, place, {width, 1}, {0, 0}, &rect)) cells.clear();
  }
}

CON_SAVE::~CON_SAVE() {
  CONSOLE_SCREEN_BUFFER_INFO now{};
  const bool have_now = GetConsoleScreenBufferInfo(out, &now) != FALSE;
  const COORD old_extent = window_extent(buffer.srWindow);
  const COORD new_extent = window_extent(now.srWindow);
  if (have_buffer && have_now && (old_extent.X != new_extent.X || old_extent.Y != new_extent.Y)) {
    // The old window corner may lie outside today's smaller buffer; the cursor goes to the
    // corner of the window the user sees now, where the cleared screen starts.
    screen.dwCursorPosition = {now.srWindow.Left, now.srWindow.Top};
    have_screen = true;
    clear_console(out, static_cast<uint8_t>(buffer.wAttributes & 0xFF));
  } else if (have_buffer) {
    SetConsoleScreenBufferSize(out, buffer.dwSize);
    SetConsoleWindowInfo(out, TRUE, &buffer.srWindow);
    write_back_cells();
  }
  cells.clear();
  cells.shrink_to_fit();
}

void CON_SAVE::write_back_cells() {
  if (cells.empty()) return;
  const SHORT width = buffer.dwSize.X;
  for (SHORT row = 0; row < buffer.dwSize.Y; ++row) {
    SMALL_RECT rect = row_rect(row, width);
    const CHAR_INFO* place = cells.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
    WriteConsoleOutputA(out, place, {width, 1}, {0, 0}, &rect);
  }
}

}  // namespace tazel::win32
