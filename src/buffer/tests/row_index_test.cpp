#include "buffer/row_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tazel {
namespace {

using MODEL = std::vector<uint32_t>;
constexpr int32_t BLOCK = static_cast<int32_t>(ROW_INDEX::BLOCK);

void expect_same(const ROW_INDEX& index, const MODEL& model) {
  ASSERT_EQ(index.broken_invariant(0, index.size()), std::nullopt);
  ASSERT_EQ(static_cast<std::size_t>(index.size()), model.size());
  for (std::size_t row = 0; row < model.size(); ++row) {
    ASSERT_EQ(index[static_cast<int32_t>(row)], model[row]) << "row " << row;
  }
}

// Entries as the store makes them: row starts a short or a long row apart, marked entries for
// edited rows (some of them in a run), starts near the mark bit; all but one in `rare` rows
// short rows, when given.
class ENTRY_MAKER {
 public:
  explicit ENTRY_MAKER(unsigned seed, uint32_t rare = 1) : dice_(seed), rare_(rare) {}
  uint32_t after(std::optional<uint32_t> before) {
    if (before && roll(rare_) != 0) return *before + roll(100);
    switch (roll(10)) {
      case 0:
        return ROW_INDEX::MARK | roll(40);
      case 1:
        return before ? *before + 1 : 0;
      case 2:
        return before ? *before + 254 + roll(3) : 0;
      case 3:
        return ROW_INDEX::MARK - 1 - roll(300);
      case 4:
        return roll(1u << 30);
      default:
        return before ? *before + roll(200) : roll(1000);
    }
  }
  uint32_t roll(uint32_t below) {
    return std::uniform_int_distribution<uint32_t>(0, below - 1)(dice_);
  }

 private:
  std::mt19937 dice_;
  uint32_t rare_;
};

// Loads the model through parts that end at the given rows, each written by itself.
void load(ROW_INDEX& index, const MODEL& model, std::vector<int64_t> ends) {
  index = ROW_INDEX();
  index.load(model.size());
  std::vector<ROW_INDEX::LOAD_PART> parts;
  int64_t first = 0;
  ends.push_back(static_cast<int64_t>(model.size()));
  for (int64_t end : ends) {
    ROW_INDEX::LOAD_PART& part = parts.emplace_back(index, first, end == ends.back());
    for (int64_t row = first; row < end; ++row) part.put(model[static_cast<std::size_t>(row)]);
    part.finish();
    first = end;
  }
  index.end_load(static_cast<int32_t>(model.size()), parts);
}

TEST(row_index, loads_in_parts_of_any_length) {
  ENTRY_MAKER maker(7);
  for (const std::vector<int64_t>& ends : std::vector<std::vector<int64_t>>{
           {}, {1}, {1, 2, 3}, {63, 64, 65}, {64, 128}, {10, 200, 201, 500}, {100, 101, 102}}) {
    SCOPED_TRACE(::testing::PrintToString(ends));
    MODEL model;
    for (int row = 0; row < 700; ++row) {
      model.push_back(row == 0 ? 0 : maker.after(model.back()));
    }
    ROW_INDEX index;
    load(index, model, ends);
    expect_same(index, model);
  }
}

// Every change at random places against a vector, so that the gap moves near and far, over
// wide and narrow blocks, with the scans for marked entries checked on the way; with escapes
// everywhere and rare, and stores of a few hundred to a few thousand rows.
TEST(row_index, matches_a_vector) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    ENTRY_MAKER maker(seed, seed % 4 < 2 ? 1 : 300);
    const int loaded = seed % 4 == 3 ? 5000 : 300;
    MODEL model;
    ROW_INDEX index;
    const auto before = [&](int32_t row) {
      return row > 0 ? std::optional(model[static_cast<std::size_t>(row - 1)]) : std::nullopt;
    };
    if (seed % 2 == 1) {
      for (int row = 0; row < loaded; ++row) model.push_back(maker.after(before(row)));
      load(index, model, {static_cast<int64_t>(maker.roll(static_cast<uint32_t>(loaded)))});
    }
    for (int step = 0; step < 1500; ++step) {
      SCOPED_TRACE(step);
      const auto size = static_cast<uint32_t>(model.size());
      const uint32_t choice = maker.roll(10);
      if (choice < 4 || size == 0) {
        // Near the last change or anywhere.
        const auto at = static_cast<int32_t>(maker.roll(size + 1));
        const uint32_t value = maker.after(before(at));
        index.reserve(2);
        index.insert(at, value);
        model.insert(model.begin() + at, value);
      } else if (choice < 7) {
        const auto at = static_cast<int32_t>(maker.roll(size));
        index.erase(at);
        model.erase(model.begin() + at);
      } else {
        const auto at = static_cast<int32_t>(maker.roll(size));
        const uint32_t value = maker.after(before(at));
        index.reserve(2);
        index.set(at, value);
        model[static_cast<std::size_t>(at)] = value;
      }
      ASSERT_EQ(index.broken_invariant(0, index.size()), std::nullopt);
      if (model.empty()) continue;
      const auto from = static_cast<int32_t>(maker.roll(static_cast<uint32_t>(model.size())));
      const auto to =
          from + static_cast<int32_t>(maker.roll(static_cast<uint32_t>(model.size()) - from + 1));
      const auto marked = [](uint32_t entry) { return (entry & ROW_INDEX::MARK) != 0; };
      const auto first = std::find_if(model.begin() + from, model.begin() + to, marked);
      ASSERT_EQ(index.first_marked(from, to), first - model.begin());
      auto unmarked = to;
      while (unmarked > from && !marked(model[static_cast<std::size_t>(unmarked - 1)])) --unmarked;
      ASSERT_EQ(index.unmarked_before(to, from), unmarked);
      if (step % 100 == 0) expect_same(index, model);
    }
    expect_same(index, model);
  }
}

