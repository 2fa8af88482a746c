// A ROW_STORE is the text of a buffer as a sequence of byte rows, each keeping its own line
// terminator. This is the interface every editing operation uses; how rows are held is private.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "buffer/gap_text.h"
#include "buffer/row_index.h"

namespace tazel {

// Rows are kept compactly: bytes that were loaded or appended lie in a few large segments, and an
// unedited row is one entry of a compact gap-buffer index holding where it starts; it ends where
// the next row starts. Edited rows, and rows whose neighbour changed, are tagged entries naming a
// side row: bytes where they lie in a segment, then the bytes it was edited in (its own, with a
// gap where it was last changed), then bytes where they lie again. An edit copies only the bytes
// between it and the last one into the row's own, so that the first edit of a long loaded row,
// splitting it and joining it again move none of it. A file larger than the offsets can reach is
// loaded as one block seen through several segments, each a window of it.
class ROW_STORE {
 public:
  ROW_STORE() = default;
  // Segments hold at most `segment_limit` bytes of row starts (tests make it small).
  explicit ROW_STORE(std::size_t segment_limit)
      : segment_limit_(std::clamp<std::size_t>(segment_limit, 1, MAX_OFFSET)) {}
  ROW_STORE(const ROW_STORE& other);
  ROW_STORE& operator=(const ROW_STORE& other);
  // A store moved from is empty.
  ROW_STORE(ROW_STORE&& other) noexcept { take(other); }
  ROW_STORE& operator=(ROW_STORE&& other) noexcept {
    if (this != &other) take(other);
    return *this;
  }
  ~ROW_STORE() = default;

  int32_t size() const { return index_.size(); }
  bool empty() const { return index_.size() == 0; }
  // The row's bytes, terminator included; valid until the store changes. An edited row is put
  // in one piece for this, which moves bytes of a long row: what runs on every keystroke reads
  // through the calls below instead.
  std::string_view operator[](int32_t row) const;
  // The row's length, terminator included.
  std::size_t row_size(int32_t row) const;
  char byte_at(int32_t row, std::size_t col) const;
  // The row's length without its trailing CR and LF bytes.
  std::size_t visible_size(int32_t row) const;
  // The row's bytes in at most four pieces, in order, terminator included: an edited row's lie
  // where they were loaded, on both sides of its gap, and where they were loaded again. Valid
  // until the store changes.
  std::array<std::string_view, 4> pieces(int32_t row) const;
  // Copies up to to.size() bytes of the row from `from` on; the count copied.
  std::size_t copy(int32_t row, std::size_t from, std::span<char> to) const;
  // Where the row's first byte that is none of `bytes` lies; npos when there is none.
  std::size_t first_not_of(int32_t row, std::string_view bytes) const;

  // Rows that lie one after another as they were loaded or appended, in one piece: the rows
  // from `begin` up to `end`, terminators included. A search reads such rows at once, not row
  // by row.
  struct RUN {
    std::string_view bytes;
    int32_t begin = 0;
    int32_t end = 0;
  };
  // The run from `row` on, of at most `most` rows; none (end == row) when the row was edited or
  // a neighbour of it was.
  RUN run_from(int32_t row, int32_t most) const;
  // The run that ends with `row`, of at most `most` rows; none (begin == row + 1) when the row
  // was edited or a neighbour of it was.
  RUN run_to(int32_t row, int32_t most) const;
  // The row and column of the byte `at` bytes into the run from `row` to `end`.
  std::pair<int32_t, std::size_t> place_in_run(int32_t row, int32_t end, std::size_t at) const;

