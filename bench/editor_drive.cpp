// editor_drive runs an editor in a pseudo-terminal, as a user at a terminal would, for
// bench/editor_bench.sh and bench/search_bench.sh: it sends keys, waits until the screen shows a
// text, and prints when each awaited screen appeared, so that any editor can be timed the same
// way.
//
//   editor_drive [--size ROWSxCOLS] [--timeout SECONDS] STEP... -- PROGRAM ARGUMENT...
//
// Steps, in order:
//   wait=TEXT   until TEXT is on the screen; prints "SECONDS wait=TEXT"
//   gone=TEXT   until TEXT is no longer on the screen; prints the same way
//   key=NAME    sends a key ("Ctrl+End", "Alt+x", "Escape"; names of tests/e2e/terminal_keys.h)
//   type=TEXT   sends the text as typed
//   exit        until the program ends; prints "SECONDS exit STATUS"
// SECONDS count from the start of the program. The exit status is 0 when every step was reached;
// a step that times out prints the screen to standard error and ends the run with status 1.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty_terminal.h"

namespace tazel {
namespace {

using CLOCK = std::chrono::steady_clock;

struct RUN_OPTIONS {
  PTY_OPTIONS pty;
  std::chrono::milliseconds timeout = std::chrono::minutes(10);
  std::vector<std::string> steps;
};

bool parse(int argc, char** argv, RUN_OPTIONS& options) {
  int i = 1;
  for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &options.pty.rows, &options.pty.cols) != 2) return false;
    } else if (arg == "--timeout" && i + 1 < argc) {
      options.timeout = std::chrono::seconds(std::atoi(argv[++i]));
    } else {
      options.steps.emplace_back(arg);
    }
  }
  options.pty.command.assign(argv + std::min(i + 1, argc), argv + argc);
  return !options.pty.command.empty();
}

double seconds_since(CLOCK::time_point start) {
  return std::chrono::duration<double>(CLOCK::now() - start).count();
}

bool on_screen(PTY_TERMINAL& terminal, std::string_view text) {
  return terminal.screen_text().find(text) != std::string::npos;
}

// Runs one step; false when it was not reached in time or cannot be carried out.
bool run_step(PTY_TERMINAL& terminal, const RUN_OPTIONS& options, const std::string& step,
              CLOCK::time_point start) {
  auto argument = [&](std::string_view prefix) -> std::optional<std::string> {
    if (!step.starts_with(prefix)) return std::nullopt;
    return step.substr(prefix.size());
  };
  bool reached = true;
  if (auto text = argument("wait=")) {
    reached = terminal.wait_until([&] { return on_screen(terminal, *text); }, options.timeout);
  } else if (auto text = argument("gone=")) {
    reached = terminal.wait_until([&] { return !on_screen(terminal, *text); }, options.timeout);
  } else if (auto name = argument("key=")) {
    if (!terminal.send_key(*name)) {
      std::cerr << "no such key: " << *name << "\n";
      return false;
    }
    return true;
  } else if (auto text = argument("type=")) {
    terminal.send(*text);
    return true;
  } else if (step == "exit") {
    std::optional<int> status = terminal.wait_for_exit(options.timeout);
    if (!status) reached = false;
    if (reached) {
      std::printf("%.3f exit %d\n", seconds_since(start),
                  WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status));
    }
  } else {
    std::cerr << "unknown step: " << step << "\n";
    return false;
  }
  if (!reached) {
    std::cerr << "timed out at " << step << "; the screen:\n" << terminal.screen_text();
    return false;
  }
  if (step != "exit") std::printf("%.3f %s\n", seconds_since(start), step.c_str());
  std::fflush(stdout);
  return true;
}

}  // namespace
}  // namespace tazel

int main(int argc, char** argv) {
  using namespace tazel;
  RUN_OPTIONS options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: editor_drive [--size ROWSxCOLS] [--timeout SECONDS] STEP... -- "
                 "PROGRAM ARGUMENT...\n";
    return 2;
  }
  const CLOCK::time_point start = CLOCK::now();
  PTY_TERMINAL terminal(options.pty);
  if (!terminal.started()) {
    std::cerr << "could not start " << options.pty.command[0] << "\n";
    return 1;
  }
  for (const std::string& step : options.steps) {
    if (!run_step(terminal, options, step, start)) return 1;
  }
  return 0;
}
