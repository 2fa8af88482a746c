#include "platform/posix/posix_processes.h"

#include <signal.h>

#include <cstdlib>

#include "platform/posix/child_process.h"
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

bool run_and_wait(const std::vector<std::string>& argv) {
  INTERRUPTS_IGNORED interrupts;
  std::optional<CHILD_PROCESS> child = CHILD_PROCESS::start(argv, {});
  if (!child) return false;
  child->wait();
  return true;
}

}  // namespace

std::optional<std::string> POSIX_PROCESSES::quote(std::string_view file_name) const {
  return shell_quoted(file_name);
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

}  // namespace tazel
