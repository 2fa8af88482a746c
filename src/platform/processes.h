// PROCESSES runs outside commands through the system's command processor and waits for them,
// tells how many processors this process may use, and hands the memory it freed back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tazel {

struct REDIRECTIONS {
  std::optional<std::string> output = std::nullopt;
  std::optional<std::string> input = std::nullopt;
  std::optional<std::string> errors = std::nullopt;  // the same name as output: one file for both
};

class PROCESSES {
 public:
  virtual ~PROCESSES() = default;
  // Runs the command line with the redirections, which hold for every command the line runs
  // (nothing it prints reaches the console), and waits; the command's exit status is not
  // looked at. False when no command processor could be started, and when a redirection name
  // cannot be quoted safely (nothing is run then).
  virtual bool run_command(std::string_view command, const REDIRECTIONS& redirections) = 0;
  // Runs the user's interactive shell in the current directory and waits for it.
  virtual bool run_shell() = 0;
  // The name of the empty input ("nul" on Windows, "/dev/null" on POSIX).
  virtual std::string null_device() const = 0;
  // The file name quoted for the command processor, so that no byte in it changes the command;
  // empty when this system's quoting cannot hold the name.
  virtual std::optional<std::string> quote(std::string_view file_name) const = 0;
  // The processors this process may run on (its affinity, which a user can narrow), at least 1:
  // the most threads that help a long job.
  virtual unsigned usable_processors() const = 0;
  // Hands the memory the allocator keeps free, after much was freed, back to the system where
  // the allocator can do so; else nothing.
  virtual void give_back_free_memory() noexcept = 0;
};

// The command line that run_command hands to the command processor: the command, then the
// input, output and error redirections in this order, each name quoted; errors into the output
// file become " 2>&1". Empty when a name cannot be quoted.
inline std::optional<std::string> redirected_command(const PROCESSES& processes,
                                                     std::string_view command,
                                                     const REDIRECTIONS& redirections) {
  std::string line(command);
  const auto append = [&](std::string_view redirection, const std::string& name) {
    const std::optional<std::string> quoted = processes.quote(name);
    if (quoted) line.append(redirection).append(*quoted);
    return quoted.has_value();
  };
  if (redirections.input && !append(" <", *redirections.input)) return std::nullopt;
  if (redirections.output && !append(" >", *redirections.output)) return std::nullopt;
  if (redirections.errors) {
    if (redirections.output == redirections.errors) {
      line += " 2>&1";
    } else if (!append(" 2>", *redirections.errors)) {
      return std::nullopt;
    }
  }
  return line;
}

}  // namespace tazel
