// The Windows file system takes names as bytes of the console's code page, 437 under the tests'
// wine, whatever the ANSI code page (1252 there) would make of them; a name that code page
// cannot show is reached and saved through its short form; paths of any length are made
// absolute; and no folder is made current that the system cannot hold as the current one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/windows_api.h"

namespace tazel {
namespace {

class file_names : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetConsoleCP(), 437u) << "the tests run in a console of code page 437";
    ASSERT_EQ(GetACP(), 1252u) << "the tests run with the ANSI code page 1252";
    std::random_device random;
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    ASSERT_GT(length, 0u);
    dir_ = std::wstring(temp, length) + L"tazel-names-" + std::to_wstring(random());
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
    // The folder in bytes: its name is ASCII.
    dir_bytes_.assign(dir_.begin(), dir_.end());
  }
  void TearDown() override {
    for (const std::wstring& name : wide_names()) DeleteFileW((dir_ + L"\\" + name).c_str());
    RemoveDirectoryW(dir_.c_str());
  }

  std::string file(std::string_view name) const { return dir_bytes_ + "\\" + std::string(name); }

  // The names in the folder as the system spells them.
  std::vector<std::wstring> wide_names() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir_ + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      if (found.cFileName[0] != L'.') names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string contents(std::string_view name) {
    OPENED_FILE opened = files_.open_for_reading(file(name));
    if (!opened.reader) return "(not opened)";
    std::string bytes(opened.reader->size(), '\0');
    return opened.reader->read_at(0, bytes) ? bytes : "(not read)";
  }

  bool save(std::string_view name, std::string_view bytes) {
    std::unique_ptr<FILE_WRITER> writer = files_.replace_file(file(name));
    return writer && writer->write(bytes) && writer->commit();
  }

  WIN32_FILE_SYSTEM files_;
  std::wstring dir_;
  std::string dir_bytes_;
};

TEST_F(file_names, names_are_bytes_of_the_console_code_page) {
  struct NAME {
    const char* bytes;  // code page 437
    const wchar_t* system;
  };
  const NAME names[] = {
      {"caf\x82.txt", L"caf\u00E9.txt"},
      {"\x81"
       "ber.txt",
       L"\u00FCber.txt"},
      {"ni\xA4o.txt", L"ni\u00F1o.txt"},
      {"box\xB3\xC4\xBF.txt", L"box\u2502\u2500\u2510.txt"},
  };
  std::vector<std::wstring> expected;
  for (const NAME& name : names) {
    SCOPED_TRACE(name.bytes);
    ASSERT_TRUE(save(name.bytes, "saved"));
    EXPECT_EQ(contents(name.bytes), "saved");
    expected.emplace_back(name.system);
    // The emergency copy's way: a new file made exclusively.
    const std::string copy = std::string(name.bytes) + ".tazel-save";
    NEW_FILE made = files_.create_new_file(file(copy));
    ASSERT_EQ(made.outcome, CREATION::CREATED);
    EXPECT_TRUE(made.writer->write("copy") && made.writer->commit());
    expected.push_back(std::wstring(name.system) + L".tazel-save");
    EXPECT_EQ(files_.create_new_file(file(copy)).outcome, CREATION::EXISTS);
    EXPECT_TRUE(files_.identity(file(name.bytes)).has_value());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(wide_names(), expected);

  std::vector<std::string> listed = files_.list_directory(file("*.txt"));
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> listed_expected;
  for (const NAME& name : names) listed_expected.emplace_back(name.bytes);
  std::sort(listed_expected.begin(), listed_expected.end());
  EXPECT_EQ(listed, listed_expected);
  EXPECT_EQ(files_.long_path_name(file("caf\x82.txt")), file("caf\x82.txt"));
  EXPECT_TRUE(files_.delete_file(file("caf\x82.txt")));
  EXPECT_FALSE(files_.identity(file("caf\x82.txt")).has_value());
}

// 日本.txt has no bytes in code page 437: it is listed by its short form, and saving by that form
// writes it, never a file named with the "?" its long form shows.
TEST_F(file_names, a_name_the_code_page_cannot_show_saves_through_its_short_form) {
  const std::wstring wide = dir_ + L"\\\u65E5\u672C.txt";
  HANDLE made = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  CloseHandle(made);

  const std::vector<std::string> listed = files_.list_directory(file("*"));
  ASSERT_EQ(listed.size(), 1u);
  const std::string alias = listed.front();
  EXPECT_EQ(alias.find('?'), std::string::npos) << alias;
  ASSERT_TRUE(save(alias, "kept"));
  EXPECT_EQ(contents(alias), "kept");
  EXPECT_EQ(wide_names(), std::vector<std::wstring>{L"\u65E5\u672C.txt"});
  // Its long form shows the "?" that tells callers to keep the short one.
  const std::optional<std::string> long_form = files_.long_path_name(file(alias));
  ASSERT_TRUE(long_form.has_value());
  EXPECT_NE(long_form->find('?'), std::string::npos) << *long_form;
}

// Beyond 260 characters a path is still made absolute, read and saved; the current folder takes
// no folder whose path the system cannot hold, and stays as it was.
TEST_F(file_names, long_paths_are_whole_and_too_long_a_folder_is_not_entered) {
  std::string folder = dir_bytes_;
  std::vector<std::string> made;
  while (folder.size() < 300) {
    folder += "\\" + std::string(40, 'd');
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + std::wstring(folder.begin(), folder.end())).c_str(),
                                 nullptr));
    made.push_back(folder);
  }
  const std::string name = folder + "\\long.txt";
  ASSERT_TRUE(files_.change_directory(dir_bytes_));
  const std::string relative = ".\\" + name.substr(dir_bytes_.size() + 1);
  const std::optional<FULL_PATH_NAME> full = files_.full_path_name(relative);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->path, name);
  EXPECT_EQ(full->path.substr(full->last_component), "long.txt");
  std::unique_ptr<FILE_WRITER> writer = files_.replace_file(relative);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->write("long") && writer->commit());
  writer.reset();
  OPENED_FILE opened = files_.open_for_reading(name);
  ASSERT_NE(opened.reader, nullptr);
  EXPECT_EQ(opened.reader->size(), 4u);
  opened.reader.reset();
  EXPECT_EQ(files_.long_path_name(relative), name);

  const std::string current = files_.current_directory();
  for (const std::string& deep : made) {
    SCOPED_TRACE(deep.size());
    if (deep.size() + 1 < MAX_PATH) continue;
    EXPECT_FALSE(files_.change_directory(deep));
    EXPECT_EQ(files_.current_directory(), current);
  }
  EXPECT_TRUE(files_.change_directory(made.front()));
  EXPECT_TRUE(files_.change_directory(current));
  EXPECT_TRUE(files_.delete_file(name));
  for (auto deep = made.rbegin(); deep != made.rend(); ++deep) {
    RemoveDirectoryW((L"\\\\?\\" + std::wstring(deep->begin(), deep->end())).c_str());
  }
}

}  // namespace
}  // namespace tazel
