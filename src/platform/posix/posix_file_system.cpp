#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/c_path.h"

namespace tazel {

namespace {

// The pattern as fnmatch reads it without escapes, with "*" and "?" its only wildcards: a
// bracket stands for itself, as in a Windows pattern.
std::string only_stars_and_question_marks(std::string_view pattern) {
  std::string wanted;
  for (const char c : pattern) {
    if (c == '[') {
      wanted += "[[]";
    } else {
      wanted += c;
    }
  }
  return wanted;
}

bool directory_exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The entry's type from the directory listing when it tells; links and unknown types are
// looked up, so a link to a directory lists as a directory.
bool entry_is_directory(const std::string& directory, const dirent& entry) {
#ifdef _DIRENT_HAVE_D_TYPE
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
#endif
  return directory_exists(directory + "/" + entry.d_name);
}

constexpr int TEMP_ATTEMPTS = 10000;

// The path with every link and "." and ".." resolved, when all of it exists.
std::optional<std::string> real_path(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& part : parts) path += '/' + part;
  return path.empty() ? "/" : path;
}

// Appends the components of an absolute path to parts as the system walks them: ".." leaves
// the folder a link in the part walked so far really leads to, not the one the link sits in.
void walk(std::vector<std::string>& parts, std::string_view path) {
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (const std::optional<std::string> real = real_path(joined(parts))) {
        parts.clear();
        walk(parts, *real);
      }
      if (!parts.empty()) parts.pop_back();  // the root's parent is the root
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
}

}  // namespace

POSIX_FILE_SYSTEM::POSIX_FILE_SYSTEM()
    : next_temp_number_(static_cast<uint32_t>(getpid()) % 100000 * 1000) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &size_limit_action_);
}

POSIX_FILE_SYSTEM::~POSIX_FILE_SYSTEM() {
  sigaction(SIGXFSZ, &size_limit_action_, nullptr);
}

std::optional<FULL_PATH_NAME> POSIX_FILE_SYSTEM::full_path_name(std::string_view path) {
  if (!c_path(path)) return std::nullopt;
  std::string whole;
  if (path[0] != '/') {
    whole = current_directory();
    if (whole.empty()) return std::nullopt;
    whole += '/';
  }
  whole += path;

  std::vector<std::string> parts;
  walk(parts, whole);
  FULL_PATH_NAME full{"", std::string::npos};
  for (const std::string& part : parts) {
    full.path += '/';
    full.last_component = full.path.size();
    full.path += part;
  }
  // A directory written with its separator keeps it, and then has no last component.
  if (full.path.empty() || path.back() == '/') {
    full.path += '/';
    full.last_component = std::string::npos;
  }
  return full;
}

std::optional<std::string> POSIX_FILE_SYSTEM::long_path_name(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  if (!name) return std::nullopt;
  std::optional<std::string> result = real_path(*name);
  if (result && path.back() == '/' && result->back() != '/') *result += '/';
  return result;
}

bool POSIX_FILE_SYSTEM::is_directory(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  return name && directory_exists(*name);
}

std::vector<std::string> POSIX_FILE_SYSTEM::list_directory(std::string_view pattern) {
  std::vector<std::string> names;
  if (!c_path(pattern)) return names;
  const std::size_t slash = pattern.find_last_of('/');
  const std::string directory = slash == std::string_view::npos ? "."
                                : slash == 0                    ? "/"
                                             : std::string(pattern.substr(0, slash));
  const std::string wanted = only_stars_and_question_marks(
      slash == std::string_view::npos ? pattern : pattern.substr(slash + 1));
  if (wanted.empty()) return names;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = readdir(listing)) {
    // Dot-files are the hidden ones; "." and ".." start with a dot too.
    if (entry->d_name[0] == '.' || fnmatch(wanted.c_str(), entry->d_name, FNM_NOESCAPE) != 0) {
      continue;
    }
    std::string name(entry->d_name);
    if (entry_is_directory(directory, *entry)) name += '/';
    names.push_back(std::move(name));
  }
  closedir(listing);
  // The directory's own order is arbitrary here; names come sorted, as the shell expands them.
  std::sort(names.begin(), names.end());
  return names;
}

std::string POSIX_FILE_SYSTEM::current_directory() {
  char* path = getcwd(nullptr, 0);
  if (path == nullptr) return {};
  std::string result(path);
  std::free(path);
  return result;
}

std::string POSIX_FILE_SYSTEM::home_directory() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? home : "";
}

bool POSIX_FILE_SYSTEM::change_directory(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  return name && chdir(name->c_str()) == 0;
}

std::string POSIX_FILE_SYSTEM::temp_file_name() {
  std::vector<std::string> folders;
  if (const char* tmpdir = std::getenv("TMPDIR");
      tmpdir != nullptr && tmpdir[0] == '/' && directory_exists(tmpdir)) {
    folders.emplace_back(tmpdir);
  }
  folders.emplace_back("/tmp");
  for (std::string folder : folders) {
    if (folder.back() != '/') folder += '/';
    for (int attempt = 0; attempt < TEMP_ATTEMPTS; ++attempt) {
      std::string name = folder + "tazel" + std::to_string(next_temp_number_++);
      // Created here, exclusively, so that nobody else can take or plant the name meanwhile.
      const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (file >= 0) {
        close(file);
        return name;
      }
      if (errno != EEXIST) break;
    }
  }
  return {};
}

bool POSIX_FILE_SYSTEM::delete_file(std::string_view path) {
  const std::optional<std::string> name = c_path(path);
  return name && unlink(name->c_str()) == 0;
}

}  // namespace tazel
