// A ROW_INDEX is a sequence of 32-bit entries, one per row, that takes entries in and out
// anywhere: a gap buffer, whose gap moves to where an entry goes in or out, costing only the
// entries it passes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace tazel {

class ROW_INDEX {
 public:
  // Entries with this bit set are marked: the store names its edited rows so.
  static constexpr uint32_t MARK = 0x8000'0000u;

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
  uint32_t operator[](int32_t row) const { return entries_[slot(row)]; }
  void set(int32_t row, uint32_t value) { entries_[slot(row)] = value; }
  // Room for one more entry, so that insert needs no memory.
  void reserve();
  void insert(int32_t at, uint32_t value) noexcept;
  void erase(int32_t at) noexcept;
  // The first marked row from `from` up to `to`; `to` when none is.
  int32_t first_marked(int32_t from, int32_t to) const;
  // The first of the unmarked rows that end at `end` (excluded), not before `limit`.
  int32_t unmarked_before(int32_t end, int32_t limit) const;

  // Loading: room for that many entries, the first ones those given so far (asked again, it
  // grows, keeping them); then the first `rows` entries written are the index.
  std::span<uint32_t> load(std::size_t rows);
  void end_load(int32_t rows);

  std::optional<std::string_view> broken_invariant() const;

 private:
  struct FREE_MEMORY {
    void operator()(void* memory) const noexcept { std::free(memory); }
  };

  std::size_t slot(int32_t row) const {
    auto r = static_cast<std::size_t>(row);
    return r < gap_start_ ? r : r + (gap_end_ - gap_start_);
  }
  void move_gap(std::size_t to) noexcept;
  void take(ROW_INDEX& other) noexcept;

  std::unique_ptr<uint32_t[], FREE_MEMORY> entries_;
  std::size_t capacity_ = 0;
  std::size_t gap_start_ = 0;
  std::size_t gap_end_ = 0;
  int32_t count_ = 0;
};

}  // namespace tazel
