#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/tests/file_trees.h"
#include "platform/tests/services_under_test.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>

namespace tazel::testing {
namespace {

namespace fs = std::filesystem;

// A tree that is the current directory during the test, holding a file, a folder with a file,
// and hidden entries.
class TreeTest : public ::testing::Test {
 protected:
  explicit TreeTest(std::unique_ptr<FILE_TREE> tree)
      : tree_(std::move(tree)), files_(tree_->files()), sep_(files_.syntax().separator) {
    old_directory_ = files_.current_directory();
    tree_->write("a.txt", "a");
    tree_->write("b.c", "b");
    tree_->make_folder("sub");
    tree_->write("sub/inner.c", "");
    if (windows()) {
      tree_->write("hidden.txt", "");
      tree_->write("system.txt", "");
      tree_->hide("hidden.txt", ATTRIBUTE::HIDDEN);
      tree_->hide("system.txt", ATTRIBUTE::SYSTEM);
    } else {
      tree_->write(".hidden", "");
    }
    EXPECT_TRUE(files_.change_directory(here()));
  }
  ~TreeTest() override { files_.change_directory(old_directory_); }
  // Whether the file system under test spells paths the Windows way.
  bool windows() const { return sep_ == '\\'; }
  std::string here() const { return tree_->folder(); }
  std::string in_here(std::string_view name) const { return here() + sep_ + std::string(name); }
  std::string folder_name() const { return here().substr(here().find_last_of(sep_) + 1); }
  std::vector<std::string> listed(std::string_view pattern) {
    std::vector<std::string> names = files_.list_directory(pattern);
    std::sort(names.begin(), names.end());
    return names;
  }
  // The spelling of a relative path on this system.
  std::string native(std::string path) const {
    std::replace(path.begin(), path.end(), '/', sep_);
    return path;
  }

