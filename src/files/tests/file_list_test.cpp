#include "files/file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boxes/edit_box.h"
#include "support/numbered_rows.h"
#include "support/test_world.h"

namespace tazel {
namespace {

std::string rows_of(const BUFFER& buffer) {
  std::string text;
  for (int32_t row = 0; row < buffer.rows.size(); ++row) text += buffer.rows[row];
  return text;
}

TEST(OPEN_FILE, ReadsTheFileUnderItsFullNameAndMakesItCurrent) {
  TEST_WORLD world;
  world.write("a.txt", "one\ntwo");
  world.file_system.change_directory(world.dir);
  ASSERT_TRUE(open_file(world.file_list, "a.txt"));
  ASSERT_EQ(world.file_list.size(), 1u);
  EBUF& buffer = world.current();
  EXPECT_EQ(buffer.name, world.path("a.txt"));
  EXPECT_EQ(rows_of(buffer), "one\ntwo");
  EXPECT_FALSE(buffer.is_new);
  EXPECT_EQ(buffer.eol, "\n");
}

TEST(OPEN_FILE, AnOpenFileIsOnlySwitchedToNeverReadAgain) {
  TEST_WORLD world;
  world.write("a.txt", "disk\n");
  world.write("b.txt", "other\n");
  EBUF& a = world.open("a.txt");
  type_text(a, "edit ");
  world.open("b.txt");
  world.write("a.txt", "changed on disk meanwhile\n");

  const std::string sep(1, world.file_system.syntax().separator);
  const std::string leaf = std::filesystem::path(world.dir).filename().string();
  const std::string spellings[] = {world.path("a.txt"), world.dir + sep + "." + sep + "a.txt",
                                   world.dir + sep + ".." + sep + leaf + sep + "a.txt"};
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    world.file_list.set_current(1);
    EXPECT_TRUE(open_file(world.file_list, spelling));
    EXPECT_EQ(world.file_list.size(), 2u);
    EXPECT_EQ(&world.current(), &a);
    EXPECT_EQ(rows_of(a), "edit disk\n");
    EXPECT_NE(a.changes, 0);
  }
}

TEST(OPEN_FILE, AFileThatCannotBeReadStaysAsANewEmptyFile) {
  TEST_WORLD world;
  world.write("a.txt", "a\n");
  world.open("a.txt");
  EXPECT_FALSE(open_file(world.file_list, world.path("missing.txt")));
  ASSERT_EQ(world.file_list.size(), 2u);
  EXPECT_EQ(world.file_list.current_index(), 1u);
  EXPECT_EQ(world.current().name, world.path("missing.txt"));
  EXPECT_TRUE(world.current().is_new);
  EXPECT_EQ(world.current().rows.size(), 0);
}

TEST(POSITION_MEMORY, AReopenedFileShowsWhereItWasLeft) {
  TEST_WORLD world;
  world.write("a.txt", numbered_rows(100));
  EBUF& first = world.open("a.txt");
  first.cursor = {50, 3};
  first.origin = {40, 2};
  world.file_list.close(0);
  ASSERT_EQ(world.position_memory.records.size(), 1u);

  EBUF& again = world.open("a.txt");
  EXPECT_EQ(again.cursor, (CORD{50, 3}));
  EXPECT_EQ(again.origin, (CORD{40, 2}));
}

TEST(POSITION_MEMORY, IsNotUsedWhenTheRememberedRowIsOutOfReach) {
  struct CASE {
    int rows_now;
    CORD expected;
  };
  // Row 50 must still be there: 50 terminated rows end with an empty row 50. A row within a
  // screenful below the end is not enough, as its view would show no text.
  for (const CASE& c : {CASE{100, {50, 3}}, CASE{50, {50, 3}}, CASE{49, {0, 0}}, CASE{26, {0, 0}},
                        CASE{0, {0, 0}}}) {
    SCOPED_TRACE(c.rows_now);
    TEST_WORLD world;
    world.position_memory.remember({world.path("a.txt"), {50, 3}, {40, 0}});
    world.write("a.txt", numbered_rows(c.rows_now));
    EXPECT_EQ(world.open("a.txt").cursor, c.expected);
  }
  // Nor is a record with a place before the start (once records come from saved settings).
  TEST_WORLD world;
  world.position_memory.remember({world.path("a.txt"), {-5, 3}, {-9, 0}});
  world.write("a.txt", numbered_rows(100));
  EXPECT_EQ(world.open("a.txt").cursor, (CORD{0, 0}));
}

TEST(POSITION_MEMORY, KeepsOneRecordPerFileNewestFirstAndNoneForNewFiles) {
  TEST_WORLD world;
  world.write("a.txt", numbered_rows(10));
  world.write("b.txt", numbered_rows(10));
  EBUF& a = world.open("a.txt");
  a.cursor = {1, 0};
  world.file_list.remember_position(a);
  a.cursor = {3, 0};
  world.open("b.txt").cursor = {2, 0};
  world.open("new.txt");
  world.file_list.delete_all();

  std::vector<std::pair<std::string, int>> records;
  for (const POSITION& record : world.position_memory.records) {
    records.emplace_back(record.path, record.cursor.row);
  }
  EXPECT_EQ(records, (std::vector<std::pair<std::string, int>>{{world.path("b.txt"), 2},
                                                               {world.path("a.txt"), 3}}));
}

struct RENAME_CASE {
  const char* what;
  std::vector<std::string_view> keys;
  bool renamed;
  std::string name_after;  // in the test directory
  int changes_after;
  std::string message;
};

TEST(CHANGE_OUTPUT_NAME, TakesANewNameUnlessAnotherBufferHasIt) {
  const std::vector<RENAME_CASE> cases = {
      {"a new name, made full, counts as a change", {"b.txt", "Enter"}, true, "b.txt", 1, ""},
      {"the offered own name changes nothing", {"Enter"}, true, "a.txt", 0, ""},
      {"the name of another open buffer",
       {"other.txt", "Enter"},
       false,
       "a.txt",
       0,
       "that file is being edited"},
      {"an empty answer", {"Backspace", "Enter"}, false, "a.txt", 0, ""},
      {"Escape", {"b.txt", "Escape"}, false, "a.txt", 0, "cancelled"},
  };
  for (const RENAME_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    TEST_WORLD world;
    world.write("a.txt", "a\n");
    world.write("other.txt", "o\n");
    world.file_system.change_directory(world.dir);
    world.open("other.txt");
    EBUF& buffer = world.open("a.txt");
    world.status_request = STATUS_NOTHING;
    std::vector<std::string_view> keys = c.keys;
    world.console.push_events(parse_key_list(keys).events);

    EXPECT_EQ(change_output_name(world.file_list, buffer), c.renamed);
    EXPECT_EQ(buffer.name, world.path(c.name_after));
    EXPECT_EQ(buffer.changes, c.changes_after);
    EXPECT_FALSE(buffer.is_new);
    EXPECT_EQ(world.status_request, c.renamed ? STATUS_PATH : STATUS_NOTHING);
    EXPECT_EQ(world.message(), c.message);
    if (!c.message.empty() && c.message != "cancelled") {
      EXPECT_EQ(world.status_line.status_message.color, world.colors.error);
    }
  }
}

TEST(CHANGE_OUTPUT_NAME, OffersNoNameForAnUnnamedBuffer) {
  TEST_WORLD world;
  EBUF& buffer = world.file_list.append(std::make_unique<EBUF>(world.file_context, ""));
  world.type({"Enter"});
  EXPECT_FALSE(change_output_name(world.file_list, buffer));
  EXPECT_EQ(buffer.name, "");
}

TEST(SAVE_ALL, SavesEveryChangedFileAndStopsAtTheFirstFailure) {
  TEST_WORLD world;
  world.write("a.txt", "a\n");
  world.write("b.txt", "b\n");
  world.write("c.txt", "c\n");
  EBUF& a = world.open("a.txt");
  EBUF& b = world.open("b.txt");
  EBUF& c = world.open("c.txt");
  type_text(b, "2");
  type_text(c, "3");
  world.file_system.unwritable.insert(world.path("b.txt"));
  world.file_list.set_current(0);
  world.file_list.show(a);

  EXPECT_FALSE(save_all(world.file_list));
  EXPECT_EQ(&world.current(), &b);
  EXPECT_EQ(world.file_list.recent.front(), &b);
  EXPECT_EQ(world.message(), "save failed");
  EXPECT_NE(b.changes, 0);
  EXPECT_NE(c.changes, 0) << "files after the failure are not tried";
  EXPECT_EQ(world.read("c.txt"), "c\n");

  world.file_system.unwritable.clear();
  EXPECT_TRUE(save_all(world.file_list));
  EXPECT_EQ(world.read("a.txt"), "a\n");
  EXPECT_EQ(world.read("b.txt"), "2b\n");
  EXPECT_EQ(world.read("c.txt"), "3c\n");
  EXPECT_EQ(b.changes + c.changes, 0);
}

TEST(SAVE_ALL, AsksANameForAnUnnamedFile) {
  TEST_WORLD world;
  world.file_system.change_directory(world.dir);
  world.write("a.txt", "a\n");
  EBUF& a = world.open("a.txt");
  EBUF& unnamed = world.file_list.append(std::make_unique<EBUF>(world.file_context, ""));
  type_text(unnamed, "text");
  type_text(a, "1");

  world.type({"Escape"});
  EXPECT_FALSE(save_all(world.file_list));
  EXPECT_EQ(&world.current(), &unnamed);
  EXPECT_EQ(a.changes, 0) << "the files before it are saved";

  world.type({"new.txt", "Enter"});
  EXPECT_TRUE(save_all(world.file_list));
  EXPECT_EQ(unnamed.name, world.path("new.txt"));
  EXPECT_EQ(world.read("new.txt"), "text");
}

TEST(FILE_LIST, ClosingAFileMakesTheOneUsedBeforeItCurrent) {
  TEST_WORLD world;
  for (const char* name : {"first", "second", "third"}) {
    world.write(name, "x");
    world.file_list.show(world.open(name));
  }
  EBUF& first = *world.file_list.buffers[0];
  EBUF& second = *world.file_list.buffers[1];
  world.file_list.show(first);
  world.file_list.show(second);  // recent: second, first, third
  world.file_list.set_current(1);

  world.file_list.close(1);
  ASSERT_EQ(world.file_list.size(), 2u);
  EXPECT_EQ(&world.current(), &first);
  EXPECT_EQ(world.file_list.recent, (std::vector<EBUF*>{&first, world.file_list.buffers[1].get()}));
}

// Only the current file draws, so each buffer must hear at once when it becomes or stops being
// current, whichever way the list changes.
TEST(FILE_LIST, EveryBufferKnowsWhetherItIsTheCurrentOne) {
  TEST_WORLD world;
  const auto check = [&world](std::string_view step) {
    SCOPED_TRACE(step);
    for (const std::unique_ptr<EBUF>& file : world.file_list.buffers) {
      EXPECT_EQ(file->is_current(), file.get() == &world.current()) << file->name;
    }
  };
  EBUF& first = world.file_list.append(std::make_unique<EBUF>(world.file_context, ""));
  EXPECT_TRUE(first.is_current()) << "the first buffer of an empty list";
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) world.write(name, "x");
  world.open("a.txt");
  check("opened a");
  world.open("c.txt");
  world.open("b.txt");
  check("opened b after c");
  world.file_list.append(std::make_unique<EBUF>(world.file_context, ""));
  check("appended to a list with a current file");
  world.file_list.set_current(2);
  check("set current");
  world.open("a.txt");
  check("a already open");
  world.file_list.show(world.current());
  world.file_list.close(world.file_list.current_index());
  check("closed the current file");
  world.file_list.close(0);
  check("closed another file");

  EBUF outside(world.file_context, world.path("a.txt"));
  EXPECT_FALSE(outside.is_current()) << "a buffer in no list";
}

}  // namespace
}  // namespace tazel
