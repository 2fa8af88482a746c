// The Windows entry point: answers --help and --version on the console as it stands (and
// refuses an unknown option), or reads the standard input for "-", takes the console over,
// builds the Windows services and runs the editor. The console is handed back when `console`
// goes out of scope, before the farewell is written. The arguments are taken in UTF-16 and
// turned into the console's code page, the one every name in the editor is in (the byte form
// of the command line would be in the ANSI code page).

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/tazel.h"
#include "files/loader.h"
#include "platform/win32/registry.h"
#include "platform/win32/standard_input.h"
#include "platform/win32/system_names.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"

namespace {

int run_editor(const tazel::COMMAND_LINE& command_line, std::vector<std::string>& not_kept) {
  using namespace tazel;
  WIN32_FILE_SYSTEM files;
  // Read before the console is taken over, as a slow writer is waited for.
  std::optional<STREAM_TEXT> standard_input;
  if (command_line.reads_standard_input()) {
    standard_input = load_stream(*standard_input_reader(), files.line_end());
  }
  WIN32_CONSOLE console;
  WIN32_CLIPBOARD clipboard;
  REGISTRY settings;
  WIN32_PROCESSES processes;
  PLATFORM platform{console, clipboard, settings, files, processes};
  return run_tazel(platform, command_line.files, standard_input ? &*standard_input : nullptr,
                   not_kept);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace tazel;
  int exit_code = 0;
  std::vector<std::string> not_kept;
  try {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(win32::editor_path(argv[i]));
    const COMMAND_LINE command_line = read_command_line(arguments);
    if (const std::optional<int> answered = answer_request(command_line, SETTINGS_PLACE)) {
      return *answered;
    }
    exit_code = run_editor(command_line, not_kept);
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
