#include "app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/tazel.h"

namespace tazel {

namespace {

// "+" and one or more digits.
bool is_line_option(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '+' &&
         std::all_of(argument.begin() + 1, argument.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

constexpr std::string_view USAGE =
    "usage: tazel [+LINE] [FILE]...\n"
    "       tazel --help | --version\n"
    "\n"
    "Edits the files named, each a name or a wildcard pattern. A name that does not\n"
    "exist yet, in a folder that does, is a new file that the first save creates.\n"
    "\n"
    "  +LINE      show the file named next at that line\n"
    "  -          edit what the standard input holds, as an unnamed file\n"
    "  --         end the options: every argument after it is a file name\n"
    "  --help     print this text and exit (--version: the version)\n"
    "\n"
    "Most used keys:\n"
    "  Ctrl+S        save                   Alt+X       quit\n"
    "  Ctrl+Z        undo                   Alt+G       go to line\n"
    "  Alt+S         find                   F6          replace\n"
    "  Shift+arrows  mark                   Ctrl+C/X/V  copy, cut, paste\n"
    "  Alt+N, Alt+P  next, previous file    Alt+E       open a file\n"
    "  F1            help: every key\n"
    "\n";

constexpr std::string_view EXIT_STATUSES =
    "Exit status: 0; 1 when memory ran out or no terminal opened; 2 bad option.\n";

}  // namespace

bool COMMAND_LINE::reads_standard_input() const {
  return std::any_of(files.begin(), files.end(),
                     [](const START_FILE& file) { return file.standard_input; });
}

COMMAND_LINE read_command_line(std::span<const std::string> arguments) {
  COMMAND_LINE command_line;
  bool options_ended = false;
  std::string line;
  for (const std::string& argument : arguments) {
    if (!options_ended) {
      if (argument == "--") {
        options_ended = true;
        continue;
      }
      if (argument == "-") {
        // The standard input can be read once.
        if (!command_line.reads_standard_input()) {
          command_line.files.push_back(
              {.name = "", .line = std::exchange(line, {}), .standard_input = true});
        }
        continue;
      }
      if (argument == "--help" || argument == "--version") {
        if (command_line.request == COMMAND_LINE_REQUEST::EDIT) {
          command_line.request =
              argument == "--help" ? COMMAND_LINE_REQUEST::HELP : COMMAND_LINE_REQUEST::VERSION;
        }
        continue;
      }
      if (is_line_option(argument)) {
        line = argument.substr(1);
        continue;
      }
      if (argument.starts_with('-')) {
        if (command_line.unknown_option.empty()) command_line.unknown_option = argument;
        continue;
      }
    }
    command_line.files.push_back({argument, std::exchange(line, {})});
  }
  if (!command_line.unknown_option.empty()) {
    command_line.request = COMMAND_LINE_REQUEST::UNKNOWN_OPTION;
  }
  return command_line;
}

std::string help_text(std::string_view settings_place) {
  std::string text(USAGE);
  text += "Settings are kept in:\n";
  for (std::size_t start = 0; start < settings_place.size();) {
    const std::size_t end = std::min(settings_place.find('\n', start), settings_place.size());
    text += "  " + std::string(settings_place.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return text + "\n" + std::string(EXIT_STATUSES);
}

std::string version_text() {
  return std::string(VERSION_BANNER) + "\n";
}

std::string unknown_option_text(std::string_view option) {
  return "tazel: unknown option " + std::string(option) +
         " (to edit a file of that name: tazel -- " + std::string(option) + ")\n";
}

std::optional<int> answer_request(const COMMAND_LINE& command_line,
                                  std::string_view settings_place) {
  std::string text;
  switch (command_line.request) {
    case COMMAND_LINE_REQUEST::EDIT:
      return std::nullopt;
    case COMMAND_LINE_REQUEST::UNKNOWN_OPTION: {
      text = unknown_option_text(command_line.unknown_option);
      (void)std::fwrite(text.data(), 1, text.size(), stderr);
      return EXIT_USAGE;
    }
    case COMMAND_LINE_REQUEST::HELP:
      text = help_text(settings_place);
      break;
    case COMMAND_LINE_REQUEST::VERSION:
      text = version_text();
      break;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tazel
