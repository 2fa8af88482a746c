// The code page is the table that gives each screen byte its glyph: code page 437, the Windows
// console's own, with the IBM PC pictures for the control bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tazel {

// The code point shown for a byte; 0x00 and 0xFF show as plain blanks.
char32_t cp437_glyph(uint8_t byte);

// The byte whose glyph is the code point; ASCII stands for itself. Empty when the code page
// has no such character.
std::optional<uint8_t> cp437_byte(char32_t code_point);

// The letter of the DEC line-drawing set that draws the same line as one of code page 437's
// line-drawing glyphs (double lines as single ones); none for any other character.
std::optional<char> dec_line_drawing(char32_t code_point);

// Appends the UTF-8 form of a code point (a valid scalar value).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace tazel
