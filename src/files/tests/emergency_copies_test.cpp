// Emergency copies: every changed buffer, as it stands, in a new file beside its own, smallest
// first, never over anything; and the notice when a file with a copy is opened again.
#include "files/emergency_copies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.h"

namespace tazel {
namespace {

// A name inside the folder, spelled the native way.
std::string inside(const TEST_WORLD& world, std::string_view folder, std::string_view name) {
  return world.path(folder) + world.file_system.syntax().separator + std::string(name);
}

TEST(EMERGENCY_COPIES, EveryChangedBufferIsKeptBesideItsFileSmallestFirst) {
  TEST_WORLD world;
  world.settings.folder = world.path("settings");
  world.file_system.add_directory(world.settings.folder);
  world.write("big.txt", "big\n");
  world.write("small.txt", "small\n");
  world.write("same.txt", "unchanged\n");
  world.write("taken.txt", "taken\n");
  world.write("taken.txt.tazel-save", "an older copy");
  type_text(world.open("big.txt"), std::string(100, 'b'));
  type_text(world.open("small.txt"), "s");
  world.open("same.txt");
  type_text(world.open("taken.txt"), "tt");
  EBUF& unnamed = world.file_list.append(std::make_unique<EBUF>(world.file_context, std::string()));
  type_text(unnamed, "no name yet");

  EXPECT_EQ(keep_changed_buffers(world.file_list), std::vector<std::string>{});
  EXPECT_EQ(world.read("big.txt.tazel-save"), std::string(100, 'b') + "big\n");
  EXPECT_EQ(world.read("small.txt.tazel-save"), "ssmall\n");
  EXPECT_EQ(world.read("taken.txt.tazel-save"), "an older copy") << "never written over";
  EXPECT_EQ(world.read("taken.txt.tazel-save.1"), "tttaken\n");
  EXPECT_EQ(world.file_system.contents(inside(world, "settings", "unnamed.tazel-save")),
            "no name yet");
  EXPECT_FALSE(world.file_system.contents(world.path("same.txt.tazel-save")));
  EXPECT_EQ(world.read("big.txt"), "big\n") << "the files themselves are left alone";
  EXPECT_EQ(world.file_system.created,
            (std::vector<std::string>{world.path("small.txt.tazel-save-unfinished"),
                                      world.path("taken.txt.tazel-save-unfinished"),
                                      inside(world, "settings", "unnamed.tazel-save-unfinished"),
                                      world.path("big.txt.tazel-save-unfinished")}));
  EXPECT_FALSE(world.file_system.contents(world.path("big.txt.tazel-save-unfinished")))
      << "each copy gets its name once it is written";
}

TEST(EMERGENCY_COPIES, AFolderThatTakesNoNewFileSendsTheCopyToTheOwnFolder) {
  TEST_WORLD world;
  world.settings.folder = world.path("settings");
  world.file_system.add_directory(world.settings.folder);
  world.file_system.add_file(inside(world, "locked", "a.txt"), "a\n");
  world.file_system.unwritable.insert(world.path("locked"));
  open_file(world.file_list, inside(world, "locked", "a.txt"));
  type_text(world.current(), "x");
  EXPECT_EQ(keep_changed_buffers(world.file_list), std::vector<std::string>{});
  EXPECT_EQ(world.file_system.contents(inside(world, "settings", "a.txt.tazel-save")), "xa\n");
}

// Nowhere to write: the buffer's name is given back, for the editor to tell of on its way out.
TEST(EMERGENCY_COPIES, ABufferNoCopyCouldKeepIsNamed) {
  TEST_WORLD world;
  world.settings.folder = world.path("settings");
  world.file_system.add_directory(world.settings.folder);
  world.file_system.add_file(inside(world, "locked", "a.txt"), "a\n");
  world.file_system.unwritable.insert(world.path("locked"));
  world.file_system.unwritable.insert(world.settings.folder);
  open_file(world.file_list, inside(world, "locked", "a.txt"));
  type_text(world.current(), "x");
  EXPECT_EQ(keep_changed_buffers(world.file_list),
            std::vector<std::string>{inside(world, "locked", "a.txt")});
}

// A name too long for the suffix (a folder takes names of 255 bytes) is cut short at a
// character's start, with a hash of the whole name: two names that start alike keep apart, and
// each file's copy is found again.
TEST(EMERGENCY_COPIES, ANameTooLongForTheSuffixIsCutShortAndStaysApart) {
  TEST_WORLD world;
  const std::string start = std::string(219, 'n') + "\xc3\xa9";  // the cut falls inside the é
  const std::string first = start + std::string(30, 'a') + ".txt";
  const std::string second = start + std::string(30, 'b') + ".txt";
  for (const std::string& name : {first, second}) {
    world.write(name, "text\n");
    type_text(world.open(name), "x");
  }
  EXPECT_EQ(keep_changed_buffers(world.file_list), std::vector<std::string>{});
  std::vector<std::string> copies;
  for (const std::string& name : world.file_system.list_directory(world.path("*"))) {
    if (name.find(".tazel-save") != std::string::npos) copies.push_back(name);
  }
  ASSERT_EQ(copies.size(), 2u);
  for (const std::string& copy : copies) {
    EXPECT_LE(copy.size(), 255u - 11u - 4u) << "room for the unfinished mark and a number";
    EXPECT_TRUE(copy.starts_with(std::string(219, 'n') + "~")) << copy;
    EXPECT_TRUE(copy.ends_with(".tazel-save")) << copy;
  }
  EXPECT_NE(copies[0], copies[1]);
  for (const std::string& name : {first, second}) {
    const std::optional<std::string> found =
        emergency_copy_of(world.file_context, world.path(name));
    ASSERT_TRUE(found);
    EXPECT_EQ(world.file_system.contents(*found), "xtext\n");
  }
}

TEST(EMERGENCY_COPIES, ACopyThatCannotBeWrittenWholeIsNotLeftHalfWritten) {
  TEST_WORLD world;
  world.write("a.txt", "a\n");
  type_text(world.open("a.txt"), "x");
  world.file_system.failing_write = 1;
  EXPECT_EQ(keep_changed_buffers(world.file_list), std::vector<std::string>{world.path("a.txt")});
  for (const std::string& name : world.file_system.list_directory(world.path("*"))) {
    EXPECT_EQ(name.find(".tazel-save"), std::string::npos) << name;
  }
}

TEST(EMERGENCY_COPIES, OpeningAFileWithACopySaysSoInTheErrorColour) {
  TEST_WORLD world;
  world.write("a.txt", "a\n");
  world.write("b.txt", "b\n");
  world.write("a.txt.tazel-save", "kept");
  world.write("b.txt.tazel-save", "kept");
  world.write("b.txt.tazel-save.1", "kept later");
  world.write("new.txt.tazel-save", "kept of a file never saved");
  for (const auto& [name, said] : std::vector<std::pair<std::string, std::string>>{
           {"a.txt", "emergency copy found: a.txt.tazel-save"},
           {"b.txt", "emergency copy found: b.txt.tazel-save.1"},
           {"new.txt", "emergency copy found: new.txt.tazel-save"},
       }) {
    SCOPED_TRACE(name);
    world.status_request = STATUS_BANNER;
    world.open(name);
    EXPECT_EQ(world.message(), said);
    EXPECT_EQ(world.status_line.status_message.color, world.colors.error);
    EXPECT_EQ(world.status_request, STATUS_NOTHING) << "the banner does not replace it";
  }
  EXPECT_EQ(world.read("a.txt.tazel-save"), "kept") << "left for the user to open";
}

// Whatever copies stand, a new one gets the number after the highest, and the next start names
// the newest copy of the file, beside it or in the settings folder.
TEST(EMERGENCY_COPIES, TheNextStartNamesTheNewestCopyWhereverItWasKept) {
  const struct {
    std::string name;
    std::vector<std::string> standing;  // older copies beside the file
    bool dangling_link = false;         // a.txt.tazel-save is a link to nothing
    bool folder_takes_no_file = false;  // the copy goes to the settings folder
    std::string kept_as;                // relative to the file's folder, or to the settings folder
  } cases[] = {
      {"none before", {}, false, false, "a.txt.tazel-save"},
      {"the first and the third",
       {"a.txt.tazel-save", "a.txt.tazel-save.2"},
       false,
       false,
       "a.txt.tazel-save.3"},
      {"a link to nothing", {}, true, false, "a.txt.tazel-save.1"},
      {"into the settings folder", {"a.txt.tazel-save"}, false, true, "settings/a.txt.tazel-save"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEST_WORLD world;
    world.settings.folder = world.path("settings");
    world.file_system.add_directory(world.settings.folder);
    world.write("a.txt", "a\n");
    for (const std::string& copy : c.standing) world.write(copy, "older");
    if (c.dangling_link)
      world.file_system.add_symbolic_link(world.path("a.txt.tazel-save"), world.path("gone"));
    type_text(world.open("a.txt"), "x");
    if (c.folder_takes_no_file) world.file_system.unwritable.insert(world.dir);
    ASSERT_EQ(keep_changed_buffers(world.file_list), std::vector<std::string>{});
    const std::string kept = c.kept_as.starts_with("settings/")
                                 ? inside(world, "settings", c.kept_as.substr(9))
                                 : world.path(c.kept_as);
    EXPECT_EQ(world.file_system.contents(kept), "xa\n");
    EXPECT_EQ(emergency_copy_of(world.file_context, world.path("a.txt")), kept);

    world.file_list.delete_all();
    world.open("a.txt");
    EXPECT_EQ(world.message(),
              "emergency copy found: " + (c.folder_takes_no_file ? kept : c.kept_as));
  }
}

// The copy of a buffer without a name, in the settings folder, is told of by its whole path.
TEST(EMERGENCY_COPIES, TheCopyOfABufferWithoutANameIsToldOf) {
  TEST_WORLD world;
  world.settings.folder = world.path("settings");
  world.file_system.add_directory(world.settings.folder);
  EBUF& unnamed = world.file_list.append(std::make_unique<EBUF>(world.file_context, std::string()));
  type_text(unnamed, "no name yet");
  ASSERT_EQ(keep_changed_buffers(world.file_list), std::vector<std::string>{});
  EXPECT_TRUE(tell_of_emergency_copy(unnamed));
  // A path too long for the field keeps its end.
  EXPECT_TRUE(world.message().starts_with("emergency copy found: ")) << world.message();
  EXPECT_TRUE(world.message().ends_with(world.file_system.syntax().separator +
                                        std::string("unnamed.tazel-save")))
      << world.message();
  EXPECT_NE(world.message().find("settings"), std::string::npos) << world.message();
}

}  // namespace
}  // namespace tazel
