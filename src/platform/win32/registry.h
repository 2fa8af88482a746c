// The REGISTRY is the Windows settings store: one key under HKEY_CURRENT_USER, by default
// "software\tazel", whose values are REG_SZ texts and REG_DWORD numbers.
#pragma once

#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace tazel {

// Where the settings are, as the editor's usage text tells it.
inline constexpr std::string_view SETTINGS_PLACE =
    "the registry key HKEY_CURRENT_USER\\software\\tazel";

class REGISTRY : public SETTINGS_STORE {
 public:
  // The own folder is %APPDATA%\tazel unless one is given.
  explicit REGISTRY(std::string sub_key = "software\\tazel", std::string folder = {})
      : sub_key_(std::move(sub_key)), folder_(std::move(folder)) {}
  // Writable creates the key when it is missing. Null when the key cannot be opened.
  std::unique_ptr<SETTINGS_KEY> open(SETTINGS_ACCESS access) override;
  std::string own_folder(MISSING_FOLDER missing) override;

 private:
  std::string sub_key_;
  std::string folder_;
};

}  // namespace tazel
