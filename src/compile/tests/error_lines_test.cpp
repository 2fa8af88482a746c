// The reading of compiler output lines: the four error formats in their order, and noise.
#include "compile/error_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tazel {
namespace {

struct PARSE_CASE {
  std::string line;
  std::optional<ERROR_LOCATION> expected;
};

ERROR_LOCATION at(std::string file, int32_t row, int32_t col, std::string message) {
  return {.file = std::move(file), .row = row, .col = col, .message = std::move(message)};
}

TEST(ParseErrorLine, ReadsTheFormatsInTheirOrder) {
  const std::vector<PARSE_CASE> cases = {
      // File and number followed by a closing character.
      {"main.cpp(12) : error 42\r\n", at("main.cpp", 11, 0, "error 42")},
      {"main.cpp(12,5) : error 42\r\n", at("main.cpp", 11, 4, "error 42")},
      {"main.cpp(12,0) : error 42\r\n", at("main.cpp", 11, 0, "error 42")},
      {"main.cpp(12,5): error\n", at("main.cpp", 11, 4, "error")},
      {"main.cpp(12): :: last\n", at("main.cpp", 11, 0, "last")},
      {"main.cpp:12: error x\n", at("main.cpp", 11, 0, "error x")},
      {"main.cpp:12,3: error x\n", at("main.cpp", 11, 2, "error x")},
      {"main.cpp:12: error x", at("main.cpp", 11, 0, "error x")},
      // A drive letter stays in the name.
      {"d:\\work\\main.cpp(7) : warning\r\n", at("d:\\work\\main.cpp", 6, 0, "warning")},
      {"d:main.c:7: x\n", at("d:main.c", 6, 0, "x")},
      // Fields apart by two blanks.
      {"main.cpp  12  error message\r\n", at("main.cpp", 11, 0, "error message")},
      {"a  1  m\n", at("a", 0, 0, "m")},
      {"dir name\\a.c  3  x\n", at("dir name\\a.c", 2, 0, "x")},
      // The place in parentheses inside the message.
      {"error C2065 (line 12, file main.cpp) undeclared\r\n",
       at("main.cpp", 11, 0, "error C2065 undeclared")},
      {"warning (line 3: file d:\\a b.c) more text\n", at("d:\\a b.c", 2, 0, "warning more text")},
      // Row and column as POSIX compilers print them: errors, warnings and notes alike.
      {"main.cpp:12:5: error: 'x' was not declared in this scope\n",
       at("main.cpp", 11, 4, "error: 'x' was not declared in this scope")},
      {"src/lib/a.cpp:3:10: warning: unused variable 'y' [-Wunused-variable]\n",
       at("src/lib/a.cpp", 2, 9, "warning: unused variable 'y' [-Wunused-variable]")},
      {"/home/u/p/main.cpp:4:1: note: declared here\n",
       at("/home/u/p/main.cpp", 3, 0, "note: declared here")},
      {"c:\\src\\a.c:3:4: error: x\r\n", at("c:\\src\\a.c", 2, 3, "error: x")},
      {"it's a (b).cpp:2:1: error: y\n", at("it's a (b).cpp", 1, 0, "error: y")},
      // A number too long for a row is the last row there can be.
      {"a.c(99999999999) : e\n", at("a.c", INT32_MAX - 1, 0, "e")},
  };
  for (const PARSE_CASE& c : cases) {
    EXPECT_EQ(parse_error_line(c.line), c.expected) << c.line;
  }
}

TEST(ParseErrorLine, RowZeroIsNoPlaceInAnyFormat) {
  for (const std::string line :
       {"main.cpp(0) : error\n", "main.cpp(0,5) : error\n", "main.cpp:0: error\n",
        "main.cpp  0  error\n", "error (line 0, file main.cpp) x\n", "main.cpp:0:5: error: x\n"}) {
    EXPECT_EQ(parse_error_line(line), std::nullopt) << line;
  }
}

TEST(ParseErrorLine, LinesThatLookCloseAreNoErrors) {
  for (const std::string line : {
           // Format 1: no closing character, a column that is no number, nothing after it.
           "main.cpp(12\n",
           "main.cpp(12x) : error\n",
           "main.cpp(12,x) : error\n",
           "main.cpp(12,5, : error\n",
           "main.cpp(12)\n",
           "main.cpp(12)error\n",
           "main.cpp(12) : \r\n",
           "main.cpp:12: \n",
           "main.cpp:12",
           "no place at all\n",
           "",
           // Format 2: two blanks in the message end the number field there; a leading blank.
           "main.cpp  12  two  blanks\n",
           " main.cpp  12  message\n",
           "main.cpp  1x  message\n",
           // Format 3: no file part, no closing parenthesis, nothing after it.
           "error (line 12) x\n",
           "error (line 12, file main.cpp\n",
           "error (line 12, file main.cpp)\n",
           "error (line 12, file main.cpp)x\n",
           "error (line 12\n",
           // Format 4: only name:row:, no message, no colon after the column, no name.
           "main.cpp:1:\n",
           "main.cpp:12:5:\n",
           "main.cpp:12:5: \n",
           "main.cpp:12:5 error\n",
           ":12:5: error\n",
           // What compilers print around their errors.
           "main.cpp: In function 'int main()':\n",
           "In file included from main.cpp:1:\n",
           "In file included from /usr/include/stdio.h:27,\n",
           "                 from main.cpp:1:\n",
           "    3 |   foo();\n",
           "      |   ^~~\n",
           "collect2: error: ld returned 1 exit status\n",
           "make: *** [Makefile:2: all] Error 1\n",
       }) {
    EXPECT_EQ(parse_error_line(line), std::nullopt) << line;
  }
}

// A name that holds the text of an error form reads as that form first; the reading the
// compiler meant is found by the file being there.
TEST(ReadingOfFileThere, ANameHoldingAnErrorFormIsReadAsTheFileThatIsThere) {
  const struct {
    std::string line;
    std::vector<std::string> there;
    std::optional<ERROR_LOCATION> expected;
  } cases[] = {
      {"a.c:3:4: error: x\n", {"a.c"}, at("a.c", 2, 3, "error: x")},
      {"gone.c:3:4: error: x\n", {}, std::nullopt},
      {"not an error line\n", {"not an error line\n"}, std::nullopt},
      // The first reading wins when its file is there too.
      {"x(1) : y.c:5:2: e\n", {"x", "x(1) : y.c"}, at("x", 0, 0, "y.c:5:2: e")},
      {"x(1) : y.c:5:2: e\n", {"x(1) : y.c"}, at("x(1) : y.c", 4, 1, "e")},
      {"a(2) b.c:3:1: error: y\n", {"a(2) b.c"}, at("a(2) b.c", 2, 0, "error: y")},
      {"xy:1: y.c:5:2: error: z\n", {"xy:1: y.c"}, at("xy:1: y.c", 4, 1, "error: z")},
      {"a  1  b.c:2:1: error: w\n", {"a  1  b.c"}, at("a  1  b.c", 1, 0, "error: w")},
      {"m (line 3, file q) n.c:4:5: err\n",
       {"m (line 3, file q) n.c"},
       at("m (line 3, file q) n.c", 3, 4, "err")},
      {"e (line 3, file p) q.c) more\n", {"p) q.c"}, at("p) q.c", 2, 0, "e more")},
      {"a(4) : b.c(7) : warning\r\n", {"a(4) : b.c"}, at("a(4) : b.c", 6, 0, "warning")},
      {"one:2:3: two.c:4:5: m\n", {"one:2:3: two.c"}, at("one:2:3: two.c", 3, 4, "m")},
      {"a\rb.c:3:4: error: v\n", {"a\rb.c"}, at("a\rb.c", 2, 3, "error: v")},
  };
  for (const auto& c : cases) {
    const FILE_IS_THERE is_there = [&c](std::string_view name) {
      return std::find(c.there.begin(), c.there.end(), name) != c.there.end();
    };
    EXPECT_EQ(reading_of_file_there(c.line, is_there), c.expected) << c.line;
  }
}

struct NOISE_CASE {
  std::string line;
  int32_t row;
  bool noise;
};

TEST(IsNoise, BlanksEchoesBannersAndSummaries) {
  const std::vector<NOISE_CASE> cases = {
      {"", 7, true},
      {"  \t \r\n", 7, true},
      {"\r\n", 0, true},
      // The compiled file's name echoed, in any case, with blanks around it.
      {"main.cpp\r\n", 9, true},
      {"  MAIN.CPP \t\r\n", 9, true},
      {"compiling main.cpp\n", 9, true},
      {"main.cpp is fine\n", 9, false},
      {"ain.cpp\n", 9, false},
      // Banners count only in the first four lines.
      {"Microsoft (R) C/C++ Optimizing Compiler\r\n", 0, true},
      {"Microsoft (R) C/C++ Optimizing Compiler\r\n", 3, true},
      {"Microsoft (R) C/C++ Optimizing Compiler\r\n", 4, false},
      {"  Copyright (C) Microsoft Corporation.\r\n", 1, true},
      {"Copyright (C) Microsoft Corporation.\r\n", 4, false},
      {"PC-lint for C/C++ (NT) Vers. 9\n", 2, true},
      {"Setting environment for using Microsoft Visual Studio\n", 0, true},
      {"Setting environment for using Microsoft Visual Studio\n", 5, false},
      {"Microsoft\n", 0, false},
      // Fixed phrases anywhere.
      {"--- Module: other.c (C)\n", 40, true},
      {"--- Global Wrap-up\n", 40, true},
      {"lint: Successful completion, 0 messages produced\n", 40, true},
      {"--- Module:\n", 40, false},
      {"error: something\n", 40, false},
  };
  for (const NOISE_CASE& c : cases) {
    EXPECT_EQ(is_noise(c.line, c.row, "main.cpp"), c.noise) << c.line << " at " << c.row;
  }
}

TEST(IsNoise, AFileWithoutANameHasNoEcho) {
  EXPECT_FALSE(is_noise("anything\n", 9, ""));
  EXPECT_TRUE(is_noise(" \n", 9, ""));
}

}  // namespace
}  // namespace tazel
