// The Windows entry point: takes the console over first thing, builds the Windows services and
// runs the editor. The console is handed back when `console` goes out of scope, before the
// farewell is written.

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/tazel.h"
#include "platform/win32/registry.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"

namespace {

int run_editor(const std::vector<std::string>& file_names) {
  using namespace tazel;
  WIN32_CONSOLE console;
  WIN32_CLIPBOARD clipboard;
  REGISTRY settings;
  WIN32_FILE_SYSTEM files;
  WIN32_PROCESSES processes;
  PLATFORM platform{console, clipboard, settings, files, processes};
  return run_tazel(platform, file_names);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tazel;
  int exit_code = 0;
  try {
    const std::vector<std::string> file_names(argv + 1, argv + argc);
    exit_code = run_editor(file_names);
  } catch (const std::bad_alloc&) {
    // Saving a very large screen buffer at take-over can exhaust the heap before the editor runs.
    exit_code = EXIT_INSUFFICIENT_MEMORY;
  }
  if (exit_code == EXIT_INSUFFICIENT_MEMORY) {
    std::fputs(INSUFFICIENT_MEMORY_NOTICE.data(), stdout);
  }
  return exit_code;
}
