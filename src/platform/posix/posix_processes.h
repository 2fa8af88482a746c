// The POSIX_PROCESSES run command lines through /bin/sh and the user's shell from $SHELL.
#pragma once

#include "platform/processes.h"

namespace tazel {

class POSIX_PROCESSES : public PROCESSES {
 public:
  bool run_command(std::string_view command, const REDIRECTIONS& redirections) override;
  bool run_shell() override;
  std::string null_device() const override { return "/dev/null"; }
  std::optional<std::string> quote(std::string_view file_name) const override;
  // From sched_getaffinity where the system has it.
  unsigned usable_processors() const override;
  // malloc_trim with the GNU C library; other allocators give their memory back themselves or
  // not at all.
  void give_back_free_memory() noexcept override;
};

}  // namespace tazel
