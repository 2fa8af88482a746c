// A new file on Windows, made exclusively: the editor's copies of changed files when it has to
// end without saving them. It takes the permissions of its folder.
#include <memory>

#include "platform/latched_writer.h"
#include "platform/win32/handle_writes.h"
#include "platform/win32/system_names.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/windows_api.h"

namespace tazel {

namespace {

// The system calls of a new file: finishing flushes and closes it, and a file not finished goes
// again.
class CREATED_FILE {
 public:
  CREATED_FILE(HANDLE file, std::wstring path) : file_(file), path_(std::move(path)) {}
  CREATED_FILE(const CREATED_FILE&) = delete;
  CREATED_FILE& operator=(const CREATED_FILE&) = delete;

  bool put(std::string_view bytes) { return win32::write_all(file_, bytes); }
  bool finish() {
    if (!FlushFileBuffers(file_)) return false;
    const bool closed = CloseHandle(file_) != FALSE;
    file_ = INVALID_HANDLE_VALUE;
    if (!closed) DeleteFileW(path_.c_str());
    return closed;
  }
  void abandon() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    CloseHandle(file_);
    DeleteFileW(path_.c_str());
  }

 private:
  HANDLE file_;
  std::wstring path_;
};

}  // namespace

NEW_FILE WIN32_FILE_SYSTEM::create_new_file(std::string_view path) {
  const std::optional<std::wstring> name = win32::system_name(path);
  if (!name) return {};
  HANDLE file = CreateFileW(name->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return {exists ? CREATION::EXISTS : CREATION::FAILED, nullptr};
  }
  return {CREATION::CREATED, std::make_unique<LATCHED_WRITER<CREATED_FILE>>(file, *name)};
}

// A move that does not replace what is there, written through before it returns.
CREATION WIN32_FILE_SYSTEM::move_to_new_name(std::string_view from, std::string_view to) {
  const std::optional<std::wstring> old_name = win32::system_name(from);
  const std::optional<std::wstring> new_name = win32::system_name(to);
  if (!old_name || !new_name) return CREATION::FAILED;
  if (MoveFileExW(old_name->c_str(), new_name->c_str(), MOVEFILE_WRITE_THROUGH)) {
    return CREATION::CREATED;
  }
  const DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CREATION::EXISTS
                                                                     : CREATION::FAILED;
}

}  // namespace tazel