  void insert_row(int32_t at, std::string_view text);
  void remove_row(int32_t at);
  // Takes a row out and holds its bytes aside, so that putting it back needs no memory: what an
  // undo record of a removal keeps. The handle stays in use until the row is put back, where it
  // was taken from with the store as it was then, or released.
  uint32_t take_row(int32_t at);
  // Room to take that many rows at once, so that the room is not doubled on the way, with a
  // copy of the rows taken so far.
  void reserve_takes(std::size_t rows) { reserve_side(rows + 1); }
  void put_back_row(int32_t at, uint32_t held) noexcept;
  void release_row(uint32_t held) noexcept;
  void insert_bytes(int32_t row, int32_t col, std::string_view bytes);
  void erase_bytes(int32_t row, int32_t col, int32_t count);
  void set_byte(int32_t row, int32_t col, char byte);
  // The row's bytes from col on become a new row after it. Costs no copy of a loaded row, and at
  // most the smaller side of the bytes the row was edited in. Given what join_rows_held held,
  // the split of that join needs no memory.
  void split_row(int32_t row, int32_t col, uint32_t held = NOT_HELD);
  // The next row's bytes are appended to the row, and the next row goes: what a split at the
  // row's end undoes, as cheaply, and without memory.
  void join_rows(int32_t row) { join(row, false); }
  // A join whose next row is held aside with room for the bytes a split where they were joined
  // moves, so that it needs no memory; the handle goes to split_row or release_row.
  uint32_t join_rows_held(int32_t row) { return join(row, true); }
  static constexpr uint32_t NOT_HELD = 0;
  void append_row(std::string_view text) { insert_row(size(), text); }
  void clear();

  // Loading a whole file at once, from any number of threads:
  // - start_load(bytes) empties the store and gives one block for the file's bytes, which the
  //   loader fills; grow_block(bytes) makes it larger, keeping them;
  // - load_index(rows) gives room for the index of that many rows (asked again, it grows,
  //   keeping it); the loader puts in each row's entry, through LOAD_PARTs of it, where the row
  //   starts: row 0 at 0, any other row, starting at byte p of the file, at p minus the start of
  //   its part, part (p - 1) / load_part_size();
  // - end_load(bytes, rows, first_rows, parts) makes rows of the entries, the last row ending at
  //   byte `bytes`; first_rows[k] is the number of rows in the parts of the file before part k;
  //   `parts` are the index's LOAD_PARTs that wrote them, in row order.
  std::span<char> start_load(std::size_t bytes);
  std::span<char> grow_block(std::size_t bytes);
  ROW_INDEX& load_index(std::size_t rows);
  std::size_t load_part_size() const { return std::min(segment_limit_, MAX_OFFSET - 1); }
  void end_load(std::size_t bytes, int32_t rows, std::span<const int32_t> first_rows,
                std::span<ROW_INDEX::LOAD_PART> parts);

  // The first broken internal rule, if any; edits check it themselves in debug builds.
  std::optional<std::string_view> broken_invariant() const;

 private:
  struct FREE_MEMORY {
    void operator()(void* memory) const noexcept { std::free(memory); }
  };
  // Large blocks are grown with realloc, which can move pages instead of copying them.
  template <typename T>
  using MEMORY = std::unique_ptr<T[], FREE_MEMORY>;

  struct SEGMENT {
    // Empty for a window of a block that an earlier segment owns: such a segment cannot grow.
    MEMORY<char> owned;
    char* data = nullptr;
    std::size_t used = 0;
    std::size_t capacity = 0;
    // Rows before this index lie in earlier segments; untagged rows keep segment order.
    int32_t first_row = 0;
  };
  static constexpr uint32_t NO_SEGMENT = UINT32_MAX;
  // Bytes where they lie in a segment.
  struct VIEW {
    uint32_t segment = NO_SEGMENT;
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  // Reading a row in one piece folds its views into its text, which changes no byte of it: the
  // parts are mutable for that. A head emptied keeps its offset: a plain row before this one
  // ends there.
  struct SIDE_ROW {
    mutable VIEW head;
    mutable GAP_TEXT text;
    mutable VIEW tail;
    bool held = false;  // a row taken out, named by no row and not free
  };

  static constexpr uint32_t SIDE_TAG = ROW_INDEX::MARK;
  // An untagged entry holds a start offset, so it must be below the tag bit.
  static constexpr std::size_t MAX_OFFSET = SIDE_TAG;
  std::size_t segment_limit_ = MAX_OFFSET;

