// How far one insertion may reach: rows stay below 2 GiB and virtual space is filled with at most
// BUFFER::max_filler spaces, so a cursor parked at a huge column cannot make a gigabyte row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "buffer/buffer.h"

namespace tazel {

inline bool fits(const BUFFER& buffer, int32_t row, int64_t col, int64_t bytes) {
  const int64_t filler = std::max<int64_t>(col - buffer.row_length(row), 0);
  const int64_t size =
      row >= 0 && row < buffer.rows.size() ? static_cast<int64_t>(buffer.rows.row_size(row)) : 0;
  return filler <= BUFFER::max_filler &&
         size + filler + bytes < std::numeric_limits<int32_t>::max();
}

// Where a row joined onto row lands: the column asked for, or the row's visible end when
// filling up to that column would reach too far.
inline int32_t join_column(const BUFFER& buffer, int32_t row, int32_t col, std::size_t bytes) {
  return fits(buffer, row, col, static_cast<int64_t>(bytes)) ? col : buffer.row_length(row);
}

}  // namespace tazel
