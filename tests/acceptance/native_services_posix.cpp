#include "native_services.h"

#include <stdlib.h>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_processes.h"
#include "platform/posix/settings_file.h"
#include "support/file_bytes.h"

namespace tazel::acceptance {

namespace {

struct POSIX_SERVICES final : NATIVE_SERVICES {
  explicit POSIX_SERVICES(const std::filesystem::path& settings_dir)
      : settings_file(settings_dir.string()) {}
  SETTINGS_STORE& settings() override { return settings_file; }
  FILE_SYSTEM& files() override { return file_system; }
  PROCESSES& processes() override { return posix_processes; }

  SETTINGS_FILE settings_file;
  POSIX_FILE_SYSTEM file_system;
  POSIX_PROCESSES posix_processes;
};

}  // namespace

std::unique_ptr<NATIVE_SERVICES> make_native_services(const std::filesystem::path& settings_dir) {
  return std::make_unique<POSIX_SERVICES>(settings_dir);
}

void use_temp_folder(const std::filesystem::path& folder) {
  setenv("TMPDIR", folder.c_str(), 1);
}

// A shell script that prints the output kept in a file beside it; the name it is given, after
// the command, goes unused. (The case folders have no quote in their names.)
std::string write_stand_in_compiler(const std::filesystem::path& folder,
                                    const std::string& extension, const std::string& output) {
  const std::filesystem::path printed = folder / ("compiler-" + extension + ".out");
  const std::filesystem::path script = folder / ("compiler-" + extension + ".sh");
  write_file(printed, output);
  write_file(script, "cat '" + printed.string() + "'\n");
  return "sh '" + script.string() + "'";
}

}  // namespace tazel::acceptance
