#include "platform/posix/terminal_options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tazel {

namespace {

bool is_utf8_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
  }
  return false;
}

}  // namespace

TERMINAL_OPTIONS TERMINAL_OPTIONS::from_environment() {
  TERMINAL_OPTIONS options;
  if (const char* term = std::getenv("TERM")) options.term = term;
  options.utf8 = is_utf8_locale();
  if (const char* delay = std::getenv("TAZEL_ESCAPE_DELAY_MS"); delay && *delay) {
    char* end = nullptr;
    long value = std::strtol(delay, &end, 10);
    if (*end == '\0' && value >= 0)
      options.escape_delay_ms = static_cast<int>(std::min(value, 5000L));
  }
  return options;
}

bool TERMINAL_OPTIONS::is_linux_console() const {
  return term == "linux" || term.starts_with("linux-");
}

}  // namespace tazel
