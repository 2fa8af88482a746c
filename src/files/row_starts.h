// Where rows start in a file's bytes, by the loader's rules, and how those starts go into a
// loading row store's index. A row starts after every LF, and after every CR of a run of CRs
// that no LF follows; a run that an LF ends belongs, with the LF, to the line end of its row
// (so CR LF, and CR CR LF). Row 0 starts at 0; a file that ends in a line end ends with an empty
// row, which starts at the file's end.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "buffer/row_index.h"

namespace tazel {

inline constexpr char CR = '\r';
inline constexpr char LF = '\n';

// The LFs among the bytes, counted in runs short enough for a byte to count, which the compiler
// counts many bytes at a time (std::count widens every byte's count).
inline int64_t count_lfs(std::string_view bytes) {
  int64_t total = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t run = std::min<std::size_t>(UINT8_MAX, bytes.size() - at);
    uint8_t count = 0;
    for (std::size_t k = 0; k < run; ++k) {
      count = static_cast<uint8_t>(count + (bytes[at + k] == LF ? 1 : 0));
    }
    total += count;
    at += run;
  }
  return total;
}

// Finds the CRs and LFs of bytes in order. While rows are short it looks at eight bytes at a
// time; while they are long it calls memchr, which runs through long stretches faster but costs
// more to start than a short row's bytes.
class LINE_ENDS {
 public:
  LINE_ENDS(std::string_view bytes, std::size_t from) : bytes_(bytes) { by_words(from); }

  // The next CR or LF not yet given; the size of the bytes when none is left.
  std::size_t next() { return by_words_ ? next_by_words() : next_by_calls(); }
  // Gives no CR or LF before `at`.
  void skip_to(std::size_t at) {
    if (by_words_) {
      by_words(at);
    } else {
      at_ = at;
    }
  }

 private:
  static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
  static constexpr std::size_t WORD = sizeof(uint64_t);
  // A row this long or longer is long; so is one that has shown no line end in that many words.
  static constexpr std::size_t LONG_ROW = 16;
  static constexpr std::size_t LONG_WORDS = 4;

  // The top bit of each byte of the word at `at` that is a CR or an LF (past the end: none).
  uint64_t ends_in(std::size_t at) const {
    constexpr uint64_t ONES = 0x0101'0101'0101'0101ull;
    constexpr uint64_t LOW_BITS = 0x7f7f'7f7f'7f7f'7f7full;
    const auto zero_bytes = [](uint64_t word) {
      return ~(((word & LOW_BITS) + LOW_BITS) | word | LOW_BITS);
    };
    uint64_t word = 0;
    // A fixed size keeps the load one instruction.
    if (bytes_.size() - at >= WORD) {
      std::memcpy(&word, bytes_.data() + at, WORD);
    } else {
      std::memcpy(&word, bytes_.data() + at, bytes_.size() - at);
    }
    return zero_bytes(word ^ (LF * ONES)) | zero_bytes(word ^ (CR * ONES));
  }
  std::size_t find(char byte) const {
    const void* found = std::memchr(bytes_.data() + at_, byte, bytes_.size() - at_);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes_.data())
                 : bytes_.size();
  }
  void by_words(std::size_t at) {
    by_words_ = true;
    word_ = at;
    ends_ = at < bytes_.size() ? ends_in(at) : 0;
  }
  void by_calls(std::size_t at) {
    by_words_ = false;
    at_ = at;
    next_lf_ = find(LF);
    next_cr_ = find(CR);
  }

  std::size_t next_by_words() {
    for (std::size_t empty = 0; ends_ == 0;) {
      word_ += WORD;
      if (word_ >= bytes_.size()) return bytes_.size();
      ends_ = ends_in(word_);
      if (ends_ == 0 && ++empty == LONG_WORDS) {
        by_calls(word_);
        return next_by_calls();
      }
    }
    const std::size_t found = word_ + static_cast<std::size_t>(std::countr_zero(ends_)) / 8;
    ends_ &= ends_ - 1;
    return found;
  }
  std::size_t next_by_calls() {
    // Each is found once and kept while it is still ahead.
    if (next_lf_ < at_) next_lf_ = find(LF);
    if (next_cr_ < at_) next_cr_ = find(CR);
    const std::size_t found = std::min(next_lf_, next_cr_);
    if (found < bytes_.size() && found - at_ < LONG_ROW) {
      by_words(found + 1);
    } else {
      at_ = found + 1;
    }
    return found;
  }

  std::string_view bytes_;
  bool by_words_ = true;
  // By words: the word being looked at, and its line ends not yet given.
  std::size_t word_ = 0;
  uint64_t ends_ = 0;
  // By calls: where the next line end is looked for from, and the next CR and LF found.
  std::size_t at_ = 0;
  std::size_t next_lf_ = 0;
  std::size_t next_cr_ = 0;
};