  std::unique_ptr<FILE_TREE> tree_;
  FILE_SYSTEM& files_;
  char sep_;
  std::string old_directory_;
};

// What every file system keeps to, the fakes too: each test runs on the system's own file
// system and on the fake spelled either way.
using TREE_MAKER = SERVICE_MAKER<FILE_TREE>;

class FileSystemContract : public TreeTest, public ::testing::WithParamInterface<TREE_MAKER> {
 protected:
  FileSystemContract() : TreeTest(GetParam().make()) {}
};

std::unique_ptr<FILE_TREE> make_fake_posix_tree() {
  return make_fake_tree(POSIX_SYNTAX);
}
std::unique_ptr<FILE_TREE> make_fake_windows_tree() {
  return make_fake_tree(WINDOWS_SYNTAX);
}

INSTANTIATE_TEST_SUITE_P(EveryFileSystem, FileSystemContract,
                         ::testing::Values(TREE_MAKER{"disk", make_disk_tree},
                                           TREE_MAKER{"fake_posix", make_fake_posix_tree},
                                           TREE_MAKER{"fake_windows", make_fake_windows_tree}),
                         SERVICE_NAME);

// What only the system's own file system can show: links, devices, permissions, short names
// and the temporary folder.
class FileSystemTest : public TreeTest {
 protected:
  FileSystemTest() : TreeTest(make_disk_tree()), scratch_(here()) {}
  const fs::path scratch_;
};

TEST_P(FileSystemContract, FullPathNameResolvesRelativeNamesDotsAndSeparators) {
  struct CASE {
    std::string path;
    std::string full;
    std::string last;  // empty when there is no last component
  };
  const std::vector<CASE> cases = {
      {"a.txt", in_here("a.txt"), "a.txt"},
      {native("./a.txt"), in_here("a.txt"), "a.txt"},
      {native("sub/../a.txt"), in_here("a.txt"), "a.txt"},
      {native("sub/./inner.c"), in_here(native("sub/inner.c")), "inner.c"},
      {native("sub//inner.c"), in_here(native("sub/inner.c")), "inner.c"},
      {in_here("a.txt"), in_here("a.txt"), "a.txt"},
      {native("new file.txt"), in_here("new file.txt"), "new file.txt"},
      {".", here(), folder_name()},
      {native("sub/.."), here(), folder_name()},
      {native("sub/"), in_here("sub") + sep_, ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<FULL_PATH_NAME> full = files_.full_path_name(c.path);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->path, c.full);
    if (c.last.empty()) {
      EXPECT_EQ(full->last_component, std::string::npos);
    } else {
      EXPECT_EQ(full->path.substr(full->last_component), c.last);
    }
  }
  EXPECT_EQ(files_.full_path_name(""), std::nullopt);
}

TEST_P(FileSystemContract, FullPathNameOfTheRootAndAboveIt) {
  const std::string root = windows() ? here().substr(0, 3) : "/";
  std::string up = root;
  for (int i = 0; i < 40; ++i) up += native("../");
  for (const std::string& path : {root, up}) {
    const std::optional<FULL_PATH_NAME> full = files_.full_path_name(path);
    ASSERT_TRUE(full.has_value()) << path;
    EXPECT_EQ(full->path, root) << path;
    EXPECT_EQ(full->last_component, std::string::npos) << path;
  }
}

TEST_P(FileSystemContract, LongPathNameOfExistingPathsOnly) {
  EXPECT_EQ(files_.long_path_name(in_here("a.txt")).value_or(""), in_here("a.txt"));
  EXPECT_EQ(files_.long_path_name(in_here("sub")).value_or(""), in_here("sub"));
  EXPECT_EQ(files_.long_path_name("new.txt"), std::nullopt);
  // A relative name keeps its form on Windows and is made absolute on POSIX.
  EXPECT_EQ(files_.long_path_name("a.txt"), windows() ? "a.txt" : in_here("a.txt"));
  EXPECT_EQ(files_.long_path_name(""), std::nullopt);
  // A new file in an existing folder: the folder has its long form, to which the name is added.
  const std::optional<FULL_PATH_NAME> full = files_.full_path_name(native("sub/new.txt"));
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(files_.long_path_name(full->path), std::nullopt);
  EXPECT_EQ(files_.long_path_name(full->path.substr(0, full->last_component)),
            in_here("sub") + sep_);
}

TEST_P(FileSystemContract, LongPathNameGivesEachNameItsCaseOnDiskOnWindows) {
  if (!windows()) GTEST_SKIP() << "names are case-sensitive";
  tree_->make_folder("Long Folder Name");
  tree_->write("Long Folder Name/Long File Name.txt", "");
  EXPECT_EQ(files_.long_path_name(in_here("LONG FOLDER NAME\\long file name.TXT")),
            in_here("Long Folder Name\\Long File Name.txt"));
  EXPECT_EQ(files_.long_path_name(in_here("long folder name\\")), in_here("Long Folder Name\\"));
}

#ifdef _WIN32

TEST_F(FileSystemTest, LongPathNameExpandsShortNames) {
  write_file(scratch_ / "a rather long name.text", "");
  char short_name[MAX_PATH];
  const DWORD length =
      GetShortPathNameA(in_here("a rather long name.text").c_str(), short_name, MAX_PATH);
  if (length == 0 || length >= MAX_PATH ||
      std::string(short_name, length) == in_here("a rather long name.text")) {
    GTEST_SKIP() << "this file system keeps no short names";
  }
  EXPECT_EQ(files_.long_path_name(std::string(short_name, length)),
            in_here("a rather long name.text"));
}

// Beyond 260 bytes a path is made absolute like any other; a missing one has no long form.
TEST_F(FileSystemTest, PathsLongerThanTheBuffersAreResolved) {
  const std::string long_name = in_here(std::string(200, 'x') + "\\" + std::string(100, 'y'));
  const std::optional<FULL_PATH_NAME> full = files_.full_path_name(long_name);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->path, long_name);
  EXPECT_EQ(full->path.substr(full->last_component), std::string(100, 'y'));
  EXPECT_EQ(files_.long_path_name(long_name), std::nullopt);
}

#else

TEST_F(FileSystemTest, LongPathNameResolvesSymbolicLinks) {
  fs::create_symlink(scratch_ / "a.txt", scratch_ / "link");
  fs::create_directory_symlink(scratch_ / "sub", scratch_ / "folder link");
  EXPECT_EQ(files_.long_path_name("link"), in_here("a.txt"));
  EXPECT_EQ(files_.long_path_name("folder link/inner.c"), in_here("sub/inner.c"));
  EXPECT_EQ(files_.long_path_name("folder link/"), in_here("sub/"));
}

TEST_F(FileSystemTest, FullPathNameGoesUpFromWhereALinkLeads) {
  fs::create_directories(scratch_ / "x" / "y");
  fs::create_directory(scratch_ / "w");
  fs::create_directory_symlink("../x/y", scratch_ / "w" / "link");
  const struct {
    std::string path;
    std::string full;
  } cases[] = {
      {"w/link/../foo.c", in_here("x/foo.c")},
      {"w/link/../../a.txt", in_here("a.txt")},
      // Past the existing part, the names alone.
      {"w/link/new/../foo.c", in_here("w/link/foo.c")},
      {"w/missing/../foo.c", in_here("w/foo.c")},
      {"w/./link/..", in_here("x")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files_.full_path_name(c.path).value().path, c.full) << c.path;
  }
}

#endif

TEST_P(FileSystemContract, IsDirectory) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"sub", true},
      {here(), true},
      {".", true},
      {"a.txt", false},
      {"missing", false},
      {"", false},
      {std::string("sub\0x", 5), false},
  };
  for (const auto& [path, directory] : cases)
    EXPECT_EQ(files_.is_directory(path), directory) << path;
}

