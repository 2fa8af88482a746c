#include "buffer/buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "buffer/bytes.h"
#include "buffer/undo.h"

namespace tazel {

BUFFER::BUFFER(BUFFER_CONTEXT& context, int32_t height, int32_t width, uint32_t text_color,
               uint32_t mark_color, std::string name, int32_t scroll_step)
    : RESIZE(context.screen),
      context(context),
      name(std::move(name)),
      height(std::max(height, 0)),
      width(std::max(width, 0)),
      text_color(text_color),
      mark_color(mark_color),
      scroll_step(scroll_step) {}

BUFFER::~BUFFER() {
  clear_undo();
}

bool BUFFER::load() {
  // The records of the rows about to be replaced would hold rows of the store no more.
  clear_undo();
  bool loaded = false;
  if (context.load_file) {
    loaded = context.load_file(name, rows, eof_mark, eol);
  } else {
    eof_mark = false;
    eol = "\r\n";
  }
  is_new = !loaded;
  return loaded;
}

int32_t BUFFER::clamp_row(int32_t row) {
  return saturate(std::max<int64_t>(0, std::min<int64_t>(row, int64_t{rows.size()} + height - 1)));
}

int32_t BUFFER::clamp_top(int32_t top) {
  return std::max(0, std::min(top, rows.size()));
}

int32_t BUFFER::clamp_left(int32_t left) {
  const int64_t widest = std::max<int64_t>(left, int64_t{cursor.col} - width + 1);
  return saturate(std::max<int64_t>(0, std::min<int64_t>(widest, int64_t{cursor.col} + width - 1)));
}

// A console of one row or none leaves a file no text rows; sizes never go below 0, so that no
// command can compute a row or column before the first.
void BUFFER::resize(int32_t new_height, int32_t new_width) {
  height = std::max(new_height, 0);
  width = std::max(new_width, 0);
  bring_view_back();
}

void BUFFER::bring_view_back() {
  origin.row = clamp_top(origin.row);
  origin.col = clamp_left(origin.col);
  if (int64_t{cursor.col} < (int64_t{width} * 3) / 4) origin.col = 0;
}

void BUFFER::on_resize(int screen_rows, int screen_cols) {
  resize(screen_rows, screen_cols);
}

int32_t BUFFER::row_length(int32_t row) const {
  if (row < 0 || row >= rows.size()) return 0;
  return to_int32(rows.visible_size(row));
}

bool BUFFER::step_forward() {
  if (int64_t{cursor.col} + 1 < row_length(cursor.row)) {
    ++cursor.col;
    return true;
  }
  while (int64_t{cursor.row} + 1 < rows.size()) {
    ++cursor.row;
    cursor.col = 0;
    if (row_length(cursor.row) > 0) return true;
  }
  return false;
}

bool BUFFER::step_back() {
  while (true) {
    if (cursor.col > 0) {
      // Walking left through virtual space lands on the last real byte in one go.
      const int32_t length = row_length(cursor.row);
      cursor.col = length > 0 ? std::min(cursor.col - 1, length - 1) : 0;
    } else if (cursor.row <= 0) {
      return false;
    } else {
      --cursor.row;
      cursor.col = row_length(cursor.row);
    }
    if (cursor.col < row_length(cursor.row)) return true;
  }
}

void BUFFER::follow_cursor(FOLLOW_MOMENT moment) {
  const int64_t col = cursor.col;
  if (moment == FOLLOW_MOMENT::AFTER_COMMAND && cursor.col < origin.col &&
      col < (int64_t{width} * 3) / 4) {
    origin.col = 0;
  }
  if (col >= int64_t{origin.col} + width)
    origin.col = clamp_left(saturate(col - width + scroll_step));
  if (cursor.col < origin.col) origin.col = clamp_left(saturate(col - scroll_step + 1));
  if (int64_t{cursor.row} >= int64_t{origin.row} + height) {
    origin.row = saturate(int64_t{cursor.row} - height + 1);
  }
  if (cursor.row < origin.row) origin.row = cursor.row;
}

int32_t BUFFER::auto_indent(int32_t row) const {
  int32_t column = 0;
  if (row > 0 && row - 1 < rows.size()) {
    const std::size_t first = rows.first_not_of(row - 1, " \r\n");
    if (first != std::string_view::npos && to_int32(first) == row_length(row - 1) - 1) {
      const int32_t p = to_int32(first);
      switch (rows.byte_at(row - 1, first)) {
        case '{':
          column = p + 2;
          break;
        case '}':
          column = std::max(p - 2, 0);
          break;
        default:
          column = p;
      }
    }
  }
  if (row < rows.size() && rows.first_not_of(row, " \r\n") != std::string_view::npos) {
    column = 0;
  }
  return column;
}

std::size_t BUFFER::next_byte_of(std::string_view text, std::size_t from, BYTE_KIND kind) const {
  const bool word = kind == BYTE_KIND::WORD;
  while (from < text.size() && is_word_at(text, from) != word) ++from;
  return from;
}

void BUFFER::word_right() {
  const CORD start = cursor;
  // Off the end of the current word: on its row, or onto a later row.
  if (const int32_t length = row_length(cursor.row); cursor.col < length) {
    const std::string_view text = rows[cursor.row].substr(0, static_cast<std::size_t>(length));
    const std::size_t after =
        next_byte_of(text, static_cast<std::size_t>(cursor.col), BYTE_KIND::SEPARATOR);
    if (after != text.size()) {
      cursor.col = to_int32(after);
    } else {
      cursor.col = length - 1;
      if (!step_forward()) {
        cursor = start;
        return;
      }
    }
  }
  // On to the first byte of the next word.
  while (!on_word_byte()) {
    if (const int32_t length = row_length(cursor.row); int64_t{cursor.col} + 1 < length) {
      const std::string_view text = rows[cursor.row].substr(0, static_cast<std::size_t>(length));
      const std::size_t next =
          next_byte_of(text, static_cast<std::size_t>(cursor.col) + 1, BYTE_KIND::WORD);
      cursor.col = to_int32(next);
      if (next != text.size()) break;
      cursor.col = length - 1;
    }
    if (!step_forward()) {
      cursor = start;
      return;
    }
  }
}

void BUFFER::word_left() {
  if (!step_back()) return;
  // Back over separators to the last byte of the previous word.
  while (!on_word_byte()) {
    const std::string_view text = visible_part(rows[cursor.row]);
    auto at = std::min(static_cast<std::size_t>(cursor.col), text.size());
    while (at > 0 && !is_word_at(text, at - 1)) --at;
    if (at > 0) {
      cursor.col = to_int32(at) - 1;
      break;
    }
    cursor.col = 0;
    if (!step_back()) break;
  }
  if (!on_word_byte()) return;
  const std::string_view text = rows[cursor.row];
  while (cursor.col > 0 && is_word_at(text, static_cast<std::size_t>(cursor.col) - 1)) {
    --cursor.col;
  }
}

std::pair<CORD, CORD> ordered_ends(ACTION kind, CORD anchor, CORD cursor) {
  if (kind == MARK || kind == SHIFT_MARK) {
    return cursor < anchor ? std::pair{cursor, anchor} : std::pair{anchor, cursor};
  }
  return {{std::min(anchor.row, cursor.row), std::min(anchor.col, cursor.col)},
          {std::max(anchor.row, cursor.row), std::max(anchor.col, cursor.col)}};
}

SPAN BUFFER::mark_span(ACTION kind, CORD anchor_end, CORD cursor_end, int32_t row) const {
  const auto [start, end] = ordered_ends(kind, anchor_end, cursor_end);
  if (row < start.row || row > end.row) return {};
  const int64_t length = row_length(row);
  // An edge inside a character takes the whole character.
  switch (kind) {
    case MARK_COLUMNS:
      return {character_start(row, start.col), character_end(row, end.col)};
    case MARK_LINES:
      return {0, length + 1};
    case MARK:
    case SHIFT_MARK: {
      const int64_t from =
          row == start.row ? character_start(row, std::min(start.col, to_int32(length))) : 0;
      const int64_t to =
          row == end.row && end.col <= length ? first_character_from(row, end.col) : length + 1;
      return {from, to};
    }
    default:
      return {};
  }
}

void BUFFER::draw() {
  ++times_drawn;
  follow_cursor(FOLLOW_MOMENT::DRAWING);
  const int64_t cells_wide = std::max(width, 0);
  // The row's bytes just left of the view come first, so that the screen can tell a character
  // that the left edge cuts from bytes that continue none.
  constexpr int64_t LEAD_IN = 3;
  std::string cells;
  for (int32_t i = 0; i < height; ++i) {
    const int64_t row = int64_t{origin.row} + i;
    const int64_t length = row < rows.size() ? row_length(static_cast<int32_t>(row)) : 0;
    const int64_t lead_in = std::min<int64_t>(origin.col, LEAD_IN);
    const int64_t first = origin.col - lead_in;
    cells.assign(static_cast<std::size_t>(lead_in + cells_wide), ' ');
    if (first < length) {
      const auto copied = static_cast<std::size_t>(std::min(length - first, lead_in + cells_wide));
      rows.copy(static_cast<int32_t>(row), static_cast<std::size_t>(first), {cells.data(), copied});
    }
    const SPAN span = mark_span(mark_mode, anchor, cursor, saturate(row));
    const auto on_screen = [&](int64_t col) {
      return static_cast<std::size_t>(std::clamp<int64_t>(col - origin.col, 0, cells_wide));
    };
    const std::size_t from = on_screen(span.from);
    const std::size_t to = on_screen(span.to);
    const std::string_view text = std::string_view(cells).substr(static_cast<std::size_t>(lead_in));
    const auto before = [&](std::size_t col) {
      return std::string_view(cells).substr(0, static_cast<std::size_t>(lead_in) + col);
    };
    put_text(i, 0, text_color, text.substr(0, from), before(0));
    put_text(i, static_cast<int>(from), mark_color, text.substr(from, to - from), before(from));
    put_text(i, static_cast<int>(to), text_color, text.substr(to), before(to));
  }
  place_cursor(cursor.row - origin.row, cursor.col - origin.col, cursor.row, cursor.col);
}

void BUFFER::clear_undo() {
  undo_stack.clear();
  compact_rows();
}

void BUFFER::compact_rows() {
  // Below this, what the allocator keeps is not worth the time it takes to hand it back.
  constexpr std::size_t GIVE_BACK_FROM = std::size_t{1} << 20;
  if (rows.compact() >= GIVE_BACK_FROM && context.give_back_memory) context.give_back_memory();
}

void BUFFER::check_invariants() const {
#ifndef NDEBUG
  const auto broken = [this](int32_t row, const char* rule) {
    std::fprintf(stderr, "buffer \"%s\": row %d of %d %s\n", name.c_str(), row, rows.size(), rule);
    std::abort();
  };
  // Read without putting a row in one piece, which would move bytes of a long row and take
  // memory that a roll-back has none of.
  const auto ends_a_line = [this](int32_t row) {
    const std::size_t size = rows.row_size(row);
    return size > 0 && is_line_end(rows.byte_at(row, size - 1));
  };
  for (int32_t row = 0; row + 1 < rows.size(); ++row) {
    if (!ends_a_line(row)) broken(row, "has no line end");
  }
  if (!rows.empty() && ends_a_line(rows.size() - 1)) {
    broken(rows.size() - 1, "is the last row but ends in a line end");
  }
#endif
}

}  // namespace tazel
