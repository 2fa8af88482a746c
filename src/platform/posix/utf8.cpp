#include "platform/posix/utf8.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>

namespace tazel {

namespace {

bool character_type_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

std::size_t continued_length(std::string_view before, std::string_view text) {
  // A character is at most four bytes: a start that text continues is among before's last three.
  std::size_t start = before.size();
  for (std::size_t back = 1; back <= std::min<std::size_t>(before.size(), 3); ++back) {
    if (!is_continuation_byte(static_cast<uint8_t>(before[before.size() - back]))) {
      start = before.size() - back;
      break;
    }
  }
  if (start == before.size()) return 0;
  const std::size_t held = before.size() - start;
  std::string joined(before.substr(start));
  joined += text.substr(0, 3);
  const UTF8_READ read = read_utf8(joined);
  return read.kind == UTF8_READ::INVALID || read.length <= held ? 0 : read.length - held;
}

bool is_bidirectional_control(char32_t code_point) {
  return code_point == 0x061C || code_point == 0x200E || code_point == 0x200F ||
         (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

bool adopt_utf8_character_type() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && character_type_is_utf8()) return true;
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && character_type_is_utf8();
}

int character_width(char32_t code_point) {
  return ::wcwidth(static_cast<wchar_t>(code_point));
}

}  // namespace tazel
