#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/posix_file_system.h"
#include "support/file_bytes.h"

namespace tazel {
namespace {

struct stat status_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status;
}

// A fresh folder that anyone may use, removed at the end; permission checks run as an ordinary
// user even when the tests run as root, who may write anything.
class file_writer : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    pattern += "/tazel-writer-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  }
  void TearDown() override {
    become_root_again();
    (void)chmod(dir_.c_str(), 0777);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string file(std::string_view name) const { return dir_ + "/" + std::string(name); }

  std::vector<std::string> names() const {
    std::vector<std::string> found;
    if (DIR* listing = opendir(dir_.c_str())) {
      while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") found.push_back(name);
      }
      closedir(listing);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  bool save(const std::string& path, std::string_view bytes) {
    std::unique_ptr<FILE_WRITER> writer = files_.replace_file(path);
    return writer && writer->write(bytes) && writer->commit();
  }

  void become_ordinary_user() {
    if (geteuid() != 0) return;
    ASSERT_EQ(setegid(65534), 0);
    ASSERT_EQ(seteuid(65534), 0);
    was_root_ = true;
  }
  void become_root_again() {
    if (!was_root_) return;
    EXPECT_EQ(seteuid(0), 0);
    EXPECT_EQ(setegid(0), 0);
    was_root_ = false;
  }

  POSIX_FILE_SYSTEM files_;
  std::string dir_;
  bool was_root_ = false;
};

TEST_F(file_writer, creates_a_new_file_with_the_umask_applied) {
  mode_t mask = umask(027);
  EXPECT_TRUE(save(file("new"), "fresh\n"));
  umask(mask);
  EXPECT_EQ(read_file(file("new")), "fresh\n");
  EXPECT_EQ(status_of(file("new")).st_mode & 07777, 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"new"});
}

TEST_F(file_writer, replaces_a_file_keeping_its_permission_bits) {
  write_file(file("f"), "old contents");
  ASSERT_EQ(chmod(file("f").c_str(), 0604), 0);
  ino_t old_inode = status_of(file("f")).st_ino;
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("f"));
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(writer->in_place());
  EXPECT_TRUE(writer->write("new "));
  EXPECT_TRUE(writer->write("contents"));
  EXPECT_EQ(read_file(file("f")), "old contents") << "nothing changes before the commit";
  EXPECT_TRUE(writer->commit());
  writer.reset();
  EXPECT_EQ(read_file(file("f")), "new contents");
  EXPECT_EQ(status_of(file("f")).st_mode & 07777, 0604u);
  EXPECT_NE(status_of(file("f")).st_ino, old_inode);
  EXPECT_EQ(names(), std::vector<std::string>{"f"});
}

// A file-size limit fails writes the way a full disk does; while the file system lives, the
// SIGXFSZ that comes with it does not end the process.
class FILE_SIZE_LIMIT {
 public:
  explicit FILE_SIZE_LIMIT(rlim_t bytes) {
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old_), 0);
    rlimit small = old_;
    small.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~FILE_SIZE_LIMIT() { EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &old_), 0); }
  FILE_SIZE_LIMIT(const FILE_SIZE_LIMIT&) = delete;
  FILE_SIZE_LIMIT& operator=(const FILE_SIZE_LIMIT&) = delete;

 private:
  rlimit old_{};
};

