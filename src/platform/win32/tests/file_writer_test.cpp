#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/windows_api.h"
#include "support/file_bytes.h"

namespace tazel {
namespace {

class file_writer : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() / ("tazel-writer-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string file(std::string_view name) const { return (dir_ / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  WIN32_FILE_SYSTEM files_;
  std::filesystem::path dir_;
};

TEST_F(file_writer, creates_a_new_file_and_leaves_nothing_else) {
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("new.txt"));
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(writer->in_place());
  EXPECT_TRUE(writer->write("fresh\r\n"));
  EXPECT_TRUE(writer->commit());
  writer.reset();
  EXPECT_EQ(read_file(file("new.txt")), "fresh\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"new.txt"});
}

TEST_F(file_writer, replaces_a_file_only_at_the_commit) {
  write_file(file("f.txt"), "old contents, longer");
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("f.txt"));
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->write("new"));
  EXPECT_EQ(read_file(file("f.txt")), "old contents, longer");
  EXPECT_TRUE(writer->commit());
  writer.reset();
  EXPECT_EQ(read_file(file("f.txt")), "new");
  EXPECT_EQ(names(), std::vector<std::string>{"f.txt"});
}

TEST_F(file_writer, a_read_only_file_or_a_missing_folder_cannot_be_written) {
  write_file(file("f.txt"), "original");
  ASSERT_TRUE(SetFileAttributesA(file("f.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(files_.replace_file(file("f.txt")), nullptr);
  EXPECT_EQ(read_file(file("f.txt")), "original");
  EXPECT_EQ(files_.replace_file(file("missing\\f.txt")), nullptr);
  EXPECT_EQ(files_.replace_file(""), nullptr);
  EXPECT_EQ(names(), std::vector<std::string>{"f.txt"});
}

TEST_F(file_writer, a_symbolic_link_stays_a_link_and_its_target_gets_the_contents) {
  std::filesystem::create_directory(dir_ / "real");
  write_file(file("real\\data.txt"), "precious\r\n");
  // Wine says yes and makes nothing; the end-to-end run under wine links from the host.
  if (!CreateSymbolicLinkA(file("link.txt").c_str(), file("real\\data.txt").c_str(), 0) ||
      !std::filesystem::is_symlink(dir_ / "link.txt")) {
    GTEST_SKIP() << "this system makes no symbolic links for this user";
  }
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("link.txt"));
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->write("new\r\n"));
  EXPECT_TRUE(writer->commit());
  writer.reset();
  EXPECT_EQ(read_file(file("real\\data.txt")), "new\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(read_file(file("link.txt")), "new\r\n");
}

// A file in a folder whose name is nearly as long as a name may be (here a relative name, as
// the editor keeps a name whose full form does not fit in 260 bytes) opens, so it must also
// save: GetTempFileNameA refuses such a folder, and a temporary name there may not fit, so the
// file is written in place, its room made first.
TEST_F(file_writer, a_file_in_a_folder_with_a_name_of_nearly_260_bytes_is_saved) {
  char old_directory[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, old_directory), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(dir_.string().c_str()));
  std::string folder;
  for (int length : {60, 60, 60, 70}) {
    folder += std::string(static_cast<std::size_t>(length), 'd');
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder.size();
    folder += '\\';
  }
  const std::string path = folder + "x.txt";
  write_file(path, "old contents");
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(path);
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->reserve(5));
  EXPECT_TRUE(writer->write("new\r\n"));
  EXPECT_TRUE(writer->commit());
  writer.reset();
  EXPECT_EQ(read_file(path), "new\r\n");
  EXPECT_EQ(files_.list_directory(folder + "*"), std::vector<std::string>{"x.txt"});
  SetCurrentDirectoryA(old_directory);
}

// A file of several hard links is written in place; its room is made first.
TEST_F(file_writer, in_place_the_room_is_made_before_anything_is_written) {
  write_file(file("one.txt"), "original");
  if (!CreateHardLinkA(file("two.txt").c_str(), file("one.txt").c_str(), nullptr)) {
    GTEST_SKIP() << "this file system makes no hard links";
  }
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("one.txt"));
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->in_place());
  EXPECT_TRUE(writer->reserve(5000));
  EXPECT_EQ(std::filesystem::file_size(file("two.txt")), 5000u);
  EXPECT_EQ(read_file(file("two.txt")).substr(0, 8), "original");
  EXPECT_TRUE(writer->write("new"));
  EXPECT_TRUE(writer->commit());
  writer.reset();
  EXPECT_EQ(read_file(file("two.txt")), "new");
}

}  // namespace
}  // namespace tazel
