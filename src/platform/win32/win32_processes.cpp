#include "platform/win32/win32_processes.h"

#include <malloc.h>

#include <bit>
#include <optional>

#include "platform/win32/console_save.h"
#include "platform/win32/system_names.h"
#include "platform/win32/windows_api.h"

namespace tazel {

namespace {

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return value;
}

// A full path: from a drive's root or a network share, not relative to the current folder.
bool is_absolute(std::wstring_view path) {
  return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
         path.starts_with(L"\\\\");
}

// cmd.exe from the absolute directories of PATH, in order; never from the current folder (or
// one named relative to it), where a project could have put a program of that name.
std::optional<std::wstring> command_processor_on_path() {
  const std::optional<std::wstring> path = environment_variable(L"PATH");
  if (!path) return std::nullopt;
  std::size_t start = 0;
  while (start <= path->size()) {
    std::size_t end = path->find(L';', start);
    if (end == std::wstring::npos) end = path->size();
    std::wstring candidate = path->substr(start, end - start);
    if (is_absolute(candidate)) {
      if (!candidate.ends_with(L'\\')) candidate += L'\\';
      candidate += L"cmd.exe";
      const DWORD attributes = GetFileAttributesW(candidate.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return candidate;
      }
    }
    start = end + 1;
  }
  return std::nullopt;
}

// What the command processor does with a file it gets as a standard handle.
enum class OPENED_FOR : bool { READING, WRITING };

// A file the command processor gets as a standard handle, open for the time of one command;
// INVALID_HANDLE_VALUE when it could not be opened. Output starts the file anew.
class INHERITED_FILE {
 public:
  INHERITED_FILE(const std::string& name, OPENED_FOR use) {
    const bool output = use == OPENED_FOR::WRITING;
    const std::optional<std::wstring> system = win32::system_name(name);
    if (!system) return;
    SECURITY_ATTRIBUTES inherited = {};
    inherited.nLength = sizeof inherited;
    inherited.bInheritHandle = TRUE;
    handle = CreateFileW(system->c_str(), output ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                         output ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  INHERITED_FILE(const INHERITED_FILE&) = delete;
  INHERITED_FILE& operator=(const INHERITED_FILE&) = delete;
  ~INHERITED_FILE() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }

  HANDLE handle = INVALID_HANDLE_VALUE;
};

// The standard handles of the command processor, from the redirections; none without them.
struct STANDARD_FILES {
  explicit STANDARD_FILES(const REDIRECTIONS& redirections) {
    if (redirections.input) input.emplace(*redirections.input, OPENED_FOR::READING);
    if (redirections.output) output.emplace(*redirections.output, OPENED_FOR::WRITING);
    if (redirections.errors && redirections.errors != redirections.output) {
      errors.emplace(*redirections.errors, OPENED_FOR::WRITING);
    }
  }
  bool given() const { return input || output || errors; }
  bool opened() const {
    for (const std::optional<INHERITED_FILE>* file : {&input, &output, &errors}) {
      if (*file && (*file)->handle == INVALID_HANDLE_VALUE) return false;
    }
    return true;
  }
  // A handle left out is the editor's own.
  HANDLE handle(const std::optional<INHERITED_FILE>& file, DWORD own) const {
    return file && file->handle != INVALID_HANDLE_VALUE ? file->handle : GetStdHandle(own);
  }

  std::optional<INHERITED_FILE> input;
  std::optional<INHERITED_FILE> output;
  std::optional<INHERITED_FILE> errors;
};

// Starts the program with these arguments and waits for it; false when it could not start. The
// arguments, file names among them, are in the console's code page, as the user typed them.
bool run_and_wait(const std::wstring& program, std::string_view arguments,
                  const STANDARD_FILES* files = nullptr) {
  std::wstring command_line = L"\"" + program + L"\" ";
  command_line += win32::wide_text(arguments);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (files != nullptr && files->given()) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = files->handle(files->input, STD_INPUT_HANDLE);
    startup.hStdOutput = files->handle(files->output, STD_OUTPUT_HANDLE);
    startup.hStdError =
        files->handle(files->errors ? files->errors : files->output, STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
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
bool run_command_processor(std::string_view arguments, const STANDARD_FILES* files = nullptr) {
  if (const std::optional<std::wstring> comspec = environment_variable(L"COMSPEC")) {
    if (run_and_wait(*comspec, arguments, files)) return true;
  }
  const std::optional<std::wstring> found = command_processor_on_path();
  return found && run_and_wait(*found, arguments, files);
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

// The redirections are the command processor's own standard handles rather than "<", ">" and
// "2>&1" at the end of the line, which would hold for its last command only: the output of
// every command of the line (a & b) goes into the file, none to the console. (A group in
// parentheses would end early at a ")" of the command's own.) Names that the line could not
// quote run nothing here either.
bool WIN32_PROCESSES::run_command(std::string_view command, const REDIRECTIONS& redirections) {
  const std::optional<std::string> line = redirected_command(*this, command, redirections);
  if (!line || line->find('\0') != std::string::npos) return false;
  const CONSOLE_KEPT console;
  const STANDARD_FILES files(redirections);
  if (!files.opened()) return false;
  // /s /c "line" runs the line exactly as written: without /s the command processor removes
  // quotes of its own choosing when the line itself starts with one.
  return run_command_processor("/s /c \"" + std::string(command) + "\"", &files);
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

void WIN32_PROCESSES::give_back_free_memory() noexcept {
  _heapmin();
}

}  // namespace tazel
