// COLORS are the four console attributes the editor paints with, all derived from one colour
// setting: unmarked text, marked text, messages and error messages.
#pragma once

#include <cstdint>

namespace tazel {

inline constexpr uint32_t DEFAULT_COLOR = 0x1F;  // bright white on blue

// The lists of file names, those to open and those to switch to, whatever the colour setting.
inline constexpr uint32_t NAME_LIST_TEXT_COLOR = 0x3F;  // bright white on aqua
inline constexpr uint32_t NAME_LIST_MARK_COLOR = 0x0F;  // bright white on black

// The attribute with its nibbles swapped and made distinct from the original.
uint32_t mark_color_for(uint32_t attribute);

struct COLORS {
  uint32_t text = DEFAULT_COLOR;
  uint32_t mark = mark_color_for(DEFAULT_COLOR);
  uint32_t message = 0x1E;
  uint32_t error = 0x1C;

  static COLORS derived_from(uint32_t attribute);
};

}  // namespace tazel
