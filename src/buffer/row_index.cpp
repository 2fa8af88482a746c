#include "buffer/row_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace tazel {

namespace {

constexpr std::size_t MIN_ENTRIES = ROW_INDEX::BLOCK;
// Room in the pool beyond the escapes, for the moments inside one change.
constexpr std::size_t SLACK = 2;
// How far the gap moves by byte copies at once, so that a wide block further on costs only the
// rest of the way.
constexpr std::size_t FAST_STRETCH = std::size_t{1} << 16;

static_assert(std::endian::native == std::endian::little, "steps are summed eight at a time");

// The sum of the first `count` steps, eight at a time.
uint32_t sum_steps(const uint8_t* steps, std::size_t count) {
  constexpr uint64_t BYTES = 0x00FF'00FF'00FF'00FFull;
  constexpr uint64_t LANES = 0x0001'0001'0001'0001ull;
  uint64_t total = 0;
  std::size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    uint64_t word;
    std::memcpy(&word, steps + at, 8);
    word = (word & BYTES) + ((word >> 8) & BYTES);
    total += (word * LANES) >> 48;
  }
  for (; at < count; ++at) total += steps[at];
  return static_cast<uint32_t>(total);
}

template <typename T, typename DELETER>
void reallocate(std::unique_ptr<T[], DELETER>& memory, std::size_t count) {
  void* moved = std::realloc(memory.get(), std::max<std::size_t>(count, 1) * sizeof(T));
  if (moved == nullptr) throw std::bad_alloc();
  (void)memory.release();
  memory.reset(static_cast<T*>(moved));
}

std::size_t round_to_block(std::size_t count) {
  return (count + ROW_INDEX::BLOCK - 1) / ROW_INDEX::BLOCK * ROW_INDEX::BLOCK;
}

bool is_marked(uint32_t entry) {
  return (entry & ROW_INDEX::MARK) != 0;
}

}  // namespace

