// A CLIPBOARD is the system clipboard as plain text in the console's code page: what other
// programs copy and paste.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tazel {

class CLIPBOARD {
 public:
  virtual ~CLIPBOARD() = default;
  // Replaces the clipboard's text (up to its first NUL byte). Failures are silent.
  virtual void put(std::string_view text) = 0;
  // The clipboard's text up to its first NUL byte; empty when there is none or it cannot be read.
  virtual std::optional<std::string> get() = 0;
};

}  // namespace tazel
