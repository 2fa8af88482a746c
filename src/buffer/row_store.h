// A ROW_STORE is the text of a buffer as a sequence of byte rows, each keeping its own line
// terminator. This is the interface every editing operation uses; how rows are held is private.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tazel {

class ROW_STORE {
 public:
  int32_t size() const { return static_cast<int32_t>(rows_.size()); }
  bool empty() const { return rows_.empty(); }
  // The row's bytes, terminator included; valid until the store changes.
  std::string_view operator[](int32_t row) const { return rows_[static_cast<std::size_t>(row)]; }

  void insert_row(int32_t at, std::string_view text);
  void remove_row(int32_t at);
  void insert_bytes(int32_t row, int32_t col, std::string_view bytes);
  void erase_bytes(int32_t row, int32_t col, int32_t count);
  void set_byte(int32_t row, int32_t col, char byte);
  void append_row(std::string_view text) { insert_row(size(), text); }
  void clear();

 private:
  std::vector<std::string> rows_;
};

}  // namespace tazel
