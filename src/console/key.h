// A KEY is one keystroke as the key map sees it: the character it produced, or else its
// Windows virtual-key code, and the one modifier that counts.
#pragma once

#include <compare>
#include <cstdint>

namespace tazel {

// The modifier values are the virtual-key codes of the modifier keys themselves.
enum MODIFIER : int32_t { NO_MODIFIER = 0, SHIFT = 16, CTRL = 17, ALT = 18 };

struct KEY {
  uint8_t ch = 0;
  uint32_t vk = 0;
  int32_t modifier = NO_MODIFIER;

  // Bits 24-31 the modifier's low byte, 16-23 the character, 0-15 the virtual-key code.
  constexpr uint32_t packed() const {
    return ((static_cast<uint32_t>(modifier & 0xFF) << 8 | ch) << 16) | (vk & 0xFFFF);
  }
  constexpr bool operator==(const KEY& other) const { return packed() == other.packed(); }
  constexpr std::strong_ordering operator<=>(const KEY& other) const {
    return packed() <=> other.packed();
  }
};

}  // namespace tazel
