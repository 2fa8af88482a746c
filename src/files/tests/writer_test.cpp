#include "files/writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "files/loader.h"
#include "platform/fake/fake_file_system.h"
#include "support/file_bytes.h"

namespace tazel {
namespace {

// Files in memory, under /files.
struct FILES : FAKE_FILE_SYSTEM {
  FILES() : FAKE_FILE_SYSTEM(POSIX_SYNTAX, "/files") {}
};

ROW_STORE store_of(std::initializer_list<std::string_view> rows) {
  ROW_STORE store;
  for (std::string_view row : rows) store.append_row(row);
  return store;
}

TEST(save_file, writes_rows_as_stored_then_the_ctrl_z) {
  struct CASE {
    ROW_STORE rows;
    bool eof_mark;
    std::string bytes;
  };
  CASE cases[] = {
      {store_of({}), false, ""},
      {store_of({}), true, "\x1a"},
      {store_of({""}), true, "\x1a"},
      {store_of({"a\r\n", "b\n", "c\r", "\r", ""}), false, "a\r\nb\nc\r\r"},
      {store_of({"a\r\r\n", "last"}), true, "a\r\r\nlast\x1a"},
      {store_of({std::string_view("\0\xff\n", 3), ""}), false, std::string("\0\xff\n", 3)},
  };
  for (const CASE& save_case : cases) {
    FILES files;
    files.add_file("/files/f", "what was there before");
    EXPECT_EQ(save_file(files, save_case.rows, "/files/f", save_case.eof_mark), SAVE_RESULT::SAVED);
    EXPECT_EQ(files.last_replacement.path, "/files/f");
    EXPECT_EQ(files.contents("/files/f"), save_case.bytes);
    EXPECT_TRUE(files.last_replacement.committed);
  }
}

TEST(save_file, gathers_rows_into_few_large_writes) {
  ROW_STORE edited;
  std::string loaded_bytes;
  for (int row = 0; row < 5000; ++row) {
    edited.append_row("row\n");
    edited.insert_bytes(row, 0, std::to_string(row));
    loaded_bytes += std::to_string(row) + " loaded\n";
  }
  FILES files;
  files.add_file("/files/loaded", loaded_bytes);
  ROW_STORE loaded;
  bool eof_mark;
  std::string eol;
  ASSERT_EQ(load_file(files, "/files/loaded", loaded, eof_mark, eol), LOAD_RESULT::LOADED);
  for (const ROW_STORE* rows : {&edited, &loaded}) {
    ASSERT_EQ(save_file(files, *rows, "/files/f", false, 4096), SAVE_RESULT::SAVED);
    EXPECT_LT(files.last_replacement.writes, rows->size() / 50);
  }
}

TEST(save_file, a_failure_anywhere_leaves_the_file_as_it_was_and_nothing_is_committed) {
  ROW_STORE rows;
  for (int row = 0; row < 1000; ++row) rows.append_row("0123456789abcdef\n");
  FILES not_started;
  not_started.unwritable.insert("/files/f");
  EXPECT_EQ(save_file(not_started, rows, "/files/f", false), SAVE_RESULT::NOT_SAVED);
  EXPECT_EQ(not_started.contents("/files/f"), std::nullopt);

  FILES failed_write;
  failed_write.add_file("/files/f", "original");
  failed_write.failing_write = 2;
  EXPECT_EQ(save_file(failed_write, rows, "/files/f", true, 1024), SAVE_RESULT::NOT_SAVED);
  EXPECT_EQ(failed_write.last_replacement.writes, 2) << "nothing is written after a failed write";
  EXPECT_FALSE(failed_write.last_replacement.committed);
  EXPECT_EQ(failed_write.contents("/files/f"), "original");

  FILES failed_commit;
  failed_commit.add_file("/files/f", "original");
  failed_commit.failing_commit = true;
  EXPECT_EQ(save_file(failed_commit, rows, "/files/f", false), SAVE_RESULT::NOT_SAVED);
  EXPECT_EQ(failed_commit.contents("/files/f"), "original");
}

// A file written where it lies (one of several hard links) gets its room first: a full disk
// fails before a byte of it is overwritten; a write failing later leaves it incomplete.
TEST(save_file, written_in_place_it_fails_before_the_file_is_touched_or_says_it_is_incomplete) {
  // Edited rows lie apart in memory: each is a write of its own.
  ROW_STORE rows;
  for (int row = 0; row < 1000; ++row) {
    rows.append_row("123456789abcdef\n");
    rows.insert_bytes(row, 0, "0");
  }
  FILES no_room;
  no_room.add_file("/files/f", "original");
  no_room.written_in_place.insert("/files/f");
  no_room.failing_reserve = true;
  EXPECT_EQ(save_file(no_room, rows, "/files/f", false, 1024), SAVE_RESULT::NOT_SAVED);
  EXPECT_EQ(no_room.last_replacement.writes, 0);
  EXPECT_EQ(no_room.contents("/files/f"), "original");

  FILES failed_write;
  failed_write.add_file("/files/f", "original");
  failed_write.written_in_place.insert("/files/f");
  failed_write.failing_write = 2;
  EXPECT_EQ(save_file(failed_write, rows, "/files/f", false, 1000), SAVE_RESULT::INCOMPLETE);
  EXPECT_EQ(failed_write.contents("/files/f").value_or("").substr(0, 17), "0123456789abcdef\n")
      << "the first write went into the file";

  FILES saved;
  saved.add_file("/files/f", std::string(100000, 'x'));
  saved.written_in_place.insert("/files/f");
  EXPECT_EQ(save_file(saved, rows, "/files/f", false, 1024), SAVE_RESULT::SAVED);
  EXPECT_EQ(saved.contents("/files/f")->size(), 17000u) << "cut to the new size";
}

TEST(save_file, saving_a_loaded_fixture_gives_its_bytes_back) {
  for (const auto& entry : std::filesystem::directory_iterator(TAZEL_TEST_DATA)) {
    if (entry.path().extension() == ".py") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = read_file(entry.path());
    FILES files;
    files.add_file("/files/fixture", bytes);
    ROW_STORE rows;
    bool eof_mark;
    std::string eol;
    ASSERT_EQ(load_file(files, "/files/fixture", rows, eof_mark, eol, {.block = 5}),
              LOAD_RESULT::LOADED);
    ASSERT_EQ(save_file(files, rows, "/files/saved", eof_mark, 64), SAVE_RESULT::SAVED);
    EXPECT_EQ(files.contents("/files/saved"), bytes);
  }
}

}  // namespace
}  // namespace tazel
