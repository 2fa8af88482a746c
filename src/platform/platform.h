// The PLATFORM is every operating-system service the editor uses, handed down by the entry point.
#pragma once

#include "platform/clipboard.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/processes.h"
#include "platform/settings_store.h"

namespace tazel {

struct PLATFORM {
  CONSOLE& console;
  CLIPBOARD& clipboard;
  SETTINGS_STORE& settings;
  FILE_SYSTEM& file_system;
  PROCESSES& processes;
};

}  // namespace tazel
