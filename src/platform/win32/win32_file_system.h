// The WIN32_FILE_SYSTEM is the FILE_SYSTEM of Windows: "\" paths with drive letters, names in the
// console's code page handed to the wide calls, paths of any length (only the current folder
// stays under 260 characters), hidden and system entries left out of listings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tazel {

class WIN32_FILE_SYSTEM : public FILE_SYSTEM {
 public:
  WIN32_FILE_SYSTEM();

  PATH_SYNTAX syntax() const override { return WINDOWS_SYNTAX; }
  std::optional<FULL_PATH_NAME> full_path_name(std::string_view path) override;
  std::optional<std::string> long_path_name(std::string_view path) override;
  bool is_directory(std::string_view path) override;
  std::vector<std::string> list_directory(std::string_view pattern) override;
  std::string current_directory() override;
  std::string home_directory() override { return {}; }
  bool change_directory(std::string_view path) override;
  // In the TMP folder, else the root of the current drive, else the current folder.
  std::string temp_file_name() override;
  bool delete_file(std::string_view path) override;
  // Only a file on disk opens; a folder or a device (such as aux.c) gives no text.
  OPENED_FILE open_for_reading(std::string_view path) override;
  std::unique_ptr<FILE_WRITER> replace_file(std::string_view path) override;
  std::optional<FILE_IDENTITY> identity(std::string_view path) override;
  NEW_FILE create_new_file(std::string_view path) override;
  CREATION move_to_new_name(std::string_view from, std::string_view to) override;

 private:
  // Makes a file of a name not yet taken in the folder (which ends with a separator), open for
  // writing, and sets name to it; the invalid handle value when none could be made, with the
  // system's last error telling why. Unlike GetTempFileNameA it takes a folder of any length.
  void* create_unused_file(const std::wstring& folder, std::wstring_view prefix,
                           std::wstring& name);

  // Where the search for an unused temporary name starts: different editors running at once
  // start apart, so they rarely try the same names.
  uint32_t next_temp_number_;
};

}  // namespace tazel
