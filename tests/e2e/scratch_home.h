// A SCRATCH_HOME is a new folder that serves one editor run as its home, its settings folder
// and its working folder, so that no run sees another's files or settings; removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tazel {

class SCRATCH_HOME {
 public:
  SCRATCH_HOME() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tazel-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    path_ = std::filesystem::canonical(pattern);
  }
  SCRATCH_HOME(const SCRATCH_HOME&) = delete;
  SCRATCH_HOME& operator=(const SCRATCH_HOME&) = delete;
  ~SCRATCH_HOME() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  // The variables that point the editor's settings into the folder.
  std::vector<std::string> environment() const {
    return {"HOME=" + path_.string(), "XDG_CONFIG_HOME=" + (path_ / "config").string(),
            "TAZEL_CONFIG_DIR=" + (path_ / "tazel").string()};
  }

 private:
  std::filesystem::path path_;
};

}  // namespace tazel
