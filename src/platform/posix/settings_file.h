// The SETTINGS_FILE is the POSIX settings store: one file of named texts and numbers, by default
// ~/.config/tazel/settings, replaced as a whole whenever a writable key is closed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/settings_store.h"

namespace tazel {

using SETTINGS_VALUE = std::variant<std::string, uint32_t>;
using SETTINGS_VALUES = std::map<std::string, SETTINGS_VALUE, std::less<>>;

// The file's form: a header line, then per value a line "t <name length> <text length>" or
// "n <name length> <number>", then the name's and the text's bytes, then a line feed. Lengths
// let every byte stand for itself; nothing is escaped.
std::string format_settings(const SETTINGS_VALUES& values);
// Empty when the text is not wholly in that form: a damaged file holds no values.
std::optional<SETTINGS_VALUES> parse_settings(std::string_view text);

// The folder of the settings file: $TAZEL_CONFIG_DIR, else $XDG_CONFIG_HOME/tazel, else
// $HOME/.config/tazel (relative values are ignored, as the XDG rules say); empty when none.
std::string settings_folder();

// Where the settings file is, as the editor's usage text tells it.
inline constexpr std::string_view SETTINGS_PLACE =
    "$TAZEL_CONFIG_DIR/settings, else $XDG_CONFIG_HOME/tazel/settings,\n"
    "else ~/.config/tazel/settings";

class SETTINGS_FILE : public SETTINGS_STORE {
 public:
  explicit SETTINGS_FILE(std::string folder) : folder_(std::move(folder)) {}
  // Read-only: null when the file cannot be read. Writable: the folder is made when missing
  // (null when it cannot be); the values written replace those of the same names.
  std::unique_ptr<SETTINGS_KEY> open(SETTINGS_ACCESS access) override;
  // The settings file's folder.
  std::string own_folder(MISSING_FOLDER missing) override;

 private:
  std::string folder_;
};

}  // namespace tazel
