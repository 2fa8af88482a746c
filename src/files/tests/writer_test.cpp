#include "files/writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/loader.h"
#include "support/scratch_dir.h"

namespace tazel {
namespace {

// What a save did to the file it replaced.
struct REPLACEMENT {
  std::string path;
  std::string bytes;
  int32_t writes = 0;
  bool committed = false;
};

// A file system whose replacements are kept in memory and fail where a test says.
class RECORDING_FILE_SYSTEM : public FILE_SYSTEM {
 public:
  bool refuse_to_start = false;
  std::optional<int32_t> fail_write;  // the number of the write that fails, from 1
  bool fail_commit = false;
  REPLACEMENT replaced;

  PATH_SYNTAX syntax() const override { return {"/", '/'}; }
  std::optional<FULL_PATH_NAME> full_path_name(std::string_view) override { return {}; }
  std::optional<std::string> long_path_name(std::string_view) override { return {}; }
  bool is_directory(std::string_view) override { return false; }
  std::vector<std::string> list_directory(std::string_view) override { return {}; }
  std::string current_directory() override { return "/"; }
  bool change_directory(std::string_view) override { return false; }
  std::string temp_file_name() override { return {}; }
  bool delete_file(std::string_view) override { return false; }
  std::unique_ptr<FILE_WRITER> replace_file(std::string_view path) override {
    if (refuse_to_start) return nullptr;
    replaced = REPLACEMENT();
    replaced.path = path;
    return std::make_unique<WRITER>(*this);
  }

 private:
  class WRITER : public FILE_WRITER {
   public:
    explicit WRITER(RECORDING_FILE_SYSTEM& files) : files_(files) {}
    bool write(std::string_view bytes) override {
      REPLACEMENT& replaced = files_.replaced;
      EXPECT_FALSE(replaced.committed);
      if (++replaced.writes == files_.fail_write) return false;
      replaced.bytes += bytes;
      return true;
    }
    bool commit() override {
      files_.replaced.committed = !files_.fail_commit;
      return files_.replaced.committed;
    }

   private:
    RECORDING_FILE_SYSTEM& files_;
  };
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
    RECORDING_FILE_SYSTEM files;
    EXPECT_TRUE(save_file(files, save_case.rows, "/f", save_case.eof_mark));
    EXPECT_EQ(files.replaced.path, "/f");
    EXPECT_EQ(files.replaced.bytes, save_case.bytes);
    EXPECT_TRUE(files.replaced.committed);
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
  SCRATCH_DIR dir;
  ROW_STORE loaded;
  bool eof_mark;
  std::string eol;
  ASSERT_EQ(load_file(dir.write("f", loaded_bytes), loaded, eof_mark, eol), LOAD_RESULT::LOADED);
  for (const ROW_STORE* rows : {&edited, &loaded}) {
    RECORDING_FILE_SYSTEM files;
    ASSERT_TRUE(save_file(files, *rows, "/f", false, 4096));
    EXPECT_LT(files.replaced.writes, rows->size() / 50);
  }
}

TEST(save_file, a_failure_anywhere_is_false_and_nothing_is_committed) {
  ROW_STORE rows;
  for (int row = 0; row < 1000; ++row) rows.append_row("0123456789abcdef\n");
  RECORDING_FILE_SYSTEM not_started;
  not_started.refuse_to_start = true;
  EXPECT_FALSE(save_file(not_started, rows, "/f", false));

  RECORDING_FILE_SYSTEM failed_write;
  failed_write.fail_write = 2;
  EXPECT_FALSE(save_file(failed_write, rows, "/f", true, 1024));
  EXPECT_EQ(failed_write.replaced.writes, 2) << "nothing is written after a failed write";
  EXPECT_FALSE(failed_write.replaced.committed);

  RECORDING_FILE_SYSTEM failed_commit;
  failed_commit.fail_commit = true;
  EXPECT_FALSE(save_file(failed_commit, rows, "/f", false));
}

TEST(save_file, saving_a_loaded_fixture_gives_its_bytes_back) {
  for (const auto& entry : std::filesystem::directory_iterator(TAZEL_TEST_DATA)) {
    if (entry.path().extension() == ".py") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ROW_STORE rows;
    bool eof_mark;
    std::string eol;
    ASSERT_EQ(load_file(entry.path().string(), rows, eof_mark, eol, {.block = 5}),
              LOAD_RESULT::LOADED);
    RECORDING_FILE_SYSTEM files;
    ASSERT_TRUE(save_file(files, rows, "/f", eof_mark, 64));
    EXPECT_EQ(files.replaced.bytes, read_file(entry.path()));
  }
}

}  // namespace
}  // namespace tazel
