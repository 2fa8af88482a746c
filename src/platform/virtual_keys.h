// The Windows virtual-key codes that key events carry on every system, in the published VK_
// numbering.
#pragma once

#include <array>
#include <cstdint>

namespace tazel::vk {

inline constexpr uint16_t BACK = 0x08;
inline constexpr uint16_t TAB = 0x09;
inline constexpr uint16_t CLEAR = 0x0C;
inline constexpr uint16_t RETURN = 0x0D;
inline constexpr uint16_t SHIFT_KEY = 0x10;
inline constexpr uint16_t CONTROL_KEY = 0x11;
inline constexpr uint16_t MENU = 0x12;  // the Alt key itself
inline constexpr uint16_t PAUSE = 0x13;
inline constexpr uint16_t ESCAPE = 0x1B;
inline constexpr uint16_t SPACE = 0x20;
inline constexpr uint16_t PRIOR = 0x21;
inline constexpr uint16_t NEXT = 0x22;
inline constexpr uint16_t END = 0x23;
inline constexpr uint16_t HOME = 0x24;
inline constexpr uint16_t LEFT = 0x25;
inline constexpr uint16_t UP = 0x26;
inline constexpr uint16_t RIGHT = 0x27;
inline constexpr uint16_t DOWN = 0x28;
inline constexpr uint16_t SNAPSHOT = 0x2C;
inline constexpr uint16_t INSERT = 0x2D;
inline constexpr uint16_t DELETE_KEY = 0x2E;
inline constexpr uint16_t APPS = 0x5D;
inline constexpr uint16_t NUMPAD0 = 0x60;
inline constexpr uint16_t MULTIPLY = 0x6A;
inline constexpr uint16_t ADD = 0x6B;
inline constexpr uint16_t SEPARATOR = 0x6C;
inline constexpr uint16_t SUBTRACT = 0x6D;
inline constexpr uint16_t DECIMAL = 0x6E;
inline constexpr uint16_t DIVIDE = 0x6F;
inline constexpr uint16_t F1 = 0x70;
inline constexpr uint16_t F3 = 0x72;
inline constexpr uint16_t F4 = 0x73;
inline constexpr uint16_t F5 = 0x74;
inline constexpr uint16_t F6 = 0x75;
inline constexpr uint16_t F7 = 0x76;
inline constexpr uint16_t F8 = 0x77;
inline constexpr uint16_t F10 = 0x79;
inline constexpr uint16_t F12 = 0x7B;
inline constexpr uint16_t F13 = 0x7C;
inline constexpr uint16_t OEM_1 = 0xBA;
inline constexpr uint16_t OEM_PLUS = 0xBB;
inline constexpr uint16_t OEM_COMMA = 0xBC;
inline constexpr uint16_t OEM_MINUS = 0xBD;
inline constexpr uint16_t OEM_PERIOD = 0xBE;
inline constexpr uint16_t OEM_2 = 0xBF;
inline constexpr uint16_t OEM_3 = 0xC0;
inline constexpr uint16_t OEM_4 = 0xDB;
inline constexpr uint16_t OEM_5 = 0xDC;
inline constexpr uint16_t OEM_6 = 0xDD;
inline constexpr uint16_t OEM_7 = 0xDE;

// The keypad's digit keys 0 to 9 with Num Lock off, which send their cursor functions; 5 is
// Clear.
inline constexpr std::array<uint16_t, 10> KEYPAD_WITHOUT_NUM_LOCK = {
    INSERT, END, DOWN, NEXT, LEFT, CLEAR, RIGHT, HOME, UP, PRIOR};

// The four keypad operators are keyed by their code even though they produce a character.
constexpr bool is_keypad_operator(uint32_t code) {
  return code == MULTIPLY || code == ADD || code == SUBTRACT || code == DIVIDE;
}

}  // namespace tazel::vk
