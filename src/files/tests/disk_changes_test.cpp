// Files that other programs change between the load and the save, or names that lead to
// another file: the question before the save, what each answer leaves on disk, and the notice
// when the editor comes back to an unchanged file.
#include "files/disk_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/test_world.h"

namespace tazel {
namespace {

constexpr std::string_view CHANGED = "file changed on disk, overwrite [yn]? ";
constexpr std::string_view EXISTS = "file exists, overwrite [yn]? ";

// What the user saw at the question (empty when none came), after answering it.
std::string save_answering(TEST_WORLD& world, EBUF& buffer, std::string_view answer, bool& saved) {
  std::string asked;
  world.when_keys_run_out(
      [&] { asked = world.bottom_row().substr(0, world.bottom_row().find('?') + 2); }, {answer});
  saved = save_buffer(world.file_list, buffer);
  return asked;
}

struct CHANGE_CASE {
  std::string name;
  // What another program does to the file "a.txt" (holding "one\n") after it was opened.
  std::function<void(TEST_WORLD&)> change;
  std::string_view question;
};

TEST(DISK_CHANGES, ASaveAsksWhenTheFileChangedAndWritesOnlyOnYes) {
  const std::vector<CHANGE_CASE> cases = {
      {"unchanged", [](TEST_WORLD&) {}, ""},
      {"appended to",
       [](TEST_WORLD& w) { w.file_system.change_file(w.path("a.txt"), "one\nmore\n"); }, CHANGED},
      {"truncated", [](TEST_WORLD& w) { w.file_system.change_file(w.path("a.txt"), ""); }, CHANGED},
      {"rewritten, same size",
       [](TEST_WORLD& w) { w.file_system.change_file(w.path("a.txt"), "two\n"); }, CHANGED},
      {"replaced by a rename", [](TEST_WORLD& w) { w.write("a.txt", "theirs\n"); }, CHANGED},
      {"deleted", [](TEST_WORLD& w) { w.file_system.delete_file(w.path("a.txt")); }, CHANGED},
      {"made a symbolic link to another file",
       [](TEST_WORLD& w) {
         w.write("other.txt", "other\n");
         w.file_system.add_symbolic_link(w.path("a.txt"), w.path("other.txt"));
       },
       CHANGED},
  };
  for (const CHANGE_CASE& c : cases) {
    for (const std::string_view answer : {"n", "y"}) {
      SCOPED_TRACE(c.name + ", answered " + std::string(answer));
      TEST_WORLD world;
      world.write("a.txt", "one\n");
      world.write("other.txt", "other\n");
      EBUF& buffer = world.open("a.txt");
      type_text(buffer, "x");
      c.change(world);
      const std::optional<std::string> left = world.file_system.contents(world.path("a.txt"));
      bool saved = false;
      EXPECT_EQ(save_answering(world, buffer, answer, saved), c.question);
      const bool written = c.question.empty() || answer == "y";
      EXPECT_EQ(saved, written);
      EXPECT_EQ(world.file_system.contents(world.path("a.txt")), written ? "xone\n" : left);
      EXPECT_EQ(buffer.changes == 0, written);
      if (!written) {
        EXPECT_EQ(world.message(), "file not saved");
      }
      // A link another program put in the file's place is replaced by the file on yes: the
      // file it names, which the user never opened, is not written.
      EXPECT_EQ(world.read("other.txt"), "other\n");
    }
  }
}

TEST(DISK_CHANGES, AFileMadeWhileTheBufferWasNewCountsAsAChange) {
  TEST_WORLD world;
  EBUF& buffer = world.open("new.txt");
  type_text(buffer, "mine");
  world.write("new.txt", "theirs");
  bool saved = true;
  EXPECT_EQ(save_answering(world, buffer, "n", saved), CHANGED);
  EXPECT_FALSE(saved);
  EXPECT_EQ(world.read("new.txt"), "theirs");
}

TEST(DISK_CHANGES, OnceWrittenOnYesTheNextSaveAsksNothing) {
  TEST_WORLD world;
  world.write("a.txt", "one\n");
  EBUF& buffer = world.open("a.txt");
  type_text(buffer, "x");
  world.write("a.txt", "theirs\n");
  bool saved = false;
  EXPECT_EQ(save_answering(world, buffer, "y", saved), CHANGED);
  type_text(buffer, "y");
  EXPECT_EQ(save_answering(world, buffer, "n", saved), "");
  EXPECT_TRUE(saved);
  EXPECT_EQ(world.read("a.txt"), "xyone\n");
}

// Another program writes the file right after the editor's save: on a file system with fine
// times, before the editor could look at the file by its name (so only the identity of the file
// it wrote tells the change); on one with times of whole seconds, later in the same second,
// with the same size (so only a sample of the contents tells it). The next save asks.
TEST(DISK_CHANGES, AChangeRightAfterASaveIsAskedAbout) {
  const struct {
    std::string name;
    bool coarse_times;
    bool right_after_the_commit;
  } cases[] = {
      {"before the editor looked", false, true},
      {"within the same second, the same size", true, false},
      {"within the same second, the same size, before the editor looked", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEST_WORLD world;
    world.file_system.coarse_times = c.coarse_times;
    world.write("a.txt", "one\n");
    EBUF& buffer = world.open("a.txt");
    type_text(buffer, "x");
    const auto theirs = [&] { world.file_system.change_file(world.path("a.txt"), "THEIR\n"); };
    if (c.right_after_the_commit) world.file_system.after_commit = theirs;
    bool saved = false;
    EXPECT_EQ(save_answering(world, buffer, "n", saved), "");
    ASSERT_TRUE(saved);
    world.file_system.after_commit = nullptr;
    if (!c.right_after_the_commit) theirs();
    type_text(buffer, "y");
    EXPECT_EQ(save_answering(world, buffer, "n", saved), CHANGED);
    EXPECT_EQ(world.read("a.txt"), "THEIR\n");
  }
}

// With coarse times and nothing changed, nothing is asked: the sample matches.
TEST(DISK_CHANGES, CoarseTimesAloneAskNothing) {
  TEST_WORLD world;
  world.file_system.coarse_times = true;
  world.write("a.txt", std::string(100'000, 'a'));
  EBUF& buffer = world.open("a.txt");
  type_text(buffer, "x");
  bool saved = false;
  EXPECT_EQ(save_answering(world, buffer, "n", saved), "");
  type_text(buffer, "y");
  EXPECT_EQ(save_answering(world, buffer, "n", saved), "");
  EXPECT_TRUE(saved);
}

struct NAME_CASE {
  std::string name;
  std::string new_name;
  std::string_view question;
};

// A name given with the output-name command (here set directly, as that command sets it).
TEST(DISK_CHANGES, SavingUnderANewNameAsksWhenThatNameIsAnotherFile) {
  const std::vector<NAME_CASE> cases = {
      {"a name nothing has", "b.txt", ""},
      {"another file's name", "other.txt", EXISTS},
      {"another spelling of the same file", "alias.txt", ""},
  };
  for (const NAME_CASE& c : cases) {
    for (const std::string_view answer : {"n", "y"}) {
      SCOPED_TRACE(c.name + ", answered " + std::string(answer));
      TEST_WORLD world;
      world.write("a.txt", "one\n");
      world.write("other.txt", "other\n");
      world.file_system.add_alias(world.path("alias.txt"), world.path("a.txt"));
      EBUF& buffer = world.open("a.txt");
      type_text(buffer, "x");
      buffer.name = world.path(c.new_name);
      bool saved = false;
      EXPECT_EQ(save_answering(world, buffer, answer, saved), c.question);
      const bool written = c.question.empty() || answer == "y";
      EXPECT_EQ(saved, written);
      EXPECT_EQ(world.read("other.txt"),
                c.new_name == "other.txt" && written ? "xone\n" : "other\n");
    }
  }
}

TEST(DISK_CHANGES, TheQuestionIsAskedOverTheFileItIsAbout) {
  TEST_WORLD world;
  world.write("a.txt", "aaa\n");
  world.write("b.txt", "bbb\n");
  EBUF& a = world.open("a.txt");
  EBUF& b = world.open("b.txt");
  type_text(b, "x");
  open_file(world.file_list, a.name);
  world.file_list.show(a);
  world.write("b.txt", "theirs\n");
  std::string shown;
  world.when_keys_run_out([&] { shown = world.console.row_text(0).substr(0, 4); }, {"n"});
  EXPECT_FALSE(save_all(world.file_list));
  EXPECT_EQ(shown, "xbbb");
  EXPECT_EQ(&world.current(), &b);
}

TEST(DISK_CHANGES, ComingBackToAnUnchangedFileThatChangedOnDiskSaysSo) {
  struct CASE {
    std::string name;
    bool edited;
    bool changed_on_disk;
    bool said;
  };
  const std::vector<CASE> cases = {
      {"unchanged on both sides", false, false, false},
      {"changed on disk", false, true, true},
      {"changed on disk and in the editor: the save will ask", true, true, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    TEST_WORLD world;
    world.write("a.txt", "one\n");
    EBUF& buffer = world.open("a.txt");
    world.status_line.post_message("before");
    if (c.edited) type_text(buffer, "x");
    if (c.changed_on_disk) world.write("a.txt", "theirs\n");
    EXPECT_EQ(notice_change_on_disk(buffer), c.said);
    EXPECT_EQ(world.message() == "file changed on disk", c.said);
    if (c.said) {
      EXPECT_EQ(world.status_line.status_message.color, world.colors.error);
    }
    EXPECT_EQ(world.read("a.txt"), c.changed_on_disk ? "theirs\n" : "one\n") << "nothing written";
    EXPECT_EQ(buffer.rows[0], c.edited ? "xone\n" : "one\n") << "nothing reloaded";
  }
}

}  // namespace
}  // namespace tazel
