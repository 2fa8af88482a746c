// Texts of numbered rows ("row 1", "row 2", ...), each ended by a line feed: a file long enough
// to scroll, whose rows tell where the view is.
#pragma once

#include <string>

namespace tazel {

inline std::string numbered_rows(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "row " + std::to_string(i) + "\n";
  return text;
}

}  // namespace tazel
