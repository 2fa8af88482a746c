// Safe replacement of a file on Windows: the new contents go to a temporary file beside the
// original, which replaces it only when complete, so a failure at any step leaves the original as
// it was.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/latched_writer.h"
#include "platform/win32/handle_writes.h"
#include "platform/win32/system_names.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/windows_api.h"

namespace tazel {

namespace {

// The system calls of a Windows replacement: writes go to an open handle; finishing flushes
// and closes it and, when the bytes went to a temporary file, puts that in the target's place.
// What a complete temporary file takes the place of: an existing file, or nothing.
enum class REPLACED : bool { NOTHING, EXISTING_FILE };

class REPLACING_FILE {
 public:
  REPLACING_FILE(HANDLE file, std::wstring target, std::wstring temp, REPLACED replaced)
      : file_(file), target_(std::move(target)), temp_(std::move(temp)), replaced_(replaced) {}
  REPLACING_FILE(const REPLACING_FILE&) = delete;
  REPLACING_FILE& operator=(const REPLACING_FILE&) = delete;

  bool reserve(uint64_t size);
  bool put(std::string_view bytes) { return win32::write_all(file_, bytes); }
  bool finish();
  void abandon() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    if (!temp_.empty()) DeleteFileW(temp_.c_str());
  }
  bool in_place() const { return temp_.empty(); }

 private:
  bool finish_file();
  bool put_in_place();

  HANDLE file_;
  std::wstring target_;
  std::wstring temp_;  // empty when writing over the target where it is
  REPLACED replaced_;
};
using WIN32_FILE_WRITER = LATCHED_WRITER<REPLACING_FILE>;

// Only a file written in place needs the room before it is written: a temporary file that runs
// out of room costs the original nothing. Extending a file allocates its room.
bool REPLACING_FILE::reserve(uint64_t size) {
  if (!temp_.empty()) return true;
  LARGE_INTEGER old_size;
  if (!GetFileSizeEx(file_, &old_size)) return false;
  if (size <= static_cast<uint64_t>(old_size.QuadPart)) return true;
  LARGE_INTEGER new_size;
  new_size.QuadPart = static_cast<LONGLONG>(size);
  const bool room =
      SetFilePointerEx(file_, new_size, nullptr, FILE_BEGIN) && SetEndOfFile(file_) != FALSE;
  if (!room && SetFilePointerEx(file_, old_size, nullptr, FILE_BEGIN)) SetEndOfFile(file_);
  const LARGE_INTEGER start{};
  return SetFilePointerEx(file_, start, nullptr, FILE_BEGIN) && room;
}

// Flushes and closes the written file; a file written in place loses what is left of its old
// contents first.
bool REPLACING_FILE::finish_file() {
  bool ok = !temp_.empty() || SetEndOfFile(file_) != 0;
  if (ok) ok = FlushFileBuffers(file_) != 0;
  ok = CloseHandle(file_) != 0 && ok;
  file_ = INVALID_HANDLE_VALUE;
  return ok;
}

// ReplaceFileW keeps the original's attributes and security; where it cannot be used, the
// temporary file is moved over the original.
bool REPLACING_FILE::put_in_place() {
  if (replaced_ == REPLACED::EXISTING_FILE &&
      ReplaceFileW(target_.c_str(), temp_.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr)) {
    return true;
  }
  return MoveFileExW(temp_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool REPLACING_FILE::finish() {
  if (!finish_file()) return false;
  if (temp_.empty()) return true;
  if (!put_in_place()) return false;
  temp_.clear();
  return true;
}

HANDLE open_for_writing(const std::wstring& path, DWORD creation) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The file that an open handle reaches, through any symbolic link or junction on the way, or
// the name it was opened by when the system cannot tell. Replacing the link's own name would
// turn the link into a file (and under wine remove the file it points to). The answer is taken
// as the system gives it, in the "\\?\" form that the wide calls take at any length: in the
// editor's code page it could hold a "?" for a character the code page lacks.
std::wstring final_path(HANDLE file, const std::wstring& opened_as) {
  const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  const DWORD size = GetFinalPathNameByHandleW(file, nullptr, 0, flags);
  if (size == 0) return opened_as;
  std::wstring path(size, L'\0');
  const DWORD length = GetFinalPathNameByHandleW(file, path.data(), size, flags);
  if (length == 0 || length >= size) return opened_as;
  path.resize(length);
  return path;
}

std::unique_ptr<FILE_WRITER> write_in_place(HANDLE file, const std::wstring& target) {
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WIN32_FILE_WRITER>(file, target, std::wstring(), REPLACED::EXISTING_FILE);
}

}  // namespace

std::unique_ptr<FILE_WRITER> WIN32_FILE_SYSTEM::replace_file(std::string_view path) {
  const std::optional<std::wstring> name = win32::system_name(path);
  if (!name) return nullptr;
  std::wstring target = *name;
  DWORD attributes = GetFileAttributesW(target.c_str());
  bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  if (existed) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return nullptr;
    // Opening it for writing shows that this user may write it and no one holds it locked.
    HANDLE original = open_for_writing(target, OPEN_EXISTING);
    if (original == INVALID_HANDLE_VALUE) return nullptr;
    // Putting a new file in place of one of several hard links would split them.
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(original, &information) && information.nNumberOfLinks > 1) {
      return write_in_place(original, target);
    }
    target = final_path(original, target);
    CloseHandle(original);
  }
  std::size_t name_start = target.find_last_of(L":\\/");
  std::wstring folder =
      name_start == std::wstring::npos ? L".\\" : target.substr(0, name_start + 1);
  std::wstring temp;
  HANDLE file = create_unused_file(folder, L"tzl", temp);
  if (file == INVALID_HANDLE_VALUE) {
    // A folder where no new file can be made, or whose name leaves no room for another name in
    // it, still lets an existing file be written in place.
    const DWORD error = GetLastError();
    if (existed && (error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE)) {
      return write_in_place(open_for_writing(target, OPEN_EXISTING), target);
    }
    return nullptr;
  }
  return std::make_unique<WIN32_FILE_WRITER>(file, target, temp,
                                             existed ? REPLACED::EXISTING_FILE : REPLACED::NOTHING);
}

}  // namespace tazel
