// The STATUS_LINE is the bottom row of the console: a message field on the left and the cursor's
// location in the rightmost 25 columns, each a TEXT_BOX that can paint itself again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "boxes/colors.h"
#include "buffer/message_kind.h"
#include "console/screen.h"

namespace tazel {

inline constexpr int32_t LOCATION_WIDTH = 25;

class TEXT_BOX {
 public:
  explicit TEXT_BOX(SCREEN& screen) : screen(screen) {}
  virtual ~TEXT_BOX() = default;
  TEXT_BOX(const TEXT_BOX&) = delete;
  TEXT_BOX& operator=(const TEXT_BOX&) = delete;

  int32_t width = 0;
  std::string text;
  uint32_t color = 0;

  // Paints the text cut or padded with zero bytes to the field's width, so that a shorter text
  // wipes what a longer one left.
  void show();

 protected:
  virtual void paint(uint32_t color, std::string_view text) = 0;
  SCREEN& screen;
};

class STATUS_MSG : public TEXT_BOX {
 public:
  using TEXT_BOX::TEXT_BOX;
  // True while the field holds the current file's path, posted by the main loop.
  bool shows_path = false;

 protected:
  void paint(uint32_t color, std::string_view text) override;
};

class STATUS_LOC : public TEXT_BOX {
 public:
  using TEXT_BOX::TEXT_BOX;

 protected:
  void paint(uint32_t color, std::string_view text) override;
};

// A text too long for a field of that width (a path) keeps its end, its first three characters
// replaced by "...". Cut between characters of several bytes when the console shows UTF-8
// (utf8), else between bytes.
std::string end_fitted(std::string text, int32_t width, bool utf8);

struct STATUS_LINE {
  STATUS_LINE(SCREEN& screen, const COLORS& colors)
      : colors(colors), status_message(screen), status_location(screen) {}

  const COLORS& colors;
  STATUS_MSG status_message;
  STATUS_LOC status_location;

  // The one way to show a message: in the error colour for a failure, else the message colour.
  void post_message(std::string_view text, MESSAGE_KIND kind = MESSAGE_KIND::NORMAL);
  // Shows the current file's path as a message, one the main loop keeps up to date.
  void post_path(std::string_view path);
  // Shows the cursor's location text in the location field.
  void show_location(std::string_view text);
  // Lays both fields out for a console of this width and repaints their last texts.
  void lay_out(int32_t columns);
};

}  // namespace tazel
