// An IN_FOLDER makes another folder the process's current one for as long as it lives, and
// changes back to the folder it found when it goes, however the work in between ends. An empty
// folder (that of a file without a name) leaves the current one as it is.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tazel {

class IN_FOLDER {
 public:
  IN_FOLDER(FILE_SYSTEM& file_system, std::string_view folder)
      : file_system_(file_system),
        found_(file_system.current_directory()),
        entered_(folder.empty() || (!found_.empty() && file_system_.change_directory(folder))) {}
  IN_FOLDER(const IN_FOLDER&) = delete;
  IN_FOLDER& operator=(const IN_FOLDER&) = delete;
  ~IN_FOLDER() { file_system_.change_directory(found_); }

  // False when the folder could not be made current (it is gone, or too long for the system to
  // hold as the current one), or when the current one could not be read to come back to: the
  // current one stays.
  bool entered() const { return entered_; }

 private:
  FILE_SYSTEM& file_system_;
  std::string found_;
  bool entered_;
};

}  // namespace tazel
