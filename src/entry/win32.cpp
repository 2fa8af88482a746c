// The Windows entry point: answers --help and --version on the console as it stands, or takes
// the console over, builds the Windows services and runs the editor. The console is handed back
// when `console` goes out of scope, before the farewell is written.

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/tazel.h"
#include "platform/win32/registry.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"

namespace {

int run_editor(const std::vector<tazel::START_FILE>& start_files,
               std::vector<std::string>& not_kept) {
  using namespace tazel;
  WIN32_CONSOLE console;
  WIN32_CLIPBOARD clipboard;
  REGISTRY settings;
  WIN32_FILE_SYSTEM files;
  WIN32_PROCESSES processes;
  PLATFORM platform{console, clipboard, settings, files, processes};
  return run_tazel(platform, start_files, not_kept);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tazel;
  int exit_code = 0;
  std::vector<std::string> not_kept;
  try {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const COMMAND_LINE command_line = read_command_line(arguments);
    if (const std::optional<int> answered = answer_request(command_line, SETTINGS_PLACE)) {
      return *answered;
    }
    exit_code = run_editor(command_line.files, not_kept);
  } catch (const std::bad_alloc&) {
    // Saving a very large screen buffer at take-over can exhaust the heap before the editor runs.
    exit_code = EXIT_INSUFFICIENT_MEMORY;
  }
  std::fputs(lost_work_notice(not_kept).c_str(), stderr);
  if (exit_code == EXIT_INSUFFICIENT_MEMORY) {
    std::fputs(INSUFFICIENT_MEMORY_NOTICE.data(), stdout);
  }
  return exit_code;
}
