// A SCREEN_PICTURE is what a PTY_TERMINAL shows, drawn as a terminal window would draw it: every
// cell its background colour and its character in a monospaced font, and the cursor; written
// out as a PNG file. The colours 0-15 are those of the Windows console.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace tazel {

struct RGB {
  uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const RGB&, const RGB&) = default;
};

// The colour a cell's colour stands for; the default foreground and background are those of
// the palette's 7 and 0.
RGB colour_rgb(const CELL_COLOUR& colour, bool foreground);

// The glyphs of one monospaced font at one size, through FreeType.
class CELL_FONT {
 public:
  // Empty when the font file cannot be read.
  static std::unique_ptr<CELL_FONT> open(const std::string& path, int pixel_height);
  ~CELL_FONT();
  CELL_FONT(const CELL_FONT&) = delete;
  CELL_FONT& operator=(const CELL_FONT&) = delete;

  int cell_width() const { return cell_width_; }
  int cell_height() const { return cell_height_; }

  // The coverage (0-255) of each pixel of the character in a cell, row by row; empty when the
  // font has no glyph for it.
  std::vector<uint8_t> cell_coverage(char32_t character);

 private:
  struct LIBRARY;
  explicit CELL_FONT(std::unique_ptr<LIBRARY> library);
  std::unique_ptr<LIBRARY> library_;
  int cell_width_ = 0;
  int cell_height_ = 0;
  int baseline_ = 0;
};

struct SCREEN_PICTURE {
  int width = 0;
  int height = 0;
  std::vector<RGB> pixels;  // row by row

  RGB at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

SCREEN_PICTURE draw_screen(const PTY_TERMINAL& terminal, CELL_FONT& font);

// False when the file could not be written.
bool write_png(const SCREEN_PICTURE& picture, const std::string& path);
// Empty when the file is not a PNG that can be read.
std::optional<SCREEN_PICTURE> read_png(const std::string& path);

}  // namespace tazel