TEST_P(FileSystemContract, ListDirectoryLeavesOutHiddenEntriesAndMarksFolders) {
  using NAMES = std::vector<std::string>;
  const std::string sub = std::string("sub") + sep_;
  EXPECT_EQ(listed("*"), (NAMES{"a.txt", "b.c", sub}));
  EXPECT_EQ(listed(".*"), NAMES{});
  EXPECT_EQ(listed("*.c"), NAMES{"b.c"});
  EXPECT_EQ(listed("?.txt"), NAMES{"a.txt"});
  EXPECT_EQ(listed("sub"), NAMES{sub});
  EXPECT_EQ(listed(native("sub/*")), NAMES{"inner.c"});
  EXPECT_EQ(listed(in_here("s*")), NAMES{sub});
  EXPECT_EQ(listed("nothing*"), NAMES{});
  EXPECT_EQ(listed(native("missing/*")), NAMES{});
  EXPECT_EQ(listed(""), NAMES{});
}

// The POSIX file system's own order is arbitrary: names come sorted, as the shell expands them.
TEST_P(FileSystemContract, ListDirectoryGivesNamesInOrderOnPosix) {
  if (windows()) GTEST_SKIP() << "in the directory's own order";
  tree_->write("zeta", "");
  tree_->make_folder("a");
  tree_->write("a-b", "");
  EXPECT_EQ(files_.list_directory("*"),
            (std::vector<std::string>{"a-b", "a.txt", "a/", "b.c", "sub/", "zeta"}));
}

// Only "*" and "?" are wildcards, on every system: brackets (and on POSIX a backslash) are bytes
// of the name like any other.
TEST_P(FileSystemContract, ListDirectoryTakesOnlyStarAndQuestionMarkAsWildcards) {
  using NAMES = std::vector<std::string>;
  for (const char* name : {"q[1].txt", "q1.txt", "[id].tsx", "i.tsx", "d.tsx"})
    tree_->write(name, "");
  EXPECT_EQ(listed("q[1].txt"), NAMES{"q[1].txt"});
  EXPECT_EQ(listed("[id].*"), NAMES{"[id].tsx"});
  EXPECT_EQ(listed("?[1]*"), NAMES{"q[1].txt"});
  EXPECT_EQ(listed("[!a]*"), NAMES{});
  EXPECT_EQ(listed("[a-b].*"), NAMES{});
  if (windows()) return;
  tree_->write("back\\slash", "");
  tree_->write("backslash", "");
  EXPECT_EQ(listed("back\\s*"), NAMES{"back\\slash"});
  EXPECT_EQ(listed("back\\*"), NAMES{"back\\slash"});
}

