#include "platform/fake/fake_console.h"

#include <algorithm>

namespace tazel {

FAKE_CONSOLE::FAKE_CONSOLE(int rows, int cols, uint8_t attribute)
    : rows_(std::max(rows, 0)),
      cols_(std::max(cols, 0)),
      cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_),
             CELL{' ', attribute}),
      attribute_(attribute) {}

SCREEN_SIZE FAKE_CONSOLE::window_size() {
  return {rows_, cols_};
}

uint8_t FAKE_CONSOLE::text_attribute() {
  return attribute_;
}

FAKE_CONSOLE::CELL& FAKE_CONSOLE::at(int row, int col) {
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
                static_cast<std::size_t>(col)];
}

// Cells hold bytes, not characters: what comes before a write changes nothing here.
bool FAKE_CONSOLE::put_cells(int row, int col, uint16_t attribute, std::string_view bytes,
                             std::string_view) {
  const int64_t first = col;
  const int64_t last = first + static_cast<int64_t>(bytes.size());
  if (!bytes.empty() && (row < 0 || row >= rows_ || first < 0 || last > cols_)) ++clipped_writes_;
  if (row < 0 || row >= rows_) return true;
  for (int64_t c = std::max<int64_t>(first, 0); c < std::min<int64_t>(last, cols_); ++c) {
    at(row, static_cast<int>(c)) = CELL{bytes[static_cast<std::size_t>(c - first)], attribute};
  }
  return true;
}

bool FAKE_CONSOLE::put_glyphs(int row, int col, uint16_t attribute, std::string_view bytes) {
  return put_cells(row, col, attribute, bytes);
}

bool FAKE_CONSOLE::clear(uint8_t attribute) {
  std::fill(cells_.begin(), cells_.end(), CELL{' ', attribute});
  attribute_ = attribute;
  cursor_.row = 0;
  cursor_.col = 0;
  return true;
}

bool FAKE_CONSOLE::set_cursor_position(int row, int col) {
  cursor_.row = row;
  cursor_.col = col;
  return true;
}

bool FAKE_CONSOLE::set_cursor_size(int percent) {
  cursor_.size = std::clamp(percent, 0, 100);
  return true;
}

CURSOR_STATE FAKE_CONSOLE::cursor_state() {
  return cursor_;
}

void FAKE_CONSOLE::restore_cursor_state(const CURSOR_STATE& state) {
  cursor_ = state;
}

void FAKE_CONSOLE::set_title(std::string_view title) {
  title_ = title;
}

bool FAKE_CONSOLE::can_draw_frames() {
  return frames_;
}

bool FAKE_CONSOLE::text_is_utf8() {
  return utf8_;
}

std::optional<INPUT_EVENT> FAKE_CONSOLE::read_event() {
  if (closing_) ended_ = true;
  if (ended_) {
    ++reads_after_end_;
    return std::nullopt;
  }
  if (events_.empty() && idle_hook_) idle_hook_();
  if (events_.empty()) {
    ended_ = true;
    return std::nullopt;
  }
  const INPUT_EVENT event = events_.front();
  events_.pop_front();
  return event;
}

void FAKE_CONSOLE::present() {
  presented_screen_ = screen_text();
}

void FAKE_CONSOLE::suspend() {
  ++suspend_count_;
}

void FAKE_CONSOLE::resume() {
  ++resume_count_;
}

void FAKE_CONSOLE::set_close_hook(std::function<bool()> hook) {
  close_hook_ = std::move(hook);
}

void FAKE_CONSOLE::push_event(const INPUT_EVENT& event) {
  events_.push_back(event);
}

void FAKE_CONSOLE::push_events(const std::vector<INPUT_EVENT>& events) {
  events_.insert(events_.end(), events.begin(), events.end());
}

void FAKE_CONSOLE::set_idle_hook(std::function<void()> hook) {
  idle_hook_ = std::move(hook);
}

void FAKE_CONSOLE::resize_window(int rows, int cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  std::vector<CELL> resized(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols),
                            CELL{' ', attribute_});
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    for (int c = 0; c < std::min(cols, cols_); ++c) {
      resized[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
              static_cast<std::size_t>(c)] = at(r, c);
    }
  }
  cells_ = std::move(resized);
  rows_ = rows;
  cols_ = cols;
  events_.emplace_back(std::in_place_type<SIZE_EVENT>, rows, cols);
}

void FAKE_CONSOLE::change_colours(uint8_t attribute) {
  attribute_ = attribute;
  events_.emplace_back(FOCUS_EVENT{.gained = true});
}

void FAKE_CONSOLE::set_can_draw_frames(bool can) {
  frames_ = can;
}

void FAKE_CONSOLE::set_text_is_utf8(bool utf8) {
  utf8_ = utf8;
}

std::optional<bool> FAKE_CONSOLE::close_window() {
  if (!close_hook_) return std::nullopt;
  const bool clean = close_hook_();
  if (!clean) closing_ = true;
  return clean;
}

void FAKE_CONSOLE::changes_kept() {
  ++changes_kept_count_;
}

FAKE_CONSOLE::CELL FAKE_CONSOLE::cell(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return CELL{};
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
                static_cast<std::size_t>(col)];
}

std::string FAKE_CONSOLE::row_text(int row) const {
  std::string text;
  for (int col = 0; col < cols_; ++col) text += cell(row, col).ch;
  return text;
}

std::vector<uint16_t> FAKE_CONSOLE::row_attributes(int row) const {
  std::vector<uint16_t> attributes;
  for (int col = 0; col < cols_; ++col) attributes.push_back(cell(row, col).attribute);
  return attributes;
}

std::string FAKE_CONSOLE::screen_text() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) text += row_text(row) + '\n';
  return text;
}

}  // namespace tazel
