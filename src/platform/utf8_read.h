// Reading UTF-8: where a character's bytes begin and end. Plain code with no system behind it,
// shared by the terminal layer, which draws and decodes UTF-8, and the buffer, which keeps a
// character's bytes together under a UTF-8 terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tazel {

// What the bytes at the start of a text are, read as UTF-8.
struct UTF8_READ {
  enum KIND {
    CHARACTER,  // a whole character: ASCII, or the shortest form of a scalar value (2-4 bytes)
    CUT_OFF,    // the valid start of a character that the text ends inside
    INVALID,    // a byte that starts no character, or one whose next byte does not continue it
  };
  KIND kind = INVALID;
  // CHARACTER: its bytes; CUT_OFF: the bytes the text holds; INVALID: 1.
  std::size_t length = 1;
  char32_t code_point = 0;  // CHARACTER only
};

// Reads the character at the start of a text that is not empty.
inline UTF8_READ read_utf8(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return {UTF8_READ::CHARACTER, 1, lead};
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 1;
  if (length == 1) return {};
  // The second byte's range also rules out overlong forms, surrogates and values past U+10FFFF.
  const uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const uint8_t high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size()) return {UTF8_READ::CUT_OFF, i, 0};
    const uint8_t next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return {};
    value = value << 6 | (next & 0x3F);
  }
  return {UTF8_READ::CHARACTER, length, value};
}

// Whether the byte can only continue a character (0x80 to 0xBF).
inline bool is_continuation_byte(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace tazel
