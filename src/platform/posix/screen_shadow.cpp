#include "platform/posix/screen_shadow.h"

#include <algorithm>

#include "platform/posix/code_page.h"
#include "platform/posix/utf8.h"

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
      looks_(wanted_.size()),
      changed_rows_(static_cast<size_t>(rows_), true),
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
  looks_.assign(wanted_.size(), LOOK{});
  changed_rows_.assign(static_cast<size_t>(rows_), true);
  shown_.assign(wanted_.size(), std::nullopt);
  forget_terminal();
}

void SCREEN_SHADOW::put(int row, int col, uint8_t attribute, std::string_view bytes,
                        std::string_view text_before) {
  write(row, col, attribute, bytes, text_before, SHOWN_AS::TEXT);
}

void SCREEN_SHADOW::put_glyphs(int row, int col, uint8_t attribute, std::string_view bytes) {
  write(row, col, attribute, bytes, {}, SHOWN_AS::GLYPHS);
}

void SCREEN_SHADOW::write(int row, int col, uint8_t attribute, std::string_view bytes,
                          std::string_view text_before, SHOWN_AS shown) {
  if (row < 0 || row >= rows_) return;
  const bool glyphs = shown == SHOWN_AS::GLYPHS;
  const long first = std::max<long>(col, 0);
  const long end = std::min<long>(col + static_cast<long>(bytes.size()), cols_);
  if (first >= end) return;
  const size_t base = static_cast<size_t>(row) * cols_;
  for (long c = first; c < end; ++c) {
    wanted_[base + c] = {static_cast<uint8_t>(bytes[c - col]), attribute, glyphs};
  }
  // What comes before the first cell shown: the text's own bytes, those left of the screen last.
  const size_t dropped = static_cast<size_t>(first - col);
  std::string before(
      text_before.substr(text_before.size() - std::min<size_t>(text_before.size(), 3)));
  before += bytes.substr(0, dropped);
  CELL& start = wanted_[base + first];
  start.run_start = start.write_start = true;
  start.cut_off =
      glyphs ? 0 : static_cast<uint8_t>(continued_length(before, bytes.substr(dropped)));
  if (end < cols_ && !wanted_[base + end].write_start) {
    wanted_[base + end].run_start = true;
    wanted_[base + end].cut_off = 3;
  }
  changed_rows_[row] = true;
}

