// Editing one huge row as loaded, 100 MB and 1 GiB: the first keystroke in it, Enter in its
// middle, the join (Delete at the end of the first half), the undo of each, and a keystroke after
// them, each timed alone with its redraw; then each kind of edit, and its undo, far from the one
// before; then the memory after PAIRS and after five times as many Enter and Delete pairs spread
// over the row, and after their undo, next to the file's size. No edit copies the bytes between
// it and the one before: the times stay flat from 100 MB to 1 GiB, and the pairs add no memory
// that grows with them.
//
//   huge_row_bench [PAIRS]   (default 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_buffer.h"
#include "bench_memory.h"

namespace tazel {
namespace {

// The row as the loader leaves it: one block of bytes, no line end, the cursor in its middle.
void load_row(BUFFER& buffer, std::size_t bytes) {
  const std::span<char> block = buffer.rows.start_load(bytes);
  std::memset(block.data(), 'x', bytes);
  ROW_INDEX::LOAD_PART part(buffer.rows.load_index(1), 0, true);
  part.put(0);
  part.finish();
  const int32_t first_rows[] = {0};
  buffer.rows.end_load(bytes, 1, first_rows, std::span(&part, 1));
}

double milliseconds(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

double mib(int64_t bytes) {
  return static_cast<double>(bytes) / (1 << 20);
}

void run(std::size_t bytes, int pairs) {
  bench::BENCH_WORLD world;
  bench::BENCH_BUFFER& buffer = world.buffer;
  load_row(buffer, bytes);
  const int64_t loaded = bench::resident_bytes();
  const auto middle = static_cast<int32_t>(bytes / 2);
  const char* name = bytes >= (std::size_t{1} << 30) ? "1 GiB row" : "100 MB row";
  const auto report = [name](const char* what, double ms) {
    std::printf("%-11s %-34s %9.3f ms\n", name, what, ms);
  };
  buffer.cursor = {0, middle};
  report("first keystroke", milliseconds([&] { buffer.press(INSERT_CHAR, 'y'); }));
  report("Enter in the middle", milliseconds([&] { buffer.press(ENTER); }));
  buffer.cursor = {0, middle + 1};
  report("Delete at the end (join)", milliseconds([&] { buffer.press(DELETE); }));
  report("undo of the join", milliseconds([&] { buffer.press(UNDO_CHANGE); }));
  report("undo of Enter", milliseconds([&] { buffer.press(UNDO_CHANGE); }));
  buffer.cursor = {0, middle + 1};
  report("keystroke after them", milliseconds([&] { buffer.press(INSERT_CHAR, 'z'); }));
  // The text typed in the middle stays; each edit below lies an eighth of the row or more away
  // from the one before.
  const auto far = [&](int eighth) { return static_cast<int32_t>(bytes / 8 * eighth); };
  buffer.cursor = {0, middle + middle / 2};
  report("Enter a quarter of the row away", milliseconds([&] { buffer.press(ENTER); }));
  report("undo of it", milliseconds([&] { buffer.press(UNDO_CHANGE); }));
  buffer.cursor = {0, far(1)};
  report("keystroke far away", milliseconds([&] { buffer.press(INSERT_CHAR, 'f'); }));
  buffer.cursor = {0, far(7)};
  report("keystroke far the other way", milliseconds([&] { buffer.press(INSERT_CHAR, 'g'); }));
  buffer.cursor = {0, far(3)};
  report("Backspace far away", milliseconds([&] { buffer.press(BACKSPACE); }));
  buffer.cursor = {0, far(5)};
  report("Delete far away", milliseconds([&] { buffer.press(DELETE); }));
  buffer.cursor = {0, far(2)};
  report("Enter far away", milliseconds([&] { buffer.press(ENTER); }));
  // The row now ends at far(2): its end is far from where the next edit was.
  buffer.cursor = {0, far(2)};
  report("Delete at its end (join)", milliseconds([&] { buffer.press(DELETE); }));
  for (const char* undone : {"join", "Enter", "Delete", "Backspace", "keystroke"}) {
    report((std::string("undo of the far ") + undone).c_str(),
           milliseconds([&] { buffer.press(UNDO_CHANGE); }));
  }
  // Pairs at columns spread over the row, so that each split lands somewhere new.
  const auto spread_pairs = [&](int count) {
    for (int pair = 0; pair < count; ++pair) {
      const auto col = static_cast<int32_t>(bytes / static_cast<std::size_t>(count + 1) *
                                            static_cast<std::size_t>(pair + 1));
      buffer.cursor = {0, col};
      buffer.press(ENTER);
      buffer.cursor = {0, col};
      buffer.press(DELETE);
    }
  };
  spread_pairs(pairs);
  const int64_t after_pairs = bench::resident_bytes();
  spread_pairs(4 * pairs);
  const int64_t after_more = bench::resident_bytes();
  while (buffer.changes > 0) buffer.press(UNDO_CHANGE);
  const int64_t after_undo = bench::resident_bytes();
  std::printf(
      "%-11s resident MiB: loaded %.0f (file %.0f), after %d Enter+Delete pairs %.0f, after %d "
      "%.0f, after their undo %.0f\n",
      name, mib(loaded), mib(static_cast<int64_t>(bytes)), pairs, mib(after_pairs), 5 * pairs,
      mib(after_more), mib(after_undo));
}

}  // namespace
}  // namespace tazel

int main(int argc, char** argv) {
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  tazel::run(100'000'000, pairs);
  tazel::run(std::size_t{1} << 30, pairs);
  return 0;
}