// What reserve promised needs no memory: entries that escape, put back after being taken out,
// with the gap moved across wide blocks from one end to the other.
TEST(row_index, takes_back_what_was_reserved_without_memory) {
  ENTRY_MAKER maker(3);
  MODEL model;
  for (int row = 0; row < 5000; ++row) {
    model.push_back(row == 0 ? 0 : model.back() + 1 + (row % 97 == 0 ? 1000 : 0));
  }
  ROW_INDEX index;
  load(index, model, {2500});
  std::vector<std::pair<int32_t, uint32_t>> taken;
  for (int32_t row : {4000, 10, 2600, 64, 128, 4999 - 3}) {
    index.reserve(2 * (taken.size() + 1));
    taken.emplace_back(row, index[row]);
    index.set(row, ROW_INDEX::MARK | static_cast<uint32_t>(taken.size()));
  }
  const std::size_t held = index.memory();
  for (auto taken_row = taken.rbegin(); taken_row != taken.rend(); ++taken_row) {
    index.erase(taken_row->first);
  }
  for (const auto& [row, value] : taken) index.insert(row, ROW_INDEX::MARK | 1);
  for (int round = 0; round < 20; ++round) {
    const auto at = static_cast<int32_t>(maker.roll(static_cast<uint32_t>(index.size())));
    index.erase(at);
    index.insert(at, at == 0 ? 0 : index[at - 1]);
  }
  EXPECT_EQ(index.memory(), held);
  EXPECT_EQ(index.broken_invariant(0, index.size()), std::nullopt);
}

// Escapes that lie first in their blocks need no wide block, until the gap moves them inside one:
// the room for that was taken by reserve, not by the move.
TEST(row_index, moving_the_gap_needs_no_memory) {
  MODEL model;
  const int32_t rows = 64 * BLOCK;
  for (int32_t row = 0; row < rows; ++row) {
    model.push_back(static_cast<uint32_t>(row * 10 + row / BLOCK * 1000));
  }
  ROW_INDEX index;
  load(index, model, {});
  index.reserve(2);
  const std::size_t held = index.memory();
  const auto insert = [&](int32_t at, uint32_t value) {
    index.insert(at, value);
    model.insert(model.begin() + at, value);
  };
  insert(0, 0);
  insert(index.size(), model.back() + 10);
  index.erase(rows / 2);
  model.erase(model.begin() + rows / 2);
  insert(rows / 2, model[rows / 2 - 1]);
  EXPECT_EQ(index.memory(), held);
  expect_same(index, model);
}

// Once edited rows are plain again, the pool gives back the room of the blocks they made wide:
// the blocks still wide move to its front, and it grows again for later edits.
TEST(row_index, shrinking_the_pool_keeps_every_entry) {
  MODEL model;
  const int32_t rows = 200 * BLOCK;
  for (int32_t row = 0; row < rows; ++row) model.push_back(static_cast<uint32_t>(row * 10));
  ROW_INDEX index;
  load(index, model, {});
  const auto set = [&](int32_t row, uint32_t value) {
    index.reserve(2);
    index.set(row, value);
    model[static_cast<std::size_t>(row)] = value;
  };
  const auto plain = [](int32_t row) { return static_cast<uint32_t>(row * 10); };
  // Made wide from the last block to the first, so that the first takes the pool's last place.
  for (int32_t row = rows - 1; row >= 0; row -= BLOCK / 2) {
    set(row, ROW_INDEX::MARK | static_cast<uint32_t>(row));
  }
  const std::size_t all_wide = index.memory();
  for (int32_t row = rows - 1; row >= 0; row -= BLOCK / 2) {
    if (row / BLOCK % 50 != 0) set(row, plain(row));
  }
  EXPECT_GT(index.shrink_pool(), 0u);
  EXPECT_LT(index.memory(), all_wide);
  expect_same(index, model);
  EXPECT_EQ(index.shrink_pool(), 0u);
  for (int32_t row = 0; row < rows; row += BLOCK / 3) {
    set(row, ROW_INDEX::MARK | static_cast<uint32_t>(row));
  }
  expect_same(index, model);
}

}  // namespace
}  // namespace tazel
