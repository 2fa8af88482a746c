#include "buffer/row_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace tazel {
namespace {

using MODEL = std::vector<std::string>;

MODEL rows_of(const ROW_STORE& store) {
  MODEL rows;
  for (int32_t row = 0; row < store.size(); ++row) rows.emplace_back(store[row]);
  return rows;
}

// The rows read through copy(), which leaves them as the store holds them.
MODEL copies_of(const ROW_STORE& store) {
  MODEL rows;
  for (int32_t row = 0; row < store.size(); ++row) {
    std::string& bytes = rows.emplace_back(store.row_size(row), '\0');
    bytes.resize(store.copy(row, 0, bytes));
  }
  return rows;
}

void expect_same(const ROW_STORE& store, const MODEL& model) {
  ASSERT_EQ(store.broken_invariant(), std::nullopt);
  ASSERT_EQ(rows_of(store), model);
}

// Loads text into an empty store through the bulk-loading calls, a row after each LF, the way
// the file loader does: the rows cover `covered` bytes of it (all when none).
void load_lines(ROW_STORE& store, std::string_view text,
                std::optional<std::size_t> covered = std::nullopt) {
  const std::size_t end = covered.value_or(text.size());
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < end; at = text.find('\n', at) + 1) {
    starts.push_back(at);
    if (text.find('\n', at) >= end - 1) break;
  }
  std::span<char> block = store.start_load(text.size());
  std::copy(text.begin(), text.end(), block.begin());
  std::vector<ROW_INDEX::LOAD_PART> parts;
  parts.emplace_back(store.load_index(starts.size()), 0, true);
  const std::size_t part = store.load_part_size();
  std::vector<int32_t> first_rows(end == 0 ? 0 : (end - 1) / part + 1, 0);
  for (std::size_t row = 0; row < starts.size(); ++row) {
    const std::size_t in_part = starts[row] == 0 ? 0 : (starts[row] - 1) / part;
    parts.front().put(static_cast<uint32_t>(starts[row] - in_part * part));
    for (std::size_t later = in_part + 1; later < first_rows.size(); ++later) {
      first_rows[later] = static_cast<int32_t>(row + 1);
    }
  }
  parts.front().finish();
  store.end_load(end, static_cast<int32_t>(starts.size()), first_rows, parts);
}

