#include "files/loader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace tazel {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CTRL_Z = '\x1a';

struct TOO_LARGE {};

void check_room_for_a_row(const ROW_STORE& rows, const LOAD_SIZES& sizes) {
  if (static_cast<std::size_t>(rows.size()) >= sizes.rows) throw TOO_LARGE{};
}

// Cuts rows off the front of the store's pending bytes as their ends become known: after an LF;
// after a run of CRs that ends in an LF; and, for a run of CRs followed by anything else, after
// its first CR, each further CR being a row of its own. A run that reaches the end of the bytes
// read so far waits for the next block, or for the end of the file.
class ROW_CUTTER {
 public:
  explicit ROW_CUTTER(const LOAD_SIZES& sizes) : sizes_(sizes) {}
  // Throws TOO_LARGE as soon as a row or the row count goes beyond the sizes.
  void cut(ROW_STORE& rows, bool at_end);

 private:
  const LOAD_SIZES& sizes_;
  // Pending bytes already looked at, and where a CR run among them started.
  std::size_t scanned_ = 0;
  bool in_run_ = false;
  std::size_t run_start_ = 0;
};

std::size_t find_byte(std::string_view bytes, std::size_t from, char byte) {
  const void* found = std::memchr(bytes.data() + from, byte, bytes.size() - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data())
               : bytes.size();
}

void ROW_CUTTER::cut(ROW_STORE& rows, bool at_end) {
  // Cutting rows never moves the pending bytes, it only takes them off the front.
  std::string_view bytes = rows.pending();
  std::size_t row_start = 0;
  std::size_t at = scanned_;
  auto cut_through = [&](std::size_t end) {
    if (end - row_start > sizes_.row_bytes) throw TOO_LARGE{};
    check_room_for_a_row(rows, sizes_);
    rows.cut_row(end - row_start);
    row_start = end;
    at = end;
  };
  // The next CR and LF are found once each and reused while still ahead.
  std::size_t next_lf = find_byte(bytes, at, LF);
  std::size_t next_cr = find_byte(bytes, at, CR);
  while (true) {
    std::size_t run = run_start_;
    if (!in_run_) {
      if (next_lf < at) next_lf = find_byte(bytes, at, LF);
      if (next_cr < at) next_cr = find_byte(bytes, at, CR);
      std::size_t end = std::min(next_lf, next_cr);
      if (end == bytes.size()) {
        at = end;
        break;
      }
      if (bytes[end] == LF) {
        cut_through(end + 1);
        continue;
      }
      run = at = end;
    }
    while (at < bytes.size() && bytes[at] == CR) ++at;
    in_run_ = at == bytes.size() && !at_end;
    if (in_run_) {
      run_start_ = run;
      break;
    }
    if (at < bytes.size() && bytes[at] == LF) {
      cut_through(at + 1);
      continue;
    }
    std::size_t after_run = at;
    cut_through(run + 1);
    while (at < after_run) cut_through(at + 1);
  }
  scanned_ = at - row_start;
  if (in_run_) run_start_ -= row_start;
  // The row still open ends at its CR run, if it has one.
  if ((in_run_ ? run_start_ + 1 : scanned_) > sizes_.row_bytes) throw TOO_LARGE{};
}

// Reads until the end of the file, which may have grown or shrunk since its size was taken;
// false when a read failed.
bool read_rows(FILE_READER& file, ROW_STORE& rows, const LOAD_SIZES& sizes) {
  ROW_CUTTER cutter(sizes);
  const std::size_t block_size = std::max<std::size_t>(sizes.block, 1);
  const uint64_t size = file.size();
  uint64_t offset = 0;
  bool complete = true;
  while (true) {
    std::size_t wanted = block_size;
    std::size_t expected = 0;
    if (offset <= size) {
      // One byte more than the file should hold shows its end without a further block.
      expected = static_cast<std::size_t>(size - offset) + 1;
      wanted = std::min(block_size, expected);
    }
    std::span<char> room = rows.load_space(wanted, expected);
    const std::optional<std::size_t> got = file.read_at(offset, room);
    complete = got.has_value();
    const std::size_t count = got.value_or(0);
    rows.commit_loaded(count);
    offset += count;
    cutter.cut(rows, false);
    if (count < wanted) break;
  }
  cutter.cut(rows, true);
  return complete;
}

void empty(ROW_STORE& rows, bool& eof_mark, std::string& eol) {
  rows.clear();
  eof_mark = false;
  eol = "\r\n";
}

void finish_rows(ROW_STORE& rows, bool& eof_mark, std::string& eol, const LOAD_SIZES& sizes) {
  std::string_view rest = rows.pending();
  if (!rest.empty() && rest.back() == CTRL_Z) {
    eof_mark = true;
    rows.drop_pending(1);
    rest.remove_suffix(1);
  }
  // A file of only a Ctrl-Z is one empty row.
  if (!rest.empty() || (eof_mark && rows.empty())) {
    check_room_for_a_row(rows, sizes);
    rows.cut_row(rest.size());
  }
  if (rows.empty()) return;
  // Row 0 may be the whole file: its line end is found with the fast scan too.
  std::string_view first = rows[0];
  std::size_t end = std::min(find_byte(first, 0, CR), find_byte(first, 0, LF));
  if (end < first.size()) eol = first.substr(end);
  std::string_view last = rows[rows.size() - 1];
  if (!last.empty() && (last.back() == LF || last.back() == CR)) {
    check_room_for_a_row(rows, sizes);
    rows.append_row("");
  }
}

}  // namespace

LOAD_RESULT load_file(FILE_SYSTEM& files, std::string_view path, ROW_STORE& rows, bool& eof_mark,
                      std::string& eol, LOAD_SIZES sizes) {
  empty(rows, eof_mark, eol);
  const OPENED_FILE file = files.open_for_reading(path);
  if (!file.reader) {
    return file.outcome == READ_OPENING::NOT_FOUND ? LOAD_RESULT::NOT_FOUND
                                                   : LOAD_RESULT::NOT_OPENED;
  }
  try {
    // Blocks are read straight into the rows' memory.
    bool complete = read_rows(*file.reader, rows, sizes);
    finish_rows(rows, eof_mark, eol, sizes);
    return complete ? LOAD_RESULT::LOADED : LOAD_RESULT::READ_FAILED;
  } catch (const std::bad_alloc&) {
    empty(rows, eof_mark, eol);
    return LOAD_RESULT::OUT_OF_MEMORY;
  } catch (const TOO_LARGE&) {
    empty(rows, eof_mark, eol);
    return LOAD_RESULT::TOO_LARGE;
  }
}

}  // namespace tazel
