#include "boxes/status_line.h"

#include <algorithm>

namespace tazel {

std::string end_fitted(std::string text, int32_t width) {
  if (static_cast<int32_t>(text.size()) <= width) return text;
  text.erase(0, text.size() - static_cast<std::size_t>(std::max(width, 0)));
  text.replace(0, std::min<std::size_t>(3, text.size()), std::min<std::size_t>(3, text.size()),
               '.');
  return text;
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

void STATUS_LINE::post_message(std::string_view text, bool is_error, bool shows_path) {
  status_message.color = is_error ? colors.error : colors.message;
  status_message.text = text;
  status_message.show();
  status_message.shows_path = shows_path;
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