void add_lines(MODEL& model, std::string_view text) {
  while (!text.empty()) {
    std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    model.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

TEST(row_store, starts_empty_and_clears_to_empty) {
  ROW_STORE store;
  EXPECT_TRUE(store.empty());
  store.append_row("abc\n");
  store.append_row("");
  store.clear();
  EXPECT_TRUE(store.empty());
  store.append_row("again");
  expect_same(store, {"again"});
}

// The calls that read a row without putting it in one piece agree with the model.
template <typename PICK>
void expect_pieces_read(const ROW_STORE& store, const MODEL& model, int32_t row, PICK& pick) {
  const std::string& bytes = model[static_cast<std::size_t>(row)];
  ASSERT_EQ(store.row_size(row), bytes.size());
  const std::size_t visible = bytes.find_last_not_of("\r\n");
  EXPECT_EQ(store.visible_size(row), visible == std::string::npos ? 0 : visible + 1);
  if (bytes.empty()) return;
  const auto col = static_cast<std::size_t>(pick(static_cast<int32_t>(bytes.size())));
  EXPECT_EQ(store.byte_at(row, col), bytes[col]);
  const auto wanted = static_cast<std::size_t>(pick(static_cast<int32_t>(bytes.size()) + 3));
  std::string copied(wanted, '?');
  copied.resize(store.copy(row, col, copied));
  EXPECT_EQ(copied, bytes.substr(col, wanted));
}

// Random edits near a wandering cursor, as an editor makes them, compared with a plain vector of
// strings; small segment limits make rows cross segments and start past the offset limit, a small
// reach makes edits a few bytes apart start parts of their own. The rows are mostly read as the
// store holds them, now and then in one piece, which folds their parts.
class row_store_random
    : public testing::TestWithParam<std::tuple<std::size_t, std::size_t, unsigned>> {};

TEST_P(row_store_random, matches_a_vector_of_strings) {
  auto [segment_limit, near_bytes, seed] = GetParam();
  std::mt19937 random(seed);
  ROW_STORE store(segment_limit, near_bytes);
  MODEL model;
  auto pick = [&](int32_t below) {
    return static_cast<int32_t>(std::uniform_int_distribution<int32_t>(0, below - 1)(random));
  };
  auto some_text = [&](int32_t longest) {
    std::string text(static_cast<std::size_t>(pick(longest + 1)), 'a');
    for (char& byte : text) byte = "ab\r\n\0\x1a\xff"[pick(7)];
    return text;
  };
  int32_t cursor = 0;
  for (int step = 0; step < 4000; ++step) {
    int32_t rows = static_cast<int32_t>(model.size());
    cursor = rows == 0 ? 0 : std::clamp(cursor + pick(7) - 3, 0, rows - 1);
    if (pick(50) == 0) cursor = rows == 0 ? 0 : pick(rows);
    // Rows are removed whenever the store is large, so that its size stays around a few hundred.
    int operation = rows > 300 ? 3 : pick(rows == 0 ? 3 : 14);
    auto col = [&](int32_t extra) {
      return pick(static_cast<int32_t>(model[static_cast<std::size_t>(cursor)].size()) + extra);
    };
    // Only the byte edits use it, and they never run on an empty store.
    std::string* const row = rows == 0 ? nullptr : &model[static_cast<std::size_t>(cursor)];
    switch (operation) {
      case 0: {
        std::string text = some_text(90);
        store.append_row(text);
        model.push_back(text);
        break;
      }
      case 1: {
        // Loading starts from an empty store; into a store with rows, the lines are appended.
        std::string text = some_text(300);
        if (store.empty()) {
          load_lines(store, text);
        } else {
          MODEL lines;
          add_lines(lines, text);
          for (const std::string& line : lines) store.append_row(line);
        }
        add_lines(model, text);
        break;
      }
      case 2: {
        int32_t at = std::min(cursor + pick(2), rows);
        std::string text = some_text(20);
        store.insert_row(at, text);
        model.insert(model.begin() + at, text);
        break;
      }
      case 3:
      case 4:
        store.remove_row(cursor);
        model.erase(model.begin() + cursor);
        break;
      case 5:
      case 6: {
        int32_t at = col(1);
        std::string text = some_text(5);
        store.insert_bytes(cursor, at, text);
        row->insert(static_cast<std::size_t>(at), text);
        break;
      }
      case 7: {
        if (row->empty()) break;
        int32_t at = col(0);
        int32_t count = pick(static_cast<int32_t>(row->size()) - at + 1);
        store.erase_bytes(cursor, at, count);
        row->erase(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
        break;
      }
      case 8: {
        if (row->empty()) break;
        int32_t at = col(0);
        store.set_byte(cursor, at, 'Z');
        (*row)[static_cast<std::size_t>(at)] = 'Z';
        break;
      }
      case 9: {
        ROW_STORE copy = store;
        store = std::move(copy);
        break;
      }
      case 10:
        if (pick(40) == 0) {
          store.clear();
          model.clear();
        }
        break;
      case 11: {
        int32_t at = col(1);
        store.split_row(cursor, at);
        model.insert(model.begin() + cursor + 1, row->substr(static_cast<std::size_t>(at)));
        model[static_cast<std::size_t>(cursor)].resize(static_cast<std::size_t>(at));
        break;
      }
      case 12:
        if (cursor + 1 == rows) break;
        store.join_rows(cursor);
        *row += model[static_cast<std::size_t>(cursor) + 1];
        model.erase(model.begin() + cursor + 1);
        break;
      case 13:
        store.compact();
        break;
    }
    ASSERT_EQ(store.broken_invariant(), std::nullopt) << "step " << step;
    // Before the rows are read whole, which closes the gap of an edited row.
    if (!model.empty()) expect_pieces_read(store, model, std::min(cursor, store.size() - 1), pick);
    ASSERT_EQ(pick(10) == 0 ? rows_of(store) : copies_of(store), model) << "step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(segment_limits, row_store_random,
                         testing::Combine(testing::Values(std::size_t{1} << 31, 4096, 64, 7, 1),
                                          testing::Values(std::size_t{1} << 14, 2),
                                          testing::Values(1u, 2u)));

TEST(row_store, loaded_rows_survive_edits_of_their_neighbours) {
  ROW_STORE store;
  load_lines(store, "one\ntwo\nthree\nfour\nfive");
  MODEL model = {"one\n", "two\n", "three\n", "four\n", "five"};
  expect_same(store, model);

  store.insert_bytes(2, 0, ">");
  model[2] = ">" + model[2];
  expect_same(store, model);
  store.remove_row(3);
  model.erase(model.begin() + 3);
  expect_same(store, model);
  store.insert_row(1, "new\n");
  model.insert(model.begin() + 1, "new\n");
  expect_same(store, model);
  store.remove_row(store.size() - 1);
  model.pop_back();
  expect_same(store, model);
  store.append_row("tail");
  model.push_back("tail");
  expect_same(store, model);
  while (!store.empty()) {
    store.remove_row(0);
    model.erase(model.begin());
    expect_same(store, model);
  }
}

TEST(row_store, deleting_a_range_from_either_end_keeps_the_rest) {
  std::string text;
  for (int row = 0; row < 200; ++row) text += "row " + std::to_string(row) + "\n";
  for (bool backwards : {false, true}) {
    ROW_STORE store;
    MODEL model;
    load_lines(store, text);
    add_lines(model, text);
    for (int32_t removed = 0; removed < 150; ++removed) {
      int32_t at = backwards ? 170 - removed : 20;
      store.remove_row(at);
      model.erase(model.begin() + at);
    }
    expect_same(store, model);
  }
}

TEST(row_store, rows_appended_after_removing_the_last_row_stay_apart) {
  for (std::string_view removed : {"", "b", "bc", "bcd\n"}) {
    ROW_STORE store;
    load_lines(store, "a\n");
    store.append_row(removed);
    store.remove_row(1);
    store.append_row("c");
    expect_same(store, {"a\n", "c"});
  }
}

TEST(row_store, empty_rows_are_rows) {
  ROW_STORE store;
  load_lines(store, "\n\n\n");
  store.append_row("");
  store.insert_row(1, "");
  expect_same(store, {"\n", "", "\n", "\n", ""});
}

TEST(row_store, a_row_longer_than_a_segment_stays_whole) {
  ROW_STORE store(100);
  std::string long_row(1000, 'x');
  std::string text = "short\n" + long_row + "\nafter\nand more\n";
  load_lines(store, text);
  MODEL model = {"short\n", long_row + "\n", "after\n", "and more\n"};
  expect_same(store, model);
  store.set_byte(1, 999, 'y');
  model[1][999] = 'y';
  store.insert_bytes(2, 0, "right ");
  model[2] = "right " + model[2];
  expect_same(store, model);
}

// Runs are the unedited rows between edited ones, read as one piece, up to a row count, on
// either side of the index's gap (which the row inserted in the middle moved there).
TEST(row_store, runs_are_the_unedited_rows_one_after_another) {
  ROW_STORE store;
  MODEL model;
  for (int row = 0; row < 20; ++row) model.push_back("row " + std::to_string(row) + "\n");
  for (const std::string& row : model) store.append_row(row);
  // The new row 10 is edited, and so is row 9, which now ends where it stood.
  store.insert_row(10, "new\n");
  model.insert(model.begin() + 10, "new\n");
  const auto joined = [&model](int32_t begin, int32_t end) {
    std::string bytes;
    for (int32_t row = begin; row < end; ++row) bytes += model[static_cast<std::size_t>(row)];
    return bytes;
  };
  struct CASE {
    bool forward;
    int32_t row;
    int32_t most;
    int32_t begin;
    int32_t end;
  };
  for (const CASE& c : std::initializer_list<CASE>{{true, 0, 100, 0, 9},
                                                   {true, 2, 4, 2, 6},
                                                   {true, 9, 100, 9, 9},
                                                   {true, 11, 100, 11, 21},
                                                   {true, 12, 3, 12, 15},
                                                   {false, 8, 100, 0, 9},
                                                   {false, 8, 4, 5, 9},
                                                   {false, 10, 100, 11, 11},
                                                   {false, 20, 100, 11, 21},
                                                   {false, 20, 2, 19, 21}}) {
    const ROW_STORE::RUN run =
        c.forward ? store.run_from(c.row, c.most) : store.run_to(c.row, c.most);
    EXPECT_EQ(run.begin, c.begin) << c.forward << " from row " << c.row;
    EXPECT_EQ(run.end, c.end) << c.forward << " from row " << c.row;
    EXPECT_EQ(run.bytes, joined(c.begin, c.end)) << c.forward << " from row " << c.row;
    if (run.end > run.begin) {
      const std::size_t at = run.bytes.size() - 2;
      EXPECT_EQ(store.place_in_run(run.begin, run.end, at),
                (std::pair<int32_t, std::size_t>{
                    run.end - 1, model[static_cast<std::size_t>(run.end - 1)].size() - 2}));
    }
  }
}

// Joining short lines that lie one after another, their line ends deleted, as Delete at the end
// of a row does over and over: the row stays a few pieces, so that reading and editing it never
// walks one piece per line joined.
TEST(row_store, rows_joined_one_after_another_stay_a_few_pieces) {
  ROW_STORE store;
  MODEL model;
  for (int i = 0; i < 1000; ++i) model.push_back("line " + std::to_string(i) + "\n");
  std::string text;
  for (const std::string& line : model) text += line;
  load_lines(store, text);
  std::string joined = model[0];
  for (std::size_t i = 1; i < model.size(); ++i) {
    joined.pop_back();
    joined += model[i];
    store.erase_bytes(0, static_cast<int32_t>(store.row_size(0)) - 1, 1);
    store.join_rows(0);
  }
  ASSERT_EQ(copies_of(store), MODEL{joined});
  const auto pieces = store.pieces(0);
  EXPECT_LE(std::distance(pieces.begin(), pieces.end()), 4);
  ASSERT_EQ(store.broken_invariant(), std::nullopt);
}

TEST(row_store, set_byte_changes_only_its_row) {
  ROW_STORE store;
  load_lines(store, "abc\ndef\nghi");
  store.set_byte(1, 0, 'D');
  store.set_byte(2, 2, 'I');
  store.set_byte(0, 3, '\r');
  expect_same(store, {"abc\r", "Def\n", "ghI"});
}

TEST(row_store, a_copy_is_independent) {
  ROW_STORE store;
  load_lines(store, "abc\ndef\n");
  ROW_STORE copy = store;
  copy.set_byte(0, 0, 'A');
  copy.insert_bytes(1, 0, "+");
  copy.append_row("more");
  expect_same(store, {"abc\n", "def\n"});
  expect_same(copy, {"Abc\n", "+def\n", "more"});
  copy = store;
  expect_same(copy, {"abc\n", "def\n"});
}

TEST(row_store, a_store_moved_from_is_empty_and_usable) {
  ROW_STORE store;
  load_lines(store, "abc\ndef\n");
  ROW_STORE moved = std::move(store);
  EXPECT_TRUE(store.empty());
  store.append_row("new");
  expect_same(store, {"new"});
  expect_same(moved, {"abc\n", "def\n"});
  moved = std::move(store);
  expect_same(moved, {"new"});
}

// A final Ctrl-Z is loaded with the file and left out of its rows.
TEST(row_store, loaded_bytes_past_the_rows_are_in_no_row) {
  ROW_STORE store;
  load_lines(store, "abc\nxyz\x1a", 7);
  expect_same(store, {"abc\n", "xyz"});
  store.append_row("end");
  expect_same(store, {"abc\n", "xyz", "end"});
  store.remove_row(1);
  expect_same(store, {"abc\n", "end"});
}

// A file larger than the offsets of one segment reach is one block seen through several
// segments; rows cross their edges, some rows start in no part of their own.
TEST(row_store, a_block_larger_than_a_part_holds_rows_across_its_parts) {
  for (std::size_t limit : {1, 2, 3, 7, 16}) {
    SCOPED_TRACE(limit);
    ROW_STORE store(limit);
    const std::string long_row(40, 'x');
    std::string text = "a\n";
    for (std::string_view piece : {std::string_view(long_row), std::string_view("\nb\nc\n\n"),
                                   std::string_view(long_row), std::string_view("\ntail")}) {
      text += piece;
    }
    load_lines(store, text);
    MODEL model;
    add_lines(model, text);
    expect_same(store, model);
    store.insert_bytes(1, 20, "+");
    model[1].replace(20, 0, 1, '+');
    store.set_byte(5, 39, 'y');
    model[5][39] = 'y';
    store.remove_row(2);
    model.erase(model.begin() + 2);
    store.append_row("more");
    model.push_back("more");
    expect_same(store, model);
    ROW_STORE copy = store;
    expect_same(copy, model);
  }
}

}  // namespace
}  // namespace tazel
