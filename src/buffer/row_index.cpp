#include "buffer/row_index.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tazel {

namespace {

constexpr std::size_t MIN_ENTRIES = 64;

bool is_marked(uint32_t entry) {
  return (entry & ROW_INDEX::MARK) != 0;
}

}  // namespace

void ROW_INDEX::take(ROW_INDEX& other) noexcept {
  entries_ = std::move(other.entries_);
  capacity_ = std::exchange(other.capacity_, 0);
  gap_start_ = std::exchange(other.gap_start_, 0);
  gap_end_ = std::exchange(other.gap_end_, 0);
  count_ = std::exchange(other.count_, 0);
}

void ROW_INDEX::reserve() {
  if (gap_start_ < gap_end_) return;
  const std::size_t capacity = std::max(MIN_ENTRIES, 2 * capacity_);
  void* moved = std::realloc(entries_.get(), capacity * sizeof(uint32_t));
  if (moved == nullptr) throw std::bad_alloc();
  (void)entries_.release();
  entries_.reset(static_cast<uint32_t*>(moved));
  const std::size_t after_gap = capacity_ - gap_end_;
  if (after_gap > 0) {
    std::memmove(entries_.get() + capacity - after_gap, entries_.get() + gap_end_,
                 after_gap * sizeof(uint32_t));
  }
  gap_end_ = capacity - after_gap;
  capacity_ = capacity;
}

void ROW_INDEX::insert(int32_t at, uint32_t value) noexcept {
  move_gap(static_cast<std::size_t>(at));
  entries_[gap_start_++] = value;
  ++count_;
}

void ROW_INDEX::erase(int32_t at) noexcept {
  move_gap(static_cast<std::size_t>(at));
  ++gap_end_;
  --count_;
}

void ROW_INDEX::move_gap(std::size_t to) noexcept {
  uint32_t* entries = entries_.get();
  if (to < gap_start_) {
    const std::size_t moved = gap_start_ - to;
    std::memmove(entries + gap_end_ - moved, entries + to, moved * sizeof(uint32_t));
    gap_start_ = to;
    gap_end_ -= moved;
  } else if (to > gap_start_) {
    const std::size_t moved = to - gap_start_;
    std::memmove(entries + gap_start_, entries + gap_end_, moved * sizeof(uint32_t));
    gap_start_ = to;
    gap_end_ += moved;
  }
}

int32_t ROW_INDEX::first_marked(int32_t from, int32_t to) const {
  // Eight entries at a time, in each part around the gap: a marked entry is rare.
  const auto first = [this](std::size_t begin, std::size_t end, std::size_t shift) {
    const uint32_t* const entries = entries_.get() + shift;
    while (begin + 8 <= end) {
      const uint32_t any = entries[begin] | entries[begin + 1] | entries[begin + 2] |
                           entries[begin + 3] | entries[begin + 4] | entries[begin + 5] |
                           entries[begin + 6] | entries[begin + 7];
      if (is_marked(any)) break;
      begin += 8;
    }
    while (begin < end && !is_marked(entries[begin])) ++begin;
    return begin;
  };
  auto at = static_cast<std::size_t>(from);
  const auto limit = static_cast<std::size_t>(to);
  if (at < gap_start_) at = first(at, std::min(limit, gap_start_), 0);
  if (at >= gap_start_ && at < limit) at = first(at, limit, gap_end_ - gap_start_);
  return static_cast<int32_t>(at);
}

int32_t ROW_INDEX::unmarked_before(int32_t end, int32_t limit) const {
  // Eight entries at a time, as first_marked looks, but down from the end.
  const auto last = [this](std::size_t from, std::size_t to, std::size_t shift) {
    const uint32_t* const entries = entries_.get() + shift;
    while (from >= to + 8) {
      const uint32_t any = entries[from - 1] | entries[from - 2] | entries[from - 3] |
                           entries[from - 4] | entries[from - 5] | entries[from - 6] |
                           entries[from - 7] | entries[from - 8];
      if (is_marked(any)) break;
      from -= 8;
    }
    while (from > to && !is_marked(entries[from - 1])) --from;
    return from;
  };
  auto begin = static_cast<std::size_t>(end);
  const auto floor = static_cast<std::size_t>(limit);
  if (begin > gap_start_) begin = last(begin, std::max(floor, gap_start_), gap_end_ - gap_start_);
  if (begin <= gap_start_ && begin > floor) begin = last(begin, floor, 0);
  return static_cast<int32_t>(begin);
}

std::span<uint32_t> ROW_INDEX::load(std::size_t rows) {
  if (capacity_ < rows) {
    void* moved = std::realloc(entries_.get(), rows * sizeof(uint32_t));
    if (moved == nullptr) throw std::bad_alloc();
    (void)entries_.release();
    entries_.reset(static_cast<uint32_t*>(moved));
    capacity_ = rows;
  }
  return {entries_.get(), capacity_};
}

void ROW_INDEX::end_load(int32_t rows) {
  count_ = rows;
  gap_start_ = static_cast<std::size_t>(rows);
  gap_end_ = capacity_;
}

std::optional<std::string_view> ROW_INDEX::broken_invariant() const {
  if (gap_start_ > gap_end_ || gap_end_ > capacity_) return "gap outside the index";
  if (capacity_ - (gap_end_ - gap_start_) != static_cast<std::size_t>(count_)) {
    return "row count differs from the index";
  }
  return std::nullopt;
}

}  // namespace tazel
