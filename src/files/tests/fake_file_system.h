// A FAKE_FILE_SYSTEM is a file system of names held in memory, spelled the Windows or the POSIX
// way, so that the path logic can be tested for both systems on any machine. Files it is told
// about may also exist on the real disk (tests create them there), and what it writes goes there.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tazel {

inline constexpr PATH_SYNTAX WINDOWS_SYNTAX{":\\", '\\'};
inline constexpr PATH_SYNTAX POSIX_SYNTAX{"/", '/'};

// The spelling of the machine the tests run on, told from how a real directory of it is named.
inline PATH_SYNTAX syntax_of(std::string_view directory) {
  return directory.size() > 1 && directory[1] == ':' ? WINDOWS_SYNTAX : POSIX_SYNTAX;
}

class FAKE_FILE_SYSTEM : public FILE_SYSTEM {
 public:
  FAKE_FILE_SYSTEM(PATH_SYNTAX syntax, std::string current);

  // Absolute paths in their long form; the directories above are added too.
  void add_file(std::string_view path);
  void add_directory(std::string_view path);
  // Another spelling of an existing path (an 8.3 short name, a symbolic link).
  void add_alias(std::string_view alias, std::string_view target);
  // Writes to these paths fail as a full disk would.
  std::set<std::string> unwritable;
  // Called while a file is being put in place, so that a test can look at the screen then.
  std::function<void()> on_commit;

  PATH_SYNTAX syntax() const override { return syntax_; }
  std::optional<FULL_PATH_NAME> full_path_name(std::string_view path) override;
  std::optional<std::string> long_path_name(std::string_view path) override;
  bool is_directory(std::string_view path) override;
  std::vector<std::string> list_directory(std::string_view pattern) override;
  std::string current_directory() override { return current_; }
  bool change_directory(std::string_view path) override;
  std::string temp_file_name() override;
  bool delete_file(std::string_view path) override;
  std::unique_ptr<FILE_WRITER> replace_file(std::string_view path) override;

 private:
  struct ENTRY {
    std::string path;
    bool directory = false;
  };
  bool windows() const { return syntax_.separator == '\\'; }
  // Names on Windows compare without regard to case.
  std::string key_of(std::string_view path) const;
  std::string without_trailing_separator(std::string_view path) const;
  std::string parent_of(std::string_view path) const;
  void add(std::string_view path, bool directory);
  const ENTRY* find(std::string_view path) const;

  PATH_SYNTAX syntax_;
  std::string current_;
  std::map<std::string, ENTRY> entries_;
  std::vector<std::string> order_;  // keys in the order added: the listing order
  std::map<std::string, std::string> aliases_;
  int32_t temp_count_ = 0;
};

}  // namespace tazel