void SCREEN_SHADOW::fill(uint8_t attribute) {
  std::fill(wanted_.begin(), wanted_.end(), CELL{' ', attribute});
  std::fill(changed_rows_.begin(), changed_rows_.end(), true);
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

SCREEN_SHADOW::LOOK SCREEN_SHADOW::glyph_look(const CELL& cell) const {
  const uint8_t byte = cell.byte;
  if (style_.utf8 || cell.glyph) return {cp437_glyph(byte), cell.attribute};
  const bool printable = byte >= 0x20 && byte < 0x7F;
  return {byte == 0 || byte == 0xFF ? U' ' : printable ? char32_t{byte} : U'?', cell.attribute};
}

void SCREEN_SHADOW::look_at_row(int row) {
  const size_t base = static_cast<size_t>(row) * cols_;
  row_bytes_.resize(static_cast<size_t>(cols_));
  for (int col = 0; col < cols_; ++col)
    row_bytes_[col] = static_cast<char>(wanted_[base + col].byte);
  // How many more continuation bytes at the start of a run belong to a character that starts
  // before it.
  int cut_off_start = 0;
  for (int col = 0; col < cols_;) {
    const CELL& cell = wanted_[base + col];
    if (!style_.utf8 || cell.glyph) {
      looks_[base + col++] = glyph_look(cell);
      continue;
    }
    if (cell.run_start) cut_off_start = cell.cut_off;
    if (const int taken = look_at_character(row, col); taken > 0) {
      col += taken;
      cut_off_start = 0;
      continue;
    }
    const bool cut_off = cut_off_start > 0 && is_continuation_byte(cell.byte);
    looks_[base + col++] = cut_off ? LOOK{U' ', cell.attribute} : glyph_look(cell);
    cut_off_start = cut_off ? cut_off_start - 1 : 0;
  }
  changed_rows_[row] = false;
}

int SCREEN_SHADOW::text_limit(size_t base, int col, OTHER_RUNS other_runs) const {
  const bool stop_at_runs = other_runs == OTHER_RUNS::STOP;
  int limit = col + 1;
  while (limit < cols_ && limit < col + 4) {
    const CELL& cell = wanted_[base + limit];
    const bool text_begins = cell.write_start && cell.cut_off == 0;
    if (cell.glyph || text_begins || (stop_at_runs && cell.run_start)) break;
    ++limit;
  }
  return limit;
}

int SCREEN_SHADOW::look_at_character(int row, int col) {
  const size_t base = static_cast<size_t>(row) * cols_;
  const std::string_view bytes = row_bytes_;
  auto read_up_to = [&](int limit) { return read_utf8(bytes.substr(col, limit - col)); };
  const UTF8_READ in_run = read_up_to(text_limit(base, col, OTHER_RUNS::STOP));
  if (in_run.kind == UTF8_READ::INVALID) return 0;
  if (in_run.kind == UTF8_READ::CHARACTER) {
    show_sequence(base + col, static_cast<int>(in_run.length), in_run.code_point);
    return static_cast<int>(in_run.length);
  }
  // The run ends inside the character: the next run may hold the rest (a mark boundary).
  const UTF8_READ across = read_up_to(text_limit(base, col, OTHER_RUNS::CROSSED));
  if (across.kind == UTF8_READ::CHARACTER) {
    show_sequence(base + col, static_cast<int>(across.length), across.code_point);
    return static_cast<int>(across.length);
  }
  for (size_t i = 0; i < in_run.length; ++i) {
    looks_[base + col + i] = {U' ', wanted_[base + col + i].attribute};
  }
  return static_cast<int>(in_run.length);
}

// A character shows in its first cell (and the next, when wide), its other cells blank. One of
// no width that ordinary text holds (a combining mark, a variation selector, a joiner) shows
// blanks alone; one that may hide or reorder text (a control, a bidirectional control) shows
// its bytes' glyphs.
void SCREEN_SHADOW::show_sequence(size_t at, int length, char32_t character) {
  const int width = length == 1 ? -1 : character_width(character);
  const bool blank = width == 0 && !is_bidirectional_control(character);
  for (int i = 0; i < length; ++i) {
    const CELL& cell = wanted_[at + i];
    LOOK& look = looks_[at + i];
    if (blank) {
      look = {U' ', cell.attribute, static_cast<uint8_t>(i == 0 ? length : 0)};
    } else if (width <= 0) {
      look = glyph_look(cell);
    } else if (i == 0) {
      look = {character, cell.attribute, static_cast<uint8_t>(length)};
    } else if (i == 1 && width == 2) {
      look = {RIGHT_HALF, wanted_[at].attribute, 0};
    } else {
      look = {U' ', cell.attribute, 0};
    }
  }
}

void SCREEN_SHADOW::append_character(std::string& out, char32_t character,
                                     bool& line_drawing) const {
  if (style_.utf8) {
    append_utf8(out, character);
    return;
  }
  const std::optional<char> line = dec_line_drawing(character);
  if (line.has_value() != line_drawing) {
    out += line ? "\x1b(0" : "\x1b(B";
    line_drawing = line.has_value();
  }
  out += line ? *line : character < 0x80 ? static_cast<char>(character) : '?';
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
  bool line_drawing = false;
  for (int row = 0; row < rows_; ++row) {
    if (changed_rows_[row]) look_at_row(row);
    const size_t base = static_cast<size_t>(row) * cols_;
    auto changed = [&](int col) { return shown_[base + col] != looks_[base + col]; };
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
      // The other cells of a character's bytes are drawn with its first.
      while (col > 0 && looks_[base + col].cells == 0) --col;
      if (!hid_cursor && shown_visible_ != false) {
        out += "\x1b[?25l";  // no cursor flickering over the screen while it is drawn
        shown_visible_ = false;
      }
      hid_cursor = true;
      append_position(out, row, col);
      while (col < end) col = render_character(out, row, col, end, line_drawing);
      shown_cursor_row_.reset();
    }
  }
  if (line_drawing) out += "\x1b(B";
}

// A character of several bytes is drawn after the blanks of its other cells, and the cell after
// them is placed anew: whatever width a terminal gives the character, it covers only cells of
// its own and shifts nothing.
int SCREEN_SHADOW::render_character(std::string& out, int row, int col, int end,
                                    bool& line_drawing) {
  const size_t base = static_cast<size_t>(row) * cols_;
  const LOOK& look = looks_[base + col];
  const int next = col + std::max<int>(look.cells, 1);
  bool blanks_changed = false;
  for (int blank = col + 1; blank < next; ++blank) {
    blanks_changed = blanks_changed || shown_[base + blank] != looks_[base + blank];
  }
  if (blanks_changed) {
    append_position(out, row, col + 1);
    for (int blank = col + 1; blank < next; ++blank) {
      append_attribute(out, looks_[base + blank].attribute);
      out += ' ';
      shown_[base + blank] = looks_[base + blank];
    }
    append_position(out, row, col);
  }
  append_attribute(out, look.attribute);
  append_character(out, look.character, line_drawing);
  shown_[base + col] = look;
  if (look.cells > 1 && next < end) append_position(out, row, next);
  return next;
}

// The title shows as the cells would, so that no byte of a file name can end the sequence:
// UTF-8 characters as themselves, every other byte as a glyph.
void SCREEN_SHADOW::render_title(std::string& out) {
  if (style_.linux_console || !title_ || shown_title_ == title_) return;
  out += "\x1b]2;";
  for (std::string_view rest = *title_; !rest.empty();) {
    const UTF8_READ read = read_utf8(rest);
    if (style_.utf8 && read.kind == UTF8_READ::CHARACTER && read.length > 1 &&
        character_width(read.code_point) > 0) {
      append_utf8(out, read.code_point);
      rest.remove_prefix(read.length);
      continue;
    }
    // Without UTF-8 a text cell's look is ASCII.
    const char32_t glyph = glyph_look(CELL{.byte = static_cast<uint8_t>(rest[0])}).character;
    if (style_.utf8) {
      append_utf8(out, glyph);
    } else {
      out += static_cast<char>(glyph);
    }
    rest.remove_prefix(1);
  }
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