TEST_P(FileSystemContract, ChangeDirectoryAndBack) {
  EXPECT_EQ(files_.current_directory(), here());
  EXPECT_TRUE(files_.change_directory("sub"));
  EXPECT_EQ(files_.current_directory(), in_here("sub"));
  EXPECT_FALSE(files_.change_directory(""));
  EXPECT_FALSE(files_.change_directory("missing"));
  EXPECT_FALSE(files_.change_directory(in_here("a.txt")));
  EXPECT_EQ(files_.current_directory(), in_here("sub"));
  EXPECT_TRUE(files_.change_directory(".."));
  EXPECT_EQ(files_.current_directory(), here());
}

TEST_P(FileSystemContract, DeleteFile) {
  EXPECT_TRUE(files_.delete_file("a.txt"));
  EXPECT_EQ(tree_->contents("a.txt"), std::nullopt);
  EXPECT_FALSE(files_.delete_file("a.txt"));
  EXPECT_FALSE(files_.delete_file(""));
}

TEST_P(FileSystemContract, AReplacementNotCommittedLeavesTheOriginalAndNothingBehind) {
  const std::vector<std::string> before = listed("*");
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(in_here("a.txt"));
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(writer->write("half of the new"));
  writer.reset();
  EXPECT_EQ(tree_->contents("a.txt"), "a");
  EXPECT_EQ(listed("*"), before);
}

