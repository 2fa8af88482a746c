#include "screen_picture.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <array>

namespace tazel {

namespace {

// The Windows console's default colour scheme, in the ANSI order of the palette indexes.
constexpr std::array<RGB, 16> PALETTE = {{
    {12, 12, 12},
    {197, 15, 31},
    {19, 161, 14},
    {193, 156, 0},
    {0, 55, 218},
    {136, 23, 152},
    {58, 150, 221},
    {204, 204, 204},
    {118, 118, 118},
    {231, 72, 86},
    {22, 198, 12},
    {249, 241, 165},
    {59, 120, 255},
    {180, 0, 158},
    {97, 214, 214},
    {242, 242, 242},
}};

// xterm's 256 colours above the first 16: a 6x6x6 cube, then 24 greys.
RGB extended_colour(int index) {
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  const auto level = [](int step) { return static_cast<uint8_t>(step == 0 ? 0 : 55 + 40 * step); };
  const int cube = index - 16;
  return {level(cube / 36), level(cube / 6 % 6), level(cube % 6)};
}

// The first character of a cell's UTF-8 text.
char32_t first_character(const std::string& text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text.empty()) return U' ';
  const unsigned char lead = byte(0);
  int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (static_cast<int>(text.size()) < length) return U'?';
  char32_t character = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) character = character << 6 | (byte(i) & 0x3F);
  return character;
}

RGB blend(RGB under, RGB over, uint8_t coverage) {
  const auto mix = [&](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * (255 - coverage) + b * coverage + 127) / 255);
  };
  return {mix(under.red, over.red), mix(under.green, over.green), mix(under.blue, over.blue)};
}

}  // namespace

RGB colour_rgb(const CELL_COLOUR& colour, bool foreground) {
  if (colour.is_default) return PALETTE[foreground ? 7 : 0];
  if (colour.index >= 0 && colour.index < 16)
    return PALETTE[static_cast<std::size_t>(colour.index)];
  if (colour.index >= 16) return extended_colour(colour.index);
  return {colour.red, colour.green, colour.blue};
}

struct CELL_FONT::LIBRARY {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~LIBRARY() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

CELL_FONT::CELL_FONT(std::unique_ptr<LIBRARY> library) : library_(std::move(library)) {
  const FT_Size_Metrics& metrics = library_->face->size->metrics;
  cell_height_ = static_cast<int>(metrics.height >> 6);
  baseline_ = static_cast<int>(metrics.ascender >> 6);
  if (FT_Load_Char(library_->face, 'M', FT_LOAD_DEFAULT) == 0) {
    cell_width_ = static_cast<int>(library_->face->glyph->advance.x >> 6);
  }
}

CELL_FONT::~CELL_FONT() = default;

std::unique_ptr<CELL_FONT> CELL_FONT::open(const std::string& path, int pixel_height) {
  auto library = std::make_unique<LIBRARY>();
  if (FT_Init_FreeType(&library->library) != 0 ||
      FT_New_Face(library->library, path.c_str(), 0, &library->face) != 0 ||
      FT_Set_Pixel_Sizes(library->face, 0, static_cast<FT_UInt>(pixel_height)) != 0) {
    return nullptr;
  }
  std::unique_ptr<CELL_FONT> font(new CELL_FONT(std::move(library)));
  if (font->cell_width_ <= 0 || font->cell_height_ <= 0) return nullptr;
  return font;
}

std::vector<uint8_t> CELL_FONT::cell_coverage(char32_t character) {
  FT_Face face = library_->face;
  const FT_UInt glyph = FT_Get_Char_Index(face, character);
  if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0) return {};
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  std::vector<uint8_t> coverage(static_cast<std::size_t>(cell_width_) * cell_height_, 0);
  const int left = face->glyph->bitmap_left;
  const int top = baseline_ - face->glyph->bitmap_top;
  for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
    for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
      const int cell_x = left + x;
      const int cell_y = top + y;
      if (cell_x < 0 || cell_x >= cell_width_ || cell_y < 0 || cell_y >= cell_height_) continue;
      coverage[static_cast<std::size_t>(cell_y) * cell_width_ + cell_x] =
          bitmap.buffer[y * bitmap.pitch + x];
    }
  }
  return coverage;
}

SCREEN_PICTURE draw_screen(const PTY_TERMINAL& terminal, CELL_FONT& font) {
  const int cell_width = font.cell_width();
  const int cell_height = font.cell_height();
  SCREEN_PICTURE picture;
  picture.width = terminal.cols() * cell_width;
  picture.height = terminal.rows() * cell_height;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  const TERMINAL_CURSOR cursor = terminal.cursor();
  for (int row = 0; row < terminal.rows(); ++row) {
    for (int col = 0; col < terminal.cols(); ++col) {
      const SCREEN_CELL cell = terminal.cell(row, col);
      RGB fg = colour_rgb(cell.fg, true);
      RGB bg = colour_rgb(cell.bg, false);
      if (cell.reverse) std::swap(fg, bg);
      const bool on_cursor = cursor.visible && cursor.row == row && cursor.col == col;
      if (on_cursor && cursor.block) std::swap(fg, bg);
      const std::vector<uint8_t> coverage = font.cell_coverage(first_character(cell.text));
      for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < cell_width; ++x) {
          const std::size_t in_cell = static_cast<std::size_t>(y) * cell_width + x;
          uint8_t ink = coverage.empty() ? 0 : coverage[in_cell];
          if (on_cursor && !cursor.block && y >= cell_height - 2) ink = 255;
          picture.pixels[static_cast<std::size_t>(row * cell_height + y) * picture.width +
                         col * cell_width + x] = blend(bg, fg, ink);
        }
      }
    }
  }
  return picture;
}

bool write_png(const SCREEN_PICTURE& picture, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

std::optional<SCREEN_PICTURE> read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  SCREEN_PICTURE picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  if (png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

}  // namespace tazel
