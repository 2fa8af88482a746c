// The console-saving classes: each saves one part of the console's state when it is constructed
// and puts it back when it is destroyed. CON_SAVE keeps everything the editor's take-over changes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/windows_api.h"

namespace tazel::win32 {

// Fills the whole screen buffer with blanks in the attribute, puts the cursor at the window's
// top-left corner and makes the attribute the low byte of the console's text attribute. False
// if any console call failed.
bool clear_console(HANDLE out, uint8_t attribute);

class CURSOR_SAVE {
 public:
  explicit CURSOR_SAVE(HANDLE out);
  CURSOR_SAVE(const CURSOR_SAVE&) = delete;
  CURSOR_SAVE& operator=(const CURSOR_SAVE&) = delete;
  virtual ~CURSOR_SAVE();

 protected:
  HANDLE cursor_out;
  bool have_screen = false;
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  bool have_cursor = false;
  CONSOLE_CURSOR_INFO cursor{};
};

class MODE_SAVE {
 public:
  explicit MODE_SAVE(HANDLE in);
  MODE_SAVE(const MODE_SAVE&) = delete;
  MODE_SAVE& operator=(const MODE_SAVE&) = delete;
  virtual ~MODE_SAVE();

  // The input mode found at construction; empty when it could not be read.
  bool has_mode() const { return have_mode; }
  DWORD saved_mode() const { return mode; }

 private:
  HANDLE mode_in;
  bool have_mode = false;
  DWORD mode = 0;
};

class COLOR_SAVE {
 public:
  explicit COLOR_SAVE(HANDLE out);
  COLOR_SAVE(const COLOR_SAVE&) = delete;
  COLOR_SAVE& operator=(const COLOR_SAVE&) = delete;
  virtual ~COLOR_SAVE();

 private:
  HANDLE color_out;
  bool have_colors = false;
  CONSOLE_SCREEN_BUFFER_INFO colors{};
};

// The whole console as the editor found it: cursor, input mode, text attribute, buffer size,
// window and every cell of the screen buffer.
class CON_SAVE : public CURSOR_SAVE, public MODE_SAVE, public COLOR_SAVE {
 public:
  CON_SAVE(HANDLE in, HANDLE out);
  // Puts the buffer, the window and the cells back, unless the window changed size meanwhile:
  // then the old cells no longer fit, and the screen is cleared in the old colour instead.
  ~CON_SAVE() override;

 private:
  void write_back_cells();

  HANDLE out;
  bool have_buffer = false;
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  // Row after row, width x height; empty when the buffer could not be read.
  std::vector<CHAR_INFO> cells;
};

}  // namespace tazel::win32