// Finds row starts in bytes that come in pieces, in file order, from anywhere in the file. A run
// of CRs at the end of the bytes so far waits for the byte after it: the next piece, or the end
// of the file, or (for a stretch of a file read on its own) whatever the stretches after it say.
class ROW_STARTS {
 public:
  // `at`: where in the file the first byte to come lies.
  explicit ROW_STARTS(uint64_t at) : at_(at) {}

  // Calls found(start) for each row start these bytes decide, in order.
  template <typename FOUND>
  void scan(std::string_view bytes, FOUND&& found);
  // How many row starts these bytes decide: the calls scan would make.
  int64_t count(std::string_view bytes);
  // Splits the waiting run after each of its CRs: what happens when no LF follows it.
  template <typename FOUND>
  void split_waiting_run(FOUND&& found) {
    for (uint64_t cr = 0; cr < run_length_; ++cr) found(run_start_ + cr + 1);
    run_length_ = 0;
  }

  // How many CRs wait at the end of the bytes so far.
  uint64_t waiting_run() const { return run_length_; }
  // The first byte seen that is not a CR: it decides a run of CRs waiting before these bytes.
  std::optional<char> first_other() const {
    return seen_other_ ? std::optional(first_other_) : std::nullopt;
  }

 private:
  static std::size_t skip_crs(std::string_view bytes, std::size_t from) {
    while (from < bytes.size() && bytes[from] == CR) ++from;
    return from;
  }

  uint64_t at_;
  uint64_t run_start_ = 0;
  uint64_t run_length_ = 0;
  bool seen_other_ = false;
  char first_other_ = 0;
};

template <typename FOUND>
void ROW_STARTS::scan(std::string_view bytes, FOUND&& found) {
  const uint64_t base = at_;
  at_ += bytes.size();
  const std::size_t end = bytes.size();
  if (!seen_other_) {
    const std::size_t other = skip_crs(bytes, 0);
    seen_other_ = other < end;
    if (seen_other_) first_other_ = bytes[other];
  }
  std::size_t at = 0;
  if (run_length_ > 0) {
    at = skip_crs(bytes, 0);
    if (at == end) {
      run_length_ += end;
      return;
    }
    run_length_ += at;
    if (bytes[at] == LF) {
      run_length_ = 0;
      found(base + ++at);
    } else {
      split_waiting_run(found);
    }
  }
  LINE_ENDS ends(bytes, at);
  while (true) {
    const std::size_t line_end = ends.next();
    if (line_end == end) return;
    if (bytes[line_end] == LF) {
      found(base + line_end + 1);
      continue;
    }
    at = skip_crs(bytes, line_end);
    if (at == end) {
      run_start_ = base + line_end;
      run_length_ = end - line_end;
      return;
    }
    if (bytes[at] == LF) {
      found(base + ++at);
    } else {
      for (std::size_t cr = line_end; cr < at; ++cr) found(base + cr + 1);
    }
    ends.skip_to(at);
  }
}

