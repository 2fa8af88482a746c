// Search and replace on large files, loaded as the editor loads them: a search that finds nothing
// in 1 GiB of 80-byte lines, exact and ignoring case, one that finds the last line, and replace
// g over 100 MB with a quarter, a half and one million occurrences, with its peak memory, the
// undo of the whole replacement and the memory after it. bench/search_bench.sh runs grep on the
// same files next to it. The files are made under /tmp/tazel-search-bench (or $TAZEL_BENCH_DIR) on
// the first run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_buffer.h"
#include "bench_memory.h"
#include "files/loader.h"
#include "platform/posix/posix_file_system.h"

namespace tazel {
namespace {

constexpr std::size_t LINE_BYTES = 80;
constexpr std::size_t TEXT_LINES = (std::size_t{1} << 30) / LINE_BYTES;
constexpr std::size_t NEEDLE_LINES = 1'250'000;
// 79 bytes and a line feed; the pattern is in none of them, except where a line is made to hold
// it.
constexpr std::string_view PLAIN =
    "The quick brown fox jumps over the lazy dog, then packs my box with five dozen.";
constexpr std::string_view NEEDLE =
    "The quick brown fox jumps over the needle, then packs my box with five dozen...";
constexpr std::string_view HAYSTACK =
    "The quick brown fox jumps over the haystack, then packs my box with five dozen.";
static_assert(PLAIN.size() == LINE_BYTES - 1 && NEEDLE.size() == LINE_BYTES - 1 &&
              HAYSTACK.size() == LINE_BYTES - 1);

std::filesystem::path bench_dir() {
  const char* dir = std::getenv("TAZEL_BENCH_DIR");
  return dir ? dir : "/tmp/tazel-search-bench";
}

// Writes the file once: `lines` lines, line i being what line_at(i) gives.
template <typename LINE_AT>
std::string ensure_file(const std::string& name, std::size_t lines, LINE_AT line_at) {
  const std::filesystem::path path = bench_dir() / name;
  std::error_code error;
  if (std::filesystem::file_size(path, error) == lines * LINE_BYTES && !error) return path.string();
  std::filesystem::create_directories(bench_dir());
  std::ofstream out(path, std::ios::binary);
  std::string block;
  for (std::size_t line = 0; line < lines; ++line) {
    block.append(line_at(line)).push_back('\n');
    if (block.size() >= (1 << 20) || line + 1 == lines) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  return path.string();
}

// 1 GiB of lines without the pattern, but for the last line, which holds "haystack".
std::string text_file() {
  return ensure_file("text-1g.txt", TEXT_LINES,
                     [](std::size_t line) { return line + 1 == TEXT_LINES ? HAYSTACK : PLAIN; });
}

// 100 MB of lines, `needles` of them holding "needle", spread evenly.
std::string needle_file(std::size_t needles) {
  return ensure_file("needles-" + std::to_string(needles) + ".txt", NEEDLE_LINES,
                     [needles](std::size_t line) {
                       return (line * needles) % NEEDLE_LINES < needles ? NEEDLE : PLAIN;
                     });
}

bool load(const std::string& path, BUFFER& buffer) {
  POSIX_FILE_SYSTEM files;
  return load_file(files, path, buffer.rows, buffer.eof_mark, buffer.eol) == LOAD_RESULT::LOADED;
}

// The process's size before anything was loaded; what the allocator keeps after one benchmark
// counts against the next.
int64_t baseline_bytes() {
  static const int64_t baseline = bench::resident_bytes();
  return baseline;
}

// SEARCH from the top of the file, each time anew.
void search_1g(benchmark::State& state, std::string_view pattern, SAME_CHAR same_char,
               int32_t found_row) {
  bench::BENCH_WORLD world;
  if (!load(text_file(), world.buffer)) return state.SkipWithError("the file did not load");
  world.buffer.same_char = same_char;
  for (auto _ : state) {
    world.buffer.cursor = {};
    world.buffer.origin = {};
    COMMAND search{SEARCH, 0, std::string(pattern)};
    world.buffer.handle(search, UNDO_MERGE::OWN_GROUP);
  }
  if (world.buffer.cursor.row != found_row) state.SkipWithError("a wrong result");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TEXT_LINES * LINE_BYTES));
}

BENCHMARK_CAPTURE(search_1g, absent_exact, "needle", SAME_CHAR::EXACT, 0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(search_1g, absent_ignoring_case, "Needle", SAME_CHAR::IGNORE_CASE, 0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(search_1g, last_line, "haystack", SAME_CHAR::IGNORE_CASE, TEXT_LINES - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// REPLACE "needle" by "thimble" answered g at the first question: one call, one undo group.
void replace_all_100m(benchmark::State& state) {
  const auto needles = static_cast<std::size_t>(state.range(0));
  const std::string path = needle_file(needles);
  const int64_t baseline = baseline_bytes();
  int64_t peak = 0;
  int64_t after_undo = 0;
  double undo_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<bench::BENCH_WORLD>();
    if (!load(path, world->buffer)) return state.SkipWithError("the file did not load");
    world->buffer.answer = 'g';
    bench::reset_peak();
    state.ResumeTiming();
    COMMAND replace{REPLACE, 0, "needle", "thimble"};
    const int replaced = world->buffer.handle(replace, UNDO_MERGE::OWN_GROUP);
    state.PauseTiming();
    peak = bench::peak_bytes() - baseline;
    if (static_cast<std::size_t>(replaced) != needles) state.SkipWithError("a wrong count");
    const auto undo_start = std::chrono::steady_clock::now();
    world->buffer.press(UNDO_CHANGE);
    undo_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - undo_start).count();
    if (world->buffer.changes != 0) state.SkipWithError("the undo left changes");
    after_undo = bench::resident_bytes() - baseline;
    world.reset();
    state.ResumeTiming();
  }
  state.counters["occurrences"] = double(needles);
  state.counters["peak_over_file"] = double(peak) / double(NEEDLE_LINES * LINE_BYTES);
  state.counters["undo_ms"] = undo_seconds * 1000;
  // The file is loaded still: 1 when the undo gave back every byte the replacement took.
  state.counters["after_undo_over_file"] = double(after_undo) / double(NEEDLE_LINES * LINE_BYTES);
}

BENCHMARK(replace_all_100m)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same over one row of that many megabytes with an occurrence every 41 bytes, the pattern
// in another case than the text: the row is edited at every occurrence, so this shows whether a
// replacement costs the rest of the row.
void replace_all_in_one_row(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  std::string row;
  while (row.size() < bytes) row += "needle hay stack and straw of the field ";
  row.resize(bytes);
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<bench::BENCH_WORLD>();
    world->buffer.rows.append_row(row);
    world->buffer.answer = 'g';
    state.ResumeTiming();
    COMMAND replace{REPLACE, 0, "Needle", "thimble"};
    benchmark::DoNotOptimize(world->buffer.handle(replace, UNDO_MERGE::OWN_GROUP));
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(replace_all_in_one_row)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tazel

int main(int argc, char** argv) {
  tazel::baseline_bytes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
