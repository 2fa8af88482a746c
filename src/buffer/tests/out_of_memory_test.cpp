// Commands are whole: wherever memory runs out half-way through a paste, a replace of every
// occurrence or tabs to spaces, the rows are byte for byte as before the command, and so are
// the cursor, the view, the mark and the change count. The failure is injected into this
// program's allocations: the Nth allocation of the command fails, for every N it makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "buffer/tests/test_buffer.h"

namespace {

// How many more allocations succeed before one fails; negative for no failure.
long allocations_before_failure = -1;

}  // namespace

void* operator new(std::size_t size) {
  if (allocations_before_failure == 0) {
    allocations_before_failure = -1;
    throw std::bad_alloc();
  }
  if (allocations_before_failure > 0) --allocations_before_failure;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

// The memory came from malloc in the operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
#pragma GCC diagnostic pop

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
  bool operator==(const STATE&) const = default;
};

void PrintTo(const STATE& state, std::ostream* out) {
  *out << state.rows.size() << " rows, cursor " << state.cursor.row << "," << state.cursor.col
       << ", origin " << state.origin.row << "," << state.origin.col << ", anchor "
       << state.anchor.row << "," << state.anchor.col << ", mark " << state.mark_mode << ", "
       << state.changes << " changes, " << state.undo_groups << " undo groups";
  for (const std::string& row : state.rows) *out << "\n  " << testing::PrintToString(row);
}

STATE state_of(const TEST_BUFFER& b) {
  return {b.lines(), b.cursor, b.origin, b.anchor, b.mark_mode, b.changes, b.undo_stack.size()};
}

struct CASE {
  std::string name;
  // Fills the buffer (and the clipboard) and leaves the cursor where the command runs.
  std::function<void(TEST_BUFFER&, BUFFER_WORLD&)> set_up;
  COMMAND command;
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

TEST(OutOfMemory, ACommandThatRunsOutOfMemoryLeavesTheRowsAsTheyWere) {
  const std::vector<CASE> cases = {
      {"a paste of many lines inside a row",
       [](TEST_BUFFER& b, BUFFER_WORLD& w) {
         fill(b, numbered_lines(20, " row\n"));
         w.clipboard.pieces = numbered_lines(40, " pasted\n");
         w.clipboard.pieces.emplace_back("end");
         w.clipboard.kind = MARK;
         b.cursor = {5, 2};
       },
       {PASTE, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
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
      {"tabs to spaces",
       [](TEST_BUFFER& b, BUFFER_WORLD&) { fill(b, numbered_lines(30, "\tone\ttwo\n")); },
       {TABS_TO_SPACES, 0, std::string(CANCELLED), std::string(CANCELLED), 0}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    for (long failing = 0;; ++failing) {
      BUFFER_WORLD world;
      TEST_BUFFER b(world.context, 5, 40);
      c.set_up(b, world);
      b.press(NONE);  // an empty group of its own, as after any earlier command
      const STATE before = state_of(b);
      COMMAND command = c.command;
      allocations_before_failure = failing;
      bool ran_out = false;
      try {
        b.handle(command, UNDO_MERGE::OWN_GROUP);
      } catch (const std::bad_alloc&) {
        ran_out = true;
      }
      allocations_before_failure = -1;
      if (!ran_out) {
        EXPECT_GT(failing, 10) << "the command allocates along the way";
        EXPECT_NE(b.lines(), before.rows) << "the command changes the rows";
        break;
      }
      ASSERT_EQ(state_of(b), before) << "allocation " << failing << " failed";
    }
  }
}

}  // namespace
}  // namespace tazel
