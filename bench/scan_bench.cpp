// A search for each pattern from the top of a file loaded as the editor loads it, and one back
// from its end, exact and ignoring case, on the given numbers of threads: the best of three, in
// seconds, one line each ("THREADS exact|any-case forward|back PATTERN SECONDS ROW").
// bench/scan_bench.sh runs grep next to it.
//
//   scan_bench FILE THREADS[,THREADS...] PATTERN...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench_buffer.h"
#include "files/loader.h"
#include "platform/posix/posix_file_system.h"

namespace tazel {
namespace {

double search_seconds(bench::BENCH_WORLD& world, const std::string& pattern, ACTION action) {
  double best = 0;
  BUFFER& buffer = world.buffer;
  for (int run = 0; run < 3; ++run) {
    const int32_t last = buffer.rows.size() - 1;
    buffer.cursor = action == SEARCH ? CORD{} : CORD{last, buffer.row_length(last)};
    buffer.origin = {};
    buffer.mark_mode = NO_MARK;
    COMMAND search{action, 0, pattern};
    const auto start = std::chrono::steady_clock::now();
    buffer.handle(search, UNDO_MERGE::OWN_GROUP);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (run == 0 || took.count() < best) best = took.count();
  }
  return best;
}

}  // namespace
}  // namespace tazel

int main(int argc, char** argv) {
  using namespace tazel;
  if (argc < 4) {
    std::fprintf(stderr, "usage: scan_bench FILE THREADS[,THREADS...] PATTERN...\n");
    return 2;
  }
  bench::BENCH_WORLD world;
  POSIX_FILE_SYSTEM files;
  if (load_file(files, argv[1], world.buffer.rows, world.buffer.eof_mark, world.buffer.eol,
                {.processors = 16}) != LOAD_RESULT::LOADED) {
    std::fprintf(stderr, "%s did not load\n", argv[1]);
    return 1;
  }
  std::vector<unsigned> thread_counts;
  std::stringstream counts(argv[2]);
  for (std::string count; std::getline(counts, count, ',');) {
    thread_counts.push_back(static_cast<unsigned>(std::max(1, std::atoi(count.c_str()))));
  }
  for (int arg = 3; arg < argc; ++arg) {
    const std::string pattern = argv[arg];
    for (unsigned threads : thread_counts) {
      world.context.processors = threads;
      for (SAME_CHAR same : {SAME_CHAR::EXACT, SAME_CHAR::IGNORE_CASE}) {
        world.buffer.same_char = same;
        for (ACTION action : {SEARCH, SEARCH_BACK}) {
          const double seconds = search_seconds(world, pattern, action);
          std::printf("%u %s %s %s %.3f %d\n", threads,
                      same == SAME_CHAR::EXACT ? "exact" : "any-case",
                      action == SEARCH ? "forward" : "back", pattern.c_str(), seconds,
                      world.buffer.cursor.row);
        }
      }
    }
  }
  return 0;
}
