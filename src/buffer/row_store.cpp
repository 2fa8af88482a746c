#include "buffer/row_store.h"

namespace tazel {

void ROW_STORE::insert_row(int32_t at, std::string_view text) {
  rows_.emplace(rows_.begin() + at, text);
}

void ROW_STORE::remove_row(int32_t at) { rows_.erase(rows_.begin() + at); }

void ROW_STORE::insert_bytes(int32_t row, int32_t col, std::string_view bytes) {
  rows_[static_cast<std::size_t>(row)].insert(static_cast<std::size_t>(col), bytes);
}

void ROW_STORE::erase_bytes(int32_t row, int32_t col, int32_t count) {
  rows_[static_cast<std::size_t>(row)].erase(static_cast<std::size_t>(col),
                                             static_cast<std::size_t>(count));
}

void ROW_STORE::set_byte(int32_t row, int32_t col, char byte) {
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = byte;
}

void ROW_STORE::clear() { rows_.clear(); }

}  // namespace tazel
