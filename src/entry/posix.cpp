// The POSIX entry point: answers --help and --version (and refuses an unknown option), or reads
// the standard input for "-", takes the terminal over, builds the POSIX services and runs the
// editor. The terminal is handed back when `console` goes out of scope, before the farewell is
// written.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/tazel.h"
#include "files/loader.h"
#include "platform/posix/posix_clipboard.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_processes.h"
#include "platform/posix/settings_file.h"
#include "platform/posix/standard_input.h"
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
    POSIX_FILE_SYSTEM files;
    // Read before the terminal is taken over: a slow writer is waited for on the user's screen
    // as it stands, and the keys then come from the terminal.
    std::optional<STREAM_TEXT> standard_input;
    if (command_line.reads_standard_input()) {
      standard_input = load_stream(*standard_input_reader(), files.line_end());
      put_terminal_on_standard_input();
    }
    TERMINAL_CONSOLE console;
    if (!console.has_terminal()) {
      std::fprintf(stderr, "tazel: %s\n", console.refusal_reason().c_str());
      return 1;
    }
    POSIX_CLIPBOARD clipboard([&console](std::string_view bytes) { console.pass_through(bytes); },
                              CLIPBOARD_ENVIRONMENT::current());
    SETTINGS_FILE settings(settings_folder());
    POSIX_PROCESSES processes;
    PLATFORM platform{console, clipboard, settings, files, processes};
    exit_code = run_tazel(platform, command_line.files, standard_input ? &*standard_input : nullptr,
                          not_kept);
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
