// A ROW_INDEX is a sequence of 32-bit entries, one per row, that takes entries in and out
// anywhere, in about one byte per entry: the store's entries are mostly row starts that grow
// by a row's length from one row to the next.
//
// Entries lie in slots of a gap buffer, whose gap moves to where an entry goes in or out; slots
// are cut into blocks of BLOCK. Each slot holds one byte: its entry less the entry before it,
// or ESCAPE where that does not fit. A block holds a base, so that an entry is the base plus the
// bytes of its block up to its own (gap slots beside live ones hold 0); a block with an escape in
// any slot but its first live one holds its entries whole, in a wide block of a pool. A block is
// wide only while it must be, and the pool always has room for every block that moving the gap or
// putting back what was reserved for can make wide, so that those need no memory.
#pragma once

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

namespace tazel {

class ROW_INDEX {
 public:
  // Entries with this bit set are marked: the store names its edited rows so.
  static constexpr uint32_t MARK = 0x8000'0000u;
  static constexpr std::size_t BLOCK = 64;

  ROW_INDEX() = default;
  ROW_INDEX(const ROW_INDEX&) = delete;
  ROW_INDEX& operator=(const ROW_INDEX&) = delete;
  // An index moved from is empty.
  ROW_INDEX(ROW_INDEX&& other) noexcept { take(other); }
  ROW_INDEX& operator=(ROW_INDEX&& other) noexcept {
    if (this != &other) take(other);
    return *this;
  }
  ~ROW_INDEX() = default;

  int32_t size() const { return count_; }
  uint32_t operator[](int32_t row) const { return value_at(slot(row)); }
  // Room for one more entry, and for `escapes` more entries that do not follow the entry before
  // them by a small step (counting what may be put back later): set and insert then need no
  // memory.
  void reserve(std::size_t escapes);
  void set(int32_t row, uint32_t value) noexcept;
  void insert(int32_t at, uint32_t value) noexcept;
  void erase(int32_t at) noexcept;
  // The first marked row from `from` up to `to`; `to` when none is.
  int32_t first_marked(int32_t from, int32_t to) const;
  // The first of the unmarked rows that end at `end` (excluded), not before `limit`.
  int32_t unmarked_before(int32_t end, int32_t limit) const;

  // Loading, from any number of threads: load(rows) gives an empty index room for that many
  // entries (asked again, it grows, keeping what was written). Each thread writes the
  // entries of its own rows, in order, through a LOAD_PART; end_load then makes an index of
  // them, given every part in row order.
  class LOAD_PART {
   public:
    // The rows from `first` on; `last`: no rows come after its own.
    LOAD_PART(ROW_INDEX& index, int64_t first, bool last)
        : index_(&index), first_(first), next_(first), last_(last) {}
    // The entries of the next rows, in order.
    void put(std::span<const uint32_t> values);
    void put(uint32_t value) { put({&value, 1}); }
    // After the last entry.
    void finish();

   private:
    friend class ROW_INDEX;
    struct WIDE {
      std::size_t block;
      std::array<uint32_t, BLOCK> entries;
    };
    struct PIECE {
      int64_t from = 0;  // its first row
      std::size_t count = 0;
      std::array<uint32_t, BLOCK> entries{};
    };
    void end_block();

    ROW_INDEX* index_;
    int64_t first_;
    int64_t next_;
    bool last_;
    uint32_t previous_ = 0;
    std::optional<uint32_t> first_value_;
    std::size_t escapes_ = 0;
    std::array<uint32_t, BLOCK> block_{};
    // The entries of blocks it shares with other parts, at its start and at its end.
    std::array<PIECE, 2> shared_;
    std::size_t shared_count_ = 0;
    std::vector<WIDE> wide_;
  };
  void load(std::size_t rows);
  void end_load(int32_t rows, std::span<LOAD_PART> parts);

  // Gives back the pool's room beyond the wide blocks in use and what its escapes may make wide,
  // once nothing reserved is outstanding (as after the store's edits were all taken back); the
  // bytes freed. The wide blocks in use move to the front of the pool.
  std::size_t shrink_pool() noexcept;

  // The bytes it holds.
  std::size_t memory() const {
    return capacity_ + (2 * blocks() + pool_blocks_ * BLOCK) * sizeof(uint32_t);
  }

