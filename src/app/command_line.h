// The COMMAND_LINE is what the arguments the editor was started with ask for: the usage text,
// the version, or the files to edit, each perhaps to be shown at a given line.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tazel {

// One argument naming a file (or a pattern) to open, as given.
struct START_FILE {
  std::string name;
  // The digits of a "+N" given before the name, the line to show first; empty when none was.
  std::string line{};
  friend bool operator==(const START_FILE&, const START_FILE&) = default;
};

enum class COMMAND_LINE_REQUEST { EDIT, HELP, VERSION };

struct COMMAND_LINE {
  COMMAND_LINE_REQUEST request = COMMAND_LINE_REQUEST::EDIT;
  std::vector<START_FILE> files;
};

// The arguments after the program's name. "--help" and "--version" ask for those texts (the
// first one given counts); "+N" (digits only) gives the line for the file named next; "--" ends
// the options, so every argument after it is a name. Any other argument is a name or pattern.
COMMAND_LINE read_command_line(std::span<const std::string> arguments);

// What --help prints: the usage, the most used keys, where the settings live (as the platform
// says, in lines of at most 76 characters) and the exit statuses.
std::string help_text(std::string_view settings_place);

// What --version prints: the version banner and a line feed.
std::string version_text();

// For --help and --version: writes their text to the standard output and returns the exit
// status (0, or 1 when the text could not be written); empty when the files are to be edited.
std::optional<int> answer_request(const COMMAND_LINE& command_line,
                                  std::string_view settings_place);

}  // namespace tazel
