#include "platform/posix/utf8.h"

#include <langinfo.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace tazel {

namespace {

bool character_type_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

UTF8_READ read_utf8(std::string_view text) {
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

bool is_continuation_byte(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

bool adopt_utf8_character_type() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && character_type_is_utf8()) return true;
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && character_type_is_utf8();
}

int character_width(char32_t code_point) {
  return ::wcwidth(static_cast<wchar_t>(code_point));
}

}  // namespace tazel
