#include "platform/posix/terminal_signals.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/descriptor_writes.h"
#include "platform/posix/ending_signal.h"
#include "platform/posix/unfinished_file.h"
#include "platform/posix/wake_pipe.h"

namespace tazel {

namespace {

// The signals whose default ends the process and that tell of nothing wrong with the editor
// itself: the window closed, the session hung up, the system going down, a time or resource
// limit, a stray signal of another program's. The first is recorded and input ends, so that
// the editor keeps its changed files before it ends by that signal. The real-time signals
// (whose default ends the process too) join them at installation.
constexpr int ENDING_SIGNALS[] = {
    SIGHUP,    SIGTERM, SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2,
    SIGALRM,   SIGPIPE, SIGXCPU, SIGVTALRM, SIGPROF, SIGPOLL,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The process cannot go on: the terminal goes back, the file a save left unfinished goes, and
// the process dies by the signal at once. The same signals sent by another program (kill -SEGV)
// tell of nothing wrong with the editor, and end it as the ending signals do.
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
constexpr int WAKE_SIGNALS[] = {SIGWINCH, SIGCONT};
constexpr int STOP_SIGNALS[] = {SIGTSTP};

// What the signal handlers need to hand the terminal back. A handler can reach nothing else,
// so the one terminal taken over registers its state here for the time it owns the terminal.
struct HAND_BACK_RECORD {
  const void* owner = nullptr;
  volatile sig_atomic_t taken_over = 0;
  int fd = -1;
  const char* bytes = nullptr;
  size_t size = 0;
  termios saved{};
  int wake_fd = -1;
  struct sigaction previous[NSIG] {};
  bool installed[NSIG]{};
};
HAND_BACK_RECORD record;

// A terminal that reads nothing holds the writing until it reads again, but not once an ending
// signal came; a crash's hand-back also gives up after about a second, since it must not hang.
constexpr WRITE_PATIENCE TERMINAL_PATIENCE{
    .waits_for_room = true, .gives_up = [](int) { return noted_ending_signal() != 0; }};
constexpr WRITE_PATIENCE CRASH_PATIENCE{.waits_for_room = true, .gives_up = [](int retries) {
                                          return noted_ending_signal() != 0 || retries >= 10;
                                        }};

// Async-signal-safe: write(2), poll(2) and tcsetattr(3) only.
void hand_back_from_signal(const WRITE_PATIENCE& patience) {
  if (!record.taken_over) return;
  record.taken_over = 0;
  write_all(record.fd, std::string_view(record.bytes, record.size), patience);
  ::tcsetattr(record.fd, TCSANOW, &record.saved);
}

// Dies by the signal as it would have without this program's handler.
[[noreturn]] void die_by(int signal_number) {
  ::sigaction(signal_number, &record.previous[signal_number], nullptr);
  end_by_signal(signal_number);
}

// Nothing is done in the handler but noting the signal: the main loop's next step writes the
// copies of the changed files, outside it, and the editor then ends by the signal.
void on_ending_signal(int signal_number) {
  note_ending_signal(signal_number);
  wake_by_pipe(record.wake_fd, WAKE_REASON::ENDING);
}

void on_crash_signal(int signal_number, siginfo_t* info, void*) {
  if (info != nullptr && (info->si_code == SI_USER || info->si_code == SI_QUEUE)) {
    on_ending_signal(signal_number);
    return;
  }
  remove_unfinished_file_from_signal();
  hand_back_from_signal(CRASH_PATIENCE);
  die_by(signal_number);
}

// The crash handler runs on a stack of its own: a stack overflow leaves none on the main one.
// Static, since the heap may be what failed.
alignas(16) char crash_stack[64 * 1024];
stack_t previous_stack{};

void use_crash_stack() {
  stack_t own{};
  own.ss_sp = crash_stack;
  own.ss_size = sizeof crash_stack;
  ::sigaltstack(&own, &previous_stack);
}

void on_wake_signal(int signal_number) {
  wake_by_pipe(record.wake_fd,
               signal_number == SIGWINCH ? WAKE_REASON::WINDOW_CHANGED : WAKE_REASON::CONTINUED);
}

// Stopped from outside (kill -TSTP, or a job-control shell): the terminal goes back as at exit
// before the process stops as it would have without this handler; once continued, the main
// loop takes the terminal again. A process group that nobody could continue is not stopped, so
// the terminal is taken again at once.
void on_stop_signal(int signal_number) {
  int saved_errno = errno;
  hand_back_from_signal(TERMINAL_PATIENCE);
  struct sigaction stop {};
  struct sigaction own {};
  stop.sa_handler = SIG_DFL;
  ::sigaction(signal_number, &stop, &own);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal_number);
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
  ::sigaction(signal_number, &own, nullptr);
  errno = saved_errno;
  wake_by_pipe(record.wake_fd, WAKE_REASON::CONTINUED);
}

// What installing a handler does with a signal ignored until then (as under nohup).
enum class IF_IGNORED : bool { HANDLE, KEEP };

void install(int signal_number, struct sigaction& action, IF_IGNORED if_ignored) {
  struct sigaction previous {};
  ::sigaction(signal_number, nullptr, &previous);
  if (if_ignored == IF_IGNORED::KEEP && previous.sa_handler == SIG_IGN) return;
  sigfillset(&action.sa_mask);
  record.previous[signal_number] = previous;
  record.installed[signal_number] = true;
  ::sigaction(signal_number, &action, nullptr);
}

void install(int signal_number, void (*handler)(int), IF_IGNORED if_ignored) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = handler == on_wake_signal ? SA_RESTART : 0;
  install(signal_number, action, if_ignored);
}

void install_crash_handler(int signal_number) {
  struct sigaction action {};
  action.sa_sigaction = on_crash_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  install(signal_number, action, IF_IGNORED::HANDLE);
}

// Signals ignored from the start (nohup, a job in the background) stay ignored.
void install_handlers() {
  use_crash_stack();
  for (int s : ENDING_SIGNALS) install(s, on_ending_signal, IF_IGNORED::KEEP);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, on_ending_signal, IF_IGNORED::KEEP);
  for (int s : CRASH_SIGNALS) install_crash_handler(s);
  for (int s : WAKE_SIGNALS) install(s, on_wake_signal, IF_IGNORED::HANDLE);
  for (int s : STOP_SIGNALS) install(s, on_stop_signal, IF_IGNORED::KEEP);
}

