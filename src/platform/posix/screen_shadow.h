// The SCREEN_SHADOW is the terminal's screen twice over: the cells, cursor and title the editor
// wants, and what the terminal was last sent, so that an update sends only what changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tazel {

// How the terminal is driven.
struct TERMINAL_STYLE {
  // The terminal shows UTF-8; else printable ASCII goes as itself and every other byte as '?'.
  bool utf8 = true;
  // The Linux console: no window title, cursor shapes by its own sequence.
  bool linux_console = false;
};

class SCREEN_SHADOW {
 public:
  SCREEN_SHADOW(int rows, int cols, TERMINAL_STYLE style);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Keeps the wanted cells that still fit, blanks the new ones; the terminal is redrawn whole.
  void resize(int rows, int cols);
  // Cells outside the screen are dropped.
  void put(int row, int col, uint8_t attribute, std::string_view bytes);
  void fill(uint8_t attribute);
  void set_cursor(int row, int col);
  // 0 hides the cursor; below 50 it is an underline, from 50 a block.
  void set_cursor_size(int percent);
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  int cursor_size() const { return cursor_size_; }
  void set_title(std::string_view title);
  // The terminal's screen is unknown (after a child process ran, or a resize): send it all.
  void forget_terminal();

  // Appends what brings the terminal up to date and takes it as sent.
  void render(std::string& out);

 private:
  struct CELL {
    uint8_t byte = ' ';
    uint8_t attribute = 0x07;
    bool operator==(const CELL&) const = default;
  };
  void render_cells(std::string& out);
  void render_title(std::string& out);
  void render_cursor(std::string& out);
  void append_glyph(std::string& out, uint8_t byte) const;
  void append_attribute(std::string& out, uint8_t attribute);
  void append_cursor_shape(std::string& out, bool block) const;

  int rows_;
  int cols_;
  TERMINAL_STYLE style_;
  std::vector<CELL> wanted_;
  // What the terminal shows; empty entries are unknown.
  std::vector<std::optional<CELL>> shown_;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  int cursor_size_ = 25;
  // Empty until the editor sets one: the user's own title stays until then.
  std::optional<std::string> title_;
  // What the terminal was last told; empty when unknown.
  std::optional<uint8_t> shown_attribute_;
  std::optional<int> shown_cursor_row_, shown_cursor_col_;
  std::optional<bool> shown_visible_, shown_block_;
  std::optional<std::string> shown_title_;
};

}  // namespace tazel
