// PROCESSES runs outside commands through the system's command processor and waits for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tazel {

struct REDIRECTIONS {
  std::optional<std::string> output;
  std::optional<std::string> input;
  std::optional<std::string> errors;  // the same name as output sends both into one file
};

class PROCESSES {
 public:
  virtual ~PROCESSES() = default;
  // Runs the command line with the redirections and waits; false only when no command
  // processor could be started. The file names are quoted so that none can change the command.
  virtual bool run_command(std::string_view command, const REDIRECTIONS& redirections) = 0;
  // Runs the user's interactive shell in the current directory and waits for it.
  virtual bool run_shell() = 0;
  // The name of the empty input ("nul" on Windows, "/dev/null" on POSIX).
  virtual std::string null_device() const = 0;
  // The file name quoted for the command processor, so that no byte in it changes the command.
  virtual std::string quote(std::string_view file_name) const = 0;
};

}  // namespace tazel
