// What one character of a row is. Under a UTF-8 terminal (BUFFER_CONTEXT::utf8_characters) a
// valid UTF-8 sequence is one character, which no command splits; every other byte (ASCII, an
// invalid byte, a byte of a cut sequence) is a character of its own, as every byte is without
// UTF-8. Columns stay bytes: these say only where a character's bytes begin and end.
#pragma once

#include <cstddef>
#include <string_view>

namespace tazel {

// The bytes of the valid UTF-8 character that starts at `at`; 1 when none starts there.
std::size_t utf8_length_at(std::string_view text, std::size_t at);

// Where the valid UTF-8 character that the byte at `at` belongs to starts; `at` itself when the
// byte starts one or belongs to none.
std::size_t utf8_start_of(std::string_view text, std::size_t at);

// The bytes that make words whatever the character set: ASCII letters and digits, and . / : \ _
bool is_word_byte(char byte);

// Whether the byte at `at` is part of a word, reading a byte of 128 or more as part of its
// UTF-8 character: every valid character of several bytes is a word character (a letter of
// any script, an ideograph, an emoji) except the Latin-1 signs and spaces (U+0080 to U+00BF,
// the multiplication and division signs), the general punctuation block (spaces, dashes,
// quotation marks: U+2000 to U+206F), the ideographic space and punctuation (U+3000 to U+303F)
// and the byte order mark. Invalid bytes and cut sequences separate words.
bool is_utf8_word_byte(std::string_view text, std::size_t at);

}  // namespace tazel