// Each way another program can change a file tells it apart from what was seen before.
TEST_P(FileSystemContract, AFileIsNoLongerTheSameOnceAnotherProgramChangedIt) {
  const struct {
    std::string name;
    std::function<void()> change;
    bool same;
  } cases[] = {
      {"left alone", [] {}, true},
      {"read", [&] { tree_->contents("seen.txt"); }, true},
      {"appended to", [&] { tree_->write("seen.txt", "seen contentsmore"); }, false},
      {"truncated", [&] { tree_->write("seen.txt", "se"); }, false},
      {"rewritten at its size, later",
       [&] {
         tree_->write("seen.txt", "SEEN CONTENTS");
         tree_->touch_later("seen.txt");
       },
       false},
      {"replaced by a rename", [&] { tree_->replace("seen.txt", "seen contents"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree_->write("seen.txt", "seen contents");
    const std::optional<FILE_IDENTITY> seen = files_.identity(in_here("seen.txt"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->size, 13u);
    EXPECT_FALSE(seen->symbolic_link);
    c.change();
    EXPECT_EQ(files_.identity(in_here("seen.txt")) == seen, c.same);
  }
  files_.delete_file(in_here("seen.txt"));
  EXPECT_EQ(files_.identity(in_here("seen.txt")), std::nullopt) << "deleted";
  EXPECT_EQ(files_.identity(""), std::nullopt);
}

TEST_P(FileSystemContract, ANewFileIsMadeOnlyWhereNothingIs) {
  NEW_FILE made = files_.create_new_file(in_here("copy"));
  ASSERT_EQ(made.outcome, CREATION::CREATED);
  ASSERT_NE(made.writer, nullptr);
  EXPECT_EQ(files_.create_new_file(in_here("copy")).outcome, CREATION::EXISTS)
      << "taken while it is written";
  EXPECT_TRUE(made.writer->write("kept "));
  EXPECT_TRUE(made.writer->write("bytes"));
  EXPECT_TRUE(made.writer->commit());
  made.writer.reset();
  EXPECT_EQ(tree_->contents("copy"), "kept bytes");
  EXPECT_EQ(files_.create_new_file(in_here("a.txt")).outcome, CREATION::EXISTS);
  EXPECT_EQ(tree_->contents("a.txt"), "a");
  EXPECT_EQ(files_.create_new_file(in_here(native("missing/copy"))).outcome, CREATION::FAILED);

  NEW_FILE dropped = files_.create_new_file(in_here("dropped"));
  ASSERT_EQ(dropped.outcome, CREATION::CREATED);
  EXPECT_TRUE(dropped.writer->write("half"));
  dropped.writer.reset();
  EXPECT_EQ(tree_->contents("dropped"), std::nullopt) << "a file never committed goes again";
}

#ifndef _WIN32
TEST_F(FileSystemTest, ANameMadeASymbolicLinkIsNoLongerTheSameFile) {
  write_file(scratch_ / "other.txt", "seen contents");
  write_file(scratch_ / "seen.txt", "seen contents");
  const std::optional<FILE_IDENTITY> seen = files_.identity(in_here("seen.txt"));
  fs::remove(scratch_ / "seen.txt");
  fs::create_symlink("other.txt", scratch_ / "seen.txt");
  const std::optional<FILE_IDENTITY> now = files_.identity(in_here("seen.txt"));
  ASSERT_TRUE(now);
  EXPECT_TRUE(now->symbolic_link);
  EXPECT_NE(now, seen);
  EXPECT_EQ(now->size, 13u) << "the file the link names";
  fs::create_symlink("nothing", scratch_ / "dangling");
  EXPECT_EQ(files_.identity(in_here("dangling")), std::nullopt);
}

// A write of the same size whose modification time was put back still changes the status
// change time, which the identity holds too.
TEST_F(FileSystemTest, AWriteWithItsModificationTimePutBackIsAnotherState) {
  write_file(scratch_ / "f.txt", "mine");
  const fs::file_time_type written = fs::last_write_time(scratch_ / "f.txt");
  const std::optional<FILE_IDENTITY> seen = files_.identity(in_here("f.txt"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  write_file(scratch_ / "f.txt", "them");
  fs::last_write_time(scratch_ / "f.txt", written);
  const std::optional<FILE_IDENTITY> now = files_.identity(in_here("f.txt"));
  ASSERT_TRUE(seen && now);
  EXPECT_EQ(now->modified, seen->modified);
  EXPECT_NE(now, seen);
}

// The writer tells what it wrote from the file itself, as it stands under its name.
TEST_F(FileSystemTest, AReplacementTellsTheIdentityOfTheFileItWrote) {
  write_file(scratch_ / "f.txt", "old");
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(in_here("f.txt"));
  ASSERT_TRUE(writer && writer->write("new contents") && writer->commit());
  EXPECT_EQ(writer->written_identity(), files_.identity(in_here("f.txt")));
}

// A symbolic link is replaced by a file of its own when the name itself is to be replaced.
TEST_F(FileSystemTest, ReplacingANameReplacesALinkNotItsTarget) {
  write_file(scratch_ / "other.txt", "other");
  fs::create_symlink("other.txt", scratch_ / "f.txt");
  std::unique_ptr<FILE_WRITER> writer = files_.replace_name(in_here("f.txt"));
  ASSERT_TRUE(writer && writer->write("mine") && writer->commit());
  EXPECT_FALSE(fs::is_symlink(scratch_ / "f.txt"));
  EXPECT_EQ(read_file(scratch_ / "f.txt"), "mine");
  EXPECT_EQ(read_file(scratch_ / "other.txt"), "other");
}

TEST_F(FileSystemTest, ANewFileIsForThisUserOnlyAndNeverMadeThroughALink) {
  NEW_FILE made = files_.create_new_file(in_here("copy"));
  ASSERT_EQ(made.outcome, CREATION::CREATED);
  EXPECT_TRUE(made.writer->commit());
  struct stat status {};
  ASSERT_EQ(stat(in_here("copy").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  fs::create_symlink("planted", scratch_ / "link");
  EXPECT_EQ(files_.create_new_file(in_here("link")).outcome, CREATION::EXISTS);
  EXPECT_FALSE(fs::exists(scratch_ / "planted"));
}
#endif

// What a file gives when read whole at once.
std::optional<std::string> read_whole(FILE_READER& reader) {
  std::string bytes(reader.size() + 1, '\0');
  const std::optional<std::size_t> got = reader.read_at(0, bytes);
  if (!got) return std::nullopt;
  bytes.resize(*got);
  return bytes;
}

TEST_P(FileSystemContract, AFileOpensForReadingAtAnyOffset) {
  tree_->write("digits", "0123456789");
  const OPENED_FILE file = files_.open_for_reading(in_here("digits"));
  ASSERT_EQ(file.outcome, READ_OPENING::OPENED);
  ASSERT_NE(file.reader, nullptr);
  EXPECT_EQ(file.reader->size(), 10u);
  const struct {
    uint64_t offset;
    std::size_t count;
    std::string bytes;
  } cases[] = {{3, 4, "3456"}, {0, 10, "0123456789"}, {8, 5, "89"}, {10, 4, ""}, {1000, 4, ""}};
  for (const auto& c : cases) {
    std::string bytes(c.count, '?');
    const std::optional<std::size_t> got = file.reader->read_at(c.offset, bytes);
    ASSERT_TRUE(got.has_value()) << c.offset;
    EXPECT_EQ(bytes.substr(0, *got), c.bytes) << c.offset;
  }
  EXPECT_EQ(files_.open_for_reading("a.txt").outcome, READ_OPENING::OPENED) << "a relative name";
}

// Nothing of the name, nor a folder to hold it: a new file can be made there, or not at all.
TEST_P(FileSystemContract, AMissingNameIsNotFound) {
  for (const std::string& path :
       {in_here("missing"), in_here(native("missing/x")), in_here(native("a.txt/x")), std::string(),
        std::string("a.txt\0x", 7)}) {
    const OPENED_FILE file = files_.open_for_reading(path);
    EXPECT_EQ(file.outcome, READ_OPENING::NOT_FOUND) << path;
    EXPECT_EQ(file.reader, nullptr) << path;
  }
}

TEST_P(FileSystemContract, AFolderGivesNoText) {
  for (const std::string& path : {in_here("sub"), here(), std::string(".")}) {
    const OPENED_FILE file = files_.open_for_reading(path);
    EXPECT_EQ(file.outcome, READ_OPENING::NO_TEXT) << path;
    EXPECT_EQ(file.reader, nullptr) << path;
  }
}

// aux.c names a device on Windows, whose reading would never end, and nothing elsewhere.
TEST_F(FileSystemTest, ADeviceNameIsNeverRead) {
  const OPENED_FILE file = files_.open_for_reading(in_here("aux.c"));
  EXPECT_EQ(file.reader, nullptr);
  EXPECT_EQ(file.outcome, WINDOWS ? READ_OPENING::NO_TEXT : READ_OPENING::NOT_FOUND);
}

// Made by another program with the C library. On Windows the editor's bytes are those of the
// console's code page (437 in the tests): the program names the file by the characters they stand
// for there.
TEST_F(FileSystemTest, ANameWithBytesAbove127Opens) {
  const std::string path = in_here("caf\x82-\xe9.txt");
#ifdef _WIN32
  std::FILE* made = _wfopen((scratch_ / L"caf\u00E9-\u0398.txt").c_str(), L"wb");
#else
  std::FILE* made = std::fopen(path.c_str(), "wb");
#endif
  // Under wine without a UTF-8 locale such a name has no Unix spelling.
  if (made == nullptr) GTEST_SKIP() << "this system cannot make a file of that name";
  std::fputs("inside\r\n", made);
  std::fclose(made);
  const OPENED_FILE file = files_.open_for_reading(path);
  ASSERT_EQ(file.outcome, READ_OPENING::OPENED);
  EXPECT_EQ(read_whole(*file.reader), "inside\r\n");
  std::remove(path.c_str());
}

#ifndef _WIN32

// A pipe would hold the editor until a writer came, and a device may never end.
TEST_F(FileSystemTest, APipeOrADeviceGivesNoTextWithoutWaiting) {
  ASSERT_EQ(mkfifo(in_here("pipe").c_str(), 0600), 0);
  for (const std::string& path : {in_here("pipe"), std::string("/dev/zero")}) {
    const OPENED_FILE file = files_.open_for_reading(path);
    EXPECT_EQ(file.outcome, READ_OPENING::NO_TEXT) << path;
    EXPECT_EQ(file.reader, nullptr) << path;
  }
}

TEST_F(FileSystemTest, AFileThatMayNotBeReadGivesNoText) {
  write_file(scratch_ / "secret", "not for you");
  ASSERT_EQ(chmod(in_here("secret").c_str(), 0), 0);
  // Root may read anything: the open is tried as an ordinary user.
  const bool as_root = geteuid() == 0;
  ASSERT_EQ(chmod(here().c_str(), 0755), 0);
  if (as_root) {
    ASSERT_EQ(seteuid(65534), 0);
  }
  const READ_OPENING outcome = files_.open_for_reading(in_here("secret")).outcome;
  if (as_root) {
    ASSERT_EQ(seteuid(0), 0);
  }
  EXPECT_EQ(outcome, READ_OPENING::NO_TEXT);
}

// This process's own memory is a regular file that opens for reading, and the read at offset 0
// fails.
TEST_F(FileSystemTest, AReadThatFailsIsToldFromTheEnd) {
  const OPENED_FILE file = files_.open_for_reading("/proc/self/mem");
  if (!file.reader) GTEST_SKIP() << "this system has no file that opens but cannot be read";
  std::string bytes(16, '\0');
  EXPECT_EQ(file.reader->read_at(0, bytes), std::nullopt);
}

#endif

// Temporary files are made in a folder of this test's own.
class TempFileTest : public FileSystemTest {
 protected:
  TempFileTest() { fs::create_directory(scratch_ / "temp"); }
  ENVIRONMENT_SETTING temp_{WINDOWS ? "TMP" : "TMPDIR", in_here("temp")};
};

TEST_F(TempFileTest, NamesAreNewEmptyFilesInTheTemporaryFolder) {
  const std::string first = files_.temp_file_name();
  const std::string second = files_.temp_file_name();
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fs::path(name).parent_path(), scratch_ / "temp");
    EXPECT_TRUE(fs::path(name).filename().string().starts_with("tazel"));
    ASSERT_TRUE(fs::exists(name));
    EXPECT_EQ(fs::file_size(name), 0u);
#ifndef _WIN32
    struct stat status;
    ASSERT_EQ(stat(name.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
#endif
  }
}

TEST_F(TempFileTest, NameOfAnExistingFileIsNeverGiven) {
  // Two file systems of one process try the same names in the same order: the second must
  // pass over the files the first made, and over a file planted at the name it tries next.
  std::unique_ptr<FILE_SYSTEM> other = make_file_system();
  const std::string first = files_.temp_file_name();
  const std::string planted = files_.temp_file_name();
  files_.delete_file(planted);
  write_file(planted, "someone else's");
  const std::string theirs = other->temp_file_name();
  EXPECT_NE(theirs, first);
  EXPECT_NE(theirs, planted);
  EXPECT_EQ(read_file(planted), "someone else's");
  EXPECT_EQ(fs::file_size(theirs), 0u);
}

TEST_F(TempFileTest, MissingTemporaryFolderFallsBackToAnother) {
  const ENVIRONMENT_SETTING gone(WINDOWS ? "TMP" : "TMPDIR", in_here("missing"));
  const std::string name = files_.temp_file_name();
  ASSERT_FALSE(name.empty());
  EXPECT_TRUE(fs::exists(name));
  EXPECT_NE(fs::path(name).parent_path(), scratch_ / "missing");
  files_.delete_file(name);
}

}  // namespace
}  // namespace tazel::testing
