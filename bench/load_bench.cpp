// Loading and saving large files: a 1 GiB file of 80-byte lines, 100 MB of the same lines, and
// one 100 MB line. The files are made under /tmp (or $TAZEL_BENCH_DIR) on the first run and kept
// for the next, so that bench/compare.sh can time wc -l and cp on the same warm files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_memory.h"
#include "files/loader.h"
#include "files/writer.h"
#include "platform/posix/posix_file_system.h"

namespace tazel {
namespace {

std::filesystem::path bench_dir() {
  const char* dir = std::getenv("TAZEL_BENCH_DIR");
  return dir ? dir : "/tmp/tazel-bench";
}

struct BENCH_FILE {
  const char* name;
  std::size_t size;
  std::size_t line;  // bytes per line, LF included; 0 for a single line
};

constexpr BENCH_FILE LINES_1G{"lines-1g.txt", std::size_t{1} << 30, 80};
constexpr BENCH_FILE LINES_100M{"lines-100m.txt", 100'000'000, 80};
constexpr BENCH_FILE LINE_100M{"line-100m.txt", 100'000'000, 0};

std::string ensure_file(const BENCH_FILE& file) {
  std::filesystem::path path = bench_dir() / file.name;
  std::error_code error;
  if (std::filesystem::file_size(path, error) == file.size && !error) return path.string();
  std::filesystem::create_directories(bench_dir());
  std::string block(1 << 20, 'x');
  for (std::size_t at = 0; at < block.size(); ++at) {
    block[at] = static_cast<char>('a' + at % 26);
    if (file.line != 0 && at % file.line == file.line - 1) block[at] = '\n';
  }
  std::ofstream out(path, std::ios::binary);
  // Lines of 80 bytes run on across blocks, since 80 does not divide a block evenly: write whole
  // lines only.
  std::size_t chunk = file.line == 0 ? block.size() : block.size() / file.line * file.line;
  for (std::size_t left = file.size; left > 0;) {
    std::size_t count = std::min(left, chunk);
    out.write(block.data(), static_cast<std::streamsize>(count));
    left -= count;
  }
  return path.string();
}

// The process's size before anything was loaded: memory that the allocator keeps after a load
// and reuses for the next one still counts against that load.
int64_t baseline_bytes() {
  static const int64_t baseline = bench::resident_bytes();
  return baseline;
}

void load(benchmark::State& state, const BENCH_FILE& file) {
  std::string path = ensure_file(file);
  POSIX_FILE_SYSTEM files;
  int64_t before = baseline_bytes();
  int64_t peak = 0;
  int32_t rows_loaded = 0;
  for (auto _ : state) {
    bench::reset_peak();
    ROW_STORE rows;
    bool eof_mark = false;
    std::string eol;
    if (load_file(files, path, rows, eof_mark, eol) != LOAD_RESULT::LOADED) {
      state.SkipWithError("the file did not load");
      break;
    }
    rows_loaded = rows.size();
    peak = bench::peak_bytes() - before;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size));
  state.counters["rows"] = rows_loaded;
  state.counters["peak_over_file"] = double(peak) / double(file.size);
}

void save(benchmark::State& state, const BENCH_FILE& file) {
  std::string path = ensure_file(file);
  POSIX_FILE_SYSTEM files;
  ROW_STORE rows;
  bool eof_mark = false;
  std::string eol;
  (void)load_file(files, path, rows, eof_mark, eol);
  std::string copy = (bench_dir() / (std::string("saved-") + file.name)).string();
  for (auto _ : state) {
    if (save_file(files, rows, copy, eof_mark) != SAVE_RESULT::SAVED) {
      state.SkipWithError("the file was not saved");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size));
  std::filesystem::remove(copy);
}

BENCHMARK_CAPTURE(load, lines_1g, LINES_1G)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(load, lines_100m, LINES_100M)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(load, line_100m, LINE_100M)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(save, lines_1g, LINES_1G)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(save, lines_100m, LINES_100M)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(save, line_100m, LINE_100M)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace tazel

BENCHMARK_MAIN();
