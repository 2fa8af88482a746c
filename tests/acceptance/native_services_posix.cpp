#include "native_services.h"

#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_processes.h"
#include "platform/posix/settings_file.h"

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

}  // namespace tazel::acceptance
