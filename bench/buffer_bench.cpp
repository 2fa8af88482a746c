// Editing commands on a gigabyte buffer beside a kilobyte one: a keystroke with its redraw must
// cost the same on both; and the whole-text commands (select all and copy, tabs to spaces) on
// 100 MB.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_buffer.h"

namespace tazel {
namespace {

constexpr std::size_t ROW_BYTES = 80;
constexpr int32_t HUGE_ROWS = 13'000'000;
constexpr int32_t HUNDRED_MB_ROWS = 1'300'000;
constexpr int32_t KIB_ROWS = 13;
constexpr int KEYSTROKES = 1000;

// A world whose buffer holds rows of 80 bytes, the last one without its line end.
struct WORLD : bench::BENCH_WORLD {
  explicit WORLD(int32_t rows, std::string_view pattern = "row text ") {
    std::string text;
    while (text.size() < ROW_BYTES - 2) text += pattern;
    text.resize(ROW_BYTES - 2);
    text += "\r\n";
    for (int32_t row = 0; row + 1 < rows; ++row) buffer.rows.append_row(text);
    if (rows > 0) buffer.rows.append_row(std::string_view(text).substr(0, ROW_BYTES - 2));
  }
};

// One keystroke, and the redraw it causes, per iteration, in the middle of the text.
void keystroke(benchmark::State& state, int32_t rows) {
  WORLD world(rows);
  world.buffer.cursor = {rows / 2, 40};
  for (auto _ : state) world.buffer.press(INSERT_CHAR, 'x');
  state.counters["rows"] = rows;
}

void keystroke_in_13_million_rows(benchmark::State& state) {
  keystroke(state, HUGE_ROWS);
}
BENCHMARK(keystroke_in_13_million_rows)->Iterations(KEYSTROKES)->Unit(benchmark::kMicrosecond);

void keystroke_in_1_kib(benchmark::State& state) {
  keystroke(state, KIB_ROWS);
}
BENCHMARK(keystroke_in_1_kib)->Iterations(KEYSTROKES)->Unit(benchmark::kMicrosecond);

// One keystroke near the start of a single row of 100 MB, beside one in an 80-byte row: a key
// costs the same in both (huge_row_bench times the first one alone).
void keystroke_in_one_row(benchmark::State& state, std::size_t row_bytes) {
  WORLD world(0);
  world.buffer.rows.append_row(std::string(row_bytes, 'x'));
  world.buffer.cursor = {0, 10};
  world.buffer.press(INSERT_CHAR, 'x');
  for (auto _ : state) world.buffer.press(INSERT_CHAR, 'x');
  state.counters["row_bytes"] = static_cast<double>(row_bytes);
}

void keystroke_in_a_100_mb_row(benchmark::State& state) {
  keystroke_in_one_row(state, 100'000'000);
}
BENCHMARK(keystroke_in_a_100_mb_row)->Iterations(KEYSTROKES)->Unit(benchmark::kMicrosecond);

void keystroke_in_an_80_byte_row(benchmark::State& state) {
  keystroke_in_one_row(state, ROW_BYTES);
}
BENCHMARK(keystroke_in_an_80_byte_row)->Iterations(KEYSTROKES)->Unit(benchmark::kMicrosecond);

// Taking back typed characters one command at a time, with the redraw of each.
void undo(benchmark::State& state, int32_t rows) {
  WORLD world(rows);
  world.buffer.cursor = {rows / 2, 40};
  for (int i = 0; i < KEYSTROKES; ++i) world.buffer.press(INSERT_CHAR, 'x');
  for (auto _ : state) world.buffer.press(UNDO_CHANGE);
  if (world.buffer.changes != 0) state.SkipWithError("not everything was undone");
}

void undo_in_13_million_rows(benchmark::State& state) {
  undo(state, HUGE_ROWS);
}
BENCHMARK(undo_in_13_million_rows)->Iterations(KEYSTROKES)->Unit(benchmark::kMicrosecond);

void undo_in_1_kib(benchmark::State& state) {
  undo(state, KIB_ROWS);
}
BENCHMARK(undo_in_1_kib)->Iterations(KEYSTROKES)->Unit(benchmark::kMicrosecond);

void select_all_and_copy_100_mb(benchmark::State& state) {
  WORLD world(HUNDRED_MB_ROWS);
  for (auto _ : state) {
    world.buffer.press(SELECT_ALL);
    world.buffer.press(COPY);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * HUNDRED_MB_ROWS * int64_t{ROW_BYTES});
}
BENCHMARK(select_all_and_copy_100_mb)->Unit(benchmark::kMillisecond);

// Four tabs in every row, each turned into spaces by two undo records.
void tabs_to_spaces_100_mb(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<WORLD>(HUNDRED_MB_ROWS, "\tindented text and more ");
    state.ResumeTiming();
    world->buffer.press(TABS_TO_SPACES);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * HUNDRED_MB_ROWS * int64_t{ROW_BYTES});
}
BENCHMARK(tabs_to_spaces_100_mb)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tazel

BENCHMARK_MAIN();
