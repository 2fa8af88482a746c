#include "app/settings_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tazel {
namespace {

TEST(SettingsRecords, BookmarksKeepPathsWithBlanksAndStopAtTheFirstBrokenRecord) {
  struct CASE {
    std::string text;
    std::vector<BOOKMARK_RECORD> records;
  };
  const std::vector<CASE> cases = {
      {"", {}},
      {"3 11 4 /home/u/my notes.txt\n", {{3, {11, 4}, "/home/u/my notes.txt"}}},
      // Only the one separator after the column goes; a second blank belongs to the path.
      {"0 1 2  lead\n", {{0, {1, 2}, " lead"}}},
      {"1 0 0 a\n2 5 6 b", {{1, {0, 0}, "a"}, {2, {5, 6}, "b"}}},
      // Numbers are found after any white space, line ends included.
      {"  7\n -1\t+3 c\n", {{7, {-1, 3}, "c"}}},
      // A broken record ends the reading; the records before it stay.
      {"1 0 0 a\nx 5 6 b\n2 0 0 c\n", {{1, {0, 0}, "a"}}},
      {"1 0 0 a\n2 5\n", {{1, {0, 0}, "a"}}},
      {"1 0 0 a\n2 99999999999 0 c\n", {{1, {0, 0}, "a"}}},
      // Numbers of 10 and more are read (the caller skips them).
      {"12 0 0 a\n", {{12, {0, 0}, "a"}}},
      // A record needs its blank: one whose line ends after the numbers, or after the blank,
      // has no path and sets nothing, and the next line is the next record.
      {"4 5 6\n7 1 2 b\n", {{7, {1, 2}, "b"}}},
      {"4 5 6 \n7 1 2 b\n", {{7, {1, 2}, "b"}}},
      // Any other byte there is damage.
      {"1 0 0 a\n4 5 6\tc\n7 1 2 b\n", {{1, {0, 0}, "a"}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_bookmarks(c.text), c.records);
  }
}

TEST(SettingsRecords, RecallRecordsReadBackAsTheyWereWritten) {
  const POSITION written{"/a b/c.txt", {12, 3}, {4, 0}};
  const std::vector<POSITION> read = parse_recall(recall_record(written) + "5 5 5\n");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].path, written.path);
  EXPECT_EQ(read[0].cursor, written.cursor);
  EXPECT_EQ(read[0].origin, written.origin);
}

TEST(SettingsRecords, ARecallRecordWithoutAPathLeavesTheNextLineItsOwnRecord) {
  const std::vector<POSITION> read = parse_recall("0 0 0 0\n1 2 3 4 /b\n");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].path, "/b");
  EXPECT_EQ(read[0].cursor, (CORD{1, 2}));
  EXPECT_EQ(read[0].origin, (CORD{3, 4}));
}

TEST(SettingsRecords, CompilersArePairsOfLinesUntilOneIsMissing) {
  EXPECT_EQ(parse_compilers(compiler_record("c", "gcc -c") + compiler_record("", "make") + "cpp"),
            (std::map<std::string, std::string>{{"c", "gcc -c"}, {"", "make"}}));
}

TEST(SettingsRecords, NamesAreLinesWithoutEmptyOnes) {
  EXPECT_EQ(parse_names("/a\n\n/b c\n/d"), (std::vector<std::string>{"/a", "/b c", "/d"}));
}

TEST(SettingsRecords, AWriterTakesOnlyWholeRecordsThatFitAStoredValue) {
  RECORD_WRITER writer;
  const std::string record(4000, 'r');
  writer.add(record);
  writer.add(record);
  writer.add(std::string(2000, 's'));  // would make 10000 bytes with no room for the NUL
  writer.add("t");                     // after a record that did not fit, nothing more
  EXPECT_EQ(writer.text(), record + record);
  EXPECT_LE(writer.text().size() + 1, SETTINGS_VALUE_LIMIT);
}

}  // namespace
}  // namespace tazel
