#include "platform/win32/cell_glyphs.h"

namespace tazel::win32 {

namespace {

constexpr UINT OEM_US = 437;

// A character a terminal would act on instead of showing it.
bool is_control(wchar_t character) {
  return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

// The byte's character in the code page with the control bytes as glyphs; 0 when there is none
// that shows.
wchar_t glyph_in(UINT code_page, unsigned char byte) {
  const char in = static_cast<char>(byte);
  wchar_t out = 0;
  if (MultiByteToWideChar(code_page, MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS, &in, 1, &out, 1) !=
      1) {
    return 0;
  }
  // Code page 437 shows its DEL as a house, as the console does.
  if (out == 0x7F) return 0x2302;
  return is_control(out) ? 0 : out;
}

}  // namespace

CELL_GLYPHS cell_glyphs(UINT code_page) {
  CELL_GLYPHS glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    wchar_t shown = glyph_in(code_page, b);
    if (shown == 0) shown = glyph_in(OEM_US, b);
    glyphs[b] = shown == 0 ? L'?' : shown;
  }
  glyphs[0] = L' ';
  return glyphs;
}

}  // namespace tazel::win32
