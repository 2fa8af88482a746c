#include "platform/posix/posix_processes.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/posix/child_process.h"
#include "platform/posix/ending_signal.h"
#include "platform/shell_quoting.h"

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

// A signal that asks the editor to end does not wait for the command: the editor keeps its
// changed files at once, and the command goes on as it may.
bool run_and_wait(const std::vector<std::string>& argv) {
  INTERRUPTS_IGNORED interrupts;
  if (noted_ending_signal() != 0) return true;
  std::optional<CHILD_PROCESS> child = CHILD_PROCESS::start(argv, {});
  if (!child) return false;
  child->wait_unless_ending();
  return true;
}

// The redirections apply to the command line as one group, so that every command of a line such
// as "cat notes; cc -c" writes into the files and none to the terminal. The group closes on a line
// of its own: a comment or a trailing "&" in the command cannot swallow or break it.
std::string as_group(std::string_view command) {
  std::string group = "{ ";
  group.append(command).append("\n}");
  return group;
}

}  // namespace

std::optional<std::string> POSIX_PROCESSES::quote(std::string_view file_name) const {
  return shell_quoted(file_name);
}

bool POSIX_PROCESSES::run_command(std::string_view command, const REDIRECTIONS& redirections) {
  const bool redirected = redirections.input || redirections.output || redirections.errors;
  const std::optional<std::string> line = redirected_command(
      *this, redirected ? as_group(command) : std::string(command), redirections);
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

void POSIX_PROCESSES::give_back_free_memory() noexcept {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace tazel
