#include "native_services.h"

#include "platform/win32/registry.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/windows_api.h"
#include "support/file_bytes.h"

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

namespace {

// Between double quotes, as the command processor takes a name.
std::string quoted(const std::filesystem::path& path) {
  std::string text(1, '"');
  text.append(path.string()).push_back('"');
  return text;
}

}  // namespace

void use_temp_folder(const std::filesystem::path& folder) {
  SetEnvironmentVariableA("TMP", folder.string().c_str());
}

// A batch file that types the output kept in a file beside it, run by the command processor;
// the name it is given, after the command, goes unused.
std::string write_stand_in_compiler(const std::filesystem::path& folder,
                                    const std::string& extension, const std::string& output) {
  const std::filesystem::path printed = folder / ("compiler-" + extension + ".out");
  const std::filesystem::path script = folder / ("compiler-" + extension + ".bat");
  write_file(printed, output);
  write_file(script, "@type " + quoted(printed) + "\r\n");
  return quoted(script);
}

}  // namespace tazel::acceptance
