// A CHILD_PROCESS is a program started directly from an argument vector, without a shell, with
// chosen standard files; the clipboard helpers and the command processor are started this way.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tazel {

// File descriptors that become the child's standard input, output and error; -1 keeps the
// editor's own.
struct CHILD_FILES {
  int input = -1;
  int output = -1;
  int errors = -1;
};

class CHILD_PROCESS {
 public:
  // Starts the program named by argv[0] (a path: PATH is not searched). The child starts with
  // the default signal dispositions and an empty signal mask, whatever the editor set.
  static std::optional<CHILD_PROCESS> start(const std::vector<std::string>& argv,
                                            const CHILD_FILES& files);
  CHILD_PROCESS(CHILD_PROCESS&& other) noexcept;
  CHILD_PROCESS& operator=(CHILD_PROCESS&&) = delete;
  // A child still running is killed and reaped: no zombie is left behind.
  ~CHILD_PROCESS();

  // Waits however long it takes; the exit status, or empty when it was ended by a signal.
  std::optional<int> wait();
  // Waits until the child ends or an ending signal came (looked at when a signal comes and
  // every few milliseconds); false when the signal came first: the child is then left to run
  // and this object forgets it.
  bool wait_unless_ending();
  // Waits until the deadline, then kills the child; empty when it did not exit normally in time.
  std::optional<int> wait_until(std::chrono::steady_clock::time_point deadline);

 private:
  explicit CHILD_PROCESS(pid_t pid) : pid_(pid) {}
  std::optional<int> reaped(int status);
  pid_t pid_;
};

// The path of the program found under this name in the directories of a PATH value; empty
// when there is none that may be executed.
std::optional<std::string> find_program(std::string_view name, std::string_view path_variable);

}  // namespace tazel
