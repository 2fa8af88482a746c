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
  // "-": the text read from the standard input, in an unnamed file; name is empty.
  bool standard_input = false;
  friend bool operator==(const START_FILE&, const START_FILE&) = default;
};

enum class COMMAND_LINE_REQUEST { EDIT, HELP, VERSION, UNKNOWN_OPTION };

struct COMMAND_LINE {
  COMMAND_LINE_REQUEST request = COMMAND_LINE_REQUEST::EDIT;
  std::vector<START_FILE> files;
  // UNKNOWN_OPTION: the first argument that starts with "-" and is no option.
  std::string unknown_option{};
  // Whether "-" was given: the standard input is to be read before the editor starts.
  bool reads_standard_input() const;
};

// The exit status after an argument that is no option.
inline constexpr int EXIT_USAGE = 2;

// The arguments after the program's name. "--help" and "--version" ask for those texts (the
// first one given counts); "+N" (digits only) gives the line for the file named next; "-" is
// the standard input; "--" ends the options, so every argument after it is a name. Any other
// argument that starts with "-" is an unknown option, which outranks every request; any other
// is a name or pattern.
COMMAND_LINE read_command_line(std::span<const std::string> arguments);

// What --help prints: the usage, the most used keys, where the settings live (as the platform
// says, in lines of at most 76 characters) and the exit statuses.
std::string help_text(std::string_view settings_place);

// What an unknown option prints: one line that names it and how to edit a file of that name.
std::string unknown_option_text(std::string_view option);

// What --version prints: the version banner and a line feed.
std::string version_text();

// For --help and --version: writes their text to the standard output and returns the exit
// status (0, or 1 when the text could not be written); for an unknown option, one line on the
// standard error naming it, and EXIT_USAGE; empty when the files are to be edited.
std::optional<int> answer_request(const COMMAND_LINE& command_line,
                                  std::string_view settings_place);

}  // namespace tazel
