#include "console/screen.h"

#include <algorithm>
#include <string>

namespace tazel {

SCREEN::SCREEN(CONSOLE& console) : console(console) {
  const SCREEN_SIZE size = console.window_size();
  screen_rows = size.rows;
  screen_cols = size.cols;
  screen_attr = console.text_attribute();
  frame_chars = {"\xC4", "\xB3", "\xDA", "\xBF", "\xC0", "\xD9"};
  if (!console.can_draw_frames()) frame_chars.fill(" ");
}

bool SCREEN::put_cells(int row, int col, uint16_t attribute, std::string_view text,
                       std::string_view text_before) {
  if (text.empty()) return true;
  std::string storage;
  return console.put_cells(row, col, attribute, blanked(text, storage), text_before);
}

bool SCREEN::put_glyphs(int row, int col, uint16_t attribute, std::string_view text) {
  if (text.empty()) return true;
  std::string storage;
  return console.put_glyphs(row, col, attribute, blanked(text, storage));
}

std::string_view SCREEN::blanked(std::string_view text, std::string& storage) {
  if (text.find('\x1F') == std::string_view::npos) return text;
  storage = text;
  std::replace(storage.begin(), storage.end(), '\x1F', ' ');
  return storage;
}

bool SCREEN::clear_screen(uint32_t attribute) {
  bool ok = console.clear(static_cast<uint8_t>(attribute));
  screen_attr = attribute & 0xFF;
  ok = set_console_cursor(25) && ok;
  return ok;
}

bool SCREEN::set_cursor_position(int row, int col) {
  return console.set_cursor_position(row, col);
}

void SCREEN::present() {
  console.present();
}

bool SCREEN::set_console_cursor(int percent) {
  return console.set_cursor_size(percent);
}

void SCREEN::resize_all() {
  // A handler may open or close boxes; walk a copy so that the list can change meanwhile.
  const std::vector<RESIZE*> targets = resize_list;
  for (RESIZE* target : targets) {
    if (std::find(resize_list.begin(), resize_list.end(), target) != resize_list.end()) {
      target->on_resize(screen_rows, screen_cols);
    }
  }
}

RESIZE::RESIZE(SCREEN& screen) : screen(screen) {
  if (screen.resize_list.empty()) screen.on_console_change = [&screen] { screen.resize_all(); };
  screen.resize_list.push_back(this);
}

RESIZE::~RESIZE() {
  std::erase(screen.resize_list, this);
  if (screen.resize_list.empty()) screen.on_console_change = nullptr;
}

CURSOR_SAVE::CURSOR_SAVE(SCREEN& screen)
    : console(screen.console), saved(screen.console.cursor_state()) {}

CURSOR_SAVE::~CURSOR_SAVE() {
  console.restore_cursor_state(saved);
}

}  // namespace tazel
