// The real settings store, file system and processes of the system the tests run on, with the
// settings kept inside the test's own folder, and the parts of a case that depend on the system:
// the temporary folder and the stand-in compilers.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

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

// Makes the folder the one the temporary files of the runs that follow go to.
void use_temp_folder(const std::filesystem::path& folder);

// Writes into the folder a stand-in compiler, for one extension, that prints the output whatever
// it is asked to compile; returns the command line that runs it through this system's command
// processor.
std::string write_stand_in_compiler(const std::filesystem::path& folder,
                                    const std::string& extension, const std::string& output);

}  // namespace tazel::acceptance
