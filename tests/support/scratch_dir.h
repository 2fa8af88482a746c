// A SCRATCH_DIR is a fresh directory for one test's files, removed with everything in it at the
// end of the test.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "support/file_bytes.h"

namespace tazel {

class SCRATCH_DIR {
 public:
  SCRATCH_DIR() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("tazel-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~SCRATCH_DIR() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  SCRATCH_DIR(const SCRATCH_DIR&) = delete;
  SCRATCH_DIR& operator=(const SCRATCH_DIR&) = delete;

  std::string file(std::string_view name) const { return (path_ / name).string(); }
  std::string write(std::string_view name, std::string_view bytes) const {
    std::string path = file(name);
    write_file(path, bytes);
    return path;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tazel
