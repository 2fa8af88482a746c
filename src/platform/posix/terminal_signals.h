// The terminal's signal handlers: an ending signal is noted and wakes the main loop, a crash
// hands the terminal back and removes the file a save left unfinished before the process dies,
// a stop hands the terminal back before the process stops, a window change or a continue wakes
// the main loop. One terminal at a time owns them, for the time it has taken the terminal over.
#pragma once

#include <termios.h>
#include <csignal>
#include <string_view>

namespace tazel {

// What the handlers need to hand the terminal back; they can reach nothing else. The bytes
// must stay where they are while the handlers are owned.
struct HAND_BACK {
  int fd = -1;
  std::string_view bytes;
  termios saved{};
  int wake_fd = -1;  // the write end of the pipe that wakes the main loop
};

// Installs the handlers for the owner, unless another already owns them; then false.
bool own_signals(const void* owner, const HAND_BACK& hand_back);
bool owns_signals(const void* owner);
// Puts back the handlers there were before and forgets the ending signal.
void release_signals(const void* owner);
// Whether the terminal is in the editor's modes, which a stop or a crash must undo.
void note_taken_over(const void* owner);
void note_handed_back(const void* owner);
bool is_taken_over(const void* owner);

// Runs f with the stop signal held off until it is done: a stop hands the terminal back
// between two writes, never inside a sequence or a change of modes.
template <typename F>
void with_stop_held(F&& f) {
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &set, &old);
  f();
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Writes the bytes whole to the terminal. A terminal that reads nothing (its window frozen,
// output stopped) holds the writing until it reads again, but not once an ending signal came:
// the changed files are kept without it. Async-signal-safe.
void write_to_terminal(int fd, std::string_view bytes);

// Ends the process by the signal, with its default action.
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace tazel
