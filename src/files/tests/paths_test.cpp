#include "files/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_file_system.h"

namespace tazel {
namespace {

struct CASE {
  std::string path;
  std::string expected;
};

// One machine of each kind, with a file, a directory, an 8.3 short name or a link, and names
// whose long form the code page cannot show.
struct PATHS_TEST : ::testing::Test {
  FAKE_FILE_SYSTEM windows{WINDOWS_SYNTAX, "C:\\Work\\Src"};
  FAKE_FILE_SYSTEM posix{POSIX_SYNTAX, "/home/u/src"};

  void SetUp() override {
    windows.add_file("C:\\Work\\Src\\main.c");
    windows.add_file("C:\\Work\\Src\\Long Name.txt");
    windows.add_alias("C:\\Work\\Src\\LONGNA~1.TXT", "C:\\Work\\Src\\Long Name.txt");
    windows.add_directory("C:\\Program Files");
    windows.add_alias("C:\\PROGRA~1", "C:\\Program Files");
    windows.add_file("C:\\Work\\Src\\caf?.txt");
    windows.add_alias("C:\\Work\\Src\\CAFE~1.TXT", "C:\\Work\\Src\\caf?.txt");
    windows.add_directory("C:\\Dir?");
    windows.add_alias("C:\\DIR~1", "C:\\Dir?");
    posix.add_file("/home/u/src/main.c");
    posix.add_alias("/home/u/link", "/home/u/src");
  }
};

template <typename F>
void check(const std::vector<CASE>& cases, F&& function) {
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(function(c.path), c.expected);
  }
}

TEST_F(PATHS_TEST, FullPathGivesOneNameForEverySpellingOfAWindowsFile) {
  check(
      {
          {"main.c", "c:\\Work\\Src\\main.c"},
          {"C:\\Work\\Src\\main.c", "c:\\Work\\Src\\main.c"},
          {"c:\\WORK\\src\\MAIN.C", "c:\\Work\\Src\\main.c"},
          {"..\\Src\\.\\main.c", "c:\\Work\\Src\\main.c"},
          {"LONGNA~1.TXT", "c:\\Work\\Src\\Long Name.txt"},
          // A new file: the long form of its directory, the name as typed.
          {"New.txt", "c:\\Work\\Src\\New.txt"},
          {"c:\\progra~1\\New.txt", "c:\\Program Files\\New.txt"},
          {"missing\\New.txt", "c:\\Work\\Src\\missing\\New.txt"},
          // A long form the code page cannot show is not used.
          {"CAFE~1.TXT", "c:\\Work\\Src\\CAFE~1.TXT"},
          {"C:\\DIR~1\\New.txt", "c:\\DIR~1\\New.txt"},
          {"", ""},
      },
      [&](const std::string& path) { return full_path(windows, path); });
}

TEST_F(PATHS_TEST, FullPathGivesOneNameForEverySpellingOfAPosixFile) {
  check(
      {
          {"main.c", "/home/u/src/main.c"},
          {"../src/./main.c", "/home/u/src/main.c"},
          {"/home/u/link/main.c", "/home/u/src/main.c"},
          {"/home/u/link/new.c", "/home/u/src/new.c"},
          {"/nowhere/new.c", "/nowhere/new.c"},
          // Case matters on POSIX, and there are no drive letters to lower-case.
          {"Main.c", "/home/u/src/Main.c"},
          {"C:", "/home/u/src/C:"},
      },
      [&](const std::string& path) { return full_path(posix, path); });
}

TEST_F(PATHS_TEST, FilePart) {
  check({{"c:\\Work\\Src\\main.c", "main.c"},
         {"c:\\Work\\Src", ""},
         {"c:\\Work\\Src\\", ""},
         {"c:main.c", "main.c"},
         {"main.c", "main.c"},
         {"a/b.c", "a/b.c"}},
        [&](const std::string& path) { return file_part(windows, path); });
  check({{"/home/u/src/main.c", "main.c"},
         {"/home/u/src", ""},
         {"/home/u/link", ""},
         {"main.c", "main.c"},
         {"a\\b.c", "a\\b.c"},
         {"c:main.c", "c:main.c"}},
        [&](const std::string& path) { return file_part(posix, path); });
}

TEST_F(PATHS_TEST, DirectoryOfKeepsOnlyTheRootsSeparator) {
  check({{"c:\\Work\\Src\\main.c", "c:\\Work\\Src"},
         {"c:\\main.c", "c:\\"},
         {"c:\\Work\\Src", "c:\\Work\\Src"},
         {"c:main.c", "c"},
         {"\\main.c", ""},
         {"main.c", "main.c"}},
        [&](const std::string& path) { return directory_of(windows, path); });
  check({{"/home/u/src/main.c", "/home/u/src"},
         {"/main.c", "/"},
         {"/home/u/src", "/home/u/src"},
         {"main.c", "main.c"},
         {"c:\\main.c", "c:\\main.c"}},
        [&](const std::string& path) { return directory_of(posix, path); });
}

TEST_F(PATHS_TEST, ExtensionOfComesOnlyFromTheFileName) {
  check({{"c:\\Work\\Src\\Main.C", "c"},
         {"a.tar.GZ", "gz"},
         {"c:\\Work\\v1.2\\readme", ""},
         {"c:name.txt", "txt"},
         {"c:\\x.d\\", ""},
         {"file.", ""},
         {"a/b.c/d", "c/d"}},
        [&](const std::string& path) { return extension_of(WINDOWS_SYNTAX, path); });
  check({{"/home/u/Main.C", "c"},
         {"/home/u/v1.2/readme", ""},
         {"/home/u/.bashrc", "bashrc"},
         {"a\\b.C", "c"},
         {"c:\\x.d\\y", "d\\y"}},
        [&](const std::string& path) { return extension_of(POSIX_SYNTAX, path); });
}

TEST_F(PATHS_TEST, DirectoryPrefixEndsWithTheLastSeparator) {
  check(
      {{"c:\\a\\b*", "c:\\a\\"},
       {"c:x", "c:"},
       {"x", ""},
       {"a/b", "a/"},
       {"c:\\a/b\\c/d", "c:\\a/b\\c/"}},
      [](const std::string& path) { return std::string(directory_prefix(WINDOWS_SYNTAX, path)); });
  check({{"/a/b", "/a/"}, {"a:b", ""}, {"a\\b", ""}, {"/", "/"}},
        [](const std::string& path) { return std::string(directory_prefix(POSIX_SYNTAX, path)); });
}

}  // namespace
}  // namespace tazel
