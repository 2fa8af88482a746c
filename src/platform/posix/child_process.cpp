#include "platform/posix/child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/posix/ending_signal.h"

extern char** environ;

namespace tazel {

namespace {

// Dispositions that survive exec when ignored; the child must get them back at their defaults
// (a compiler that ignores SIGPIPE or SIGINT would misbehave).
constexpr int RESET_SIGNALS[] = {SIGPIPE, SIGINT,  SIGQUIT, SIGTERM, SIGHUP,  SIGCHLD,  SIGTSTP,
                                 SIGTTIN, SIGTTOU, SIGALRM, SIGUSR1, SIGUSR2, SIGWINCH, SIGXFSZ};

struct SPAWN_SETUP {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SPAWN_SETUP() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SPAWN_SETUP() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SPAWN_SETUP(const SPAWN_SETUP&) = delete;
  SPAWN_SETUP& operator=(const SPAWN_SETUP&) = delete;
};

}  // namespace

std::optional<CHILD_PROCESS> CHILD_PROCESS::start(const std::vector<std::string>& argv,
                                                  const CHILD_FILES& files) {
  if (argv.empty()) return std::nullopt;
  SPAWN_SETUP setup;
  const int targets[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[] = {files.input, files.output, files.errors};
  for (int i = 0; i < 3; ++i) {
    if (sources[i] >= 0 &&
        posix_spawn_file_actions_adddup2(&setup.actions, sources[i], targets[i]) != 0) {
      return std::nullopt;
    }
  }
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal_number : RESET_SIGNALS) sigaddset(&defaults, signal_number);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &empty);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, arguments[0], &setup.actions, &setup.attributes, arguments.data(),
                  environ) != 0) {
    return std::nullopt;
  }
  return CHILD_PROCESS(pid);
}

CHILD_PROCESS::CHILD_PROCESS(CHILD_PROCESS&& other) noexcept : pid_(other.pid_) {
  other.pid_ = -1;
}

CHILD_PROCESS::~CHILD_PROCESS() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  wait();
}

std::optional<int> CHILD_PROCESS::reaped(int status) {
  pid_ = -1;
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

std::optional<int> CHILD_PROCESS::wait() {
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) {
      pid_ = -1;
      return std::nullopt;
    }
  }
  return reaped(status);
}

bool CHILD_PROCESS::wait_unless_ending() {
  while (pid_ > 0) {
    if (noted_ending_signal() != 0) {
      pid_ = -1;
      return false;
    }
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno != EINTR)) {
      pid_ = -1;
      return true;
    }
    // Cut short by the signal itself; polled, since a wait for the child alone could begin
    // just after the signal and then last as long as the child.
    (void)poll(nullptr, 0, 20);
  }
  return true;
}

std::optional<int> CHILD_PROCESS::wait_until(std::chrono::steady_clock::time_point deadline) {
  // Polled: a SIGCHLD handler would be process-wide state, and these children end quickly.
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) return reaped(status);
    if (done < 0 && errno != EINTR) {
      pid_ = -1;
      return std::nullopt;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      wait();
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

std::optional<std::string> find_program(std::string_view name, std::string_view path_variable) {
  std::size_t start = 0;
  while (start <= path_variable.size()) {
    std::size_t end = path_variable.find(':', start);
    if (end == std::string_view::npos) end = path_variable.size();
    // An empty entry means the current directory; a helper is never taken from there.
    const std::string_view directory = path_variable.substr(start, end - start);
    if (!directory.empty() && directory[0] == '/') {
      std::string candidate(directory);
      candidate += '/';
      candidate += name;
      struct stat status;
      if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
          access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace tazel
