#include "files/loader.h"

#include <algorithm>
#include <new>

#include "buffer/bytes.h"
#include "files/row_starts.h"
#include "files/rows_read.h"

namespace tazel {

namespace {

constexpr char CTRL_Z = '\x1a';
constexpr std::size_t FIRST_INDEX = 1024;

void empty(ROW_STORE& rows, bool& eof_mark, std::string& eol, std::string_view new_line_end) {
  rows.clear();
  eof_mark = false;
  eol = new_line_end;
}

// Takes off a final Ctrl-Z and makes rows of what was read; eol from row 0.
void finish_rows(ROW_STORE& rows, ROWS_READ& read, const LOAD_SIZES& sizes, bool& eof_mark,
                 std::string& eol) {
  if (read.bytes.empty()) {
    rows.clear();
    return;
  }
  uint64_t end = read.bytes.size();
  if (read.bytes.back() == CTRL_Z) {
    eof_mark = true;
    --end;
  }
  if (read.rows > static_cast<int64_t>(sizes.rows) || end - read.last_start > sizes.row_bytes) {
    throw TOO_LARGE{};
  }
  rows.end_load(end, static_cast<int32_t>(read.rows), read.first_rows, read.index_parts);
  // Row 0 may be the whole file: its line end is read back from its end, as no CR or LF comes
  // before it in a row.
  const std::string_view first = rows[0];
  const std::size_t line_end = visible_part(first).size();
  if (line_end < first.size()) eol = first.substr(line_end);
}

// How many threads read a large file here.
unsigned reading_threads(const FILE_READER& file, const LOAD_SIZES& sizes) {
  if (sizes.threads != 0) return sizes.threads;
  if (!file.reads_side_by_side()) return 1;
  return std::clamp(sizes.processors, 1u, MAX_LOAD_THREADS);
}

// Makes room in the index for the starts the next `bytes` bytes can bring: each byte, and each
// CR that waits, starts at most one row.
void make_room_for_starts(ROW_STORE& rows, std::size_t& room, const INDEX_WRITER& writer,
                          const ROW_STARTS& starts, std::size_t bytes) {
  const auto most = static_cast<std::size_t>(writer.next_row()) + bytes + starts.waiting_run() + 1;
  if (most <= room) return;
  room = std::max(most, 2 * room);
  rows.load_index(room);
}

}  // namespace

ROWS_READ read_in_order(FILE_READER& file, ROW_STORE& rows, const LOAD_SIZES& sizes) {
  const std::size_t block_size = std::max<std::size_t>(sizes.block, 1);
  // One byte more than the file should hold shows its end without a further read.
  std::span<char> block = rows.start_load(file.size() + 1);
  std::size_t room = FIRST_INDEX;
  ROWS_READ read;
  read.index_parts.emplace_back(rows.load_index(room), 0, true);
  const uint64_t part_size = rows.load_part_size();
  ROW_STARTS starts(0);
  INDEX_WRITER writer(read.index_parts.front(), 0, 0, part_size);
  writer(0);
  std::size_t end = 0;
  while (true) {
    if (end == block.size()) {
      block = rows.grow_block(block.size() + std::max(block_size, block.size() / 8));
    }
    const std::size_t wanted = std::min<std::size_t>(block_size, block.size() - end);
    const std::optional<std::size_t> got = file.read_at(end, block.subspan(end, wanted));
    const std::size_t count = got.value_or(0);
    make_room_for_starts(rows, room, writer, starts, count);
    starts.scan({block.data() + end, count}, writer);
    end += count;
    if (writer.next_row() > static_cast<int64_t>(sizes.rows) ||
        writer.longest() > sizes.row_bytes) {
      throw TOO_LARGE{};
    }
    read.complete = got.has_value();
    if (!got || count < wanted) break;
  }
  starts.split_waiting_run(writer);
  const uint64_t parts = end == 0 ? 0 : (end - 1) / part_size + 1;
  writer.end(end, parts);
  read.index_parts.front().finish();
  if (writer.longest() > sizes.row_bytes) throw TOO_LARGE{};
  read.bytes = block.first(end);
  read.rows = writer.next_row();
  read.last_start = writer.last_start();
  read.first_rows.assign(parts, 0);
  writer.put_first_rows(read.first_rows);
  return read;
}

namespace {

// Reads an opened file, or a stream, into rows emptied before.
LOAD_RESULT load_from(FILE_READER& reader, ROW_STORE& rows, bool& eof_mark, std::string& eol,
                      std::string_view new_line_end, const LOAD_SIZES& sizes) {
  try {
    const uint64_t size = reader.size();
    const unsigned threads = reading_threads(reader, sizes);
    const bool sliced =
        size > 0 && size >= sizes.parallel_from && (sizes.threads != 0 || threads > 1);
    std::optional<ROWS_READ> read;
    if (sliced) read = read_in_slices(reader, rows, sizes, threads);
    if (!read) read = read_in_order(reader, rows, sizes);
    finish_rows(rows, *read, sizes, eof_mark, eol);
    return read->complete ? LOAD_RESULT::LOADED : LOAD_RESULT::READ_FAILED;
  } catch (const std::bad_alloc&) {
    empty(rows, eof_mark, eol, new_line_end);
    return LOAD_RESULT::OUT_OF_MEMORY;
  } catch (const TOO_LARGE&) {
    empty(rows, eof_mark, eol, new_line_end);
    return LOAD_RESULT::TOO_LARGE;
  }
}

}  // namespace

LOAD_RESULT load_file(FILE_SYSTEM& files, std::string_view path, ROW_STORE& rows, bool& eof_mark,
                      std::string& eol, LOAD_SIZES sizes) {
  empty(rows, eof_mark, eol, files.line_end());
  const OPENED_FILE file = files.open_for_reading(path);
  if (!file.reader) {
    return file.outcome == READ_OPENING::NOT_FOUND ? LOAD_RESULT::NOT_FOUND
                                                   : LOAD_RESULT::NOT_OPENED;
  }
  return load_from(*file.reader, rows, eof_mark, eol, files.line_end(), sizes);
}

STREAM_TEXT load_stream(FILE_READER& stream, std::string_view new_line_end, LOAD_SIZES sizes) {
  STREAM_TEXT text;
  empty(text.rows, text.eof_mark, text.eol, new_line_end);
  // A stream is read once, in order: never in slices.
  sizes.parallel_from = std::numeric_limits<std::size_t>::max();
  text.result = load_from(stream, text.rows, text.eof_mark, text.eol, new_line_end, sizes);
  return text;
}

}  // namespace tazel
