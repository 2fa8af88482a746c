// save_floor is the floor the editor's durable save is measured against, for
// bench/editor_bench.sh: with a file's bytes already in memory, it does what a save does with
// plain C calls and no editor around it. It writes the bytes to a new file beside the target,
// syncs and closes it, renames it over the target and syncs the folder. The target stays open
// across the rename, so that freeing its old blocks is left, as the editor leaves it, to a close
// after the timing. It prints the seconds the save took.
//
//   save_floor SOURCE TARGET   (TARGET's folder must be writable; TARGET may exist)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t CHUNK = 1 << 20;

// The file being written, removed when the save fails (a full disk, say), so that the next run
// starts afresh.
std::string temp;

void fail(const std::string& what) {
  std::perror(what.c_str());
  if (!temp.empty()) unlink(temp.c_str());
  std::exit(1);
}

// The whole file in memory, read before the timing starts.
char* read_whole(const char* path, size_t& size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) fail(path);
  size = static_cast<size_t>(status.st_size);
  char* bytes = static_cast<char*>(std::malloc(std::max<size_t>(size, 1)));
  if (bytes == nullptr) fail("memory");
  for (size_t at = 0; at < size;) {
    const ssize_t got = pread(fd, bytes + at, std::min(CHUNK, size - at), static_cast<off_t>(at));
    if (got <= 0) fail(path);
    at += static_cast<size_t>(got);
  }
  close(fd);
  return bytes;
}

void write_whole(int fd, const char* bytes, size_t size, const std::string& path) {
  for (size_t at = 0; at < size;) {
    const ssize_t put = write(fd, bytes + at, std::min(CHUNK, size - at));
    if (put <= 0) fail(path);
    at += static_cast<size_t>(put);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: save_floor SOURCE TARGET\n");
    return 2;
  }
  size_t size = 0;
  char* bytes = read_whole(argv[1], size);
  const std::string target = argv[2];
  const std::string name = target + ".save-floor";
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);

  const auto start = std::chrono::steady_clock::now();
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) fail(name);
  temp = name;
  write_whole(fd, bytes, size, temp);
  if (fsync(fd) != 0 || close(fd) != 0) fail(temp);
  const int original = open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (rename(temp.c_str(), target.c_str()) != 0) fail(target);
  temp.clear();
  const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0 || fsync(folder_fd) != 0) fail(folder);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

  close(folder_fd);
  if (original >= 0) close(original);
  std::printf("%.3f\n", took.count());
  std::free(bytes);
  return 0;
}
