// The POSIX entry point: answers --help and --version, or takes the terminal over, builds the
// POSIX services and runs the editor. The terminal is handed back when `console` goes out of
// scope, before the farewell is written.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/tazel.h"
#include "platform/posix/posix_clipboard.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_processes.h"
#include "platform/posix/settings_file.h"
#include "platform/posix/terminal_console.h"

int main(int argc, char** argv) {
  using namespace tazel;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const COMMAND_LINE command_line = read_command_line(arguments);
  if (const std::optional<int> answered = answer_request(command_line, SETTINGS_PLACE)) {
    return *answered;
  }
  int exit_code = 0;
  int ending_signal = 0;
  std::vector<std::string> not_kept;
  {
    TERMINAL_CONSOLE console;
    if (!console.has_terminal()) {
      std::fprintf(stderr, "tazel: %s\n", console.refusal_reason().c_str());
      return 1;
    }
    POSIX_CLIPBOARD clipboard([&console](std::string_view bytes) { console.pass_through(bytes); },
                              CLIPBOARD_ENVIRONMENT::current());
    SETTINGS_FILE settings(settings_folder());
    POSIX_FILE_SYSTEM files;
    POSIX_PROCESSES processes;
    PLATFORM platform{console, clipboard, settings, files, processes};
    exit_code = run_tazel(platform, command_line.files, not_kept);
    ending_signal = console.ending_signal();
  }
  std::fputs(lost_work_notice(not_kept).c_str(), stderr);
  // Ended by a signal, with the changed files kept: the sender sees it end by that signal.
  if (ending_signal != 0) end_by_signal(ending_signal);
  if (exit_code == EXIT_INSUFFICIENT_MEMORY) {
    std::fputs(INSUFFICIENT_MEMORY_NOTICE.data(), stdout);
  }
  return exit_code;
}
