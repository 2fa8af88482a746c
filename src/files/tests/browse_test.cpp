#include "files/browse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/paths.h"
#include "support/test_world.h"

namespace tazel {
namespace {

TEST(BROWSE, ListsFoldersFirstThenFilesWithLettersFoldedAndTiesInTheirOrder) {
  struct CASE {
    char separator;
    std::vector<std::string> names;
    std::vector<std::string> sorted;
  };
  const std::vector<CASE> cases = {
      {'\\', {"readme.txt", "Src\\", "a.c", "lib\\"}, {"lib\\", "Src\\", "a.c", "readme.txt"}},
      {'/', {"b", "B", "a/", "ab", "a"}, {"a/", "a", "ab", "b", "B"}},
      // Bytes above 127 fold to nothing and sort after the ASCII letters.
      {'/', {"\xE9t\xE9", "zed", "Zed"}, {"zed", "Zed", "\xE9t\xE9"}},
  };
  for (CASE c : cases) {
    sort_for_list(c.names, c.separator);
    EXPECT_EQ(c.names, c.sorted);
  }
}

TEST(BROWSE, TabCompletesTheOnlyMatchInPlaceAndDoesNothingWithoutOne) {
  TEST_WORLD world;
  world.write("notes.txt", "n\n");
  world.file_system.change_directory(world.dir);
  EBUF parent(world.file_context, "");
  for (const auto& [typed, field] :
       std::vector<std::pair<std::string, std::string>>{{"no", "notes.txt"}, {"zz", "zz"}}) {
    BROWSE box(world.file_context, "file: ", parent);
    world.type({typed, "Tab", "Enter"});
    HISTORY history;
    EXPECT_EQ(prompt_line(box, history), field);
  }
}

// Windows takes "/" as a separator too: what Tab completes stays in the folder typed.
TEST(BROWSE, TabKeepsAFolderTypedWithASlashOnWindows) {
  TEST_WORLD world(25, 80, WINDOWS_SYNTAX, "c:\\work");
  world.file_system.add_directory("c:\\work\\sub");
  world.file_system.add_file("c:\\work\\sub\\myfile.txt", "in sub\n");
  world.file_system.add_file("c:\\work\\myother.txt", "not in sub\n");
  EBUF parent(world.file_context, "");
  for (const auto& [typed, field] : std::vector<std::pair<std::string, std::string>>{
           {"sub/my", "sub/myfile.txt"}, {"c:/work/sub/m", "c:/work/sub/myfile.txt"}}) {
    BROWSE box(world.file_context, "file: ", parent);
    world.type({typed, "Tab", "Enter"});
    HISTORY history;
    EXPECT_EQ(prompt_line(box, history), field);
  }
}

TEST(BROWSE, AHomeFolderStandsForATildeWhereTheSystemHasOne) {
  TEST_WORLD world(25, 80, POSIX_SYNTAX, "/work");
  EXPECT_EQ(with_home_folder(world.file_system, "~/a.txt"), "~/a.txt") << "no home folder";
  world.file_system.home = "/home/user";
  EXPECT_EQ(with_home_folder(world.file_system, "~/a.txt"), "/home/user/a.txt");
  EXPECT_EQ(with_home_folder(world.file_system, "a/~/b"), "a/~/b");
}

}  // namespace
}  // namespace tazel
