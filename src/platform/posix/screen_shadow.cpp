#include "platform/posix/screen_shadow.h"

#include <algorithm>

#include "platform/posix/code_page.h"

namespace tazel {

namespace {

// Runs of changed cells closer than this are sent as one, unchanged cells included: cheaper
// than positioning the cursor again.
constexpr int GAP_WORTH_SKIPPING = 6;

// Windows colour bits are blue 1, green 2, red 4; ANSI numbers order them red, green, blue.
int ansi_colour(int windows) {
  return ((windows & 1) << 2) | (windows & 2) | ((windows & 4) >> 2);
}

void append_number(std::string& out, int n) {
  out += std::to_string(n);
}

void append_position(std::string& out, int row, int col) {
  out += "\x1b[";
  append_number(out, row + 1);
  out += ';';
  append_number(out, col + 1);
  out += 'H';
}

}  // namespace

SCREEN_SHADOW::SCREEN_SHADOW(int rows, int cols, TERMINAL_STYLE style)
    : rows_(std::max(rows, 0)),
      cols_(std::max(cols, 0)),
      style_(style),
      wanted_(static_cast<size_t>(rows_) * cols_),
      shown_(wanted_.size()) {}

void SCREEN_SHADOW::resize(int rows, int cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  std::vector<CELL> wanted(static_cast<size_t>(rows) * cols);
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    for (int c = 0; c < std::min(cols, cols_); ++c) {
      wanted[static_cast<size_t>(r) * cols + c] = wanted_[static_cast<size_t>(r) * cols_ + c];
    }
  }
  rows_ = rows;
  cols_ = cols;
  wanted_ = std::move(wanted);
  shown_.assign(wanted_.size(), std::nullopt);
  forget_terminal();
}

void SCREEN_SHADOW::put(int row, int col, uint8_t attribute, std::string_view bytes) {
  if (row < 0 || row >= rows_) return;
  for (size_t i = 0; i < bytes.size(); ++i) {
    long c = col + static_cast<long>(i);
    if (c < 0) continue;
    if (c >= cols_) break;
    wanted_[static_cast<size_t>(row) * cols_ + c] = {static_cast<uint8_t>(bytes[i]), attribute};
  }
}

void SCREEN_SHADOW::fill(uint8_t attribute) {
  std::fill(wanted_.begin(), wanted_.end(), CELL{' ', attribute});
}

void SCREEN_SHADOW::set_cursor(int row, int col) {
  cursor_row_ = row;
  cursor_col_ = col;
}

void SCREEN_SHADOW::set_cursor_size(int percent) {
  cursor_size_ = percent;
}

void SCREEN_SHADOW::set_title(std::string_view title) {
  title_ = title;
}

void SCREEN_SHADOW::forget_terminal() {
  std::fill(shown_.begin(), shown_.end(), std::nullopt);
  shown_attribute_.reset();
  shown_cursor_row_.reset();
  shown_cursor_col_.reset();
  shown_visible_.reset();
  shown_block_.reset();
  shown_title_.reset();
}

void SCREEN_SHADOW::append_glyph(std::string& out, uint8_t byte) const {
  if (style_.utf8) {
    append_utf8(out, cp437_glyph(byte));
  } else {
    out += byte == 0 || byte == 0xFF     ? ' '
           : byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte)
                                         : '?';
  }
}

void SCREEN_SHADOW::append_attribute(std::string& out, uint8_t attribute) {
  if (shown_attribute_ == attribute) return;
  int fg = attribute & 0x0F;
  int bg = attribute >> 4;
  out += "\x1b[0;";
  append_number(out, ((fg & 8) ? 90 : 30) + ansi_colour(fg & 7));
  out += ';';
  append_number(out, ((bg & 8) ? 100 : 40) + ansi_colour(bg & 7));
  out += 'm';
  shown_attribute_ = attribute;
}

void SCREEN_SHADOW::append_cursor_shape(std::string& out, bool block) const {
  if (style_.linux_console) {
    out += block ? "\x1b[?6c" : "\x1b[?0c";
  } else {
    out += block ? "\x1b[2 q" : "\x1b[4 q";
  }
}

void SCREEN_SHADOW::render(std::string& out) {
  render_cells(out);
  render_title(out);
  render_cursor(out);
}

void SCREEN_SHADOW::render_cells(std::string& out) {
  bool hid_cursor = false;
  for (int row = 0; row < rows_; ++row) {
    const size_t base = static_cast<size_t>(row) * cols_;
    auto changed = [&](int col) { return shown_[base + col] != wanted_[base + col]; };
    int col = 0;
    while (col < cols_) {
      if (!changed(col)) {
        ++col;
        continue;
      }
      // A run ends where GAP_WORTH_SKIPPING unchanged cells in a row begin.
      int end = col + 1;
      for (int unchanged = 0; end < cols_ && unchanged < GAP_WORTH_SKIPPING; ++end) {
        unchanged = changed(end) ? 0 : unchanged + 1;
      }
      while (!changed(end - 1)) --end;
      if (!hid_cursor && shown_visible_ != false) {
        out += "\x1b[?25l";  // no cursor flickering over the screen while it is drawn
        shown_visible_ = false;
      }
      hid_cursor = true;
      append_position(out, row, col);
      for (; col < end; ++col) {
        const CELL& cell = wanted_[base + col];
        append_attribute(out, cell.attribute);
        append_glyph(out, cell.byte);
        shown_[base + col] = cell;
      }
      shown_cursor_row_.reset();
    }
  }
}

// The title goes out as glyphs too, so that no byte of a file name can end the sequence.
void SCREEN_SHADOW::render_title(std::string& out) {
  if (style_.linux_console || !title_ || shown_title_ == title_) return;
  out += "\x1b]2;";
  for (char byte : *title_) append_glyph(out, static_cast<uint8_t>(byte));
  out += "\x1b\\";
  shown_title_ = title_;
}

void SCREEN_SHADOW::render_cursor(std::string& out) {
  const bool visible = cursor_size_ > 0;
  if (visible) {
    const bool block = cursor_size_ >= 50;
    if (shown_block_ != block) {
      append_cursor_shape(out, block);
      shown_block_ = block;
    }
  }
  const int row = std::clamp(cursor_row_, 0, std::max(rows_ - 1, 0));
  const int col = std::clamp(cursor_col_, 0, std::max(cols_ - 1, 0));
  if (shown_cursor_row_ != row || shown_cursor_col_ != col) {
    append_position(out, row, col);
    shown_cursor_row_ = row;
    shown_cursor_col_ = col;
  }
  if (shown_visible_ != visible) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    shown_visible_ = visible;
  }
}

}  // namespace tazel
