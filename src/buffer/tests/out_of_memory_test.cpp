// Commands are whole: wherever memory runs out half-way through a cut, a delete, a paste, a
// replace of every occurrence or tabs to spaces, the rows are byte for byte as before the
// command, and so are the cursor, the view, the mark, the change count and the clipboard. The
// failure is injected into this program's allocations: the Nth allocation of the command fails,
// for every N it makes, either alone or with every one after it (memory used up, so that taking
// the command back must need none).
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "buffer/tests/test_buffer.h"
#include "support/failing_allocations.h"

namespace tazel {
namespace {

struct STATE {
  std::vector<std::string> rows;
  CORD cursor;
  CORD origin;
  CORD anchor;
  ACTION mark_mode;
  int32_t changes;
  std::size_t undo_groups;
  std::vector<std::string> clipboard;
  ACTION clipboard_kind;
  std::optional<std::string> system_clipboard;
  bool operator==(const STATE&) const = default;
};

void PrintTo(const STATE& state, std::ostream* out) {
  *out << state.rows.size() << " rows, cursor " << state.cursor.row << "," << state.cursor.col
       << ", origin " << state.origin.row << "," << state.origin.col << ", anchor "
       << state.anchor.row << "," << state.anchor.col << ", mark " << state.mark_mode << ", "
       << state.changes << " changes, " << state.undo_groups << " undo groups, "
       << state.clipboard.size() << " clipboard pieces of kind " << state.clipboard_kind;
  for (const std::string& row : state.rows) *out << "\n  " << testing::PrintToString(row);
}

STATE state_of(const TEST_BUFFER& b, const BUFFER_WORLD& w) {
  return {b.lines(),
          b.cursor,
          b.origin,
          b.anchor,
          b.mark_mode,
          b.changes,
          b.undo_stack.size(),
          w.clipboard.pieces,
          w.clipboard.kind,
          w.system.contents};
}

struct CASE {
  std::string name;
  // Fills the buffer (and the clipboard) and leaves the cursor where the command runs.
  std::function<void(TEST_BUFFER&, BUFFER_WORLD&)> set_up;
  COMMAND command;
  // At least this many allocations, so that the case fails some: an edit of a long row makes
  // few, and the large commands many.
  long allocations = 10;
};

std::vector<std::string> numbered_lines(int count, std::string_view text) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(std::to_string(i) + std::string(text));
  return lines;
}

void fill(TEST_BUFFER& b, const std::vector<std::string>& lines) {
  b.rows.clear();
  for (const std::string& line : lines) b.rows.append_row(line);
  b.rows.append_row("last");
}

// A clipboard the command must leave as it was when it fails.
void earlier_copy(BUFFER_WORLD& w) {
  w.clipboard.pieces = {"earlier\r\n", "copy\r\n"};
  w.clipboard.kind = MARK_LINES;
  w.system.contents = "earlier\r\ncopy\r\n";
}

// The buffer filled, the clipboard holding an earlier copy and a mark from anchor to cursor.
void marked(TEST_BUFFER& b, BUFFER_WORLD& w, ACTION kind, CORD anchor, CORD cursor) {
  fill(b, numbered_lines(40, " marked row\n"));
  earlier_copy(w);
  b.anchor = anchor;
  b.cursor = cursor;
  b.mark_mode = kind;
}

CASE paste_inside_a_row() {
  return {"a paste of many lines inside a row",
          [](TEST_BUFFER& b, BUFFER_WORLD& w) {
            fill(b, numbered_lines(20, " row\n"));
            w.clipboard.pieces = numbered_lines(40, " pasted\n");
            w.clipboard.pieces.emplace_back("end");
            w.clipboard.kind = MARK;
            b.cursor = {5, 2};
          },
          {PASTE, 0, std::string(CANCELLED), std::string(CANCELLED), 0}};
}

// Replace g over rows of many occurrences each, every replacement an edit near the one before.
CASE replacing_in_long_rows(std::string name, int rows, std::string replacement) {
  return {std::move(name),
          [rows](TEST_BUFFER& b, BUFFER_WORLD&) {
            std::string row;
            for (int i = 0; i < 2000; ++i) row += "x ab";
            fill(b, std::vector<std::string>(static_cast<std::size_t>(rows), row + "\n"));
            b.answers.push_back('g');
          },
          {REPLACE, 0, "ab", std::move(replacement), 0}};
}

TEST(OutOfMemory, ACommandThatRunsOutOfMemoryLeavesTheRowsAsTheyWere) {
  const std::vector<CASE> cases = {
      {"a cut of many lines",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         marked(b, w, MARK_LINES, {3, 2}, {30, 1});
       },
       {CUT, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      {"a cut of every line, the last one included",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         marked(b, w, MARK_LINES, {0, 0}, {40, 4});
       },
       {CUT, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      {"a cut of characters over many rows",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         marked(b, w, MARK, {2, 3}, {35, 5});
       },
       {CUT, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      {"a cut of characters to the end",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         marked(b, w, MARK, {1, 4}, {40, 4});
       },
       {CUT, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      {"a cut of columns",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         marked(b, w, MARK_COLUMNS, {2, 1}, {33, 6});
       },
       {CUT, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      {"a cut of the cursor's line without a mark",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         marked(b, w, NO_MARK, {}, {7, 2});
       },
       {CUT, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      {"a delete of many lines",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         marked(b, w, MARK_LINES, {5, 0}, {38, 0});
       },
       {DELETE, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      {"a delete of characters over many rows",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         marked(b, w, MARK, {36, 2}, {4, 1});
       },
       {BACKSPACE, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      paste_inside_a_row(),
      {"a paste of lines over a Shift selection",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         fill(b, numbered_lines(20, " row\n"));
         w.clipboard.pieces = numbered_lines(30, " line\n");
         w.clipboard.kind = MARK_LINES;
         b.anchor = {2, 1};
         b.cursor = {9, 3};
         b.mark_mode = SHIFT_MARK;
       },
       {PASTE, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      {"a paste of columns",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         fill(b, numbered_lines(20, " row\n"));
         w.clipboard.pieces = numbered_lines(25, "col");
         w.clipboard.kind = MARK_COLUMNS;
         b.cursor = {3, 6};
       },
       {PASTE, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      {"replacing every occurrence",
       [](TEST_BUFFER& b, BUFFER_WORLD&) {
         fill(b, numbered_lines(30, " ab x ab\r\n"));
         b.answers.push_back('g');
       },
       {REPLACE, 0, "ab", "longer", 0}},
      {"replacing occurrences of every case, more than the first blocks of places hold",
       [](TEST_BUFFER& b, BUFFER_WORLD&) {
         fill(b, numbered_lines(40, " ab AB x aB ab\n"));
         b.answers.push_back('g');
       },
       {REPLACE, 0, "ab", "", 0}},
      {"replacing occurrences around ones recorded on their own",
       [](TEST_BUFFER& b, BUFFER_WORLD&) {
         std::vector<std::string> lines = numbered_lines(20, " ab\n");
         lines.emplace_back("a\rab\n");  // the replacement goes in after a filler space
         for (const std::string& line : numbered_lines(20, " ab ab\n")) lines.push_back(line);
         b.rows.clear();
         for (const std::string& line : lines) b.rows.append_row(line);
         b.rows.append_row("last ab");
         b.answers.push_back('g');
       },
       {REPLACE, 0, "ab", "xy\n", 0}},
      {"Enter inside a long row",
       [](TEST_BUFFER& b, BUFFER_WORLD&) {
         fill(b, {std::string(3000, 'a') + "\n", "below\n"});
         b.cursor = {0, 1200};
       },
       {ENTER, 0, std::string(CANCELLED), std::string(CANCELLED), 0},
       1},
      {"Enter inside a long row edited near it",
       [](TEST_BUFFER& b, BUFFER_WORLD&) {
         fill(b, {std::string(3000, 'a') + "\n", "below\n"});
         b.cursor = {0, 1190};
         b.type("typed here");
         b.cursor = {0, 1195};
       },
       {ENTER, 0, std::string(CANCELLED), std::string(CANCELLED), 0},
       1},
      {"Delete at the end of a long row, joining the next",
       [](TEST_BUFFER& b, BUFFER_WORLD&) {
         fill(b, {"above\n", std::string(3000, 'a') + "\r\n", std::string(2000, 'b') + "\n"});
         b.cursor = {1, 20};
         b.type("typed");
         b.cursor = {1, 3005};
       },
       {DELETE, 0, std::string(CANCELLED), std::string(CANCELLED), 0},
       1},
      {"Delete in virtual space past a long row, joining the next",
       [](TEST_BUFFER& b, BUFFER_WORLD&) {
         fill(b, {std::string(3000, 'a') + "\n", std::string(2000, 'b') + "\n"});
         b.cursor = {0, 3010};
       },
       {DELETE, 0, std::string(CANCELLED), std::string(CANCELLED), 0},
       1},
      {"a paste of lines inside a long row",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         fill(b, {std::string(3000, 'a') + "\n"});
         w.clipboard.pieces = numbered_lines(10, " pasted\n");
         w.clipboard.pieces.emplace_back("end");
         w.clipboard.kind = MARK;
         b.cursor = {0, 1500};
       },
       {PASTE, 0, std::string(CANCELLED), std::string(CANCELLED), 0},
       1},
      {"Delete joining two long rows edited far from where they meet",
       [](TEST_BUFFER& b, BUFFER_WORLD&) {
         fill(b, {std::string(3000, 'a') + "\n", std::string(2000, 'b') + "\n"});
         b.cursor = {0, 1000};
         b.type("typed");
         b.cursor = {1, 1500};
         b.type("more");
         b.cursor = {0, 3005};
       },
       {DELETE, 0, std::string(CANCELLED), std::string(CANCELLED), 0},
       1},
      {"tabs to spaces",
       [](TEST_BUFFER& b, BUFFER_WORLD&) { fill(b, numbered_lines(30, "\tone\ttwo\n")); },
       {TABS_TO_SPACES, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
  };
  for (const CASE& c : cases) {
    for (const RUNNING_OUT running_out : {RUNNING_OUT::ONCE, RUNNING_OUT::FOR_GOOD}) {
      SCOPED_TRACE(c.name + (running_out == RUNNING_OUT::ONCE ? ", one failure" : ", for good"));
      for (long failing = 0;; ++failing) {
        BUFFER_WORLD world;
        TEST_BUFFER b(world.context, 5, 40);
        c.set_up(b, world);
        b.press(NONE);  // an empty group of its own, as after any earlier command
        const STATE before = state_of(b, world);
        COMMAND command = c.command;
        fail_allocations(failing, running_out);
        bool ran_out = false;
        try {
          b.handle(command, UNDO_MERGE::OWN_GROUP);
        } catch (const std::bad_alloc&) {
          ran_out = true;
        }
        stop_failing_allocations();
        if (!ran_out) {
          EXPECT_GE(failing, c.allocations) << "the command allocates along the way";
          EXPECT_NE(b.lines(), before.rows) << "the command changes the rows";
          break;
        }
        const STATE after = state_of(b, world);
        EXPECT_EQ(after, before) << "allocation " << failing << " failed";
        if (after != before) break;  // one failing allocation a case is enough to tell
      }
    }
  }
}

// Taking a command back needs no memory: once the command of each case above is whole, its undo
// restores the rows, the cursor, the view, the mark and the change count while every allocation
// fails.
TEST(OutOfMemory, ACommandIsTakenBackWithoutMemory) {
  const std::vector<CASE> cases = {
      {"a cut of characters over many rows",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         marked(b, w, MARK, {2, 3}, {35, 5});
       },
       {CUT, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
      paste_inside_a_row(),
      {"replacing occurrences of every case in many rows, the last one too",
       [](TEST_BUFFER& b, BUFFER_WORLD&) {
         std::vector<std::string> lines = numbered_lines(60, " ab AB x aB ab\n");
         lines.emplace_back("a\rab\n");
         b.rows.clear();
         for (const std::string& line : lines) b.rows.append_row(line);
         b.rows.append_row("last ab");
         b.answers.push_back('g');
       },
       {REPLACE, 0, "ab", "longer", 0}},
      replacing_in_long_rows("replacing many occurrences in long rows by fewer bytes", 2, "-"),
      replacing_in_long_rows("replacing many occurrences in a long row by nothing", 1, ""),
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    BUFFER_WORLD world;
    TEST_BUFFER b(world.context, 5, 40);
    c.set_up(b, world);
    b.press(NONE);
    const STATE before = state_of(b, world);
    COMMAND command = c.command;
    b.handle(command, UNDO_MERGE::OWN_GROUP);
    ASSERT_NE(b.lines(), before.rows);
    fail_allocations(0, RUNNING_OUT::FOR_GOOD);
    bool ran_out = false;
    try {
      b.take_back_newest_group();
    } catch (const std::bad_alloc&) {
      ran_out = true;
    }
    stop_failing_allocations();
    EXPECT_FALSE(ran_out);
    STATE after = state_of(b, world);
    // What a cut copied stays on the clipboard, and the group is gone.
    after.clipboard = before.clipboard;
    after.clipboard_kind = before.clipboard_kind;
    after.system_clipboard = before.system_clipboard;
    after.undo_groups = before.undo_groups;
    EXPECT_EQ(after, before);
  }
}

// The row store's own edits are whole too: wherever memory runs out in one, its rows are as
// before, read without putting any in one piece. Long rows as loaded, as edited and as split,
// so that the edits copy bytes between a row's views and its text; a join links the rows' parts
// and needs no memory at all.
TEST(OutOfMemory, ARowStoreEditThatRunsOutOfMemoryLeavesTheRowsAsTheyWere) {
  const auto rows_of = [](const ROW_STORE& store) {
    std::vector<std::string> all;
    for (int32_t row = 0; row < store.size(); ++row) {
      std::string& bytes = all.emplace_back(store.row_size(row), '\0');
      store.copy(row, 0, bytes);
    }
    return all;
  };
  const std::string loaded = std::string(3000, 'a') + "\n" + std::string(2000, 'b') + "\n";
  const auto load = [&loaded](ROW_STORE& store) {
    store.append_row(loaded.substr(0, 3001));
    store.append_row(loaded.substr(3001));
    store.append_row("last");
  };
  const auto edited = [&](ROW_STORE& store) {
    load(store);
    store.insert_bytes(0, 1000, std::string(300, 'x'));
    store.insert_bytes(1, 10, std::string(200, 'y'));
  };
  // Edits 100 bytes apart start parts of their own: the first row has three.
  const auto parted = [&](ROW_STORE& store) {
    store = ROW_STORE(std::size_t{1} << 31, 100);
    edited(store);
    store.insert_bytes(0, 2500, "far");
  };
  struct STORE_CASE {
    std::string name;
    std::function<void(ROW_STORE&)> set_up;
    std::function<void(ROW_STORE&)> change;
    bool needs_memory = true;
  };
  const std::vector<STORE_CASE> cases = {
      {"a split inside a row's text, the end copied", edited,
       [](ROW_STORE& store) { store.split_row(0, 1250); }},
      {"a split inside a row's text, the start copied", edited,
       [](ROW_STORE& store) { store.split_row(0, 1050); }},
      {"a join of two edited rows", edited, [](ROW_STORE& store) { store.join_rows(0); }, false},
      {"a join of rows that lie apart",
       [&](ROW_STORE& store) {
         load(store);
         store.erase_bytes(0, 3000, 1);
         store.insert_bytes(1, 1000, "z");
       },
       [](ROW_STORE& store) { store.join_rows(0); }, false},
      {"bytes inserted far from a row's text", edited,
       [](ROW_STORE& store) { store.insert_bytes(0, 2900, "far"); }},
      {"bytes erased inside a row's head", edited,
       [](ROW_STORE& store) { store.erase_bytes(0, 10, 20); }},
      {"bytes erased inside a row's tail", edited,
       [](ROW_STORE& store) { store.erase_bytes(1, 1000, 20); }},
      {"bytes inserted far from every part", parted,
       [](ROW_STORE& store) { store.insert_bytes(0, 2000, std::string(50, 'f')); }},
      {"bytes erased over three parts", parted,
       [](ROW_STORE& store) { store.erase_bytes(0, 1200, 1400); }},
      {"bytes erased far from every part", parted,
       [](ROW_STORE& store) { store.erase_bytes(0, 1800, 30); }},
      {"a join of a row of parts", parted, [](ROW_STORE& store) { store.join_rows(0); }, false},
  };
  for (const STORE_CASE& c : cases) {
    for (const RUNNING_OUT running_out : {RUNNING_OUT::ONCE, RUNNING_OUT::FOR_GOOD}) {
      SCOPED_TRACE(c.name + (running_out == RUNNING_OUT::ONCE ? ", one failure" : ", for good"));
      for (long failing = 0;; ++failing) {
        ROW_STORE store;
        c.set_up(store);
        const std::vector<std::string> before = rows_of(store);
        fail_allocations(failing, running_out);
        bool ran_out = false;
        try {
          c.change(store);
        } catch (const std::bad_alloc&) {
          ran_out = true;
        }
        stop_failing_allocations();
        ASSERT_EQ(store.broken_invariant(), std::nullopt) << "allocation " << failing << " failed";
        if (!ran_out) {
          EXPECT_EQ(failing >= 1, c.needs_memory) << "the edit allocates along the way";
          EXPECT_NE(rows_of(store), before) << "the edit changes the rows";
          break;
        }
        ASSERT_TRUE(rows_of(store) == before) << "allocation " << failing << " failed";
      }
    }
  }
}

// Taking a row store edit back needs no memory, however its rows lie: bytes put back where they
// were erased, a split joined again and a join split again while every allocation fails.
TEST(OutOfMemory, ARowStoreEditIsTakenBackWithoutMemory) {
  const auto rows_of = [](const ROW_STORE& store) {
    std::vector<std::string> all;
    for (int32_t row = 0; row < store.size(); ++row) {
      std::string& bytes = all.emplace_back(store.row_size(row), '\0');
      store.copy(row, 0, bytes);
    }
    return all;
  };
  const auto load = [](ROW_STORE& store) {
    store.append_row(std::string(3000, 'a') + "\n");
    store.append_row(std::string(2000, 'b') + "\n");
    store.append_row("last");
  };
  const auto edited = [&](ROW_STORE& store) {
    load(store);
    store.insert_bytes(0, 1000, std::string(300, 'x'));
    store.insert_bytes(1, 10, std::string(200, 'y'));
  };
  // Makes the edit and gives back how to take it back.
  using EDIT = std::function<std::function<void()>(ROW_STORE&)>;
  const auto erase = [](int32_t row, int32_t col, int32_t count) -> EDIT {
    return [=](ROW_STORE& store) -> std::function<void()> {
      std::string bytes(static_cast<std::size_t>(count), '\0');
      store.copy(row, static_cast<std::size_t>(col), bytes);
      store.erase_bytes(row, col, count);
      return [&store, row, col, bytes] { store.insert_bytes(row, col, bytes); };
    };
  };
  const auto split = [](int32_t row, int32_t col) -> EDIT {
    return [=](ROW_STORE& store) -> std::function<void()> {
      store.split_row(row, col);
      return [&store, row] { store.join_rows(row); };
    };
  };
  const auto join = [](int32_t row) -> EDIT {
    return [=](ROW_STORE& store) -> std::function<void()> {
      const auto col = static_cast<int32_t>(store.row_size(row));
      const uint32_t held = store.join_rows_held(row);
      return [&store, row, col, held] { store.split_row(row, col, held); };
    };
  };
  // Joined, the text runs from where the first row was edited to where the second was.
  const auto unterminated = [&](ROW_STORE& store) {
    load(store);
    store.insert_bytes(0, 1000, std::string(300, 'x'));
    store.insert_bytes(1, 1500, "y");
    store.erase_bytes(0, 3300, 1);
  };
  const auto parted = [&](ROW_STORE& store) {
    store = ROW_STORE(std::size_t{1} << 31, 100);
    edited(store);
    store.insert_bytes(0, 2500, "far");
  };
  // A split joined again after the row was read in one piece in between.
  const auto split_folded = [](int32_t row, int32_t col) -> EDIT {
    return [=](ROW_STORE& store) -> std::function<void()> {
      store.split_row(row, col);
      (void)store[row];
      return [&store, row] { store.join_rows(row); };
    };
  };
  struct UNDO_CASE {
    std::string name;
    std::function<void(ROW_STORE&)> set_up;
    EDIT edit;
  };
  const std::vector<UNDO_CASE> cases = {
      {"bytes erased from a loaded row", load, erase(0, 100, 50)},
      {"bytes erased over a row's head, text and tail", edited, erase(0, 900, 500)},
      {"bytes erased far from a row's text", edited, erase(1, 1500, 20)},
      {"a split of a loaded row", load, split(0, 1500)},
      {"a split inside a row's text, the end copied", edited, split(0, 1250)},
      {"a split inside a row's text, the start copied", edited, split(0, 1050)},
      {"a join of two edited rows, split inside the text", unterminated, join(0)},
      {"a join of loaded rows that lie apart",
       [&](ROW_STORE& store) {
         load(store);
         store.erase_bytes(0, 3000, 1);
       },
       join(0)},
      {"bytes erased over three parts", parted, erase(0, 1200, 1400)},
      {"bytes erased far from every part", parted, erase(0, 1800, 30)},
      {"a split far from every part", parted, split(0, 2000)},
      {"a split where two parts meet", parted, split(0, 2500)},
      {"a join of rows of parts", parted, join(0)},
      {"a split of a row read in one piece after it", parted, split_folded(0, 2000)},
  };
  for (const UNDO_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    ROW_STORE store;
    c.set_up(store);
    const std::vector<std::string> before = rows_of(store);
    const std::function<void()> undo = c.edit(store);
    fail_allocations(0, RUNNING_OUT::FOR_GOOD);
    bool ran_out = false;
    try {
      undo();
    } catch (const std::bad_alloc&) {
      ran_out = true;
    }
    stop_failing_allocations();
    EXPECT_FALSE(ran_out);
    ASSERT_EQ(store.broken_invariant(), std::nullopt);
    EXPECT_TRUE(rows_of(store) == before);
  }
}

}  // namespace
}  // namespace tazel
