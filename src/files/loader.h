// The loader turns a file's bytes into rows: every byte is kept as it is, each row keeps its own
// line terminator, and a final Ctrl-Z is taken off and remembered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "buffer/row_store.h"
#include "platform/file_system.h"

namespace tazel {

inline constexpr std::size_t LOAD_BLOCK_SIZE = 262'144;
// Files from this size on are read by several threads at once, in slices of this size; below
// it, starting the threads cost what they gained (measured on 15 cores).
inline constexpr std::size_t PARALLEL_LOAD_FROM = 16 << 20;
inline constexpr std::size_t LOAD_SLICE_SIZE = 4 << 20;
// On 15 cores each thread up to their number still helped and more threads than cores slowed
// the load; beyond 16 was not measured.
inline constexpr unsigned MAX_LOAD_THREADS = 16;

// How the loader reads, and how much one buffer can hold (tests make them small).
struct LOAD_SIZES {
  std::size_t block = LOAD_BLOCK_SIZE;
  std::size_t parallel_from = PARALLEL_LOAD_FROM;
  std::size_t slice = LOAD_SLICE_SIZE;
  // The processors the process may run on: a large file is read by as many threads, up to
  // MAX_LOAD_THREADS, where the file reads faster side by side.
  unsigned processors = 1;
  // 0: as processors says. Given, a file from parallel_from on is read in slices even by one
  // thread.
  unsigned threads = 0;
  // Columns and row numbers are 32-bit: a row stays below 2 GiB, as edits keep it.
  std::size_t row_bytes = std::numeric_limits<int32_t>::max() - 1;
  std::size_t rows = std::numeric_limits<int32_t>::max();
};

enum class LOAD_RESULT {
  LOADED,
  NOT_FOUND,  // there is no file of that name: a new one can be made
  // Something of that name is there but gives no text to edit: no permission, a folder, a
  // device or a pipe (whose reading would wait for a writer or never end).
  NOT_OPENED,
  OUT_OF_MEMORY,  // the rows are empty again
  TOO_LARGE,      // a row or the row count beyond LOAD_SIZES; the rows are empty again
  // The file opened but could not be read to its end: the rows hold what was read, so saving
  // them would cut the file short.
  READ_FAILED,
};

// Whether the file could be opened; a buffer whose file did not open counts as new.
constexpr bool opened(LOAD_RESULT result) {
  return result == LOAD_RESULT::LOADED || result == LOAD_RESULT::READ_FAILED;
}

// Whether something is on disk under that name that the rows do not hold in full, so that
// saving them under that name would lose data.
constexpr bool read_in_part(LOAD_RESULT result) {
  return result != LOAD_RESULT::LOADED && result != LOAD_RESULT::NOT_FOUND;
}

// Reads the file through the file system into rows (emptied first), in blocks; a large file by
// several threads at once, each reading its own slices, which gives the same rows. eof_mark tells
// whether a final Ctrl-Z was taken off; eol becomes row 0's terminator, or the system's line end
// for new files when it has none.
LOAD_RESULT load_file(FILE_SYSTEM& files, std::string_view path, ROW_STORE& rows, bool& eof_mark,
                      std::string& eol, LOAD_SIZES sizes = {});

// A text read from a stream (the standard input) before the editor ran, for an unnamed file.
struct STREAM_TEXT {
  ROW_STORE rows;
  bool eof_mark = false;
  std::string eol;
  LOAD_RESULT result = LOAD_RESULT::LOADED;
};

// Reads a stream to its end, in order, as load_file reads a file; new_line_end is eol when the
// text has no line end.
STREAM_TEXT load_stream(FILE_READER& stream, std::string_view new_line_end, LOAD_SIZES sizes = {});

}  // namespace tazel
