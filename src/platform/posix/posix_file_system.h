// The POSIX_FILE_SYSTEM is the FILE_SYSTEM of a POSIX system: "/" paths without drive letters,
// dot-files hidden, temporary files in $TMPDIR or /tmp.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <cstdint>
#include <thread>

#include "platform/file_system.h"

namespace tazel {

// The identity of a file as stat(2) tells it; whether its name is a symbolic link is told apart.
FILE_IDENTITY identity_of(const struct stat& status, bool symbolic_link);

class POSIX_FILE_SYSTEM : public FILE_SYSTEM {
 public:
  // While it lives, a write beyond the file-size limit (ulimit -f) fails as a full disk would,
  // instead of SIGXFSZ ending the editor with every file's edits; children get the signal back.
  POSIX_FILE_SYSTEM();
  ~POSIX_FILE_SYSTEM() override;
  POSIX_FILE_SYSTEM(const POSIX_FILE_SYSTEM&) = delete;
  POSIX_FILE_SYSTEM& operator=(const POSIX_FILE_SYSTEM&) = delete;

  PATH_SYNTAX syntax() const override { return POSIX_SYNTAX; }
  std::string_view line_end() const override { return "\n"; }
  // Resolves "." and ".." by the names alone, against the current directory.
  std::optional<FULL_PATH_NAME> full_path_name(std::string_view path) override;
  // The path with every symbolic link resolved; empty when it does not exist.
  std::optional<std::string> long_path_name(std::string_view path) override;
  bool is_directory(std::string_view path) override;
  // Wildcards ("*" and "?" alone, as on Windows) in the last component match names of its
  // directory; every other byte, a bracket or a backslash, stands for itself.
  std::vector<std::string> list_directory(std::string_view pattern) override;
  std::string current_directory() override;
  std::string home_directory() override;
  bool change_directory(std::string_view path) override;
  // In $TMPDIR, else in /tmp.
  std::string temp_file_name() override;
  bool delete_file(std::string_view path) override;
  // Only a regular file opens; a folder, a device or a pipe gives no text.
  OPENED_FILE open_for_reading(std::string_view path) override;
  std::unique_ptr<FILE_WRITER> replace_file(std::string_view path) override;
  std::unique_ptr<FILE_WRITER> replace_name(std::string_view path) override;
  std::optional<FILE_IDENTITY> identity(std::string_view path) override;
  // With mode 0600.
  NEW_FILE create_new_file(std::string_view path) override;
  CREATION move_to_new_name(std::string_view from, std::string_view to) override;

  // Closes a file on a thread of its own: the last close of a file that a rename replaced frees
  // its blocks, a tenth of a second for a gigabyte, which the user need not wait for.
  void close_later(int fd);

 private:
  std::jthread closing_;
  // Where the search for an unused temporary name starts: different editors running at once
  // start apart, so they rarely try the same names.
  uint32_t next_temp_number_;
  struct sigaction size_limit_action_ {};
};

}  // namespace tazel
