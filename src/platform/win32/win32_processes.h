// The WIN32_PROCESSES run command lines through the command processor named by COMSPEC (else
// cmd.exe from the PATH), with the console's cursor, input mode and colours kept around each,
// the redirections given as its standard handles, and "cmd.exe /T:3f" as the shell.
#pragma once

#include "platform/processes.h"

namespace tazel {

class WIN32_PROCESSES : public PROCESSES {
 public:
  bool run_command(std::string_view command, const REDIRECTIONS& redirections) override;
  bool run_shell() override;
  std::string null_device() const override { return "nul"; }
  // Between double quotes, the quoting of the command processor. A name holding a double quote
  // or a control byte cannot be quoted (nor can a Windows file have such a name), and neither
  // can one holding "%": between quotes too it names an environment variable to expand.
  std::optional<std::string> quote(std::string_view file_name) const override;
  // The processors of the process's affinity mask.
  unsigned usable_processors() const override;
  // The C library's heap gives its free blocks back.
  void give_back_free_memory() noexcept override;
};

}  // namespace tazel
