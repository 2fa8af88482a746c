// paste_bench times a large bracketed paste into the real editor in a pseudo-terminal, as a
// terminal delivers it (line ends as CR, as tmux and most terminals send them), until the
// screen shows it inserted; then one undo, until the screen shows it gone.
//
//   paste_bench TAZEL_BINARY [MEGABYTES]   (default 5; a fraction such as 0.1 will do)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pty_terminal.h"
#include "scratch_home.h"

namespace tazel {
namespace {

using CLOCK = std::chrono::steady_clock;

// Indented lines of code with some UTF-8 in them, about the given size in all.
std::string code_lines(std::size_t bytes, int& lines) {
  std::string text;
  for (lines = 0; text.size() < bytes; ++lines) {
    text += "    total_" + std::to_string(lines) + " += weigh(item[" + std::to_string(lines) +
            "]);  // caf\xc3\xa9 \xe2\x82\xac\r";
  }
  return text;
}

double seconds_since(CLOCK::time_point start) {
  return std::chrono::duration<double>(CLOCK::now() - start).count();
}

int run(const std::string& tazel, double megabytes) {
  SCRATCH_HOME home;
  std::ofstream(home.path() / "pasted.txt").flush();
  PTY_OPTIONS options;
  options.command = {tazel, "pasted.txt"};
  options.environment = home.environment();
  options.directory = home.path().string();
  PTY_TERMINAL terminal(options);
  if (!terminal.wait_for_text("tazel v4.00")) {
    std::fprintf(stderr, "the editor did not start:\n%s", terminal.screen_text().c_str());
    return 1;
  }
  int lines = 0;
  const std::string text = code_lines(static_cast<std::size_t>(megabytes * (1 << 20)), lines);
  const std::string last_line = "line: " + std::to_string(lines + 1) + " ";

  const CLOCK::time_point pasted = CLOCK::now();
  terminal.paste(text);
  const bool inserted = terminal.wait_until(
      [&] {
        const std::string bottom = terminal.row_text(terminal.rows() - 1);
        return bottom.starts_with("text inserted") && bottom.find(last_line) != std::string::npos;
      },
      std::chrono::minutes(5));
  const double paste_seconds = seconds_since(pasted);

  const CLOCK::time_point undone = CLOCK::now();
  terminal.send_key("Ctrl+z");
  const bool taken_back = terminal.wait_until(
      [&] {
        const std::string bottom = terminal.row_text(terminal.rows() - 1);
        return bottom.starts_with("undone") && bottom.find("line: 1 ") != std::string::npos;
      },
      std::chrono::minutes(5));
  const double undo_seconds = seconds_since(undone);
  if (!inserted || !taken_back) {
    std::fprintf(stderr, "the screen never showed the %s:\n%s", inserted ? "undo" : "paste",
                 terminal.screen_text().c_str());
    return 1;
  }
  std::printf("paste of %zu bytes (%d lines) until shown: %.3f s\n", text.size(), lines,
              paste_seconds);
  std::printf("one undo of it until shown: %.3f s\n", undo_seconds);
  terminal.send_key("Alt+x");
  return terminal.wait_for_exit() ? 0 : 1;
}

}  // namespace
}  // namespace tazel

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: paste_bench TAZEL_BINARY [MEGABYTES]\n");
    return 2;
  }
  // The editor runs in a scratch folder.
  return tazel::run(std::filesystem::absolute(argv[1]).string(),
                    argc > 2 ? std::strtod(argv[2], nullptr) : 5.0);
}
