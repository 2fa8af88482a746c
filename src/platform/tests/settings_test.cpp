#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fake/fake_settings.h"
#include "platform/tests/services_under_test.h"

#ifdef _WIN32
#include "platform/win32/registry.h"
#include "platform/win32/windows_api.h"
#else
#include <sys/stat.h>

#include "platform/posix/settings_file.h"
#endif

namespace tazel::testing {
namespace {

// What every settings store keeps to, the fake too. Each test has a store of its own, named
// after it.
using STORE_MAKER = SERVICE_MAKER<SETTINGS_STORE, std::string_view>;

class SettingsContract : public ::testing::TestWithParam<STORE_MAKER> {
 protected:
  SettingsContract() : place_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    // One folder or key, not one inside another named after the test alone.
    std::replace(place_.begin(), place_.end(), '/', '.');
    remove_settings_store(place_);
    store_ = GetParam().make(place_);
  }
  ~SettingsContract() override { remove_settings_store(place_); }
  SETTINGS_STORE* store() { return store_.get(); }

  std::string place_;
  std::unique_ptr<SETTINGS_STORE> store_;
};

std::unique_ptr<SETTINGS_STORE> make_fake_settings(std::string_view) {
  return std::make_unique<FAKE_SETTINGS>();
}

INSTANTIATE_TEST_SUITE_P(EveryStore, SettingsContract,
                         ::testing::Values(STORE_MAKER{"system", make_settings_store},
                                           STORE_MAKER{"fake", make_fake_settings}),
                         SERVICE_NAME);

TEST_P(SettingsContract, TextsAndNumbersSurviveClosingAndReopening) {
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"every byte", every_byte_but_nul()},
      {"records", "3 4 5 6 /home/a b/c.txt\n0 0 0 0 d\n"},
      {"empty", ""},
      {"command line", "only line feeds\n\n\n"},
      {"longest", std::string(SETTINGS_VALUE_LIMIT - 1, 'x')},
  };
  const std::vector<std::pair<std::string, uint32_t>> numbers = {
      {"color", 31}, {"zero", 0}, {"all bits", 0xFFFFFFFF}};
  {
    std::unique_ptr<SETTINGS_KEY> key = store()->open(SETTINGS_ACCESS::WRITABLE);
    ASSERT_NE(key, nullptr);
    for (const auto& [name, text] : texts) EXPECT_TRUE(key->write_text(name, text)) << name;
    for (const auto& [name, number] : numbers) EXPECT_TRUE(key->write_number(name, number)) << name;
  }
  std::unique_ptr<SETTINGS_KEY> key = store()->open(SETTINGS_ACCESS::READ_ONLY);
  ASSERT_NE(key, nullptr);
  for (const auto& [name, text] : texts) EXPECT_EQ(key->read_text(name), text) << name;
  for (const auto& [name, number] : numbers) EXPECT_EQ(key->read_number(name), number) << name;
}

TEST_P(SettingsContract, AbsentTooLongAndMistypedValuesReadAsAbsent) {
  {
    std::unique_ptr<SETTINGS_KEY> key = store()->open(SETTINGS_ACCESS::WRITABLE);
    ASSERT_NE(key, nullptr);
    // Stored with its NUL, this text takes one byte more than the read buffer holds.
    key->write_text("too long", std::string(SETTINGS_VALUE_LIMIT, 'x'));
    key->write_text("a text", "31");
  }
  std::unique_ptr<SETTINGS_KEY> key = store()->open(SETTINGS_ACCESS::READ_ONLY);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->read_text("too long"), std::nullopt);
  EXPECT_EQ(key->read_text("never written"), std::nullopt);
  EXPECT_EQ(key->read_number("never written"), std::nullopt);
  EXPECT_EQ(key->read_number("a text"), std::nullopt);
}

TEST_P(SettingsContract, TextIsStoredUpToItsFirstNul) {
  store()->open(SETTINGS_ACCESS::WRITABLE)->write_text("find", std::string("ab\0cd", 5));
  EXPECT_EQ(store()->open(SETTINGS_ACCESS::READ_ONLY)->read_text("find"), "ab");
}

TEST_P(SettingsContract, WritesReplaceValuesOfTheirNameAndKeepTheOthers) {
  {
    std::unique_ptr<SETTINGS_KEY> key = store()->open(SETTINGS_ACCESS::WRITABLE);
    key->write_text("goto", "12");
    key->write_text("find", "old");
  }
  store()->open(SETTINGS_ACCESS::WRITABLE)->write_text("find", "new");
  std::unique_ptr<SETTINGS_KEY> key = store()->open(SETTINGS_ACCESS::READ_ONLY);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->read_text("goto"), "12");
  EXPECT_EQ(key->read_text("find"), "new");
}

