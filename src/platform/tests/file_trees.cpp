#include "platform/tests/file_trees.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/fake/fake_file_system.h"
#include "platform/tests/services_under_test.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#endif

namespace tazel::testing {

namespace {

namespace fs = std::filesystem;

class DISK_TREE final : public FILE_TREE {
 public:
  DISK_TREE() : files_(make_file_system()) {}
  ~DISK_TREE() override {
#ifdef _WIN32
    // Hidden files would stay behind the scratch folder's removal.
    for (const std::string& name : hidden_) {
      SetFileAttributesA(path(name).string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
#endif
  }
  DISK_TREE(const DISK_TREE&) = delete;
  DISK_TREE& operator=(const DISK_TREE&) = delete;

  FILE_SYSTEM& files() override {
    return *files_;
  }
  std::string folder() const override {
    return scratch_.path().string();
  }
  void write(std::string_view name, std::string_view bytes) override {
    write_file(path(name), bytes);
  }
  void make_folder(std::string_view name) override {
    fs::create_directory(path(name));
  }
  void touch_later(std::string_view name) override {
    fs::last_write_time(path(name), fs::last_write_time(path(name)) + std::chrono::seconds(2));
  }
  void replace(std::string_view name, std::string_view bytes) override {
    const fs::path beside = path(std::string(name) + ".new");
    write_file(beside, bytes);
    fs::rename(beside, path(name));
  }
  void hide(std::string_view name, ATTRIBUTE attribute) override {
#ifdef _WIN32
    SetFileAttributesA(path(name).string().c_str(), attribute == ATTRIBUTE::HIDDEN
                                                        ? FILE_ATTRIBUTE_HIDDEN
                                                        : FILE_ATTRIBUTE_SYSTEM);
    hidden_.emplace_back(name);
#else
    (void)name;
    (void)attribute;
#endif
  }
  std::optional<std::string> contents(std::string_view name) override {
    if (!fs::exists(path(name))) return std::nullopt;
    return read_file(path(name));
  }

 private:
  fs::path path(std::string_view name) const {
    return scratch_.path() / fs::path(name).make_preferred();
  }

  SCRATCH_FOLDER scratch_;
  std::unique_ptr<FILE_SYSTEM> files_;
  std::vector<std::string> hidden_;
};

class FAKE_TREE final : public FILE_TREE {
 public:
  explicit FAKE_TREE(PATH_SYNTAX syntax)
      : files_(syntax, syntax.separator == '\\' ? "c:\\scratch" : "/scratch") {}

  FILE_SYSTEM& files() override { return files_; }
  std::string folder() const override { return folder_; }
  void write(std::string_view name, std::string_view bytes) override {
    files_.change_file(path(name), bytes);
  }
  void make_folder(std::string_view name) override { files_.add_directory(path(name)); }
  void touch_later(std::string_view name) override {
    files_.change_file(path(name), files_.contents(path(name)).value());
  }
  void replace(std::string_view name, std::string_view bytes) override {
    files_.add_file(path(name), bytes);
  }
  void hide(std::string_view name, ATTRIBUTE) override { files_.hide(path(name)); }
  std::optional<std::string> contents(std::string_view name) override {
    return files_.contents(path(name));
  }

 private:
  std::string path(std::string_view name) const {
    std::string spelled = folder_ + files_.syntax().separator + std::string(name);
    std::replace(spelled.begin(), spelled.end(), '/', files_.syntax().separator);
    return spelled;
  }

  FAKE_FILE_SYSTEM files_;
  std::string folder_ = files_.current_directory();
};

}  // namespace

std::unique_ptr<FILE_TREE> make_disk_tree() {
  return std::make_unique<DISK_TREE>();
}

std::unique_ptr<FILE_TREE> make_fake_tree(PATH_SYNTAX syntax) {
  return std::make_unique<FAKE_TREE>(syntax);
}

}  // namespace tazel::testing
