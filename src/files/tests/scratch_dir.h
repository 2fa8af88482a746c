// A SCRATCH_DIR is a fresh directory for one test's files, removed with everything in it at the
// end of the test.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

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
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes));
    return path;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tazel
