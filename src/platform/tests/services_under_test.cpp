#include "platform/tests/services_under_test.h"

#include <atomic>
#include <cstdlib>

#ifdef _WIN32
#include "platform/win32/registry.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_processes.h"
#include "platform/win32/windows_api.h"
#else
#include <unistd.h>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_processes.h"
#include "platform/posix/settings_file.h"
#endif

namespace tazel::testing {

namespace {

constexpr const char* ROLE_VARIABLE = "TAZEL_TEST_ROLE";

#ifdef _WIN32
std::string registry_key(std::string_view place) {
  return "software\\tazel-test\\" + std::string(place);
}

std::string this_program() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length);
}
#else
std::filesystem::path settings_root() {
  return std::filesystem::temp_directory_path() / "tazel-test-settings";
}

std::string this_program() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}
#endif

}  // namespace

#ifdef _WIN32
std::unique_ptr<SETTINGS_STORE> make_settings_store(std::string_view place) {
  return std::make_unique<REGISTRY>(registry_key(place));
}
void remove_settings_store(std::string_view place) {
  RegDeleteTreeA(HKEY_CURRENT_USER, registry_key(place).c_str());
}
std::unique_ptr<FILE_SYSTEM> make_file_system() {
  return std::make_unique<WIN32_FILE_SYSTEM>();
}
std::unique_ptr<PROCESSES> make_processes() {
  return std::make_unique<WIN32_PROCESSES>();
}

void set_environment(const std::string& name, const std::optional<std::string>& value) {
  SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}
std::optional<std::string> environment(const std::string& name) {
  char value[32768];
  const DWORD length = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return std::string(value, length);
}
#else
std::unique_ptr<SETTINGS_STORE> make_settings_store(std::string_view place) {
  return std::make_unique<SETTINGS_FILE>((settings_root() / place).string());
}
void remove_settings_store(std::string_view place) {
  std::filesystem::remove_all(settings_root() / place);
}
std::unique_ptr<FILE_SYSTEM> make_file_system() {
  return std::make_unique<POSIX_FILE_SYSTEM>();
}
std::unique_ptr<PROCESSES> make_processes() {
  return std::make_unique<POSIX_PROCESSES>();
}

void set_environment(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}
std::optional<std::string> environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}
#endif

ENVIRONMENT_SETTING::ENVIRONMENT_SETTING(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), old_(environment(name_)) {
  set_environment(name_, value);
}

ENVIRONMENT_SETTING::~ENVIRONMENT_SETTING() {
  set_environment(name_, old_);
}

SCRATCH_FOLDER::SCRATCH_FOLDER() {
  static std::atomic<int> count = 0;
#ifdef _WIN32
  const unsigned long process = GetCurrentProcessId();
#else
  const unsigned long process = static_cast<unsigned long>(getpid());
#endif
  // The long form: on Windows the temporary folder may be given by its 8.3 name.
  const std::filesystem::path base =
      std::filesystem::canonical(std::filesystem::temp_directory_path());
  path_ = base / ("tazel-scratch-" + std::to_string(process) + "-" + std::to_string(++count));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

SCRATCH_FOLDER::~SCRATCH_FOLDER() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string SCRATCH_FOLDER::operator/(std::string_view name) const {
  return (path_ / std::filesystem::path(name)).string();
}

bool in_child_role(std::string_view role) {
  return environment(ROLE_VARIABLE) == role;
}

bool run_as_child(PROCESSES& processes, std::string_view role, const REDIRECTIONS& redirections) {
  const ENVIRONMENT_SETTING role_setting(ROLE_VARIABLE, std::string(role));
  const std::string command =
      processes.quote(this_program()).value() + " --gtest_filter=" + std::string(role);
  return processes.run_command(command, redirections);
}

}  // namespace tazel::testing