void ROW_INDEX::take(ROW_INDEX& other) noexcept {
  steps_ = std::move(other.steps_);
  bases_ = std::move(other.bases_);
  wides_ = std::move(other.wides_);
  pool_ = std::move(other.pool_);
  pool_blocks_ = std::exchange(other.pool_blocks_, 0);
  free_wide_ = std::exchange(other.free_wide_, NARROW);
  free_wides_ = std::exchange(other.free_wides_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  gap_start_ = std::exchange(other.gap_start_, 0);
  gap_end_ = std::exchange(other.gap_end_, 0);
  count_ = std::exchange(other.count_, 0);
  escapes_ = std::exchange(other.escapes_, 0);
}

uint32_t ROW_INDEX::value_at(std::size_t slot) const {
  const std::size_t block = slot / BLOCK;
  const uint32_t wide = wides_[block];
  if (wide != NARROW) return pool_[wide * BLOCK + slot % BLOCK];
  return bases_[block] + sum_steps(steps_.get() + block * BLOCK, slot % BLOCK + 1);
}

void ROW_INDEX::read_block(std::size_t block, ENTRIES& entries) const {
  const uint32_t wide = wides_[block];
  if (wide != NARROW) {
    std::memcpy(entries.data(), pool_.get() + wide * BLOCK, sizeof(ENTRIES));
    return;
  }
  uint32_t value = bases_[block];
  const uint8_t* const steps = steps_.get() + block * BLOCK;
  for (std::size_t at = 0; at < BLOCK; ++at) entries[at] = value += steps[at];
}

void ROW_INDEX::write_block(std::size_t block, const ENTRIES& entries) {
  uint8_t* const steps = steps_.get() + block * BLOCK;
  std::optional<std::size_t> first;
  bool narrow = true;
  for (std::size_t at = 0; at < BLOCK; ++at) {
    if (!live(block * BLOCK + at)) {
      steps[at] = 0;
    } else if (!first) {
      first = at;
    } else if (steps[at] == ESCAPE) {
      narrow = false;
    }
  }
  uint32_t& wide = wides_[block];
  if (narrow) {
    if (wide != NARROW) free_wide(std::exchange(wide, NARROW));
    bases_[block] = first ? entries[*first] - steps[*first] : 0;
    return;
  }
  if (wide == NARROW) wide = take_wide();
  std::memcpy(pool_.get() + wide * BLOCK, entries.data(), sizeof(ENTRIES));
}

uint32_t ROW_INDEX::take_wide() {
  // The pool has room for every block that can be wide (see reserve_pool), except while it is
  // made: there, this may grow it.
  if (free_wides_ == 0)
    grow_pool(std::min(most_wide(rows_to_come()), std::max<std::size_t>(1, 2 * pool_blocks_)));
  const uint32_t wide = free_wide_;
  free_wide_ = pool_[wide * BLOCK];
  --free_wides_;
  return wide;
}

void ROW_INDEX::free_wide(uint32_t wide) noexcept {
  pool_[wide * BLOCK] = free_wide_;
  free_wide_ = wide;
  ++free_wides_;
}

void ROW_INDEX::grow_pool(std::size_t blocks) {
  if (pool_blocks_ >= blocks) return;
  reallocate(pool_, blocks * BLOCK);
  for (std::size_t wide = blocks; wide-- > pool_blocks_;) free_wide(static_cast<uint32_t>(wide));
  pool_blocks_ = blocks;
}

void ROW_INDEX::reserve_pool(std::size_t escapes) {
  // A block is wide only for an escape in it, so no more blocks than escapes can be wide,
  // wherever the gap is; nor more than can hold rows.
  const std::size_t most = most_wide(rows_to_come());
  const std::size_t needed = std::min(most, escapes_ + escapes + SLACK);
  if (needed > pool_blocks_) grow_pool(std::min(most, std::max(needed, 2 * pool_blocks_)));
}

std::size_t ROW_INDEX::shrink_pool() noexcept {
  const std::size_t in_use = pool_blocks_ - free_wides_;
  const std::size_t kept = std::max(in_use, std::min(most_wide(rows_to_come()), escapes_ + SLACK));
  // Moving blocks for a small gain would cost more than it gives back.
  if (pool_blocks_ == 0 || 2 * kept > pool_blocks_) return 0;
  // The free blocks that stay, relinked; there are as many as blocks in use beyond them.
  uint32_t low_free = NARROW;
  std::size_t low_count = 0;
  for (uint32_t wide = free_wide_; wide != NARROW;) {
    const uint32_t next = pool_[wide * BLOCK];
    if (wide < kept) {
      pool_[wide * BLOCK] = std::exchange(low_free, wide);
      ++low_count;
    }
    wide = next;
  }
  for (std::size_t block = 0; block < blocks(); ++block) {
    uint32_t& wide = wides_[block];
    if (wide == NARROW || wide < kept) continue;
    const uint32_t to = low_free;
    low_free = pool_[to * BLOCK];
    --low_count;
    std::memcpy(pool_.get() + to * BLOCK, pool_.get() + wide * BLOCK, sizeof(ENTRIES));
    wide = to;
  }
  free_wide_ = low_free;
  free_wides_ = low_count;
  const std::size_t freed = (pool_blocks_ - kept) * BLOCK * sizeof(uint32_t);
  pool_blocks_ = kept;
  // Shrinking in place rarely fails; where it does, the pool keeps its old room unused.
  const std::size_t bytes = std::max<std::size_t>(kept * BLOCK, 1) * sizeof(uint32_t);
  if (void* shrunk = std::realloc(pool_.get(), bytes)) {
    (void)pool_.release();
    pool_.reset(static_cast<uint32_t*>(shrunk));
  }
  return freed;
}

void ROW_INDEX::reserve(std::size_t escapes) {
  if (gap_start_ == gap_end_) grow(std::max(MIN_ENTRIES, 2 * capacity_));
  reserve_pool(escapes);
}

// The slots after the gap move by whole blocks, so that their blocks move as they are; a block
// the gap ends in is then two, before the gap and after it.
void ROW_INDEX::grow(std::size_t capacity) {
  capacity = round_to_block(capacity);
  const std::size_t old_blocks = blocks();
  const std::size_t new_blocks = capacity / BLOCK;
  reallocate(steps_, capacity);
  reallocate(bases_, new_blocks);
  reallocate(wides_, new_blocks);
  const std::size_t shift = capacity - capacity_;
  const std::size_t end_block = gap_end_ / BLOCK;
  ENTRIES entries{};
  const bool split = gap_end_ < capacity_ && gap_end_ % BLOCK != 0;
  if (split) {
    read_block(end_block, entries);
    // The block before the gap and the one after it may both be wide.
    if (free_wides_ == 0) grow_pool(std::min(new_blocks, pool_blocks_ + 1));
  }
  if (gap_end_ < capacity_) {
    std::memmove(steps_.get() + end_block * BLOCK + shift, steps_.get() + end_block * BLOCK,
                 capacity_ - end_block * BLOCK);
    std::memmove(bases_.get() + end_block + shift / BLOCK, bases_.get() + end_block,
                 (old_blocks - end_block) * sizeof(uint32_t));
    std::memmove(wides_.get() + end_block + shift / BLOCK, wides_.get() + end_block,
                 (old_blocks - end_block) * sizeof(uint32_t));
  }
  const std::size_t fresh_from = gap_end_ < capacity_ ? end_block : old_blocks;
  for (std::size_t block = fresh_from; block < fresh_from + shift / BLOCK; ++block) {
    wides_[block] = NARROW;
    bases_[block] = 0;
  }
  // The fresh slots are the gap's; only where a block holds live slots too must its steps be 0,
  // which write_block sees to. So a loading index is not written twice.
  gap_end_ += shift;
  capacity_ = capacity;
  if (split) {
    if (gap_start_ > end_block * BLOCK) write_block(end_block, entries);
    write_block(end_block + shift / BLOCK, entries);
  }
}

void ROW_INDEX::put_step(int32_t row, uint8_t step) noexcept {
  uint8_t& old = steps_[slot(row)];
  escapes_ -= old == ESCAPE ? 1 : 0;
  escapes_ += step == ESCAPE ? 1 : 0;
  old = step;
}

uint32_t& ROW_INDEX::touch(TOUCHED& touched, std::size_t at) const {
  const std::size_t block = at / BLOCK;
  std::size_t k = 0;
  while (k < touched.count && touched.blocks[k] != block) ++k;
  if (k == touched.count) {
    touched.blocks[touched.count++] = block;
    read_block(block, touched.entries[k]);
  }
  return touched.entries[k][at % BLOCK];
}

void ROW_INDEX::write_back(const TOUCHED& touched) {
  for (std::size_t k = 0; k < touched.count; ++k) {
    write_block(touched.blocks[k], touched.entries[k]);
  }
}

void ROW_INDEX::set(int32_t row, uint32_t value) noexcept {
  TOUCHED touched;
  const std::optional<uint32_t> before = row > 0 ? std::optional((*this)[row - 1]) : std::nullopt;
  touch(touched, slot(row)) = value;
  if (row + 1 < count_) put_step(row + 1, step(value, touch(touched, slot(row + 1))));
  put_step(row, before ? step(*before, value) : 0);
  write_back(touched);
}

void ROW_INDEX::insert(int32_t at, uint32_t value) noexcept {
  move_gap(static_cast<std::size_t>(at));
  TOUCHED touched;
  const std::optional<uint32_t> before = at > 0 ? std::optional((*this)[at - 1]) : std::nullopt;
  // The new row takes the gap's first slot.
  touch(touched, gap_start_) = value;
  steps_[gap_start_] = 0;
  ++gap_start_;
  ++count_;
  if (at + 1 < count_) put_step(at + 1, step(value, touch(touched, gap_end_)));
  put_step(at, before ? step(*before, value) : 0);
  write_back(touched);
}

void ROW_INDEX::erase(int32_t at) noexcept {
  move_gap(static_cast<std::size_t>(at));
  TOUCHED touched;
  const std::optional<uint32_t> before = at > 0 ? std::optional((*this)[at - 1]) : std::nullopt;
  touch(touched, gap_end_);
  const std::optional<uint32_t> after =
      at + 1 < count_ ? std::optional(touch(touched, gap_end_ + 1)) : std::nullopt;
  put_step(at, 0);
  ++gap_end_;
  --count_;
  // The row after it now follows the one before.
  if (after) put_step(at, before ? step(*before, *after) : 0);
  write_back(touched);
}

void ROW_INDEX::move_gap(std::size_t to) noexcept {
  while (gap_start_ != to) {
    if (!move_gap_fast(to)) move_gap_step(to);
  }
}

void ROW_INDEX::rebase(std::size_t first, std::size_t last, std::size_t slot,
                       uint32_t value) noexcept {
  for (std::size_t block = first; block <= last; ++block) {
    const std::size_t start = block * BLOCK;
    const std::size_t from = block == first ? slot : start;
    // A block whose first live slot did not move keeps its base.
    if (!(start < std::min(slot, gap_start_))) bases_[block] = value - steps_[from];
    if (block == last) break;
    value = bases_[block] + sum_steps(steps_.get() + start, BLOCK) + steps_[start + BLOCK];
  }
}

bool ROW_INDEX::move_gap_fast(std::size_t to) noexcept {
  const std::size_t gap = gap_end_ - gap_start_;
  const auto any_wide = [this](std::size_t from, std::size_t to_slot) {
    for (std::size_t block = from / BLOCK; block <= (to_slot - 1) / BLOCK; ++block) {
      if (wides_[block] != NARROW) return true;
    }
    return false;
  };
  const auto zero_gap = [this] {
    const std::size_t end = std::min(gap_end_, round_to_block(gap_start_));
    std::memset(steps_.get() + gap_start_, 0, end - gap_start_);
    const std::size_t start = std::max(gap_start_, gap_end_ / BLOCK * BLOCK);
    std::memset(steps_.get() + start, 0, gap_end_ - start);
  };
  if (to < gap_start_) {
    const std::size_t moved = std::min(gap_start_ - to, FAST_STRETCH);
    const std::size_t from = gap_start_ - moved;
    const std::size_t after = gap_end_ < capacity_ ? gap_end_ + 1 : gap_end_;
    if (any_wide(from, gap_start_) || any_wide(from + gap, after) ||
        std::memchr(steps_.get() + from, ESCAPE, moved) != nullptr ||
        (gap_end_ < capacity_ && gap_end_ % BLOCK != 0 && steps_[gap_end_] == ESCAPE)) {
      return false;
    }
    const uint32_t value = value_at(from);
    std::memmove(steps_.get() + from + gap, steps_.get() + from, moved);
    gap_start_ = from;
    gap_end_ = from + gap;
    zero_gap();
    rebase(gap_end_ / BLOCK, (gap_end_ + moved - 1) / BLOCK, gap_end_, value);
    return true;
  }
  const std::size_t moved = std::min(to - gap_start_, FAST_STRETCH);
  const std::size_t from = gap_end_;
  const std::size_t after = std::min(from + moved + 1, capacity_);
  if (any_wide(gap_start_, gap_start_ + moved) || any_wide(from, after) ||
      std::memchr(steps_.get() + from, ESCAPE, moved) != nullptr) {
    return false;
  }
  const uint32_t value = value_at(from);
  const std::optional<uint32_t> next =
      from + moved < capacity_ ? std::optional(value_at(from + moved)) : std::nullopt;
  const std::size_t start = gap_start_;
  std::memmove(steps_.get() + start, steps_.get() + from, moved);
  gap_start_ = start + moved;
  gap_end_ = from + moved;
  zero_gap();
  rebase(start / BLOCK, (start + moved - 1) / BLOCK, start, value);
  if (next) rebase(gap_end_ / BLOCK, gap_end_ / BLOCK, gap_end_, *next);
  return true;
}

void ROW_INDEX::move_gap_step(std::size_t to) noexcept {
  const std::size_t gap = gap_end_ - gap_start_;
  ENTRIES source;
  ENTRIES target;
  if (to < gap_start_) {
    const std::size_t from_block = (gap_start_ - 1) / BLOCK;
    const std::size_t to_block = (gap_end_ - 1) / BLOCK;
    const std::size_t into_start = to_block * BLOCK;
    const std::size_t from =
        std::max({to, from_block * BLOCK, into_start > gap ? into_start - gap : 0});
    read_block(from_block, source);
    ENTRIES& into = from_block == to_block ? source : target;
    if (from_block != to_block) read_block(to_block, target);
    for (std::size_t at = gap_start_; at-- > from;) {
      into[(at + gap) % BLOCK] = source[at % BLOCK];
      steps_[at + gap] = steps_[at];
    }
    gap_start_ = from;
    gap_end_ = from + gap;
    write_block(from_block, source);
    if (from_block != to_block) write_block(to_block, target);
    return;
  }
  const std::size_t from_block = gap_end_ / BLOCK;
  const std::size_t to_block = gap_start_ / BLOCK;
  const std::size_t moved = std::min(
      {to - gap_start_, (from_block + 1) * BLOCK - gap_end_, (to_block + 1) * BLOCK - gap_start_});
  read_block(from_block, source);
  ENTRIES& into = from_block == to_block ? source : target;
  if (from_block != to_block) read_block(to_block, target);
  for (std::size_t at = gap_start_; at < gap_start_ + moved; ++at) {
    into[at % BLOCK] = source[(at + gap) % BLOCK];
    steps_[at] = steps_[at + gap];
  }
  gap_start_ += moved;
  gap_end_ += moved;
  write_block(from_block, source);
  if (from_block != to_block) write_block(to_block, target);
}

bool ROW_INDEX::surely_unmarked(std::size_t block) const {
  // A narrow block's entries lie within a step of its base and BLOCK - 1 steps of its first.
  constexpr uint32_t SPREAD = BLOCK * ESCAPE;
  return wides_[block] == NARROW && bases_[block] < MARK - SPREAD;
}

int32_t ROW_INDEX::first_marked(int32_t from, int32_t to) const {
  int32_t row = from;
  while (row < to) {
    const std::size_t at = slot(row);
    const std::size_t block = at / BLOCK;
    const std::size_t live_end =
        at < gap_start_ ? std::min(gap_start_, (block + 1) * BLOCK) : (block + 1) * BLOCK;
    const auto here = static_cast<int32_t>(
        std::min<std::size_t>(live_end - at, static_cast<std::size_t>(to - row)));
    if (!surely_unmarked(block)) {
      ENTRIES entries;
      read_block(block, entries);
      for (int32_t k = 0; k < here; ++k) {
        if (is_marked(entries[(at + static_cast<std::size_t>(k)) % BLOCK])) return row + k;
      }
    }
    row += here;
  }
  return to;
}

int32_t ROW_INDEX::unmarked_before(int32_t end, int32_t limit) const {
  int32_t row = end;
  while (row > limit) {
    const std::size_t at = slot(row - 1);
    const std::size_t block = at / BLOCK;
    const std::size_t live_start =
        at >= gap_end_ ? std::max(gap_end_, block * BLOCK) : block * BLOCK;
    const auto here = static_cast<int32_t>(
        std::min<std::size_t>(at - live_start + 1, static_cast<std::size_t>(row - limit)));
    if (!surely_unmarked(block)) {
      ENTRIES entries;
      read_block(block, entries);
      for (int32_t k = 0; k < here; ++k) {
        if (is_marked(entries[(at - static_cast<std::size_t>(k)) % BLOCK])) return row - k;
      }
    }
    row -= here;
  }
  return limit;
}

void ROW_INDEX::load(std::size_t rows) {
  if (rows > capacity_) grow(round_to_block(rows));
}

void ROW_INDEX::LOAD_PART::put(std::span<const uint32_t> values) {
  while (!values.empty()) {
    const auto row = static_cast<std::size_t>(next_);
    const std::size_t in_block = row % BLOCK;
    const std::size_t count = std::min(values.size(), BLOCK - in_block);
    uint8_t* const steps = index_->steps_.get() + row;
    std::copy_n(values.begin(), count, block_.begin() + static_cast<std::ptrdiff_t>(in_block));
    // The first row of a part after the first follows a row of another part: end_load steps it.
    if (next_ == first_) first_value_ = values[0];
    steps[0] = next_ == first_ ? 0 : step(previous_, values[0]);
    std::size_t escapes = next_ != first_ && steps[0] == ESCAPE ? 1 : 0;
    // A plain loop, which the compiler can run many rows at a time.
    for (std::size_t k = 1; k < count; ++k) {
      const uint8_t row_step = step(values[k - 1], values[k]);
      steps[k] = row_step;
      escapes += row_step == ESCAPE ? 1 : 0;
    }
    escapes_ += escapes;
    previous_ = values[count - 1];
    next_ += static_cast<int64_t>(count);
    values = values.subspan(count);
    if (static_cast<std::size_t>(next_) % BLOCK == 0) end_block();
  }
}

void ROW_INDEX::LOAD_PART::finish() {
  if (next_ > first_ && static_cast<std::size_t>(next_) % BLOCK != 0) end_block();
}

void ROW_INDEX::LOAD_PART::end_block() {
  const auto last = static_cast<std::size_t>(next_ - 1);
  const std::size_t block = last / BLOCK;
  const std::size_t start = block * BLOCK;
  const std::size_t from = std::max(start, static_cast<std::size_t>(first_));
  const auto end = static_cast<std::size_t>(next_);
  // A block some of whose rows another part writes is made by end_load.
  if (from != start || (end != start + BLOCK && !last_)) {
    PIECE& piece = shared_[shared_count_++];
    piece.from = static_cast<int64_t>(from);
    piece.count = end - from;
    piece.entries = block_;
    return;
  }
  uint8_t* const steps = index_->steps_.get() + start;
  std::memset(steps + (end - start), 0, start + BLOCK - end);
  const bool narrow = std::memchr(steps + 1, ESCAPE, BLOCK - 1) == nullptr;
  index_->wides_[block] = NARROW;
  index_->bases_[block] = block_[0] - steps[0];
  if (!narrow) wide_.push_back({block, block_});
}

void ROW_INDEX::end_load(int32_t rows, std::span<LOAD_PART> parts) {
  count_ = rows;
  gap_start_ = static_cast<std::size_t>(rows);
  gap_end_ = capacity_;
  escapes_ = 0;
  std::size_t wide = 0;
  std::optional<uint32_t> previous;
  for (LOAD_PART& part : parts) {
    escapes_ += part.escapes_;
    wide += part.wide_.size() + part.shared_count_;
    if (part.next_ == part.first_) continue;
    if (previous) {
      const auto first = static_cast<std::size_t>(part.first_);
      const uint8_t first_step = step(*previous, *part.first_value_);
      steps_[first] = first_step;
      if (first_step == ESCAPE) ++escapes_;
      // A block of its own begun at its first row took that row's step as 0.
      const bool shared = part.shared_count_ > 0 && part.shared_[0].from == part.first_;
      if (!shared) bases_[first / BLOCK] -= first_step;
    }
    previous = part.previous_;
  }
  grow_pool(std::max(wide, std::min(most_wide(rows_to_come()), escapes_ + SLACK)));
  for (LOAD_PART& part : parts) {
    for (const LOAD_PART::WIDE& block : part.wide_) {
      const uint32_t taken = take_wide();
      wides_[block.block] = taken;
      std::memcpy(pool_.get() + taken * BLOCK, block.entries.data(), sizeof(ENTRIES));
    }
  }
  // The blocks parts share, from their pieces in row order.
  ENTRIES entries{};
  std::optional<std::size_t> building;
  for (LOAD_PART& part : parts) {
    for (std::size_t k = 0; k < part.shared_count_; ++k) {
      const LOAD_PART::PIECE& piece = part.shared_[k];
      const std::size_t block = static_cast<std::size_t>(piece.from) / BLOCK;
      if (building && *building != block) write_block(*building, entries);
      if (building != block) wides_[block] = NARROW;
      building = block;
      const std::size_t at = static_cast<std::size_t>(piece.from) % BLOCK;
      std::copy_n(piece.entries.begin() + static_cast<std::ptrdiff_t>(at), piece.count,
                  entries.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  if (building) write_block(*building, entries);
}

std::optional<std::string_view> ROW_INDEX::broken_invariant(int32_t first, int32_t last) const {
  if (capacity_ % BLOCK != 0) return "index not in whole blocks";
  if (gap_start_ > gap_end_ || gap_end_ > capacity_) return "gap outside the index";
  if (capacity_ - (gap_end_ - gap_start_) != static_cast<std::size_t>(count_)) {
    return "row count differs from the index";
  }
  first = std::max(first, 0);
  last = std::min(last, count_);
  if (first >= last) return std::nullopt;
  for (std::size_t block = slot(first) / BLOCK; block <= slot(last - 1) / BLOCK; ++block) {
    // Blocks inside the gap hold nothing.
    if (block * BLOCK >= gap_start_ && (block + 1) * BLOCK <= gap_end_) {
      if (wides_[block] != NARROW) return "a wide block inside the gap";
      continue;
    }
    std::optional<std::size_t> first_live;
    bool escape = false;
    for (std::size_t at = block * BLOCK; at < (block + 1) * BLOCK; ++at) {
      if (!live(at)) {
        if (steps_[at] != 0) return "a step in the gap";
        continue;
      }
      const int32_t row = row_of(at);
      const uint8_t expected = row == 0 ? 0 : step((*this)[row - 1], (*this)[row]);
      if (steps_[at] != expected) return "a step differs from its entries";
      if (first_live && steps_[at] == ESCAPE) escape = true;
      if (!first_live) first_live = at;
    }
    if ((wides_[block] != NARROW) != escape) return "a block wide without an escape, or narrow";
  }
  if (first == 0 && last == count_) {
    std::size_t escapes = 0;
    std::size_t wide = 0;
    for (int32_t row = 0; row < count_; ++row) escapes += steps_[slot(row)] == ESCAPE ? 1 : 0;
    for (std::size_t block = 0; block < blocks(); ++block) wide += wides_[block] != NARROW ? 1 : 0;
    if (escapes != escapes_) return "escapes miscounted";
    if (wide + free_wides_ != pool_blocks_) return "a wide block lost";
    if (pool_blocks_ < std::min(most_wide(static_cast<std::size_t>(count_)), escapes_))
      return "no room for the blocks that can be wide";
  }
  return std::nullopt;
}

}  // namespace tazel