inline int64_t ROW_STARTS::count(std::string_view bytes) {
  int64_t found = 0;
  if (run_length_ == 0) {
    // Up to the first CR, a row starts after each LF: those are counted many bytes at a time.
    const void* cr = std::memchr(bytes.data(), CR, bytes.size());
    const std::size_t plain =
        cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - bytes.data()) : bytes.size();
    found = count_lfs(bytes.substr(0, plain));
    if (!seen_other_ && plain > 0) {
      seen_other_ = true;
      first_other_ = bytes[0];
    }
    at_ += plain;
    bytes.remove_prefix(plain);
  }
  scan(bytes, [&found](uint64_t) { ++found; });
  return found;
}

// Writes row starts, in file order from one row on, into the index of a loading ROW_STORE
// through a part of it: a row's entry is its start's offset from the start of its part, part (start
// - 1) / part_size (row 0: part 0). It notes the number of rows before each part boundary it
// passes, and the longest distance between two of its starts, so that rows too long for a buffer
// are found. Entries go to the index a block at a time; end() writes the last.
class INDEX_WRITER {
 public:
  struct BOUNDARY {
    std::size_t part;
    int64_t rows_before;
  };

  // `row`: the index of the first row to write; `from`: where in the file the bytes whose row
  // starts are written begin (a start lies after it).
  INDEX_WRITER(ROW_INDEX::LOAD_PART& index, int64_t row, uint64_t from, uint64_t part_size)
      : index_(&index),
        row_(row),
        part_size_(part_size),
        part_end_((from / part_size + 1) * part_size) {}

  void operator()(uint64_t start) {
    if (start > part_end_) pass_boundaries(start);
    waiting_[waiting_count_] = static_cast<uint32_t>(start - (part_end_ - part_size_));
    if (++waiting_count_ == waiting_.size()) write_waiting();
  }
  // After the last start: writes what waits, and passes the part boundaries up to `to`, before
  // the file's last part.
  void end(uint64_t to, std::size_t parts) {
    write_waiting();
    while (part_end_ <= to && part_end_ / part_size_ < parts) pass_boundary();
  }

  int64_t next_row() const { return row_ + static_cast<int64_t>(waiting_count_); }
  std::optional<uint64_t> first_start() const { return first_; }
  uint64_t last_start() const { return last_; }
  // The longest distance between two consecutive starts written (of those that wait, once they
  // are).
  uint64_t longest() const { return longest_; }
  // Puts the row counts before the part boundaries passed into first_rows, by part.
  void put_first_rows(std::span<int32_t> first_rows) const {
    for (const BOUNDARY& boundary : boundaries_) {
      first_rows[boundary.part] = static_cast<int32_t>(boundary.rows_before);
    }
  }

 private:
  void write_waiting() {
    if (waiting_count_ == 0) return;
    const uint64_t part_start = part_end_ - part_size_;
    if (first_) {
      longest_ = std::max(longest_, part_start + waiting_[0] - last_);
    } else {
      first_ = part_start + waiting_[0];
    }
    // A plain loop, which the compiler can run many rows at a time.
    uint32_t longest = 0;
    for (std::size_t k = 1; k < waiting_count_; ++k) {
      longest = std::max(longest, waiting_[k] - waiting_[k - 1]);
    }
    longest_ = std::max<uint64_t>(longest_, longest);
    last_ = part_start + waiting_[waiting_count_ - 1];
    index_->put({waiting_.data(), waiting_count_});
    row_ += static_cast<int64_t>(waiting_count_);
    waiting_count_ = 0;
  }
  void pass_boundaries(uint64_t start) {
    write_waiting();
    while (start > part_end_) pass_boundary();
  }
  void pass_boundary() {
    boundaries_.push_back({static_cast<std::size_t>(part_end_ / part_size_), row_});
    part_end_ += part_size_;
  }

  ROW_INDEX::LOAD_PART* index_;
  int64_t row_;  // the first row not yet written
  uint64_t part_size_;
  uint64_t part_end_;
  // Entries not yet written, of the rows from row_ on, all in the part before part_end_.
  std::array<uint32_t, ROW_INDEX::BLOCK> waiting_;
  std::size_t waiting_count_ = 0;
  std::optional<uint64_t> first_;
  uint64_t last_ = 0;
  uint64_t longest_ = 0;
  std::vector<BOUNDARY> boundaries_;
};

}  // namespace tazel
