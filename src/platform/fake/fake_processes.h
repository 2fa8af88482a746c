// FAKE_PROCESSES stands in for the POSIX command processor in tests: it runs nothing, remembers
// every command line it was given, and lets a test play what a command does (a compiler writing
// its output, say).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/processes.h"
#include "platform/shell_quoting.h"

namespace tazel {

class FAKE_PROCESSES final : public PROCESSES {
 public:
  bool run_command(std::string_view command, const REDIRECTIONS& redirections) override {
    const std::optional<std::string> line = redirected_command(*this, command, redirections);
    if (!line) return false;
    commands.push_back(*line);
    if (can_run && on_run) on_run(redirections);
    return can_run;
  }
  bool run_shell() override {
    ++shells;
    if (can_run && in_shell) in_shell();
    return can_run;
  }
  std::string null_device() const override { return "/dev/null"; }
  std::optional<std::string> quote(std::string_view name) const override {
    return shell_quoted(name);
  }
  unsigned usable_processors() const override { return processors; }
  void give_back_free_memory() noexcept override { ++memory_given_back; }

  // Whether a command processor can be started at all.
  bool can_run = true;
  // What a command that runs does, with the files it was given.
  std::function<void(const REDIRECTIONS&)> on_run;
  // What the user does in the shell.
  std::function<void()> in_shell;
  std::vector<std::string> commands;
  int shells = 0;
  // Several, so that what runs on threads runs on threads in tests too.
  unsigned processors = 4;
  int memory_given_back = 0;
};

}  // namespace tazel
