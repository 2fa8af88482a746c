#include "files/writer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tazel {

namespace {

constexpr std::string_view EOF_MARK = "\x1a";

// Collects bytes for a FILE_WRITER: pieces that follow each other in memory are joined without
// copying; short ones are copied into one buffer, long ones written where they lie.
class GATHER {
 public:
  GATHER(FILE_WRITER& out, std::size_t buffer_size) : out_(out), buffer_size_(buffer_size) {
    buffer_.reserve(buffer_size);
  }

  void add(std::string_view bytes) {
    if (bytes.empty()) return;
    if (run_.data() != nullptr && run_.data() + run_.size() == bytes.data()) {
      run_ = {run_.data(), run_.size() + bytes.size()};
      return;
    }
    settle_run();
    run_ = bytes;
  }

  // False when a write failed; nothing is written after the first failure.
  bool finish() {
    settle_run();
    flush();
    return ok_;
  }

 private:
  void settle_run() {
    if (run_.size() < buffer_size_ / 2) {
      if (buffer_.size() + run_.size() > buffer_size_) flush();
      buffer_.append(run_);
    } else {
      flush();
      write(run_);
    }
    run_ = {};
  }
  void flush() {
    write(buffer_);
    buffer_.clear();
  }
  void write(std::string_view bytes) {
    if (ok_ && !bytes.empty()) ok_ = out_.write(bytes);
  }

  FILE_WRITER& out_;
  std::size_t buffer_size_;
  std::string buffer_;
  std::string_view run_;
  bool ok_ = true;
};

// Calls take(bytes) for the store's bytes in order: rows as loaded a run at a time, an edited row
// piece by piece where its bytes lie, never put in one piece.
template <typename TAKE>
void for_each_piece(const ROW_STORE& rows, TAKE&& take) {
  for (int32_t row = 0; row < rows.size();) {
    const ROW_STORE::RUN run = rows.run_from(row, INT32_MAX);
    if (run.end > row) {
      take(run.bytes);
      row = run.end;
      continue;
    }
    for (std::string_view piece : rows.pieces(row)) take(piece);
    ++row;
  }
}

}  // namespace

bool write_rows(FILE_WRITER& out, const ROW_STORE& rows, bool eof_mark, std::size_t buffer_size) {
  GATHER gather(out, buffer_size);
  for_each_piece(rows, [&gather](std::string_view piece) { gather.add(piece); });
  if (eof_mark) gather.add(EOF_MARK);
  return gather.finish();
}

uint64_t text_size(const ROW_STORE& rows) {
  uint64_t size = 0;
  for_each_piece(rows, [&size](std::string_view piece) { size += piece.size(); });
  return size;
}

SAVE_RESULT save_file(FILE_SYSTEM& files, const ROW_STORE& rows, std::string_view path,
                      bool eof_mark, std::size_t buffer_size) {
  const std::unique_ptr<FILE_WRITER> out = files.replace_file(path);
  return save_file(out.get(), rows, eof_mark, buffer_size);
}

SAVE_RESULT save_file(FILE_WRITER* out, const ROW_STORE& rows, bool eof_mark,
                      std::size_t buffer_size) {
  if (out == nullptr) return SAVE_RESULT::NOT_SAVED;
  const uint64_t size = text_size(rows) + (eof_mark ? EOF_MARK.size() : 0);
  if (!out->reserve(size)) return SAVE_RESULT::NOT_SAVED;
  if (write_rows(*out, rows, eof_mark, buffer_size) && out->commit()) return SAVE_RESULT::SAVED;
  return out->in_place() ? SAVE_RESULT::INCOMPLETE : SAVE_RESULT::NOT_SAVED;
}

}  // namespace tazel