TEST_P(SettingsContract, FirstRunHasNothingToRead) {
  std::unique_ptr<SETTINGS_KEY> key = store()->open(SETTINGS_ACCESS::READ_ONLY);
  if (key != nullptr) {
    EXPECT_EQ(key->read_text("find"), std::nullopt);
  }
}

TEST_P(SettingsContract, ReadOnlyKeyRefusesWrites) {
  store()->open(SETTINGS_ACCESS::WRITABLE)->write_text("find", "kept");
  std::unique_ptr<SETTINGS_KEY> key = store()->open(SETTINGS_ACCESS::READ_ONLY);
  ASSERT_NE(key, nullptr);
  key->write_text("find", "lost");
  key.reset();
  EXPECT_EQ(store()->open(SETTINGS_ACCESS::READ_ONLY)->read_text("find"), "kept");
}

// What one process writes, a second one reads, and the other way round.
constexpr const char* SHARED_PLACE = "across-processes";
constexpr const char* CHILD_ROLE = "Child.ReadsWhatAnotherProcessWrote";

std::unique_ptr<SETTINGS_STORE> shared_store() {
#ifdef _WIN32
  return make_settings_store(SHARED_PLACE);
#else
  // The way the editor finds it: through the variable the child inherited.
  return std::make_unique<SETTINGS_FILE>(settings_folder());
#endif
}

TEST(Child, ReadsWhatAnotherProcessWrote) {
  if (!in_child_role(CHILD_ROLE)) GTEST_SKIP() << "runs as the second process of another test";
  std::unique_ptr<SETTINGS_KEY> reading = shared_store()->open(SETTINGS_ACCESS::READ_ONLY);
  ASSERT_NE(reading, nullptr);
  const std::optional<std::string> text = reading->read_text("text");
  const std::optional<uint32_t> number = reading->read_number("number");
  reading.reset();
  std::unique_ptr<SETTINGS_KEY> writing = shared_store()->open(SETTINGS_ACCESS::WRITABLE);
  ASSERT_NE(writing, nullptr);
  writing->write_text("text seen", text.value_or("(absent)"));
  writing->write_number("number seen", number.value_or(0));
}

TEST(SettingsAcrossProcesses, SecondProcessReadsAndWritesTheSameStore) {
  remove_settings_store(SHARED_PLACE);
  SCRATCH_FOLDER scratch;
#ifndef _WIN32
  const ENVIRONMENT_SETTING folder("TAZEL_CONFIG_DIR", scratch / "config");
#endif
  const std::string text = "1 2 3 4 /a path/with blanks\n" + every_byte_but_nul();
  {
    std::unique_ptr<SETTINGS_KEY> key = shared_store()->open(SETTINGS_ACCESS::WRITABLE);
    ASSERT_NE(key, nullptr);
    key->write_text("text", text);
    key->write_number("number", 0xDEADBEEF);
  }
  std::unique_ptr<PROCESSES> processes = make_processes();
  ASSERT_TRUE(run_as_child(*processes, CHILD_ROLE, {.output = scratch / "child.log"}));
  std::unique_ptr<SETTINGS_KEY> key = shared_store()->open(SETTINGS_ACCESS::READ_ONLY);
  ASSERT_NE(key, nullptr) << read_file(scratch / "child.log");
  EXPECT_EQ(key->read_text("text seen"), text) << read_file(scratch / "child.log");
  EXPECT_EQ(key->read_number("number seen"), 0xDEADBEEF);
  EXPECT_EQ(key->read_text("text"), text);
  key.reset();
  remove_settings_store(SHARED_PLACE);
}

#ifdef _WIN32

