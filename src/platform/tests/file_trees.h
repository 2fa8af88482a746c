// The folder a file system test works in, made and changed as the user or another program
// would: on the disk through the C++ library, or in a FAKE_FILE_SYSTEM through its own set-up
// calls. The same contract tests then run on both.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tazel::testing {

// What leaves a file out of listings on Windows.
enum class ATTRIBUTE : uint8_t { HIDDEN, SYSTEM };

// Names are relative to the tree's folder, with "/" between their components.
class FILE_TREE {
 public:
  virtual ~FILE_TREE() = default;
  virtual FILE_SYSTEM& files() = 0;
  // The folder, absolute and in its long form.
  virtual std::string folder() const = 0;
  // Makes the file, or writes it where it lies: the same file with new bytes.
  virtual void write(std::string_view name, std::string_view bytes) = 0;
  virtual void make_folder(std::string_view name) = 0;
  // The file's modification time moves on, as when it is written again later.
  virtual void touch_later(std::string_view name) = 0;
  // Another file takes the name, as a rename over it does.
  virtual void replace(std::string_view name, std::string_view bytes) = 0;
  // Gives a file the attribute (Windows).
  virtual void hide(std::string_view name, ATTRIBUTE attribute) = 0;
  // The file's bytes; none when there is no such file.
  virtual std::optional<std::string> contents(std::string_view name) = 0;
};

// A scratch folder of the system's own file system, made as the entry point makes it.
std::unique_ptr<FILE_TREE> make_disk_tree();
// A FAKE_FILE_SYSTEM spelled the Windows or the POSIX way, whatever the system.
std::unique_ptr<FILE_TREE> make_fake_tree(PATH_SYNTAX syntax);

}  // namespace tazel::testing