TEST_F(file_writer, a_full_disk_fails_and_keeps_the_original) {
  write_file(file("f"), "original");
  bool saved = false;
  {
    FILE_SIZE_LIMIT limit(4096);
    saved = save(file("f"), std::string(100'000, 'x'));
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(read_file(file("f")), "original");
  EXPECT_EQ(names(), std::vector<std::string>{"f"});
}

// One of two hard links is written in place: room for the new size is made before a byte of it
// is overwritten, so a limit fails the save with the file as it was.
TEST_F(file_writer, in_place_the_room_is_made_first_and_a_lack_of_it_keeps_the_original) {
  write_file(file("one"), "original");
  ASSERT_EQ(link(file("one").c_str(), file("two").c_str()), 0);
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("one"));
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->in_place());
  {
    FILE_SIZE_LIMIT limit(4096);
    EXPECT_FALSE(writer->reserve(100'000));
  }
  writer.reset();
  EXPECT_EQ(read_file(file("two")), "original");

  writer = files_.replace_file(file("one"));
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->reserve(10'000));
  EXPECT_EQ(std::filesystem::file_size(file("two")), 10'000u);
  EXPECT_EQ(read_file(file("two")).substr(0, 8), "original") << "nothing overwritten yet";
  EXPECT_TRUE(writer->write(std::string(10'000, 'n')) && writer->commit());
  EXPECT_EQ(read_file(file("two")), std::string(10'000, 'n'));
}

// A small file system of its own, full but for a few blocks, where this process may mount one
// (as root); else the test is skipped.
class small_file_system : public file_writer {
 protected:
  void SetUp() override {
    file_writer::SetUp();
    ASSERT_EQ(mkdir(file("small").c_str(), 0777), 0);
    if (mount("tazel-test", file("small").c_str(), "tmpfs", 0, "size=256k") != 0) {
      GTEST_SKIP() << "no file system can be mounted here";
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) {
      EXPECT_EQ(umount2(file("small").c_str(), MNT_DETACH), 0);
    }
    file_writer::TearDown();
  }
  bool mounted_ = false;
};

TEST_F(small_file_system, a_hard_linked_file_on_a_nearly_full_disk_keeps_its_contents) {
  const std::string original(20'000, 'o');
  write_file(file("small/one"), original);
  ASSERT_EQ(link(file("small/one").c_str(), file("small/two").c_str()), 0);
  // The rest of the disk is taken, but for less than the new contents need.
  const std::string filler = file("small/filler");
  write_file(filler, std::string(200'000, 'f'));
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("small/one"));
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->in_place());
  EXPECT_FALSE(writer->reserve(100'000));
  writer.reset();
  EXPECT_EQ(read_file(file("small/two")), original);
}

TEST_F(file_writer, a_device_that_fails_writes_reports_the_failure) {
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file("/dev/full");
  if (writer == nullptr) GTEST_SKIP() << "no /dev/full here";
  EXPECT_TRUE(writer->in_place());
  EXPECT_FALSE(writer->write("bytes") && writer->commit());
}

TEST_F(file_writer, a_missing_folder_cannot_be_written) {
  EXPECT_EQ(files_.replace_file(file("missing/f")), nullptr);
  EXPECT_EQ(files_.replace_file(""), nullptr);
}

TEST_F(file_writer, through_a_symbolic_link_the_file_it_names_is_replaced) {
  write_file(file("target"), "old");
  ASSERT_EQ(symlink("target", file("link").c_str()), 0);
  ASSERT_EQ(symlink("not-yet", file("dangling").c_str()), 0);
  EXPECT_TRUE(save(file("link"), "new"));
  EXPECT_TRUE(save(file("dangling"), "made"));
  struct stat link_status;
  ASSERT_EQ(lstat(file("link").c_str(), &link_status), 0);
  EXPECT_TRUE(S_ISLNK(link_status.st_mode));
  EXPECT_EQ(read_file(file("target")), "new");
  EXPECT_EQ(read_file(file("not-yet")), "made");
  EXPECT_EQ(names(), (std::vector<std::string>{"dangling", "link", "not-yet", "target"}));
}

TEST_F(file_writer, a_file_with_several_hard_links_is_written_in_place) {
  write_file(file("one"), "old and longer");
  ASSERT_EQ(link(file("one").c_str(), file("two").c_str()), 0);
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("one"));
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->in_place());
  EXPECT_TRUE(writer->write("new"));
  EXPECT_TRUE(writer->commit());
  EXPECT_EQ(read_file(file("one")), "new");
  EXPECT_EQ(read_file(file("two")), "new");
}

TEST_F(file_writer, in_a_read_only_folder_an_existing_file_is_written_in_place) {
  become_ordinary_user();
  ASSERT_EQ(mkdir(file("folder").c_str(), 0777), 0);
  write_file(file("folder/f"), "old and longer");
  ASSERT_EQ(chmod(file("folder").c_str(), 0555), 0);
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("folder/f"));
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->in_place());
  EXPECT_TRUE(writer->write("new"));
  EXPECT_TRUE(writer->commit());
  EXPECT_EQ(read_file(file("folder/f")), "new");
  EXPECT_EQ(files_.replace_file(file("folder/new")), nullptr) << "no new file can be made there";
  (void)chmod(file("folder").c_str(), 0777);
}

TEST_F(file_writer, a_read_only_file_is_not_replaced) {
  become_ordinary_user();
  write_file(file("f"), "original");
  ASSERT_EQ(chmod(file("f").c_str(), 0444), 0);
  EXPECT_EQ(files_.replace_file(file("f")), nullptr);
  EXPECT_EQ(read_file(file("f")), "original");
  EXPECT_EQ(names(), std::vector<std::string>{"f"});
}

// A replacement made by this user would be this user's: it would take the file from its owner
// (and in a sticky folder could not be renamed over it at all).
TEST_F(file_writer, another_users_file_is_written_in_place_and_keeps_its_owner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  write_file(file("f"), "theirs, and longer");
  ASSERT_EQ(chmod(file("f").c_str(), 0666), 0);
  become_ordinary_user();
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("f"));
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->in_place());
  EXPECT_TRUE(writer->write("mine"));
  EXPECT_TRUE(writer->commit());
  writer.reset();
  struct stat status {};
  ASSERT_EQ(stat(file("f").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u);
  EXPECT_EQ(read_file(file("f")), "mine");
  EXPECT_EQ(names(), std::vector<std::string>{"f"});
}

// Extended attributes hold a file's access control list, among other things.
TEST_F(file_writer, a_replacement_carries_the_extended_attributes) {
  write_file(file("f"), "old");
  if (setxattr(file("f").c_str(), "user.tazel-test", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no user attributes";
  }
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file("f"));
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(writer->in_place());
  EXPECT_TRUE(writer->write("new"));
  EXPECT_TRUE(writer->commit());
  char value[16] = {};
  EXPECT_EQ(getxattr(file("f").c_str(), "user.tazel-test", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
}

// What a new file takes from its folder's default access list must not stay: here it would let
// uid 65534 read a file only its owner and group could.
TEST_F(file_writer, a_replacement_does_not_keep_an_access_list_of_its_folder) {
  write_file(file("f"), "private");
  ASSERT_EQ(chmod(file("f").c_str(), 0640), 0);
  // version 2, then tag, permissions and id: owner rwx, uid 65534 rw, group r-x, mask rwx,
  // others r-x
  const uint8_t acl[] = {2, 0,   0,   0,   1,   0,   7,  0, 255, 255, 255, 255, 2,   0,  6,
                         0, 254, 255, 0,   0,   4,   0,  5, 0,   255, 255, 255, 255, 16, 0,
                         7, 0,   255, 255, 255, 255, 32, 0, 5,   0,   255, 255, 255, 255};
  if (setxattr(dir_.c_str(), "system.posix_acl_default", acl, sizeof acl, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no access lists";
  }
  EXPECT_TRUE(save(file("f"), "new"));
  EXPECT_LT(getxattr(file("f").c_str(), "system.posix_acl_access", nullptr, 0), 0);
  struct stat status {};
  ASSERT_EQ(stat(file("f").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Writing clears a file's set-user-ID bit; the replacement has it again.
TEST_F(file_writer, a_replacement_keeps_the_set_user_id_bit) {
  become_ordinary_user();
  write_file(file("tool"), "old");
  ASSERT_EQ(chmod(file("tool").c_str(), 04755), 0);
  EXPECT_TRUE(save(file("tool"), "new"));
  struct stat status {};
  ASSERT_EQ(stat(file("tool").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 04755u);
}

TEST_F(file_writer, a_pipe_is_not_written) {
  ASSERT_EQ(mkfifo(file("pipe").c_str(), 0600), 0);
  EXPECT_EQ(files_.replace_file(file("pipe")), nullptr) << "it would wait for a reader";
}

}  // namespace
}  // namespace tazel
