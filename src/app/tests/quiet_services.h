// QUIET_SETTINGS and QUIET_PROCESSES stand in for the settings store and the command processor
// in tests of the whole editor that need neither: nothing is stored and nothing runs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/processes.h"
#include "platform/settings_store.h"

namespace tazel {

class QUIET_SETTINGS final : public SETTINGS_STORE {
 public:
  std::unique_ptr<SETTINGS_KEY> open(bool) override { return nullptr; }
};

class QUIET_PROCESSES final : public PROCESSES {
 public:
  bool run_command(std::string_view, const REDIRECTIONS&) override { return false; }
  bool run_shell() override { return false; }
  std::string null_device() const override { return "/dev/null"; }
  std::optional<std::string> quote(std::string_view) const override { return std::nullopt; }
};

}  // namespace tazel
