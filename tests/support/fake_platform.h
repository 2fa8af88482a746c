// A FAKE_PLATFORM is every platform service held in memory: a console of the given size played
// by a scripted user, a clipboard, a settings store, a file system, and processes that run
// nothing. One line gives a test a fresh set.
#pragma once

#include <string>

#include "boxes/colors.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_console.h"
#include "platform/fake/fake_file_system.h"
#include "platform/fake/fake_processes.h"
#include "platform/fake/fake_settings.h"
#include "platform/platform.h"

namespace tazel {

struct FAKE_PLATFORM {
  explicit FAKE_PLATFORM(int rows = 25, int cols = 80, PATH_SYNTAX syntax = native_syntax(),
                         std::string current_folder = native_folder("work"))
      : console(rows, cols, DEFAULT_COLOR), file_system(syntax, std::move(current_folder)) {}
  FAKE_PLATFORM(const FAKE_PLATFORM&) = delete;
  FAKE_PLATFORM& operator=(const FAKE_PLATFORM&) = delete;

  FAKE_CONSOLE console;
  FAKE_CLIPBOARD system_clipboard;
  FAKE_SETTINGS settings;
  FAKE_FILE_SYSTEM file_system;
  FAKE_PROCESSES processes;
  PLATFORM platform{console, system_clipboard, settings, file_system, processes};
};

}  // namespace tazel
