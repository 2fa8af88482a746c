// Settings kept between runs of the whole editor on one machine: its settings store and files
// outlive each run, as a user's do.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/settings_records.h"
#include "app/tazel.h"
#include "support/fake_platform.h"
#include "support/key_names.h"
#include "support/numbered_rows.h"
#include "support/test_world.h"

namespace tazel {
namespace {

class MACHINE : public FAKE_PLATFORM {
 public:
  MACHINE() : FAKE_PLATFORM(10, 60), folder(file_system.current_directory()) {}

  const std::string folder;
  std::string path(std::string_view name) const {
    return folder + file_system.syntax().separator + std::string(name);
  }
  void write(std::string_view name, std::string_view bytes) {
    file_system.add_file(path(name), bytes);
  }
  // One run: when the editor first waits for input, the test looks, then the keys are typed.
  int run(const std::vector<std::string>& names, std::string_view keys,
          std::function<void()> look = {}) {
    std::vector<START_FILE> arguments;
    for (const std::string& name : names) arguments.push_back({name});
    bool started = false;
    console.set_idle_hook([&] {
      if (started) return;
      started = true;
      if (look) look();
      const KEY_SCRIPT script = parse_key_sequence(keys);
      ASSERT_TRUE(script.ok()) << script.error;
      console.push_events(script.events);
    });
    return run_tazel(platform, arguments);
  }
  std::optional<std::string> text(std::string_view name) {
    const auto found = settings.values.find(name);
    if (found == settings.values.end()) return std::nullopt;
    return std::get<std::string>(found->second);
  }
  std::string bottom_row() const {
    std::string row = console.row_text(console.rows() - 1);
    for (char& cell : row) cell = cell == '\0' ? ' ' : cell;
    return row;
  }
};

TEST(Settings, AFirstRunFindsNothingAndLeavesEveryValue) {
  MACHINE machine;
  machine.run({}, "Alt+X", [&] {
    EXPECT_EQ(machine.console.title(), "new file - tazel");
    EXPECT_TRUE(machine.bottom_row().starts_with("tazel v4.00"));
    EXPECT_EQ(machine.console.cell(0, 0).attribute, DEFAULT_COLOR);
  });
  EXPECT_EQ(machine.text("command line"), "");
  EXPECT_EQ(machine.text("bookmarks"), "");
  EXPECT_EQ(machine.text("recall"), "");
  EXPECT_EQ(machine.text("compilers"), "");
  EXPECT_EQ(std::get<uint32_t>(machine.settings.values.at("color")), DEFAULT_COLOR);
  EXPECT_FALSE(machine.text("find"));
}

TEST(Settings, TheFilesOpenAtTheEndOpenAgainTheCurrentFirstWhereTheyWereLeft) {
  MACHINE machine;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) machine.write(name, numbered_rows(40));
  machine.run({machine.path("a.txt"), machine.path("b.txt"), machine.path("c.txt")},
              "Alt+N Ctrl+G \"30\" Enter Right Right Alt+X");
  EXPECT_EQ(machine.text("command line"), machine.path("b.txt") + "\n" + machine.path("c.txt") +
                                              "\n" + machine.path("a.txt") + "\n");
  machine.run({}, "Alt+X", [&] {
    EXPECT_EQ(machine.console.title(), "b.txt - tazel");
    EXPECT_TRUE(machine.console.row_text(machine.console.rows() - 2).starts_with("row 30"));
    EXPECT_EQ(machine.console.cursor().col, 2);
    EXPECT_NE(machine.bottom_row().find("line: 30   col: 3"), std::string::npos);
  });
  EXPECT_EQ(machine.text("command line"), machine.path("b.txt") + "\n" + machine.path("c.txt") +
                                              "\n" + machine.path("a.txt") + "\n");
}

TEST(Settings, OnlyTheNewestSearchPatternSurvivesAndF3FindsItAgain) {
  MACHINE machine;
  machine.write("a.txt", "one\ntwo\nthree two\n");
  machine.run({machine.path("a.txt")}, "Alt+S \"one\" Enter Alt+S \"two\" Enter Alt+X");
  EXPECT_EQ(machine.text("find"), "two");
  machine.run({machine.path("a.txt")}, "Ctrl+Home F3 F3 Alt+X", [&] {});
  EXPECT_NE(machine.bottom_row().find("line: 3    col: 7"), std::string::npos)
      << machine.bottom_row();
}

TEST(Settings, ANewFileAndAnUnnamedOneLeaveNoTrace) {
  MACHINE machine;
  machine.run({machine.path("new.txt")}, "\"x\" Alt+X \"n\"");
  EXPECT_EQ(machine.text("command line"), "");
  EXPECT_EQ(machine.text("recall"), "");
}

TEST(Settings, ANameHoldingALineFeedIsLeftOutRatherThanReadAsTwoNames) {
  MACHINE machine;
  machine.write("x\ny.txt", "odd\n");
  machine.write("plain.txt", "plain\n");
  machine.run({machine.path("x\ny.txt"), machine.path("plain.txt")}, "Ctrl+1 Alt+X");
  EXPECT_EQ(machine.text("command line"), machine.path("plain.txt") + "\n");
  EXPECT_EQ(machine.text("recall")->find("x\n"), std::string::npos) << *machine.text("recall");
  EXPECT_EQ(machine.text("bookmarks"), "");
}

TEST(Settings, TheColourComesBackAndIsKept) {
  MACHINE machine;
  machine.settings.values["color"] = uint32_t{0x70};
  machine.run({}, "Alt+X", [&] { EXPECT_EQ(machine.console.cell(0, 0).attribute, 0x70); });
  EXPECT_EQ(std::get<uint32_t>(machine.settings.values.at("color")), 0x70u);
}

TEST(Settings, BookmarksWithBlanksInTheirPathsComeBack) {
  MACHINE machine;
  machine.write("my notes.txt", numbered_rows(20));
  machine.write("other.txt", "other\n");
  machine.run({machine.path("my notes.txt")}, "Ctrl+G \"12\" Enter Right Ctrl+3 Alt+X");
  EXPECT_EQ(machine.text("bookmarks"), "3 11 1 " + machine.path("my notes.txt") + "\n");
  machine.run({machine.path("other.txt")}, "Alt+3 Alt+X");
  EXPECT_EQ(machine.text("command line"),
            machine.path("my notes.txt") + "\n" + machine.path("other.txt") + "\n");
  EXPECT_NE(machine.text("recall")->find("11 1 "), std::string::npos) << *machine.text("recall");
}

TEST(Settings, ARecallTooLongForOneValueKeepsTheNewestWholeRecords) {
  MACHINE machine;
  const std::string long_part(150, 'n');
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) {
    names.push_back(machine.path(long_part + std::to_string(i) + ".txt"));
    machine.file_system.add_file(names.back(), "text\n");
  }
  machine.run(names, "Alt+X");
  const std::string recall = *machine.text("recall");
  EXPECT_LE(recall.size() + 1, SETTINGS_VALUE_LIMIT);
  EXPECT_TRUE(recall.ends_with(".txt\n"));
  EXPECT_NE(recall.find(names.back()), std::string::npos) << "the newest first";
  EXPECT_EQ(recall.find(names.front() + "\n"), std::string::npos);
  // The command line value likewise holds whole names, the current file first.
  const std::string open = *machine.text("command line");
  EXPECT_LE(open.size() + 1, SETTINGS_VALUE_LIMIT);
  EXPECT_TRUE(open.starts_with(names.front() + "\n"));
  EXPECT_TRUE(open.ends_with(".txt\n"));
}

