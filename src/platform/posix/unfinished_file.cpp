#include "platform/posix/unfinished_file.h"

#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace tazel {

namespace {

// The name is complete only while `known` is set: a handler that comes while it is written
// finds nothing to remove.
char unfinished[PATH_MAX];
volatile std::sig_atomic_t known = 0;

}  // namespace

void note_unfinished_file(std::string_view path) {
  known = 0;
  if (path.size() >= sizeof unfinished) return;
  std::memcpy(unfinished, path.data(), path.size());
  unfinished[path.size()] = '\0';
  known = 1;
}

void forget_unfinished_file() {
  known = 0;
}

void remove_unfinished_file_from_signal() {
  if (known) (void)unlink(unfinished);
}

}  // namespace tazel
