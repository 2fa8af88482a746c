#include "buffer/undo.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "buffer/bytes.h"

namespace tazel {

namespace {

// The last row never ends in a line end. An edit that leaves one there (a typed CR or LF, or a
// deletion that bares one) is followed by an empty last row, as a loaded file would be.
bool seal_last_row(BUFFER& buffer, int32_t row) {
  const std::size_t size = buffer.rows.row_size(row);
  if (row + 1 != buffer.rows.size() || size == 0 ||
      !is_line_end(buffer.rows.byte_at(row, size - 1)))
    return false;
  buffer.rows.append_row({});
  return true;
}

void unseal_last_row(BUFFER& buffer) {
  buffer.rows.remove_row(buffer.rows.size() - 1);
}

// Cuts a row back to its visible text.
std::string cut_line_end(BUFFER& buffer, int32_t row) {
  const int32_t length = buffer.row_length(row);
  std::string cut(buffer.rows.row_size(row) - static_cast<std::size_t>(length), '\0');
  buffer.rows.copy(row, static_cast<std::size_t>(length), cut);
  if (!cut.empty()) buffer.rows.erase_bytes(row, length, to_int32(cut.size()));
  return cut;
}

std::string cut_line_end(BUFFER& buffer) {
  return cut_line_end(buffer, buffer.rows.size() - 1);
}

}  // namespace

// Every record is made whole or not at all: when memory runs out between its steps, the steps
// it made are taken back before the failure goes on, so that no change is left outside a record.

INSERT_ROW::INSERT_ROW(BUFFER& buffer, int32_t row, std::string_view text)
    : buffer(buffer), row(row) {
  ROW_STORE& rows = buffer.rows;
  const int32_t before = rows.size();
  count = std::max(row - before + 1, 1);
  const bool past_end = row >= before;
  const bool terminates = past_end && before >= 1;
  try {
    if (terminates) rows.insert_bytes(before - 1, to_int32(rows.row_size(before - 1)), buffer.eol);
    for (int32_t i = 1; i < count; ++i) rows.append_row(buffer.eol);
    rows.insert_row(row, text);
    if (row + 1 == rows.size() && has_line_end(rows[row])) {
      rows.append_row({});
      ++count;
      ++this->row;
    }
  } catch (const std::bad_alloc&) {
    while (rows.size() > before) rows.remove_row(past_end ? rows.size() - 1 : row);
    if (terminates) cut_line_end(buffer);
    throw;
  }
  ++buffer.changes;
}

void INSERT_ROW::undo() {
  for (int32_t i = 0; i < count; ++i) buffer.rows.remove_row(row - i);
  if (!buffer.rows.empty() && row - count == buffer.rows.size() - 1) cut_line_end(buffer);
  --buffer.changes;
}

DELETE_ROW::DELETE_ROW(BUFFER& buffer, int32_t row) : buffer(buffer), row(row) {
  // The row above a last row that goes becomes the last one: its terminator is cut first, since
  // giving it back costs no memory should the removal fail.
  if (row > 0 && row + 1 == buffer.rows.size()) cut = cut_line_end(buffer, row - 1);
  try {
    held = buffer.rows.take_row(row);
  } catch (const std::bad_alloc&) {
    if (!cut.empty()) buffer.rows.insert_bytes(row - 1, buffer.row_length(row - 1), cut);
    throw;
  }
  taken = true;
  ++buffer.changes;
}

DELETE_ROW::~DELETE_ROW() {
  if (taken) buffer.rows.release_row(held);
}

void DELETE_ROW::undo() {
  // Where the terminator was cut, the row kept the room for it.
  if (!cut.empty()) buffer.rows.insert_bytes(row - 1, buffer.row_length(row - 1), cut);
  buffer.rows.put_back_row(row, held);
  taken = false;
  --buffer.changes;
}

INSERT_COLS::INSERT_COLS(BUFFER& buffer, std::string_view text, int32_t row, int32_t col)
    : buffer(buffer), row(row), col(col), len(to_int32(text.size())) {
  if (len == 0) return;
  if (row >= buffer.rows.size()) made_row = std::make_unique<INSERT_ROW>(buffer, row, "");
  const int32_t length = buffer.row_length(row);
  const int32_t filler = std::max(col - length, 0);
  assert(filler <= BUFFER::max_filler);
  // The filler spaces end where the text goes in: both lie from here on.
  const int32_t start = col - filler;
  int32_t inserted = 0;
  try {
    if (filler > 0) buffer.rows.insert_bytes(row, length, std::string(filler, ' '));
    inserted = filler;
    buffer.rows.insert_bytes(row, col, text);
    inserted += len;
    sealed = seal_last_row(buffer, row);
  } catch (const std::bad_alloc&) {
    if (inserted > 0) buffer.rows.erase_bytes(row, start, inserted);
    if (made_row) made_row->undo();
    throw;
  }
  this->col = start;
  len = inserted;
  ++buffer.changes;
}

void INSERT_COLS::undo() {
  if (len == 0) return;
  if (sealed) unseal_last_row(buffer);
  buffer.rows.erase_bytes(row, col, len);
  if (made_row) made_row->undo();
  --buffer.changes;
}

DELETE_COLS::DELETE_COLS(BUFFER& buffer, int32_t row, int32_t col, int32_t count)
    : buffer(buffer), row(row), col(col) {
  if (count <= 0 || row >= buffer.rows.size()) return;
  const std::size_t size = buffer.rows.row_size(row);
  const auto from = static_cast<std::size_t>(col);
  if (from >= size) return;
  text.resize(std::min(size - from, static_cast<std::size_t>(count)));
  buffer.rows.copy(row, from, text);
  len = to_int32(text.size());
  buffer.rows.erase_bytes(row, col, len);
  try {
    sealed = seal_last_row(buffer, row);
  } catch (const std::bad_alloc&) {
    buffer.rows.insert_bytes(row, col, text);
    throw;
  }
  ++buffer.changes;
}

void DELETE_COLS::undo() {
  if (len == 0) return;
  if (sealed) unseal_last_row(buffer);
  buffer.rows.insert_bytes(row, col, text);
  --buffer.changes;
}

REPLACEMENTS::REPLACEMENTS(BUFFER& buffer, int32_t pattern_length, std::string_view replacement)
    : buffer(buffer), old_length(pattern_length), replacement(replacement) {
  assert(pattern_length > 0);
}

REPLACEMENTS::~REPLACEMENTS() {
  // Beyond this, freeing what the record held is worth handing back to the system: pages the
  // allocator keeps are the process's memory all the same.
  constexpr std::size_t GIVE_BACK_FROM = std::size_t{1} << 20;
  std::size_t held = old_bytes.capacity();
  for (std::size_t block = 0; block < blocks.size(); ++block) {
    held += block_size(block) * sizeof(PLACE);
  }
  blocks.clear();
  blocks.shrink_to_fit();
  std::string().swap(old_bytes);
  if (held >= GIVE_BACK_FROM && buffer.context.give_back_memory) buffer.context.give_back_memory();
}

bool REPLACEMENTS::takes(const BUFFER& buffer, int32_t row, int32_t col, int32_t pattern_length) {
  if (row + 1 >= buffer.rows.size()) return false;
  const int64_t end = int64_t{col} + pattern_length;
  const int32_t length = buffer.row_length(row);
  assert(end <= length);  // a match lies inside the visible text
  // Deleting the occurrence leaves the visible text shorter than col only when it ends the
  // visible text and line-end bytes come right before it.
  return end < length || col == 0 || !is_line_end(buffer.rows.byte_at(row, col - 1));
}

std::size_t REPLACEMENTS::block_size(std::size_t block) {
  constexpr std::size_t FIRST = 4;
  constexpr std::size_t MOST = 4096;
  return block >= 10 ? MOST : FIRST << block;
}

void REPLACEMENTS::make_room() {
  if (blocks.empty() || in_last == block_size(blocks.size() - 1)) {
    auto block = std::make_unique_for_overwrite<PLACE[]>(block_size(blocks.size()));
    blocks.push_back(std::move(block));
    in_last = 0;
  }
  const auto length = static_cast<std::size_t>(old_length);
  if (old_bytes.capacity() - old_bytes.size() < length) {
    // A place names its bytes in 32 bits; past that the record is as full as memory would be.
    if (old_bytes.size() + length > UINT32_MAX) throw std::bad_alloc();
    old_bytes.reserve(std::min<std::size_t>(
        std::max(old_bytes.size() + length, old_bytes.capacity() * 2), UINT32_MAX));
  }
}

uint32_t REPLACEMENTS::keep_old_bytes(int32_t row, int32_t col) {
  const auto length = static_cast<std::size_t>(old_length);
  const std::size_t at = old_bytes.size();
  old_bytes.resize(at + length);  // inside the room made for it
  buffer.rows.copy(row, static_cast<std::size_t>(col), std::span(old_bytes).subspan(at));
  if (at >= length && old_bytes.compare(at - length, length, old_bytes, at, length) == 0) {
    old_bytes.resize(at);
    return static_cast<uint32_t>(at - length);
  }
  return static_cast<uint32_t>(at);
}

void REPLACEMENTS::replace(int32_t row, int32_t col) {
  make_room();
  const std::size_t kept_before = old_bytes.size();
  const uint32_t held = keep_old_bytes(row, col);
  ROW_STORE& rows = buffer.rows;
  try {
    rows.erase_bytes(row, col, old_length);
  } catch (const std::bad_alloc&) {
    old_bytes.resize(kept_before);
    throw;
  }
  try {
    rows.insert_bytes(row, col, replacement);
  } catch (const std::bad_alloc&) {
    rows.insert_bytes(row, col, std::string_view(old_bytes).substr(held, old_length));
    old_bytes.resize(kept_before);
    throw;
  }
  blocks.back()[in_last++] = {row, col, held};
  buffer.changes += replacement.empty() ? 1 : 2;
}

void REPLACEMENTS::take_back(const PLACE& place) {
  ROW_STORE& rows = buffer.rows;
  if (!replacement.empty()) rows.erase_bytes(place.row, place.col, to_int32(replacement.size()));
  rows.insert_bytes(place.row, place.col,
                    std::string_view(old_bytes).substr(place.held, old_length));
  buffer.changes -= replacement.empty() ? 1 : 2;
}

void REPLACEMENTS::undo() {
  for (std::size_t block = blocks.size(); block-- > 0;) {
    const std::size_t used = block + 1 == blocks.size() ? in_last : block_size(block);
    for (std::size_t place = used; place-- > 0;) take_back(blocks[block][place]);
  }
}

SPLIT_ROW::SPLIT_ROW(BUFFER& buffer, int32_t row, int32_t col) : buffer(buffer), row(row) {
  buffer.rows.split_row(row, col);
  ++buffer.changes;
}

void SPLIT_ROW::undo() {
  buffer.rows.join_rows(row);
  --buffer.changes;
}

JOIN_ROWS::JOIN_ROWS(BUFFER& buffer, int32_t row, int32_t col)
    : buffer(buffer), row(row), col(col) {
  const int32_t length = buffer.row_length(row);
  filler = std::max(col - length, 0);
  assert(filler <= BUFFER::max_filler);
  if (filler > 0) buffer.rows.insert_bytes(row, length, std::string(filler, ' '));
  try {
    held = buffer.rows.join_rows_held(row);
  } catch (const std::bad_alloc&) {
    if (filler > 0) buffer.rows.erase_bytes(row, length, filler);
    throw;
  }
  this->col = length + filler;
  ++buffer.changes;
}

JOIN_ROWS::~JOIN_ROWS() {
  buffer.rows.release_row(held);
}

void JOIN_ROWS::undo() {
  buffer.rows.split_row(row, col, std::exchange(held, ROW_STORE::NOT_HELD));
  if (filler > 0) buffer.rows.erase_bytes(row, col - filler, filler);
  --buffer.changes;
}

SET_CHAR::SET_CHAR(BUFFER& buffer, char byte, int32_t row, int32_t col)
    : buffer(buffer), row(row), col(col) {
  if (col >= buffer.row_length(row)) filler = std::make_unique<INSERT_COLS>(buffer, " ", row, col);
  old = buffer.rows.byte_at(row, static_cast<std::size_t>(col));
  buffer.rows.set_byte(row, col, byte);
  try {
    sealed = seal_last_row(buffer, row);
  } catch (const std::bad_alloc&) {
    buffer.rows.set_byte(row, col, old);
    if (filler) filler->undo();
    throw;
  }
  ++buffer.changes;
}

void SET_CHAR::undo() {
  if (sealed) unseal_last_row(buffer);
  buffer.rows.set_byte(row, col, old);
  if (filler) filler->undo();
  --buffer.changes;
}

}  // namespace tazel
