// The real settings store, file system and processes of the system the tests run on, with the
// settings kept inside the test's own folder.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/file_system.h"
#include "platform/processes.h"
#include "platform/settings_store.h"

namespace tazel::acceptance {

struct NATIVE_SERVICES {
  virtual ~NATIVE_SERVICES() = default;
  virtual SETTINGS_STORE& settings() = 0;
  virtual FILE_SYSTEM& files() = 0;
  virtual PROCESSES& processes() = 0;
};

std::unique_ptr<NATIVE_SERVICES> make_native_services(const std::filesystem::path& settings_dir);

}  // namespace tazel::acceptance
