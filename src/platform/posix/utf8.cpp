#include "platform/posix/utf8.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <cwchar>

namespace tazel {

namespace {

bool character_type_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

bool adopt_utf8_character_type() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && character_type_is_utf8()) return true;
  return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && character_type_is_utf8();
}

int character_width(char32_t code_point) {
  return ::wcwidth(static_cast<wchar_t>(code_point));
}

}  // namespace tazel
