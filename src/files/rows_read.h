// How the loader reads a file into a loading ROW_STORE (see ROW_STORE::start_load): in order on
// one thread, or in slices by several threads at once. Both give the same rows; what they leave
// for the loader to finish is a ROWS_READ.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "buffer/row_store.h"
#include "files/loader.h"
#include "platform/file_system.h"

namespace tazel {

// Thrown when a row or the row count goes beyond the LOAD_SIZES.
struct TOO_LARGE {};

struct ROWS_READ {
  std::span<const char> bytes;  // what was read, in the store's block
  int64_t rows = 0;  // rows found, row 0 among them; their entries are in the store's index
  uint64_t last_start = 0;
  std::vector<int32_t> first_rows;                // for ROW_STORE::end_load, one for each part
  std::vector<ROW_INDEX::LOAD_PART> index_parts;  // that wrote the entries, in row order
  bool complete = true;  // false when a read failed, and the rest was not read
};

ROWS_READ read_in_order(FILE_READER& file, ROW_STORE& rows, const LOAD_SIZES& sizes);

// Empty when the file turned out longer than its size said: it is then read in order.
std::optional<ROWS_READ> read_in_slices(FILE_READER& file, ROW_STORE& rows, const LOAD_SIZES& sizes,
                                        unsigned threads);

}  // namespace tazel
