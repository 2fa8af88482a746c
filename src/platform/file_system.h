// A FILE_SYSTEM names files the way the operating system does: full and long path names,
// directory listings, the current directory, temporary files, reading a file, safe
// replacement of a file, what tells a file from another, and new files made exclusively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tazel {

// How this system spells paths: the characters that end a directory prefix (":\\" on Windows,
// "/" on POSIX) and the one appended to directory names in listings.
struct PATH_SYNTAX {
  std::string_view separators;
  char separator;
};

inline constexpr PATH_SYNTAX WINDOWS_SYNTAX{":\\", '\\'};
inline constexpr PATH_SYNTAX POSIX_SYNTAX{"/", '/'};

struct FULL_PATH_NAME {
  std::string path;
  std::size_t last_component = 0;  // index of the last component in path; npos when none
};

// What tells one file from another, and one state of a file from the next: where it lies on
// its device (device and inode, or volume and file index), its size, modification and status
// change times, and whether its name was a symbolic link.
struct FILE_IDENTITY {
  uint64_t device = 0;
  uint64_t file = 0;
  uint64_t size = 0;
  int64_t modified = 0;  // in the system's own units
  // The status change time where the system keeps one (POSIX ctime): a write whose
  // modification time was put back still changes it. 0 where there is none.
  int64_t changed = 0;
  // The times are whole seconds (or coarser): a change made within the same second as the
  // editor's own may leave them as they were.
  bool coarse_times = false;
  bool symbolic_link = false;
  bool operator==(const FILE_IDENTITY&) const = default;
};

// Writes a file's new contents beside it and puts them in place only when complete.
class FILE_WRITER {
 public:
  virtual ~FILE_WRITER() = default;  // without commit, the original stays as it was
  // Makes sure the disk holds room for a file of this size before any byte of the original is
  // overwritten: a file written in place is first extended to it, where the file system allows.
  // False when there is no room; the original is then as it was.
  virtual bool reserve(uint64_t size) {
    (void)size;
    return true;
  }
  virtual bool write(std::string_view bytes) = 0;
  // Flushes, closes and replaces the original; false when any step failed.
  virtual bool commit() = 0;
  // True when the original is overwritten where it lies (a file with several hard links, or in
  // a folder where no new file can be made): a failure part-way then leaves it incomplete.
  virtual bool in_place() const { return false; }
  // After a commit: the identity of the file written, read from it rather than by its name, so
  // that a change another program makes right after the save is not taken for the editor's
  // own. Empty when the system cannot tell.
  virtual std::optional<FILE_IDENTITY> written_identity() const { return std::nullopt; }
};

// Reads one regular file, opened for reading and shared with other readers and writers, at any
// offset. Reads from several threads at once are safe.
class FILE_READER {
 public:
  virtual ~FILE_READER() = default;  // closes the file
  // The file's size when it was opened; it may still change while it is read.
  virtual uint64_t size() const = 0;
  // Fills bytes with the file's bytes from offset on; fewer only where the file ends, none at
  // or past its end. Empty when a read failed.
  virtual std::optional<std::size_t> read_at(uint64_t offset, std::span<char> bytes) = 0;
  // Whether reads from several threads at once take less time than one after another.
  virtual bool reads_side_by_side() const { return true; }
};

// What opening a file for reading found under its name.
enum class READ_OPENING : uint8_t {
  OPENED,
  NOT_FOUND,  // nothing of that name (nor a folder to hold it): a new file can be made there
  // Something of that name is there but gives no text to read: no permission, a folder, a
  // device or a pipe (whose reading would wait for a writer or never end).
  NO_TEXT,
};

struct OPENED_FILE {
  READ_OPENING outcome = READ_OPENING::NOT_FOUND;
  std::unique_ptr<FILE_READER> reader;  // set only when opened
};

// What creating a new file found under its name.
enum class CREATION : uint8_t { CREATED, EXISTS, FAILED };

struct NEW_FILE {
  CREATION outcome = CREATION::FAILED;
  // Set only when created; its commit syncs and closes the file, and without commit the file
  // is removed again.
  std::unique_ptr<FILE_WRITER> writer;
};

class FILE_SYSTEM {
 public:
  virtual ~FILE_SYSTEM() = default;
  virtual PATH_SYNTAX syntax() const = 0;
  // The line end of a text that has none of its own yet (a new file), as the system's own
  // programs write them.
  virtual std::string_view line_end() const { return "\r\n"; }

  // The absolute form of a path ("." and ".." resolved), without touching the disk's names;
  // empty when it cannot be formed, and the caller then keeps the path as it is.
  virtual std::optional<FULL_PATH_NAME> full_path_name(std::string_view path) = 0;
  // The long form of an existing path (short names expanded; on POSIX links resolved).
  virtual std::optional<std::string> long_path_name(std::string_view path) = 0;
  virtual bool is_directory(std::string_view path) = 0;
  // Names matching a wildcard pattern, without hidden and system entries, "." and "..", in the
  // directory's order (by name where that order is arbitrary, as on POSIX); directory names end
  // with the separator.
  virtual std::vector<std::string> list_directory(std::string_view pattern) = 0;
  // Empty when it cannot be read.
  virtual std::string current_directory() = 0;
  // The user's home folder, which a typed name may start with as "~/" (POSIX); empty where
  // names have no such form.
  virtual std::string home_directory() = 0;
  virtual bool change_directory(std::string_view path) = 0;
  // The absolute name of a new, empty temporary file that only this user can use, created
  // exclusively when its name was chosen; empty when none could be made.
  virtual std::string temp_file_name() = 0;
  virtual bool delete_file(std::string_view path) = 0;
  // Opens a regular file for reading, without waiting on a pipe or a device.
  virtual OPENED_FILE open_for_reading(std::string_view path) = 0;
  // Starts replacing the file at path; null when it cannot even be started.
  virtual std::unique_ptr<FILE_WRITER> replace_file(std::string_view path) = 0;
  // The same, but a symbolic link of that name is itself replaced by the new file and its
  // target left alone (where the system tells links apart safely; elsewhere as replace_file).
  virtual std::unique_ptr<FILE_WRITER> replace_name(std::string_view path) {
    return replace_file(path);
  }
  // What is at path now, followed through a symbolic link; empty when nothing is there (also
  // for a link to nothing) or it cannot be told.
  virtual std::optional<FILE_IDENTITY> identity(std::string_view path) = 0;
  // Makes a new file that only this user can read, exclusively: never over anything that is
  // there already, a symbolic link included.
  virtual NEW_FILE create_new_file(std::string_view path) = 0;
  // Gives a complete file a new name where nothing is, never over anything (a symbolic link
  // included), in one step that a crash cannot leave half done; the old name goes. EXISTS when
  // something has the new name, FAILED when the file could not be given it.
  virtual CREATION move_to_new_name(std::string_view from, std::string_view to) = 0;
};

}  // namespace tazel
