#include "platform/win32/win32_processes.h"

#include <bit>

#include "platform/win32/console_save.h"
#include "platform/win32/windows_api.h"

namespace tazel {

namespace {

std::optional<std::string> environment_variable(const char* name) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::string value(size, '\0');
  const DWORD length = GetEnvironmentVariableA(name, value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
}

// A full path: from a drive's root or a network share, not relative to the current folder.
bool is_absolute(std::string_view path) {
  return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
         path.starts_with("\\\\");
}

// cmd.exe from the absolute directories of PATH, in order; never from the current folder (or
// one named relative to it), where a project could have put a program of that name.
std::optional<std::string> command_processor_on_path() {
  const std::optional<std::string> path = environment_variable("PATH");
  if (!path) return std::nullopt;
  std::size_t start = 0;
  while (start <= path->size()) {
    std::size_t end = path->find(';', start);
    if (end == std::string::npos) end = path->size();
    std::string candidate = path->substr(start, end - start);
    if (is_absolute(candidate)) {
      if (candidate.back() != '\\') candidate += '\\';
      candidate += "cmd.exe";
      const DWORD attributes = GetFileAttributesA(candidate.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return candidate;
      }
    }
    start = end + 1;
  }
  return std::nullopt;
}

// Starts the program with these arguments and waits for it; false when it could not start.
bool run_and_wait(const std::string& program, std::string_view arguments) {
  std::string command_line = "\"" + program + "\" ";
  command_line += arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// The command processor named by COMSPEC, else the first cmd.exe on PATH, with these
// arguments; false when none could be started.
bool run_command_processor(std::string_view arguments) {
  if (const std::optional<std::string> comspec = environment_variable("COMSPEC")) {
    if (run_and_wait(*comspec, arguments)) return true;
  }
  const std::optional<std::string> found = command_processor_on_path();
  return found && run_and_wait(*found, arguments);
}

// A console device, open for the time of one command; INVALID_HANDLE_VALUE without a console.
class CONSOLE_DEVICE {
 public:
  explicit CONSOLE_DEVICE(const char* name)
      : handle(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr)) {}
  CONSOLE_DEVICE(const CONSOLE_DEVICE&) = delete;
  CONSOLE_DEVICE& operator=(const CONSOLE_DEVICE&) = delete;
  ~CONSOLE_DEVICE() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }

  const HANDLE handle;
};

// The console a command shares with the editor while the editor waits for it: the cursor, the
// input mode and the colours it had are put back when the command ends, whatever the command
// processor or the program it ran changed (the editor's input mode brings its window and mouse
// events).
struct CONSOLE_KEPT {
  CONSOLE_DEVICE in{"CONIN$"};
  CONSOLE_DEVICE out{"CONOUT$"};
  win32::CURSOR_SAVE cursor{out.handle};
  win32::MODE_SAVE mode{in.handle};
  win32::COLOR_SAVE colors{out.handle};
};

}  // namespace

std::optional<std::string> WIN32_PROCESSES::quote(std::string_view file_name) const {
  for (char byte : file_name) {
    if (byte == '"' || byte == '%' || static_cast<unsigned char>(byte) < 0x20) return std::nullopt;
  }
  std::string quoted = "\"";
  quoted += file_name;
  // A backslash before the closing quote would escape it for the program's argument parser.
  for (std::size_t i = file_name.size(); i > 0 && file_name[i - 1] == '\\'; --i) quoted += '\\';
  quoted += '"';
  return quoted;
}

bool WIN32_PROCESSES::run_command(std::string_view command, const REDIRECTIONS& redirections) {
  const std::optional<std::string> line = redirected_command(*this, command, redirections);
  if (!line || line->find('\0') != std::string::npos) return false;
  const CONSOLE_KEPT console;
  // /s /c "line" runs the line exactly as written: without /s the command processor removes
  // quotes of its own choosing when the line itself starts with one.
  return run_command_processor("/s /c \"" + *line + "\"");
}

// The command processor itself, in white on cyan: asked to run "cmd.exe" by name, it would
// first look in the current folder, which is the edited file's.
bool WIN32_PROCESSES::run_shell() {
  return run_command_processor("/T:3f");
}

unsigned WIN32_PROCESSES::usable_processors() const {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == 0 || process == 0) {
    return 1;
  }
  // A process spread over several processor groups shows only its first group's mask here.
  return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
}

}  // namespace tazel
