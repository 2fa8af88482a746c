// Reading the command line: the options terminal editors share, and every other argument a name.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tazel {
namespace {

using enum COMMAND_LINE_REQUEST;

TEST(CommandLine, ReadsOptionsAndNames) {
  struct CASE {
    const char* what;
    std::vector<std::string> arguments;
    COMMAND_LINE_REQUEST request;
    std::vector<START_FILE> files;
    std::string unknown_option = {};
  };
  const START_FILE standard_input{"", "", true};
  const CASE cases[] = {
      {"nothing", {}, EDIT, {}},
      {"names in order", {"a.txt", "*.c"}, EDIT, {{"a.txt"}, {"*.c"}}},
      {"a line for the next name only", {"+12", "a", "b"}, EDIT, {{"a", "12"}, {"b"}}},
      {"the last of two lines", {"+3", "+40", "a"}, EDIT, {{"a", "40"}}},
      {"a line with nothing after it", {"a", "+7"}, EDIT, {{"a"}}},
      {"a plus without digits is a name", {"+", "+x1", "+1x"}, EDIT, {{"+"}, {"+x1"}, {"+1x"}}},
      {"a dash alone is the standard input, read once",
       {"a", "-", "+3", "-", "b"},
       EDIT,
       {{"a"}, standard_input, {"b", "3"}}},
      {"a line for the standard input", {"+9", "-"}, EDIT, {{"", "9", true}}},
      {"other dashes are unknown options, the first one named",
       {"-h", "a", "--verbose"},
       UNKNOWN_OPTION,
       {{"a"}},
       "-h"},
      {"an unknown option outranks a request",
       {"--help", "--bogus"},
       UNKNOWN_OPTION,
       {},
       "--bogus"},
      {"after -- dashes are names", {"--", "-x", "-"}, EDIT, {{"-x"}, {"-"}}},
      {"help", {"--help"}, HELP, {}},
      {"version", {"--version"}, VERSION, {}},
      {"help among names", {"a", "--help", "b"}, HELP, {{"a"}, {"b"}}},
      {"the first request counts", {"--version", "--help"}, VERSION, {}},
      {"-- ends the options", {"--", "--help", "+5", "--"}, EDIT, {{"--help"}, {"+5"}, {"--"}}},
      {"a line given before --", {"+5", "--", "-x"}, EDIT, {{"-x", "5"}}},
  };
  for (const CASE& c : cases) {
    const COMMAND_LINE command_line = read_command_line(c.arguments);
    EXPECT_EQ(command_line.request, c.request) << c.what;
    EXPECT_EQ(command_line.files, c.files) << c.what;
    EXPECT_EQ(command_line.unknown_option, c.unknown_option) << c.what;
  }
}

TEST(CommandLine, HelpFitsATerminalAndSaysWhereTheSettingsAre) {
  const std::string help = help_text("the place of the settings,\nsecond line of it");
  EXPECT_TRUE(help.starts_with("usage: tazel [+LINE] [FILE]...\n")) << help;
  EXPECT_NE(help.find("Settings are kept in:\n  the place of the settings,\n  second line of it\n"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("Alt+X       quit"), std::string::npos) << help;
  EXPECT_NE(help.find("Exit status: 0; 1 when"), std::string::npos) << help;
  EXPECT_NE(help.find("\n  -          edit what the standard input holds"), std::string::npos)
      << help;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

TEST(CommandLine, AnUnknownOptionIsNamedWithTheWayToEditSuchAFile) {
  EXPECT_EQ(unknown_option_text("--bogus"),
            "tazel: unknown option --bogus (to edit a file of that name: tazel -- --bogus)\n");
}

TEST(CommandLine, VersionIsTheBanner) {
  EXPECT_EQ(version_text(), "tazel v4.00\n");
}

}  // namespace
}  // namespace tazel
