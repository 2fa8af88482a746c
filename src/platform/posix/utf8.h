// UTF-8 as the terminal layer meets it: where a character's bytes begin and end, how many cells
// a terminal gives it, and the locale through which the C library knows those widths.
#pragma once

#include <cstddef>
#include <string_view>

namespace tazel {

// What the bytes at the start of a text are, read as UTF-8.
struct UTF8_READ {
  enum KIND {
    CHARACTER,  // a whole character: ASCII, or the shortest form of a scalar value (2-4 bytes)
    CUT_OFF,    // the valid start of a character that the text ends inside
    INVALID,    // a byte that starts no character, or one whose next byte does not continue it
  };
  KIND kind = INVALID;
  // CHARACTER: its bytes; CUT_OFF: the bytes the text holds; INVALID: 1.
  std::size_t length = 1;
  char32_t code_point = 0;  // CHARACTER only
};

// Reads the character at the start of a text that is not empty.
UTF8_READ read_utf8(std::string_view text);

// Whether the byte can only continue a character (0x80 to 0xBF).
bool is_continuation_byte(unsigned char byte);

// Makes the C library read characters as UTF-8, so that character_width knows them: the
// environment's locale when that is a UTF-8 one, else C.UTF-8. False when neither is there.
bool adopt_utf8_character_type();

// The cells a terminal gives the character: 1, or 2 for a wide one; 0 for a character of no
// width (a combining mark, a format control); -1 for one it does not show (controls,
// unassigned code points). Needs adopt_utf8_character_type first.
int character_width(char32_t code_point);

}  // namespace tazel
