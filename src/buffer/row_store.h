// A ROW_STORE is the text of a buffer as a sequence of byte rows, each keeping its own line
// terminator. This is the interface every editing operation uses; how rows are held is private.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "buffer/chunked_table.h"
#include "buffer/gap_text.h"
#include "buffer/row_index.h"

namespace tazel {

// Rows are kept compactly: bytes that were loaded or appended lie in a few large segments, and an
// unedited row is one entry of a compact gap-buffer index holding where it starts; it ends where
// the next row starts. Edited rows, and rows whose neighbour changed, are tagged entries naming a
// side row: a chain of parts, each bytes where they lie in a segment, then bytes it was edited in
// (its own, with a gap where it was last changed), then bytes where they lie again. An edit near
// a part's own bytes copies the bytes between into them; one farther away starts a part of its
// own there, so that no edit copies more than a few kilobytes of a long row. Splitting a row cuts
// its chain, joining two links them: neither moves the bytes of a long loaded row. A file larger
// than the offsets can reach is loaded as one block seen through several segments, each a window
// of it.
class ROW_STORE {
 public:
  ROW_STORE() = default;
  // Segments hold at most `segment_limit` bytes of row starts (tests make it small).
  // An edit farther than `near_bytes` from a part's own bytes starts a part (tests make it small).
  explicit ROW_STORE(std::size_t segment_limit, std::size_t near_bytes = NEAR_BYTES)
      : segment_limit_(std::clamp<std::size_t>(segment_limit, 1, MAX_OFFSET)), near_(near_bytes) {}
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
  // The row's bytes in pieces, in order, terminator included, none empty: an edited row's lie
  // where they were loaded and on both sides of the gaps of its parts. Valid until the store
  // changes.
  class PIECES;
  PIECES pieces(int32_t row) const;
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
  // A join that holds a side slot aside, so that splitting it again needs no memory even when
  // the row was read in one piece in between; the handle goes to split_row or release_row.
  uint32_t join_rows_held(int32_t row) { return join(row, true); }
  static constexpr uint32_t NOT_HELD = 0;
  void append_row(std::string_view text) { insert_row(size(), text); }
  void clear();
  // Gives back the memory of edited rows once no undo record can need it (none holds a row or
  // will put bytes back): a row whose bytes are again those where it was loaded is a plain row
  // again, the side table keeps only the rows still edited and the index gives back the room
  // its wide blocks had. A table of few side rows among many rows is left as it is. The bytes
  // it gave back.
  std::size_t compact() noexcept;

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
  // Bytes where they lie in a segment. A row starts below the offset limit and is shorter than
  // it, so that a view of it fits in 32 bits.
  struct VIEW {
    uint32_t segment = NO_SEGMENT;
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  static VIEW view_at(uint32_t segment, std::size_t offset, std::size_t length) {
    return {segment, static_cast<uint32_t>(offset), static_cast<uint32_t>(length)};
  }
  // The view's first bytes, up to `left` of them, go; `left` is what is still to go.
  static void take_front(VIEW& view, std::size_t& left);
  static constexpr uint32_t SIDE_TAG = ROW_INDEX::MARK;
  // Tagged slots are never 0.
  static constexpr uint32_t NO_PART = 0;
  static constexpr std::size_t NEAR_BYTES = 16 * 1024;
  // One part of a side row; the first names the row. Reading a row in one piece folds its views
  // into its first text, which changes no byte of it: the parts are mutable for that. The first
  // part's head keeps its offset, emptied or not: a plain row before this one ends there.
  // The text comes first, so that the views and the link lie in its padding: millions of rows
  // edited at once cost 72 bytes each.
  struct SIDE_ROW {
    [[no_unique_address]] mutable GAP_TEXT text;
    mutable VIEW head;
    mutable VIEW tail;
    uint32_t next = NO_PART;  // the part that holds the row's bytes after these
    std::size_t size() const { return head.length + text.size() + tail.length; }
  };
  static_assert(sizeof(SIDE_ROW) <= 72, "the views and the link lie in the text's padding");
  // A column of a row as a part and the column in it.
  struct PLACE {
    uint32_t part;
    std::size_t col;
  };

  // An untagged entry holds a start offset, so it must be below the tag bit.
  static constexpr std::size_t MAX_OFFSET = SIDE_TAG;
  std::size_t segment_limit_ = MAX_OFFSET;
  std::size_t near_ = NEAR_BYTES;

