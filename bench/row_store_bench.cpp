// The row store at the size of a gigabyte file: building it, reading every row, and editing near
// a cursor in the middle; memory is reported as bytes per row beyond the rows' own bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_memory.h"
#include "buffer/row_store.h"

namespace tazel {
namespace {

constexpr int32_t ROWS = 13'000'000;
constexpr std::size_t ROW_BYTES = 80;

std::string row_text(int32_t row) {
  std::string text = std::to_string(row);
  text.resize(ROW_BYTES - 1, '.');
  return text + '\n';
}

ROW_STORE build(int32_t rows) {
  ROW_STORE store;
  std::string text = row_text(0);
  for (int32_t row = 0; row < rows; ++row) {
    text[0] = static_cast<char>('0' + row % 10);
    store.append_row(text);
  }
  return store;
}

void append_13_million_rows(benchmark::State& state) {
  int64_t extra = 0;
  for (auto _ : state) {
    bench::reset_peak();
    int64_t before = bench::resident_bytes();
    ROW_STORE store = build(ROWS);
    benchmark::DoNotOptimize(store.size());
    extra = bench::peak_bytes() - before - static_cast<int64_t>(ROWS * ROW_BYTES);
  }
  state.counters["rows/s"] =
      benchmark::Counter(double(ROWS), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_bytes_per_row_over_text"] = double(extra) / ROWS;
}
BENCHMARK(append_13_million_rows)->Unit(benchmark::kMillisecond)->Iterations(3);

void read_every_row(benchmark::State& state) {
  ROW_STORE store = build(ROWS);
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int32_t row = 0; row < store.size(); ++row) bytes += store[row].size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["rows/s"] =
      benchmark::Counter(double(ROWS), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(read_every_row)->Unit(benchmark::kMillisecond);

// Typing Enter and deleting rows around a cursor in the middle: the index moves only by the
// distance the cursor moved.
void edit_near_a_cursor(benchmark::State& state) {
  ROW_STORE store = build(ROWS);
  int32_t cursor = ROWS / 2;
  for (auto _ : state) {
    store.insert_row(cursor, "new row\n");
    store.insert_bytes(cursor, 0, "x");
    store.remove_row(cursor + 1);
    cursor += (cursor % 3) - 1;
  }
}
BENCHMARK(edit_near_a_cursor);

}  // namespace
}  // namespace tazel

BENCHMARK_MAIN();
