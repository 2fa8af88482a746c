// The services of the system these tests run on, made the way the entry point makes them, and
// the scaffolding the tests need around them: scratch folders, environment variables and a
// second process.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/processes.h"
#include "platform/settings_store.h"
#include "support/file_bytes.h"

namespace tazel::testing {

// Tests are built for one system at a time; the expectations that differ name it.
#ifdef _WIN32
inline constexpr bool WINDOWS = true;
#else
inline constexpr bool WINDOWS = false;
#endif

// One service that a contract test runs on, the system's own or a fake: each test of the
// contract runs once for each.
template <class SERVICE, class... ARGUMENTS>
struct SERVICE_MAKER {
  std::string name;
  std::function<std::unique_ptr<SERVICE>(ARGUMENTS...)> make;
  friend void PrintTo(const SERVICE_MAKER& maker, std::ostream* out) { *out << maker.name; }
};
// Names each run of a contract test after its service.
inline constexpr auto SERVICE_NAME = [](const auto& info) { return info.param.name; };

// A store of its own for each test: a settings folder or a registry key of that name.
std::unique_ptr<SETTINGS_STORE> make_settings_store(std::string_view place);
// Removes what the store of that name holds.
void remove_settings_store(std::string_view place);
std::unique_ptr<FILE_SYSTEM> make_file_system();
std::unique_ptr<PROCESSES> make_processes();

// Sets (or, when empty, removes) a variable of this process's environment, which children get.
void set_environment(const std::string& name, const std::optional<std::string>& value);
std::optional<std::string> environment(const std::string& name);

// Sets an environment variable for as long as it lives, then puts the old value back.
class ENVIRONMENT_SETTING {
 public:
  ENVIRONMENT_SETTING(std::string name, const std::optional<std::string>& value);
  ~ENVIRONMENT_SETTING();
  ENVIRONMENT_SETTING(const ENVIRONMENT_SETTING&) = delete;
  ENVIRONMENT_SETTING& operator=(const ENVIRONMENT_SETTING&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A new empty folder, removed with everything in it at the end.
class SCRATCH_FOLDER {
 public:
  SCRATCH_FOLDER();
  ~SCRATCH_FOLDER();
  SCRATCH_FOLDER(const SCRATCH_FOLDER&) = delete;
  SCRATCH_FOLDER& operator=(const SCRATCH_FOLDER&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The path of a name inside, spelled as the system spells it.
  std::string operator/(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// The bytes 1 to 255: what a text value or the clipboard must carry unchanged.
inline std::string every_byte_but_nul() {
  std::string text;
  for (int byte = 1; byte < 256; ++byte) text += static_cast<char>(byte);
  return text;
}
// A test that runs only as the second process of another test: it is skipped unless this
// process was started by run_as_child for it.
bool in_child_role(std::string_view role);
// Runs this test program again as a second process, through the command processor, with only
// the test of that role selected; what run_command returned.
bool run_as_child(PROCESSES& processes, std::string_view role, const REDIRECTIONS& redirections);

}  // namespace tazel::testing
