// A FAKE_FILE_SYSTEM is a file system held in memory, names and contents, spelled the Windows
// or the POSIX way, so that the path logic can be tested for both systems on any machine and
// files can be read and replaced without a disk. It can be told to fail as a disk would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tazel {

// The spelling of the machine the tests are built for.
inline PATH_SYNTAX native_syntax() {
  return std::filesystem::path::preferred_separator == '\\' ? WINDOWS_SYNTAX : POSIX_SYNTAX;
}

// A folder of that name at the root, spelled the native way as full_path spells it (with a
// lower-case drive letter on Windows).
inline std::string native_folder(std::string_view name) {
  std::string folder = native_syntax().separator == '\\' ? "c:\\" : "/";
  folder += name;
  return folder;
}

// How reads of a file go wrong from an offset on: they fail there, as on a bad disk, or find
// the end there, as when the file was cut short after it was opened; or its size, taken when it
// was opened, ends there, as when the file grew after.
enum class READ_FAULT : uint8_t { FAILS, ENDS, GREW };

// What the last replacement of a file did.
struct REPLACEMENT {
  std::string path;
  int32_t writes = 0;
  bool committed = false;
};

class FAKE_FILE_SYSTEM : public FILE_SYSTEM {
 public:
  FAKE_FILE_SYSTEM(PATH_SYNTAX syntax, std::string current);

  // Absolute paths in their long form; the directories above are added too.
  void add_file(std::string_view path, std::string_view bytes = {});
  void add_directory(std::string_view path);
  // Another spelling of an existing path (an 8.3 short name, a symbolic link).
  void add_alias(std::string_view alias, std::string_view target);
  // Another program makes the name a symbolic link to the target, in place of what was there.
  void add_symbolic_link(std::string_view link, std::string_view target);
  // Another program writes the file where it lies: the same file, new contents, a later
  // modification time.
  void change_file(std::string_view path, std::string_view bytes);
  // Gives an entry the hidden or system attribute, which leaves it out of listings as Windows
  // does; names starting with a dot are the hidden ones on POSIX, and need no call.
  void hide(std::string_view path);
  // Takes a file or a folder away, with everything in it, as another program would.
  void remove_tree(std::string_view path);
  // The bytes of the file of that name; none when there is no such file.
  std::optional<std::string> contents(std::string_view path);
  void fault_reads(std::string_view path, uint64_t from, READ_FAULT fault);

  // Replacing these paths cannot even be started, as with a read-only file; no new file can be
  // made in these folders.
  std::set<std::string> unwritable;
  // These files are written where they lie, as one of several hard links is: each write
  // overwrites the file's bytes at once.
  std::set<std::string> written_in_place;
  // The write of this number (from 1) of every replacement (and of every new file) fails, as
  // on a full disk.
  std::optional<int32_t> failing_write;
  bool failing_commit = false;
  // The disk has no room for a file written in place to grow into.
  bool failing_reserve = false;
  // Called while a file is being put in place, so that a test can look at the screen then.
  std::function<void()> on_commit;
  // Called once a file is in place, as another program may change it right after the save.
  std::function<void()> after_commit;
  // Every time is the same whole second, as on a file system with coarse times where every
  // change comes within a second of the last.
  bool coarse_times = false;
  REPLACEMENT last_replacement;
  // The new files made so far, in the order they were made.
  std::vector<std::string> created;
  // What home_directory gives: none, as on Windows, until a test sets one.
  std::string home;
  // Cleared, no temporary file can be made, as when the temporary folders are full or missing.
  bool can_make_temp_files = true;

  PATH_SYNTAX syntax() const override { return syntax_; }
  std::optional<FULL_PATH_NAME> full_path_name(std::string_view path) override;
  std::optional<std::string> long_path_name(std::string_view path) override;
  bool is_directory(std::string_view path) override;
  std::vector<std::string> list_directory(std::string_view pattern) override;
  std::string current_directory() override { return current_; }
  std::string home_directory() override { return home; }
  bool change_directory(std::string_view path) override;
  std::string temp_file_name() override;
  bool delete_file(std::string_view path) override;
  OPENED_FILE open_for_reading(std::string_view path) override;
  std::unique_ptr<FILE_WRITER> replace_file(std::string_view path) override;
  // A symbolic link of that name becomes a file of its own.
  std::unique_ptr<FILE_WRITER> replace_name(std::string_view path) override;
  // Files of the same name, written between, differ by their modification; a file put in place
  // by a replacement is another file.
  std::optional<FILE_IDENTITY> identity(std::string_view path) override;
  NEW_FILE create_new_file(std::string_view path) override;
  CREATION move_to_new_name(std::string_view from, std::string_view to) override;

 private:
  struct FAULT {
    uint64_t from = 0;
    READ_FAULT kind = READ_FAULT::FAILS;
  };
  struct ENTRY {
    std::string path;
    bool directory = false;
    // Shared with the readers that opened it: a replacement gives the name new contents and
    // leaves an open file as it was, as a rename over it does.
    std::shared_ptr<const std::string> bytes;
    std::optional<FAULT> fault;
    bool hidden = false;
    // Which file this is, and when it was last made or written.
    uint64_t id = 0;
    uint64_t version = 0;
  };
  class READER;
  class WRITTEN_FILE;

  bool windows() const { return syntax_.separator == '\\'; }
  // The path with "/" as "\" on Windows, which takes either.
  std::string spelled(std::string_view path) const;
  // Names on Windows compare without regard to case.
  std::string key_of(std::string_view path) const;
  std::string without_trailing_separator(std::string_view path) const;
  std::string parent_of(std::string_view path) const;
  // A new entry, a file until made a folder, its missing folders made first.
  ENTRY& add(std::string_view path);
  ENTRY* find(std::string_view path);
  // The entry a path names, relative paths and aliases resolved.
  ENTRY* lookup(std::string_view path);
  // Whether a listing leaves the entry of that name out.
  bool hidden(const ENTRY& entry, std::string_view name) const;
  // Whether a name matches a wildcard pattern as this system reads the pattern.
  bool matches(std::string_view pattern, std::string_view name) const;

  PATH_SYNTAX syntax_;
  std::string current_;
  // By key: names in order, on Windows without regard to case, as NTFS lists them.
  std::map<std::string, ENTRY> entries_;
  std::map<std::string, std::string> aliases_;
  std::set<std::string> symbolic_links_;  // keys of the aliases that are symbolic links
  int32_t temp_count_ = 0;
  uint64_t files_made_ = 0;
  // The modification time: every file made or written is later than all before it.
  uint64_t clock_ = 0;
};

}  // namespace tazel