  uint32_t entry(int32_t row) const { return index_[row]; }
  static bool is_side(uint32_t entry) { return (entry & SIDE_TAG) != 0; }
  bool is_plain(int32_t row) const { return !is_side(entry(row)); }
  const SIDE_ROW& side(uint32_t entry) const { return side_[entry & ~SIDE_TAG]; }
  SIDE_ROW& side(uint32_t entry) { return side_[entry & ~SIDE_TAG]; }
  // Whether the side row is a row taken out, named by no row and not free.
  bool is_held(uint32_t entry) const {
    const std::size_t index = entry & ~SIDE_TAG;
    return index < held_.size() && held_[index];
  }
  void set_held(uint32_t entry, bool held) { held_[entry & ~SIDE_TAG] = held; }
  uint32_t segment_of(int32_t row) const {
    return segments_.size() == 1 ? 0 : segment_of_many(row);
  }
  uint32_t segment_of_many(int32_t row) const;
  // Rows from begin up to end, all plain and in one segment, as a run.
  RUN run_of(int32_t begin, int32_t end) const;
  std::size_t plain_end(int32_t row) const;
  std::string_view side_view(uint32_t entry) const;
  template <typename VISIT>
  void visit_pieces(int32_t row, VISIT&& visit) const;
  std::string_view bytes_of(const VIEW& view) const {
    return view.length == 0
               ? std::string_view()
               : std::string_view(segments_[view.segment].data + view.offset, view.length);
  }
  // The row as a side row of its own, ready to be changed: its first part.
  uint32_t prepare(int32_t row);
  // The first part where the column lies, at its end when it lies between two.
  PLACE place_of(uint32_t first, std::size_t col) const;
  // How many bytes lie between the column of a part and its text.
  static std::size_t distance(const SIDE_ROW& part, std::size_t col);
  // A part that can take bytes at the column, whose text has room for `bytes` or lies near it;
  // else one cut there, so that no long stretch of bytes is copied.
  PLACE open_place(uint32_t first, std::size_t col, std::size_t bytes);
  // The part's bytes from col on become a part after it, with an empty text at the cut.
  PLACE cut_part(PLACE place);
  uint32_t last_part(uint32_t first) const;
  // The part after this one, when it is loaded bytes alone that continue this part's last view
  // (lines loaded one after another), becomes part of it: a join of such rows adds no part.
  void absorb_next(uint32_t part);
  // Every part of a row folded into the first one's text, with the room the others had.
  void fold(const SIDE_ROW& first) const;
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
  // Whether a part's views hold one stretch of bytes, as one or the two halves of one.
  static bool views_meet(const SIDE_ROW& row);
  void reserve_side(std::size_t count);
  // Room for `count` side slots and their held bits.
  void reserve_slots(std::size_t count);
  uint32_t add_side(SIDE_ROW row);
  void free_side(uint32_t entry);
  // Every part of the row.
  void free_parts(uint32_t first);
  // Whether a side row's bytes are those that lie from its start to where the next row starts,
  // or to where one starts that holds none of its loaded bytes first.
  bool lies_as_loaded(int32_t row) const;
  // The side table with only the slots in use, in row order.
  void pack_sides();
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
  // Millions of rows edited at once grow it without a copy: a slot never moves.
  CHUNKED_TABLE<SIDE_ROW> side_;
  // The free slots, each naming the next as a part would: freeing one never allocates.
  uint32_t free_head_ = NO_PART;
  std::size_t free_count_ = 0;
  // A bit for each side slot, set where its row is held (is_held): beside the slots, which
  // it would make 8 bytes wider. It has room for every slot side_ has room for.
  std::vector<bool> held_;
  std::size_t held_sides_ = 0;
  // The end of the last row while it is untagged (it has no next row to end at).
  std::size_t tail_end_ = 0;
};

// Walks the pieces of a row part by part, skipping the empty ones.
class ROW_STORE::PIECES {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    std::string_view operator*() const { return piece_; }
    iterator& operator++() {
      if (part_ == NO_PART) {
        which_ = 4;
      } else {
        ++which_;
        settle();
      }
      return *this;
    }
    bool operator==(const iterator& other) const {
      return part_ == other.part_ && which_ == other.which_;
    }
    bool operator!=(const iterator& other) const { return !(*this == other); }

   private:
    friend class PIECES;
    iterator(const ROW_STORE* store, uint32_t part, int which, std::string_view piece)
        : store_(store), part_(part), which_(which), piece_(piece) {
      if (part_ != NO_PART) settle();
    }
    void settle();

    const ROW_STORE* store_;
    uint32_t part_;
    int which_;  // head, the text's two sides, tail; 4 at the end
    std::string_view piece_;
  };

  iterator begin() const {
    return first_ == NO_PART ? iterator(store_, NO_PART, plain_.empty() ? 4 : 0, plain_)
                             : iterator(store_, first_, 0, {});
  }
  iterator end() const { return iterator(store_, NO_PART, 4, {}); }

 private:
  friend class ROW_STORE;
  PIECES(const ROW_STORE* store, uint32_t first, std::string_view plain)
      : store_(store), first_(first), plain_(plain) {}

  const ROW_STORE* store_;
  uint32_t first_;
  std::string_view plain_;
};

inline void ROW_STORE::PIECES::iterator::settle() {
  while (part_ != NO_PART) {
    const SIDE_ROW& part = store_->side(part_);
    if (which_ == 4) {
      part_ = part.next;
      which_ = part_ == NO_PART ? 4 : 0;
      continue;
    }
    piece_ = which_ == 0   ? store_->bytes_of(part.head)
             : which_ == 1 ? part.text.head()
             : which_ == 2 ? part.text.tail()
                           : store_->bytes_of(part.tail);
    if (!piece_.empty()) return;
    ++which_;
  }
}

inline ROW_STORE::PIECES ROW_STORE::pieces(int32_t row) const {
  const uint32_t start = entry(row);
  if (is_side(start)) return {this, start, {}};
  return {this, NO_PART, {segments_[segment_of(row)].data + start, plain_end(row) - start}};
}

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
