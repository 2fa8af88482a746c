#include "platform/posix/posix_processes.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/posix/child_process.h"

namespace tazel {

namespace {

// While a command runs in the foreground, the terminal's interrupt and quit keys are meant for
// it, not for the editor waiting on it (as system() does it).
class INTERRUPTS_IGNORED {
 public:
  INTERRUPTS_IGNORED() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~INTERRUPTS_IGNORED() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  INTERRUPTS_IGNORED(const INTERRUPTS_IGNORED&) = delete;
  INTERRUPTS_IGNORED& operator=(const INTERRUPTS_IGNORED&) = delete;

 private:
  struct sigaction interrupt_ = {};
  struct sigaction quit_ = {};
};

bool run_and_wait(const std::vector<std::string>& argv) {
  INTERRUPTS_IGNORED interrupts;
  std::optional<CHILD_PROCESS> child = CHILD_PROCESS::start(argv, {});
  if (!child) return false;
  child->wait();
  return true;
}

}  // namespace

std::optional<std::string> POSIX_PROCESSES::quote(std::string_view file_name) const {
  // A NUL would end the argument that carries the command line.
  if (file_name.find('\0') != std::string_view::npos) return std::nullopt;
  std::string quoted = "'";
  // A name that starts with "-" would be taken for an option.
  if (file_name.starts_with('-')) quoted += "./";
  for (char byte : file_name) {
    if (byte == '\'') {
      quoted += "'\\''";
    } else {
      quoted += byte;
    }
  }
  quoted += '\'';
  return quoted;
}

bool POSIX_PROCESSES::run_command(std::string_view command, const REDIRECTIONS& redirections) {
  const std::optional<std::string> line = redirected_command(*this, command, redirections);
  if (!line || line->find('\0') != std::string::npos) return false;
  return run_and_wait({"/bin/sh", "-c", *line});
}

bool POSIX_PROCESSES::run_shell() {
  const char* shell = std::getenv("SHELL");
  return run_and_wait({shell != nullptr && shell[0] == '/' ? shell : "/bin/sh"});
}

unsigned POSIX_PROCESSES::usable_processors() const {
#ifdef __linux__
  // The mask is asked for in sizes that double until it holds every processor the system has.
  for (int processors = 1024; processors <= (1 << 20); processors *= 2) {
    cpu_set_t* mask = CPU_ALLOC(processors);
    if (mask == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(processors);
    const int got = sched_getaffinity(0, size, mask);
    const int count = got == 0 ? CPU_COUNT_S(size, mask) : 0;
    CPU_FREE(mask);
    if (got == 0) return static_cast<unsigned>(std::max(count, 1));
    if (errno != EINVAL) break;
  }
#endif
  return static_cast<unsigned>(std::max<long>(sysconf(_SC_NPROCESSORS_ONLN), 1));
}

}  // namespace tazel
