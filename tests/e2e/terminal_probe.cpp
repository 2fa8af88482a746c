// A small program on the real terminal layer for the end-to-end tests: it draws every byte value
// as cells and UTF-8 text of every kind, then shows the last two input events it read on the
// bottom rows until 'q' is typed.
//   terminal_probe [title]   also sets a window title made of every byte value 1 to 255
// Typing 's' hands the terminal to a shell that prints "child runs" and reads one line.
// PROBE_KEPT_FILE names a file the probe makes when a signal ended its input, where the editor
// keeps its changed files, before it hands the terminal back and ends by that signal.
// Typing 'w' starts replacing the file PROBE_SAVE_FILE names and leaves it unfinished: its
// temporary file stands beside it until the replacement ends.
// Typing 'f' makes the fault PROBE_FAULT names: "segv" (a write to a page without access), "abort"
// (std::abort) or "overflow" (a recursion without end).
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/posix/posix_file_system.h"
#include "platform/posix/terminal_console.h"

namespace {

std::string describe(const tazel::INPUT_EVENT& event) {
  char text[80];
  if (const auto* key = std::get_if<tazel::KEY_EVENT>(&event)) {
    std::snprintf(text, sizeof text, "key vk=%02X ch=%02X st=%03X", key->vk, key->ch,
                  key->control_state);
  } else if (const auto* size = std::get_if<tazel::SIZE_EVENT>(&event)) {
    std::snprintf(text, sizeof text, "size %dx%d", size->rows, size->cols);
  } else if (const auto* wheel = std::get_if<tazel::WHEEL_EVENT>(&event)) {
    std::snprintf(text, sizeof text, "wheel %s", wheel->towards_user ? "towards" : "away");
  } else if (const auto* typed = std::get_if<tazel::TEXT_EVENT>(&event)) {
    std::string bytes;
    for (unsigned char byte : typed->bytes.substr(0, 8)) {
      bytes += ' ';
      bytes += std::to_string(byte);
    }
    std::snprintf(text, sizeof text, "%s%s", typed->pasted ? "paste" : "text", bytes.c_str());
  } else {
    std::snprintf(text, sizeof text, "focus %s",
                  std::get<tazel::FOCUS_EVENT>(event).gained ? "in" : "out");
  }
  return text;
}

// Each call takes a page of the stack; the test of room keeps the compiler from seeing that it
// never ends.
int deeper(int depth) {
  volatile char room[4096];
  room[0] = static_cast<char>(depth);
  if (room[0] == 1 && depth < 0) return 0;
  return deeper(depth + 1) + room[0];
}

void fault(std::string_view kind) {
  if (kind == "segv") {
    // A page that may not be touched, which the sanitizers' checks let through.
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
  }
  if (kind == "abort") std::abort();
  if (kind == "overflow") std::exit(deeper(0));
}

int run(tazel::TERMINAL_CONSOLE& console, int argc, char** argv) {
  tazel::POSIX_FILE_SYSTEM files;
  std::unique_ptr<tazel::FILE_WRITER> unfinished;
  console.clear(0x07);
  // Every byte value, 32 to a row, framed so that no row starts or ends inside a character.
  for (int row = 0; row < 8; ++row) {
    std::string bytes = "[";
    for (int col = 0; col < 32; ++col) bytes += static_cast<char>(row * 32 + col);
    console.put_cells(1 + row, 0, 0x07, bytes + "]");
  }
  // UTF-8 characters of two, three and four bytes, a wide one, a combining mark, a zero-width
  // space, a right-to-left override and a C1 control.
  console.put_cells(12, 0, 0x07,
                    "[\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e\xe6\x97\xa5"
                    "e\xcc\x81\xe2\x80\x8b"
                    "\xe2\x80\xae\xc2\x9b]");
  // Characters cut off inside a run, by the ends of runs and by the right edge of the screen.
  console.put_cells(13, 0, 0x07, "[\xe2\x82]x[\xf0\x9f\x98]");
  console.put_cells(14, 0, 0x07, "ab\xe2\x82");
  console.put_cells(14, 4, 0x07, "cd");
  console.put_cells(14, 10, 0x07,
                    "\x82\xac"
                    "ef",
                    "\xe2");
  console.put_cells(14, console.window_size().cols - 2, 0x07, "\xe6\x97");
  // A frame of code page 437's line-drawing bytes, as list boxes draw theirs.
  console.put_glyphs(17, 0, 0x07, "\xda\xc4\xc4\xbf");
  console.put_glyphs(18, 0, 0x07, "\xb3");
  console.put_glyphs(18, 3, 0x07, "\xb3");
  console.put_glyphs(19, 0, 0x07, "\xc0\xc4\xc4\xd9");
  // A character that a change of colour cuts in two.
  console.put_cells(15, 0, 0x07, "x\xe2\x82");
  console.put_cells(15, 3, 0x70,
                    "\xac"
                    "y",
                    "x\xe2\x82");
  console.put_cells(10, 0, 0x1F,
                    "\x1b]52;c;aGVsbG8=\x07\x1b]2;evil\x07\x1b]0;evil\x1b\\\x1b[?1049l\x1b[?25l"
                    "\x9b?25l\x1b[2J");
  if (argc > 1 && std::string_view(argv[1]) == "title") {
    std::string title;
    for (int byte = 1; byte < 256; ++byte) title += static_cast<char>(byte);
    console.set_title(title);
  }
  console.put_cells(0, 0, 0x07, "ready");
  console.set_cursor_position(20, 5);
  console.set_cursor_size(25);
  int row = 0;
  std::string previous(40, ' ');
  while (std::optional<tazel::INPUT_EVENT> event = console.read_event()) {
    const auto* key = std::get_if<tazel::KEY_EVENT>(&*event);
    if (key && key->ch == 'q') return 0;
    if (key && key->ch == 's') {
      console.suspend();
      [[maybe_unused]] int status = std::system("echo child runs; read line");
      console.resume();
    }
    if (const char* save_file = std::getenv("PROBE_SAVE_FILE");
        key && key->ch == 'w' && save_file) {
      unfinished = files.replace_file(save_file);
      if (unfinished) unfinished->write("half of the new contents");
    }
    if (const char* kind = std::getenv("PROBE_FAULT"); key && key->ch == 'f' && kind) fault(kind);
    tazel::SCREEN_SIZE size = console.window_size();
    std::string line = std::to_string(row++) + " " + describe(*event);
    line.resize(40, ' ');
    console.put_cells(size.rows - 2, 0, 0x07, previous);
    console.put_cells(size.rows - 1, 0, 0x07, line);
    previous = line;
  }
  return 3;  // input ended
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  int ending_signal = 0;
  {
    tazel::TERMINAL_CONSOLE console;
    if (!console.has_terminal()) return 2;
    status = run(console, argc, argv);
    ending_signal = console.ending_signal();
    const char* kept_file = std::getenv("PROBE_KEPT_FILE");
    if (ending_signal != 0 && kept_file) ::close(::open(kept_file, O_WRONLY | O_CREAT, 0600));
  }
  if (ending_signal != 0) tazel::end_by_signal(ending_signal);
  return status;
}