  uint32_t entry(int32_t row) const { return index_[row]; }
  static bool is_side(uint32_t entry) { return (entry & SIDE_TAG) != 0; }
  bool is_plain(int32_t row) const { return !is_side(entry(row)); }
  const SIDE_ROW& side(uint32_t entry) const { return side_[entry & ~SIDE_TAG]; }
  SIDE_ROW& side(uint32_t entry) { return side_[entry & ~SIDE_TAG]; }
  uint32_t segment_of(int32_t row) const {
    return segments_.size() == 1 ? 0 : segment_of_many(row);
  }
  uint32_t segment_of_many(int32_t row) const;
  // Rows from begin up to end, all plain and in one segment, as a run.
  RUN run_of(int32_t begin, int32_t end) const;
  std::size_t plain_end(int32_t row) const;
  std::string_view side_view(uint32_t entry) const;
  std::string_view bytes_of(const VIEW& view) const {
    return view.length == 0
               ? std::string_view()
               : std::string_view(segments_[view.segment].data + view.offset, view.length);
  }
  // The row as a side row of its own, its neighbour before it too, ready to be changed.
  SIDE_ROW& prepare(int32_t row);
  // Room to make side rows of the plain ones from `first` up to `last`, and `more` others:
  // none when they are side rows already, as when an undo changes rows its edit prepared.
  void reserve_detach(int32_t first, int32_t last, std::size_t more = 0);
  uint32_t join(int32_t row, bool hold);
  // Makes col a place where the row's text can take bytes: between its head and its tail.
  void open_at(SIDE_ROW& row, std::size_t col);
  // Bytes from the head's end or the tail's start moved into the text.
  void pull_head(SIDE_ROW& row, std::size_t from);
  void pull_tail(SIDE_ROW& row, std::size_t count);
  // A text-less row's tail, when it lies right after its head, becomes part of the head.
  static void merge_views(SIDE_ROW& row);
  void reserve_side(std::size_t count);
  uint32_t add_side(SIDE_ROW row);
  void free_side(uint32_t entry);
  void detach(int32_t row);
  // A plain row as a view of where it lies.
  SIDE_ROW view_of(int32_t row) const;
  // Makes the plain row a view held in that side slot, whose row is about to go.
  void detach_into(int32_t row, uint32_t slot);
  void detach_before(int32_t row) {
    if (row > 0) detach(row - 1);
  }
  void shift_segments(int32_t from, int32_t by);
  void add_last_row(std::size_t start, std::size_t length);
  // Room for `bytes` more bytes at the end of the last segment.
  void ensure_room(std::size_t bytes);
  void grow_segment(SEGMENT& segment, std::size_t capacity);
  void start_segment(std::size_t capacity);
  // The parts of a loaded block after the first that hold rows, each a segment of its own.
  void add_windows(std::size_t bytes, std::span<const int32_t> first_rows);
  void take(ROW_STORE& other) noexcept;
  std::optional<std::string_view> broken_invariant(int32_t first, int32_t last) const;
  // Checks the rows near an edit in debug builds.
  void check_around(int32_t row) const;

  ROW_INDEX index_;
  std::vector<SEGMENT> segments_;
  std::vector<SIDE_ROW> side_;
  std::vector<uint32_t> free_sides_;
  std::size_t held_sides_ = 0;
  // The end of the last row while it is untagged (it has no next row to end at).
  std::size_t tail_end_ = 0;
};

inline std::string_view ROW_STORE::operator[](int32_t row) const {
  uint32_t start = entry(row);
  if (is_side(start)) return side_view(start);
  return {segments_[segment_of(row)].data + start, plain_end(row) - start};
}

inline std::size_t ROW_STORE::plain_end(int32_t row) const {
  if (row + 1 == size()) return tail_end_;
  uint32_t next = entry(row + 1);
  return is_side(next) ? side(next).head.offset : next;
}

}  // namespace tazel
