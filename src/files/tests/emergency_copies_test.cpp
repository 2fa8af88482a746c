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

  EXPECT_EQ(keep_changed_buffers(world.file_context, [&world] { return world.settings.folder; }),
            0);
  EXPECT_EQ(world.read("big.txt.tazel-save"), std::string(100, 'b') + "big\n");
  EXPECT_EQ(world.read("small.txt.tazel-save"), "ssmall\n");
  EXPECT_EQ(world.read("taken.txt.tazel-save"), "an older copy") << "never written over";
  EXPECT_EQ(world.read("taken.txt.tazel-save.1"), "tttaken\n");
  EXPECT_EQ(world.file_system.contents(inside(world, "settings", "unnamed.tazel-save")),
            "no name yet");
  EXPECT_FALSE(world.file_system.contents(world.path("same.txt.tazel-save")));
  EXPECT_EQ(world.read("big.txt"), "big\n") << "the files themselves are left alone";
  EXPECT_EQ(
      world.file_system.created,
      (std::vector<std::string>{
          world.path("small.txt.tazel-save"), world.path("taken.txt.tazel-save.1"),
          inside(world, "settings", "unnamed.tazel-save"), world.path("big.txt.tazel-save")}));
}

TEST(EMERGENCY_COPIES, AFolderThatTakesNoNewFileSendsTheCopyToTheOwnFolder) {
  TEST_WORLD world;
  world.settings.folder = world.path("settings");
  world.file_system.add_directory(world.settings.folder);
  world.file_system.add_file(inside(world, "locked", "a.txt"), "a\n");
  world.file_system.unwritable.insert(world.path("locked"));
  open_file(world.file_context, inside(world, "locked", "a.txt"));
  type_text(world.current(), "x");
  EXPECT_EQ(keep_changed_buffers(world.file_context, [&world] { return world.settings.folder; }),
            0);
  EXPECT_EQ(world.file_system.contents(inside(world, "settings", "a.txt.tazel-save")), "xa\n");
}

TEST(EMERGENCY_COPIES, ACopyThatCannotBeWrittenWholeIsNotLeftHalfWritten) {
  TEST_WORLD world;
  world.write("a.txt", "a\n");
  type_text(world.open("a.txt"), "x");
  world.file_system.failing_write = 1;
  EXPECT_EQ(keep_changed_buffers(world.file_context, [] { return std::string(); }), 1);
  EXPECT_FALSE(world.file_system.contents(world.path("a.txt.tazel-save")));
  EXPECT_FALSE(world.file_system.contents(world.path("a.txt.tazel-save.1")));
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

}  // namespace
}  // namespace tazel
