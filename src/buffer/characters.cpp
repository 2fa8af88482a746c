#include "buffer/characters.h"

#include <algorithm>
#include <cstdint>

#include "buffer/buffer.h"
#include "platform/utf8_read.h"

namespace tazel {

namespace {

// The longest UTF-8 character.
constexpr std::size_t MOST_BYTES = 4;

bool is_word_character(char32_t code_point) {
  if (code_point < 0x80) return is_word_byte(static_cast<char>(code_point));
  return code_point > 0xBF && code_point != 0xD7 && code_point != 0xF7 &&
         !(code_point >= 0x2000 && code_point <= 0x206F) &&
         !(code_point >= 0x3000 && code_point <= 0x303F) && code_point != 0xFEFF;
}

// The bytes of a row's visible part around one column: enough before it to reach the start
// of a character it lies inside, and enough from it for a whole character.
struct NEAR_BYTES {
  NEAR_BYTES(const BUFFER& buffer, int32_t row, int32_t col) {
    const auto column = static_cast<std::size_t>(col);
    const auto visible = static_cast<std::size_t>(buffer.row_length(row));
    const std::size_t from = column - std::min(column, MOST_BYTES - 1);
    const std::size_t wanted = std::min(visible, column + MOST_BYTES) - from;
    size = buffer.rows.copy(row, from, {bytes, wanted});
    at = column - from;
  }

  std::string_view text() const { return {bytes, size}; }

  char bytes[2 * MOST_BYTES - 1];
  std::size_t size;
  // Where the column is among them.
  std::size_t at;
};

}  // namespace

std::size_t utf8_length_at(std::string_view text, std::size_t at) {
  const UTF8_READ read = read_utf8(text.substr(at));
  return read.kind == UTF8_READ::CHARACTER ? read.length : 1;
}

std::size_t utf8_start_of(std::string_view text, std::size_t at) {
  if (!is_continuation_byte(static_cast<unsigned char>(text[at]))) return at;
  for (std::size_t back = 1; back < MOST_BYTES && back <= at; ++back) {
    if (utf8_length_at(text, at - back) > back) return at - back;
  }
  return at;
}

bool is_word_byte(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '.' ||
         b == '/' || b == ':' || b == '\\' || b == '_';
}

bool is_utf8_word_byte(std::string_view text, std::size_t at) {
  if (static_cast<unsigned char>(text[at]) < 0x80) return is_word_byte(text[at]);
  const UTF8_READ read = read_utf8(text.substr(utf8_start_of(text, at)));
  return read.kind == UTF8_READ::CHARACTER && is_word_character(read.code_point);
}

bool BUFFER::is_word_at(std::string_view text, std::size_t at) const {
  return context.utf8_characters ? is_utf8_word_byte(text, at) : is_word_byte(text[at]);
}

int32_t BUFFER::character_start(int32_t row, int32_t col) const {
  if (!context.utf8_characters || col >= row_length(row)) return col;
  const NEAR_BYTES near(*this, row, col);
  return col - static_cast<int32_t>(near.at - utf8_start_of(near.text(), near.at));
}

int64_t BUFFER::character_end(int32_t row, int32_t col) const {
  if (!context.utf8_characters || col >= row_length(row)) return int64_t{col} + 1;
  const NEAR_BYTES near(*this, row, col);
  const std::size_t start = utf8_start_of(near.text(), near.at);
  return int64_t{col} - static_cast<int64_t>(near.at - start) +
         static_cast<int64_t>(utf8_length_at(near.text(), start));
}

bool BUFFER::on_word_byte() const {
  if (cursor.col >= row_length(cursor.row)) return false;
  const NEAR_BYTES near(*this, cursor.row, cursor.col);
  return is_word_at(near.text(), near.at);
}

bool BUFFER::holds_characters(int32_t row, int32_t col, std::size_t bytes) const {
  const int64_t end = int64_t{col} + static_cast<int64_t>(bytes);
  return character_start(row, col) == col &&
         (end >= row_length(row) || character_start(row, static_cast<int32_t>(end)) == end);
}

int32_t BUFFER::first_character_from(int32_t row, int32_t col) const {
  return character_start(row, col) == col ? col : static_cast<int32_t>(character_end(row, col));
}

}  // namespace tazel
