// The writer puts rows back into a file byte for byte: every row exactly as stored, then one
// Ctrl-Z when the file had one. The file is replaced only once all of it was written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "buffer/row_store.h"
#include "platform/file_system.h"

namespace tazel {

// Rows are gathered into writes of about this size; long runs of loaded rows, which lie side by
// side in memory, are written straight from there.
inline constexpr std::size_t SAVE_BUFFER_SIZE = 1 << 20;

enum class SAVE_RESULT : uint8_t {
  SAVED,      // every byte was written and the file replaced
  NOT_SAVED,  // the file on disk is as it was
  // The file could only be written where it lies, and the writing failed after it had begun:
  // the file on disk holds neither the old contents nor the new ones.
  INCOMPLETE,
};

// Room is made for the whole file before any of it is written, so that a full disk fails
// before a file written in place is touched.
SAVE_RESULT save_file(FILE_SYSTEM& files, const ROW_STORE& rows, std::string_view path,
                      bool eof_mark, std::size_t buffer_size = SAVE_BUFFER_SIZE);
// The same through a writer the caller started (null when it could not be), which tells after
// the save what it wrote.
SAVE_RESULT save_file(FILE_WRITER* out, const ROW_STORE& rows, bool eof_mark,
                      std::size_t buffer_size = SAVE_BUFFER_SIZE);

// Writes the rows, and the Ctrl-Z when there is one, to the writer; false when a write failed.
// Nothing is written after the first failure.
bool write_rows(FILE_WRITER& out, const ROW_STORE& rows, bool eof_mark,
                std::size_t buffer_size = SAVE_BUFFER_SIZE);

// The bytes of all the rows, found a run of loaded rows at a time.
uint64_t text_size(const ROW_STORE& rows);

}  // namespace tazel