  // The first broken internal rule in the blocks of the rows from `first` up to `last`; over the
  // whole index, the count of escapes and the pool too.
  std::optional<std::string_view> broken_invariant(int32_t first, int32_t last) const;

 private:
  static constexpr uint8_t ESCAPE = 255;
  static constexpr uint32_t NARROW = UINT32_MAX;
  struct FREE_MEMORY {
    void operator()(void* memory) const noexcept { std::free(memory); }
  };
  template <typename T>
  using MEMORY = std::unique_ptr<T[], FREE_MEMORY>;
  using ENTRIES = std::array<uint32_t, BLOCK>;

  std::size_t slot(int32_t row) const {
    auto r = static_cast<std::size_t>(row);
    return r < gap_start_ ? r : r + (gap_end_ - gap_start_);
  }
  int32_t row_of(std::size_t slot) const {
    return static_cast<int32_t>(slot < gap_start_ ? slot : slot - (gap_end_ - gap_start_));
  }
  bool live(std::size_t slot) const { return slot < gap_start_ || slot >= gap_end_; }
  std::size_t blocks() const { return capacity_ / BLOCK; }
  // The most blocks that many rows can lie in, wherever the gap is (the rows before it and
  // after it each fill whole blocks but one): no more can be wide.
  std::size_t most_wide(std::size_t rows) const { return std::min(blocks(), rows / BLOCK + 2); }
  // The rows there are, and the one that reserve makes room for.
  std::size_t rows_to_come() const { return static_cast<std::size_t>(count_) + 1; }
  uint32_t value_at(std::size_t slot) const;
  // The byte a row's entry takes after the entry before it.
  static uint8_t step(uint32_t before, uint32_t value) {
    const uint32_t difference = value - before;
    return difference < ESCAPE ? static_cast<uint8_t>(difference) : ESCAPE;
  }
  void put_step(int32_t row, uint8_t step) noexcept;
  // The block's entries by slot (the gap's are 0).
  void read_block(std::size_t block, ENTRIES& entries) const;
  // Makes the block hold these entries for its live slots, its bytes already theirs: narrow
  // when it can be.
  void write_block(std::size_t block, const ENTRIES& entries);
  // The blocks a change reads before their steps change, and writes back after: at most two.
  struct TOUCHED {
    std::array<std::size_t, 2> blocks{};
    std::array<ENTRIES, 2> entries{};
    std::size_t count = 0;
  };
  uint32_t& touch(TOUCHED& touched, std::size_t slot) const;
  void write_back(const TOUCHED& touched);
  uint32_t take_wide();
  void free_wide(uint32_t wide) noexcept;
  void grow_pool(std::size_t blocks);
  // The pool's room for what reserve promised.
  void reserve_pool(std::size_t escapes);
  void grow(std::size_t capacity);
  void move_gap(std::size_t to) noexcept;
  // Moves the gap part of the way towards `to` by copying bytes, when no block on the way is
  // wide and none must become so; false when it cannot.
  bool move_gap_fast(std::size_t to) noexcept;
  // The bases of the blocks from `first` to `last` that start at a row that moved, given the
  // entry of the row at `slot`, the first moved one.
  void rebase(std::size_t first, std::size_t last, std::size_t slot, uint32_t value) noexcept;
  // Moves the gap by at most a block towards `to`, block by block.
  void move_gap_step(std::size_t to) noexcept;
  // True when the block holds no marked entry; false when it may.
  bool surely_unmarked(std::size_t block) const;
  void take(ROW_INDEX& other) noexcept;

  MEMORY<uint8_t> steps_;
  MEMORY<uint32_t> bases_;
  MEMORY<uint32_t> wides_;  // NARROW, or the block's place in the pool
  MEMORY<uint32_t> pool_;
  std::size_t pool_blocks_ = 0;
  uint32_t free_wide_ = NARROW;  // free wide blocks, each naming the next in its first entry
  std::size_t free_wides_ = 0;
  std::size_t capacity_ = 0;
  std::size_t gap_start_ = 0;
  std::size_t gap_end_ = 0;
  int32_t count_ = 0;
  // Rows whose step is ESCAPE.
  std::size_t escapes_ = 0;
};

}  // namespace tazel
