#include "boxes/colors.h"

namespace tazel {

uint32_t mark_color_for(uint32_t attribute) {
  const uint32_t foreground = attribute & 0x0F;
  const uint32_t background = (attribute >> 4) & 0x0F;
  uint32_t mark = ((foreground << 4) | background) & 0x7F;
  if ((background & 0x07) != 0) mark |= 0x08;
  if (mark == attribute) mark ^= 0x88;
  return mark;
}

COLORS COLORS::derived_from(uint32_t attribute) {
  const uint32_t background = attribute & 0xF0;
  const bool dark = (attribute & 0x80) != 0;
  return COLORS{
      .text = attribute,
      .mark = mark_color_for(attribute),
      .message = background | (dark ? 0x06u : 0x0Eu),
      .error = background | (dark ? 0x04u : 0x0Cu),
  };
}

}  // namespace tazel
