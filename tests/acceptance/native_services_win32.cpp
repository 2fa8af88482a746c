#include "native_services.h"

#include "platform/win32/registry.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"

namespace tazel::acceptance {

namespace {

struct WIN32_SERVICES final : NATIVE_SERVICES {
  // Each case keeps its settings under a key of its own, so that cases running side by side in
  // one wine prefix do not see each other's values.
  explicit WIN32_SERVICES(const std::filesystem::path& settings_dir)
      : registry("software\\tazel-test\\" + settings_dir.parent_path().filename().string()) {}
  SETTINGS_STORE& settings() override { return registry; }
  FILE_SYSTEM& files() override { return file_system; }
  PROCESSES& processes() override { return win32_processes; }

  REGISTRY registry;
  WIN32_FILE_SYSTEM file_system;
  WIN32_PROCESSES win32_processes;
};

}  // namespace

std::unique_ptr<NATIVE_SERVICES> make_native_services(const std::filesystem::path& settings_dir) {
  return std::make_unique<WIN32_SERVICES>(settings_dir);
}

}  // namespace tazel::acceptance