TEST(Registry, HoldsTextsWithTheirNulAndNumbersAsDoubleWords) {
  const std::string place = "registry-types";
  remove_settings_store(place);
  const std::unique_ptr<SETTINGS_STORE> store = make_settings_store(place);
  store->open(SETTINGS_ACCESS::WRITABLE)->write_text("find", "line\nline");
  store->open(SETTINGS_ACCESS::WRITABLE)->write_number("color", 0x1F);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ("software\\tazel-test\\" + place).c_str(), 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD type = 0;
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "find", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(RegQueryValueExA(key, "color", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(size, 4u);
  RegCloseKey(key);
  remove_settings_store(place);
}

#else

namespace fs = std::filesystem;

TEST(SettingsFile, IsPrivateToItsUserAndLeavesNoTemporaryFiles) {
  SCRATCH_FOLDER scratch;
  const std::string folder = scratch / "made/on/demand";
  SETTINGS_FILE store(folder);
  store.open(SETTINGS_ACCESS::WRITABLE)->write_text("find", "x");
  struct stat status;
  ASSERT_EQ(stat((fs::path(folder) / "settings").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(folder.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(SettingsFile, ClosingAKeyWithoutWritesLeavesTheFileAlone) {
  SCRATCH_FOLDER scratch;
  SETTINGS_FILE store(scratch.path().string());
  store.open(SETTINGS_ACCESS::WRITABLE).reset();
  EXPECT_FALSE(fs::exists(scratch.path() / "settings"));
}

TEST(SettingsFile, DamagedFileCountsAsNoValuesAndIsReplacedByTheNextWrite) {
  SCRATCH_FOLDER scratch;
  SETTINGS_FILE store(scratch.path().string());
  store.open(SETTINGS_ACCESS::WRITABLE)->write_text("goto", "12");
  const std::string good = read_file(scratch.path() / "settings");
  write_file(scratch.path() / "settings", good.substr(0, good.size() - 2));
  EXPECT_EQ(store.open(SETTINGS_ACCESS::READ_ONLY)->read_text("goto"), std::nullopt);
  store.open(SETTINGS_ACCESS::WRITABLE)->write_text("find", "x");
  std::unique_ptr<SETTINGS_KEY> key = store.open(SETTINGS_ACCESS::READ_ONLY);
  EXPECT_EQ(key->read_text("find"), "x");
  EXPECT_EQ(key->read_text("goto"), std::nullopt);
}

TEST(SettingsFile, FolderThatCannotBeMadeGivesNoWritableKey) {
  SCRATCH_FOLDER scratch;
  write_file(scratch.path() / "a file", "");
  SETTINGS_FILE store(scratch / "a file/tazel");
  EXPECT_EQ(store.open(SETTINGS_ACCESS::WRITABLE), nullptr);
  EXPECT_EQ(store.open(SETTINGS_ACCESS::READ_ONLY), nullptr);
}

TEST(SettingsFile, FormatStoresEveryByteAndParsingRejectsAnyDamage) {
  const SETTINGS_VALUES values = {{"text", every_byte_but_nul() + "\n"},
                                  {"name with\nline feed", std::string("t 9 9\n")},
                                  {"color", uint32_t{4294967295}}};
  const std::string formatted = format_settings(values);
  EXPECT_EQ(parse_settings(formatted), values);
  EXPECT_EQ(parse_settings(format_settings({})), SETTINGS_VALUES{});

  const std::string header = "tazel settings 1\n";
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"empty", ""},
      {"other header", "tazel settings 2\n"},
      {"cut short", formatted.substr(0, formatted.size() - 1)},
      {"unknown type", header + "x 1 1\nab\n"},
      {"text longer than the file", header + "t 1 5\nab\n"},
      {"missing line feed", header + "t 1 1\nabc"},
      {"number too big", header + "n 1 4294967296\na\n"},
      {"number not a number", header + "n 1 x\na\n"},
      {"no blank", header + "t 11\na\n"},
      {"negative length", header + "t -1 1\na\n"},
  };
  for (const auto& [what, text] : damaged) EXPECT_EQ(parse_settings(text), std::nullopt) << what;
}

TEST(SettingsFile, FolderComesFromTheEnvironment) {
  struct CASE {
    std::optional<std::string> config_dir, xdg, home;
    std::string folder;
  };
  const std::vector<CASE> cases = {
      {"/o", "/x", "/h", "/o"},
      {std::nullopt, "/x", "/h", "/x/tazel"},
      {"relative", "also relative", "/h", "/h/.config/tazel"},
      {std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const CASE& c : cases) {
    const ENVIRONMENT_SETTING a("TAZEL_CONFIG_DIR", c.config_dir);
    const ENVIRONMENT_SETTING b("XDG_CONFIG_HOME", c.xdg);
    const ENVIRONMENT_SETTING h("HOME", c.home);
    EXPECT_EQ(settings_folder(), c.folder) << c.folder;
  }
}

#endif

}  // namespace
}  // namespace tazel::testing