TEST(Settings, ADamagedValueKeepsTheRecordsBeforeTheDamage) {
  MACHINE machine;
  machine.write("a.txt", numbered_rows(30));
  machine.write("b.txt", numbered_rows(30));
  machine.settings.values["recall"] =
      "5 2 0 0 " + machine.path("a.txt") + "\nbroken\n7 1 0 0 " + machine.path("b.txt") + "\n";
  machine.run({machine.path("a.txt")}, "Alt+X", [&] {
    EXPECT_NE(machine.bottom_row().find("line: 6    col: 3"), std::string::npos)
        << machine.bottom_row();
  });
  machine.settings.values["recall"] =
      "5 2 0 0 " + machine.path("a.txt") + "\nbroken\n7 1 0 0 " + machine.path("b.txt") + "\n";
  machine.run({machine.path("b.txt")}, "Alt+X", [&] {
    EXPECT_NE(machine.bottom_row().find("line: 1    col: 1"), std::string::npos)
        << machine.bottom_row();
  });
}

TEST(Settings, APromptValueHoldsTheNewestAnswerThatReadsBack) {
  TEST_WORLD world;
  const std::string longest(LONGEST_SETTING_TEXT, '9');
  world.histories.goto_history = {longest, "1"};
  // Stored up to its NUL, an answer longer than a value may be still reads back.
  const std::string with_nul = std::string("ab") + '\0' + std::string(SETTINGS_VALUE_LIMIT, 'n');
  world.histories.search_history = {longest + "9", with_nul, "older"};
  world.histories.replace_history = {longest + "0", "older"};
  world.histories.replacement_history = {longest + "1"};
  save_settings(world.editor);
  const std::unique_ptr<SETTINGS_KEY> key = world.settings.open(SETTINGS_ACCESS::READ_ONLY);
  EXPECT_EQ(key->read_text("goto"), longest);
  EXPECT_EQ(key->read_text("find"), "ab");
  EXPECT_EQ(key->read_text("replace0"), "older");
  EXPECT_EQ(key->read_text("replace1"), std::nullopt) << "no answer fits";
}

TEST(Settings, WildcardArgumentsOpenTheMatchingFilesButNotFolders) {
  MACHINE machine;
  machine.write("one.c", "1\n");
  machine.write("two.c", "2\n");
  machine.file_system.add_directory(machine.path("folder.c"));
  machine.run({machine.path("*.c"), machine.path("none*.h")}, "Alt+P \"x\" Ctrl+S Alt+X",
              [&] { EXPECT_EQ(machine.console.title(), "one.c - tazel"); });
  EXPECT_EQ(machine.text("command line"), machine.path("none*.h") + "\n" + machine.path("one.c") +
                                              "\n" + machine.path("two.c") + "\n");
}

}  // namespace
}  // namespace tazel