void remove_handlers() {
  for (int s = 1; s < NSIG; ++s) {
    if (!record.installed[s]) continue;
    ::sigaction(s, &record.previous[s], nullptr);
    record.installed[s] = false;
  }
  ::sigaltstack(&previous_stack, nullptr);
}

}  // namespace

bool own_signals(const void* owner, const HAND_BACK& hand_back) {
  if (record.owner) return false;
  record.owner = owner;
  record.fd = hand_back.fd;
  record.bytes = hand_back.bytes.data();
  record.size = hand_back.bytes.size();
  record.saved = hand_back.saved;
  record.wake_fd = hand_back.wake_fd;
  install_handlers();
  return true;
}

bool owns_signals(const void* owner) {
  return record.owner == owner;
}

void release_signals(const void* owner) {
  if (record.owner != owner) return;
  remove_handlers();
  record = HAND_BACK_RECORD{};
  forget_ending_signal();
}

void note_taken_over(const void* owner) {
  if (record.owner == owner) record.taken_over = 1;
}

void note_handed_back(const void* owner) {
  if (record.owner == owner) record.taken_over = 0;
}

bool is_taken_over(const void* owner) {
  return record.owner == owner && record.taken_over;
}

void write_to_terminal(int fd, std::string_view bytes) {
  write_all(fd, bytes, TERMINAL_PATIENCE);
}

void end_by_signal(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(signal_number, &default_action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);
}

}  // namespace tazel
