// The SCREEN is the console as the editor draws on it: its size and colour as last seen, the
// screen primitives, and the list of objects told when the window changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace tazel {

class RESIZE;

class SCREEN {
 public:
  explicit SCREEN(CONSOLE& console);
  SCREEN(const SCREEN&) = delete;
  SCREEN& operator=(const SCREEN&) = delete;

  CONSOLE& console;
  int32_t screen_rows = 0;
  int32_t screen_cols = 0;
  uint32_t screen_attr = 0;
  // Set to resize_all while at least one RESIZE object exists.
  std::function<void()> on_console_change;
  std::vector<RESIZE*> resize_list;
  // Horizontal, vertical, top-left, top-right, bottom-left, bottom-right.
  std::array<std::string, 6> frame_chars;

  // One row of cells; the byte 0x1F shows as a blank. True for an empty text. text_before is the
  // text's own bytes before it, where a view's left edge cuts it.
  bool put_cells(int row, int col, uint16_t attribute, std::string_view text,
                 std::string_view text_before = {});
  // The same with each byte shown as its code page 437 glyph, never read as part of a character
  // of the terminal's encoding: what frames and rules of line-drawing bytes are written with.
  bool put_glyphs(int row, int col, uint16_t attribute, std::string_view text);
  bool clear_screen(uint32_t attribute);
  bool set_cursor_position(int row, int col);
  bool set_console_cursor(int percent);
  // Puts what was drawn on the screen now, before a slow step.
  void present();
  // Tells every RESIZE object, in order of construction, the current size.
  void resize_all();

 private:
  // The text with 0x1F shown as blanks, kept in storage when it had any.
  static std::string_view blanked(std::string_view text, std::string& storage);
};

// A RESIZE object hears of console size and colour changes for its whole lifetime.
class RESIZE {
 public:
  explicit RESIZE(SCREEN& screen);
  RESIZE(const RESIZE&) = delete;
  RESIZE& operator=(const RESIZE&) = delete;
  virtual ~RESIZE();
  virtual void on_resize(int rows, int cols) = 0;

 protected:
  SCREEN& screen;
};

// Saves the console cursor's position and shape and puts them back when it goes out of scope.
class CURSOR_SAVE {
 public:
  explicit CURSOR_SAVE(SCREEN& screen);
  CURSOR_SAVE(const CURSOR_SAVE&) = delete;
  CURSOR_SAVE& operator=(const CURSOR_SAVE&) = delete;
  ~CURSOR_SAVE();

 private:
  CONSOLE& console;
  CURSOR_STATE saved;
};

}  // namespace tazel
