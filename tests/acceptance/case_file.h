// A CASE_FILE is one headless acceptance test as written in tests/acceptance/cases: the screen
// size, the files to start with, the command line, then steps of keys and expectations.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tazel::acceptance {

struct STEP {
  enum KIND {
    KEYS,               // argument: a key sequence ("Right "abc" Enter")
    RESIZE,             // rows, cols
    EXPECT_SCREEN,      // lines: the rows, each framed by '|'
    EXPECT_COLORS,      // lines: one legend letter per cell
    EXPECT_CURSOR,      // rows: row, cols: column
    EXPECT_TITLE,       // argument: the title
    EXPECT_FILE,        // path, argument: the contents; absent when the file must not exist
    EXPECT_EXIT,        // rows: the exit code
    REMOVE,             // path: a file or folder taken away, with everything in it
    CLIPBOARD,          // argument: what another program now put on the system clipboard
    EXPECT_CLIPBOARD,   // argument: the system clipboard's text
    EXPECT_SETTING,     // path: the value's name; value: its text or number, absent when none
    EXPECT_TEMP_FILES,  // rows: how many files the temporary folder holds
  };
  KIND kind = KEYS;
  int line = 0;  // where the step starts in the case file
  std::string path;
  std::optional<std::string> argument;
  std::optional<std::variant<std::string, uint32_t>> value;
  std::vector<std::string> lines;
  int rows = 0;
  int cols = 0;
  // Where the expected lines sit in the case file, so that --update can rewrite them.
  int first_line = 0;
  int line_count = 0;
};

struct CASE_FILE {
  std::string name;
  int rows = 0;
  int cols = 0;
  // name -> contents, made before the run; a name may lead through folders, which are made too
  std::map<std::string, std::string> files;
  // name -> text or number, stored before the run as an earlier run would have left it
  std::map<std::string, std::variant<std::string, uint32_t>> settings;
  // extension -> what a stand-in compiler set for that extension prints, whatever it compiles
  std::map<std::string, std::string> compilers;
  std::vector<std::string> arguments;
  std::map<char, unsigned> legend;  // colour letter -> attribute
  // screen byte -> the text that stands for it in expected screens ("glyphs ─=C4 │=B3"), so that
  // frames read as frames
  std::map<unsigned char, std::string> glyphs;
  std::vector<STEP> steps;
  std::vector<std::string> text;  // the file's lines, for --update
};

// Reads a case; on a syntax error, returns empty and sets error to "file:line: what".
std::optional<CASE_FILE> read_case_file(const std::string& path, std::string& error);

}  // namespace tazel::acceptance
