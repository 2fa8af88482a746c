#include "boxes/status_line.h"

#include <algorithm>

#include "buffer/characters.h"

namespace tazel {

std::string end_fitted(std::string text, int32_t width, bool utf8) {
  if (static_cast<int32_t>(text.size()) <= width) return text;
  const std::string_view whole = text;
  const std::size_t kept = static_cast<std::size_t>(std::max(width, 0));
  std::size_t from = whole.size() - kept;
  const std::size_t dots = std::min<std::size_t>(3, kept);
  std::size_t covered = dots;
  if (utf8) {
    // No part of a character is left at the cut, and the dots stand for whole characters.
    if (const std::size_t start = utf8_start_of(whole, from); start < from) {
      from = start + utf8_length_at(whole, start);
    }
    std::size_t end = from;
    for (std::size_t i = 0; i < dots && end < whole.size(); ++i) end += utf8_length_at(whole, end);
    covered = end - from;
  }
  std::string fitted(whole.substr(from));
  fitted.replace(0, std::min(covered, fitted.size()), dots, '.');
  return fitted;
}

void TEXT_BOX::show() {
  std::string cells = text;
  cells.resize(static_cast<std::size_t>(std::max(width, 0)), '\0');
  paint(color, cells);
}

void STATUS_MSG::paint(uint32_t color, std::string_view text) {
  screen.put_cells(screen.screen_rows - 1, 0, static_cast<uint16_t>(color), text);
}

void STATUS_LOC::paint(uint32_t color, std::string_view text) {
  screen.put_cells(screen.screen_rows - 1, std::max(screen.screen_cols - LOCATION_WIDTH, 0),
                   static_cast<uint16_t>(color), text);
}

void STATUS_LINE::post_message(std::string_view text, MESSAGE_KIND kind) {
  status_message.color = kind == MESSAGE_KIND::FAILURE ? colors.error : colors.message;
  status_message.text = text;
  status_message.show();
  status_message.shows_path = false;
}

void STATUS_LINE::post_path(std::string_view path) {
  post_message(path);
  status_message.shows_path = true;
}

void STATUS_LINE::show_location(std::string_view text) {
  status_location.color = colors.text;
  status_location.text = text;
  status_location.show();
}

void STATUS_LINE::lay_out(int32_t columns) {
  status_message.width = std::max(columns - LOCATION_WIDTH, 0);
  status_location.width = std::min(columns, LOCATION_WIDTH);
  status_message.color = colors.text;
  status_location.color = colors.text;
  status_message.show();
  status_location.show();
}

}  // namespace tazel
