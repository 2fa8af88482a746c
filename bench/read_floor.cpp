// read_floor is the floor the editor's loading is measured against, for bench/editor_bench.sh:
// a plain C read of a file into one block of fresh memory by a number of threads, each reading
// slices of it with positioned reads of 256 KiB and counting the line feeds of its slices, with
// no editor around it. It prints the seconds it took and the lines it counted.
//
//   read_floor FILE THREADS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr size_t BLOCK = 262144;
constexpr size_t SLICE = 4 << 20;

// Reads the slices not yet taken into their place in memory; the line feeds in them.
size_t read_slices(int fd, char* memory, size_t size, std::atomic<size_t>& next) {
  size_t lines = 0;
  for (size_t slice; (slice = next++) * SLICE < size;) {
    const size_t end = std::min(size, (slice + 1) * SLICE);
    for (size_t at = slice * SLICE; at < end;) {
      const ssize_t got = pread(fd, memory + at, std::min(BLOCK, end - at), static_cast<off_t>(at));
      if (got <= 0) {
        std::perror("read");
        std::exit(1);
      }
      for (const char* p = memory + at;
           (p = static_cast<const char*>(std::memchr(p, '\n', memory + at + got - p)));) {
        ++p;
        ++lines;
      }
      at += static_cast<size_t>(got);
    }
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: read_floor FILE THREADS\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const auto size = static_cast<size_t>(status.st_size);
  char* memory = static_cast<char*>(std::malloc(size + 1));
  if (memory == nullptr) return 1;
  const int threads = std::max(1, std::atoi(argv[2]));
  std::atomic<size_t> next = 0;
  std::vector<size_t> lines(static_cast<size_t>(threads));
  std::vector<std::thread> helpers;
  for (int helper = 1; helper < threads; ++helper) {
    helpers.emplace_back([&, helper] { lines[helper] = read_slices(fd, memory, size, next); });
  }
  lines[0] = read_slices(fd, memory, size, next);
  for (std::thread& helper : helpers) helper.join();
  size_t total = 0;
  for (size_t count : lines) total += count;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("%.3f %zu\n", took.count(), total);
  std::free(memory);
  close(fd);
  return 0;
}
