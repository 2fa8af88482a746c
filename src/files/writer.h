// The writer puts rows back into a file byte for byte: every row exactly as stored, then one
// Ctrl-Z when the file had one. The file is replaced only once all of it was written.
#pragma once

#include <cstddef>
#include <string_view>

#include "buffer/row_store.h"
#include "platform/file_system.h"

namespace tazel {

// Rows are gathered into writes of about this size; long runs of loaded rows, which lie side by
// side in memory, are written straight from there.
inline constexpr std::size_t SAVE_BUFFER_SIZE = 1 << 20;

// True when every byte was written and the file replaced; on false the file is as it was,
// unless the file system could only write it in place.
bool save_file(FILE_SYSTEM& files, const ROW_STORE& rows, std::string_view path, bool eof_mark,
               std::size_t buffer_size = SAVE_BUFFER_SIZE);

}  // namespace tazel
