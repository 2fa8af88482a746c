// Reading a file by several threads at once: the file is cut into slices, and each thread in
// turn takes the next slice, reads it with positioned reads straight into its place in the
// store's block and counts the row starts its bytes decide. Then, on this thread, the CRs that
// wait at a slice's end are decided by the slices after it, and each slice learns where its rows
// go in the index; last, the threads write each slice's row starts into the index. The rows are
// those of reading the file in order, wherever the slices end.
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>

#include "files/row_starts.h"
#include "files/rows_read.h"

namespace tazel {

namespace {

struct SLICE {
  uint64_t from = 0;
  uint64_t to = 0;
  // Filled by the reading.
  uint64_t read = 0;
  bool failed = false;
  int64_t found = 0;     // row starts its own bytes decide
  uint64_t waiting = 0;  // CRs at its end, which start rows unless an LF follows them
  std::optional<char> first_other;
  // Filled in between.
  bool splits = false;
  int64_t first_row = 0;
  // Filled by the indexing.
  std::optional<uint64_t> first_start;
  uint64_t last_start = 0;
  uint64_t longest = 0;
};

// Runs work on this thread and on up to `threads` - 1 more, which all end before this returns;
// what one of them threw is thrown here. Threads that cannot be started leave the work to the
// others.
void run_side_by_side(unsigned threads, const std::function<void()>& work) {
  std::vector<std::exception_ptr> failures(threads);
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads);
    for (unsigned helper = 1; helper < threads; ++helper) {
      try {
        helpers.emplace_back([&work, &failure = failures[helper]] {
          try {
            work();
          } catch (...) {
            failure = std::current_exception();
          }
        });
      } catch (const std::system_error&) {
        break;
      }
    }
    try {
      work();
    } catch (...) {
      failures[0] = std::current_exception();
    }
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// Each thread takes the next slice not yet taken until none are left.
void for_each_slice(std::vector<SLICE>& slices, unsigned threads,
                    const std::function<void(SLICE&)>& work) {
  std::atomic<std::size_t> next = 0;
  run_side_by_side(std::min<std::size_t>(threads, slices.size()), [&] {
    for (std::size_t at; (at = next++) < slices.size();) work(slices[at]);
  });
}

void read_slice(FILE_READER& file, char* block, std::size_t block_size, SLICE& slice) {
  ROW_STARTS starts(slice.from);
  int64_t found = 0;
  for (uint64_t at = slice.from; at < slice.to;) {
    const auto wanted = static_cast<std::size_t>(std::min<uint64_t>(block_size, slice.to - at));
    const std::optional<std::size_t> got = file.read_at(at, {block + at, wanted});
    if (!got) {
      slice.failed = true;
      break;
    }
    found += starts.count({block + at, *got});
    at += *got;
    slice.read = at - slice.from;
    if (*got < wanted) break;
  }
  slice.found = found;
  slice.waiting = starts.waiting_run();
  slice.first_other = starts.first_other();
}

void index_slice(const char* block, ROW_INDEX::LOAD_PART& index, uint64_t part_size,
                 std::span<int32_t> first_rows, SLICE& slice) {
  ROW_STARTS starts(slice.from);
  INDEX_WRITER writer(index, slice.first_row, slice.from, part_size);
  starts.scan({block + slice.from, static_cast<std::size_t>(slice.to - slice.from)}, writer);
  if (slice.splits) starts.split_waiting_run(writer);
  writer.end(slice.to, first_rows.size());
  index.finish();
  writer.put_first_rows(first_rows);
  slice.first_start = writer.first_start();
  slice.last_start = writer.last_start();
  slice.longest = writer.longest();
}

std::vector<SLICE> slices_of(uint64_t size, uint64_t slice_size) {
  std::vector<SLICE> slices;
  slices.reserve(static_cast<std::size_t>((size + slice_size - 1) / slice_size));
  for (uint64_t from = 0; from < size; from += slice_size) {
    SLICE& slice = slices.emplace_back();
    slice.from = from;
    slice.to = std::min(size, from + slice_size);
  }
  return slices;
}

// Keeps the slices up to the first that was not read in full, which then ends where its reading
// did; false when that was not the end of the file: a read failed, or the file was shorter there
// than its size said while slices after it were read.
bool keep_what_was_read(std::vector<SLICE>& slices) {
  for (std::size_t at = 0; at < slices.size(); ++at) {
    SLICE& slice = slices[at];
    if (!slice.failed && slice.read == slice.to - slice.from) continue;
    const bool at_end = !slice.failed && at + 1 == slices.size();
    slice.to = slice.from + slice.read;
    slices.resize(at + 1);
    return at_end;
  }
  return true;
}

// Decides the waiting CRs of each slice by the first byte after them that is not a CR (none at
// the end of the file), and gives each slice its place in the index; the rows in all.
int64_t place_rows(std::vector<SLICE>& slices) {
  std::optional<char> next;
  for (auto slice = slices.rbegin(); slice != slices.rend(); ++slice) {
    slice->splits = next != LF;
    if (slice->first_other) next = slice->first_other;
  }
  int64_t rows = 1;  // row 0 starts at 0, in no slice
  for (SLICE& slice : slices) {
    slice.first_row = rows;
    rows += slice.found + (slice.splits ? static_cast<int64_t>(slice.waiting) : 0);
  }
  return rows;
}

// Throws TOO_LARGE when a row, but for the last, is longer than a buffer holds; the start of the
// last row.
uint64_t check_row_lengths(const std::vector<SLICE>& slices, const LOAD_SIZES& sizes) {
  uint64_t last = 0;
  for (const SLICE& slice : slices) {
    if (!slice.first_start) continue;
    if (*slice.first_start - last > sizes.row_bytes || slice.longest > sizes.row_bytes) {
      throw TOO_LARGE{};
    }
    last = slice.last_start;
  }
  return last;
}

}  // namespace

std::optional<ROWS_READ> read_in_slices(FILE_READER& file, ROW_STORE& rows, const LOAD_SIZES& sizes,
                                        unsigned threads) {
  const uint64_t size = file.size();
  // One byte more than the file should hold shows whether it grew.
  char* const block = rows.start_load(size + 1).data();
  std::vector<SLICE> slices = slices_of(size, std::max<std::size_t>(sizes.slice, 1));
  const std::size_t block_size = std::max<std::size_t>(sizes.block, 1);
  for_each_slice(slices, threads,
                 [&](SLICE& slice) { read_slice(file, block, block_size, slice); });
  ROWS_READ read;
  read.complete = keep_what_was_read(slices);
  const uint64_t end = slices.back().to;
  if (read.complete && end == size && file.read_at(size, {block + size, 1}).value_or(0) > 0) {
    return std::nullopt;
  }
  if (end == 0) return read;
  read.rows = place_rows(slices);
  if (read.rows > static_cast<int64_t>(sizes.rows)) throw TOO_LARGE{};
  // Each slice's rows through a part of the index of their own; row 0 in one before them.
  ROW_INDEX& index = rows.load_index(static_cast<std::size_t>(read.rows));
  std::vector<ROW_INDEX::LOAD_PART>& parts = read.index_parts;
  parts.reserve(slices.size() + 1);
  parts.emplace_back(index, 0, false).put(0);
  parts.front().finish();
  for (std::size_t k = 0; k < slices.size(); ++k) {
    parts.emplace_back(index, slices[k].first_row, k + 1 == slices.size());
  }
  const uint64_t part_size = rows.load_part_size();
  read.first_rows.assign(static_cast<std::size_t>((end - 1) / part_size + 1), 0);
  for_each_slice(slices, threads, [&](SLICE& slice) {
    const auto k = static_cast<std::size_t>(&slice - slices.data());
    index_slice(block, parts[k + 1], part_size, read.first_rows, slice);
  });
  read.last_start = check_row_lengths(slices, sizes);
  read.bytes = {block, static_cast<std::size_t>(end)};
  return read;
}

}  // namespace tazel
