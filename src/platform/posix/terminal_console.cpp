#include "platform/posix/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/posix/ending_signal.h"
#include "platform/posix/unfinished_file.h"
#include "platform/posix/utf8.h"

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

// A terminal that reads nothing (its window frozen, output stopped) holds the writing until it
// reads again, but not once an ending signal came: the changed files are kept without it. Not
// patient, it waits about a second at most (a crash must not hang on it).
void write_fully(int fd, const char* bytes, size_t size, bool patient = true) {
  for (int waits = 0; size > 0;) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) return;  // the terminal is gone
    if (noted_ending_signal() != 0 || (!patient && waits++ >= 10)) return;
    if (errno == EAGAIN) {
      // Looked at again now and then: a signal between the look and the wait wakes nothing.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    }
  }
}

// Async-signal-safe: write(2), poll(2) and tcsetattr(3) only.
void hand_back_from_signal(bool patient) {
  if (!record.taken_over) return;
  record.taken_over = 0;
  write_fully(record.fd, record.bytes, record.size, patient);
  ::tcsetattr(record.fd, TCSANOW, &record.saved);
}

// Dies by the signal as it would have without this program's handler.
[[noreturn]] void die_by(int signal_number) {
  ::sigaction(signal_number, &record.previous[signal_number], nullptr);
  end_by_signal(signal_number);
}

// Tells the main loop why it should look again: 'w' the window changed, 'c' continued, 'e' an
// ending signal came.
void wake(char reason) {
  int saved_errno = errno;
  [[maybe_unused]] ssize_t n = ::write(record.wake_fd, &reason, 1);
  errno = saved_errno;
}

// Nothing is done in the handler but noting the signal: the main loop's next step writes the
// copies of the changed files, outside it, and the editor then ends by the signal.
void on_ending_signal(int signal_number) {
  note_ending_signal(signal_number);
  wake('e');
}

void on_crash_signal(int signal_number, siginfo_t* info, void*) {
  if (info != nullptr && (info->si_code == SI_USER || info->si_code == SI_QUEUE)) {
    on_ending_signal(signal_number);
    return;
  }
  remove_unfinished_file_from_signal();
  hand_back_from_signal(false);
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
  wake(signal_number == SIGWINCH ? 'w' : 'c');
}

// Stopped from outside (kill -TSTP, or a job-control shell): the terminal goes back as at exit
// before the process stops as it would have without this handler; once continued, the main
// loop takes the terminal again. A process group that nobody could continue is not stopped, so
// the terminal is taken again at once.
void on_stop_signal(int signal_number) {
  int saved_errno = errno;
  hand_back_from_signal(true);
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
  wake('c');
}

void install(int signal_number, struct sigaction& action, bool keep_ignored) {
  struct sigaction previous {};
  ::sigaction(signal_number, nullptr, &previous);
  if (keep_ignored && previous.sa_handler == SIG_IGN) return;  // e.g. started under nohup
  sigfillset(&action.sa_mask);
  record.previous[signal_number] = previous;
  record.installed[signal_number] = true;
  ::sigaction(signal_number, &action, nullptr);
}

void install(int signal_number, void (*handler)(int), bool keep_ignored) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = handler == on_wake_signal ? SA_RESTART : 0;
  install(signal_number, action, keep_ignored);
}

void install_crash_handler(int signal_number) {
  struct sigaction action {};
  action.sa_sigaction = on_crash_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  install(signal_number, action, false);
}

// Signals ignored from the start (nohup, a job in the background) stay ignored.
void install_handlers() {
  use_crash_stack();
  for (int s : ENDING_SIGNALS) install(s, on_ending_signal, true);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, on_ending_signal, true);
  for (int s : CRASH_SIGNALS) install_crash_handler(s);
  for (int s : WAKE_SIGNALS) install(s, on_wake_signal, false);
  for (int s : STOP_SIGNALS) install(s, on_stop_signal, true);
}

void remove_handlers() {
  for (int s = 1; s < NSIG; ++s) {
    if (!record.installed[s]) continue;
    ::sigaction(s, &record.previous[s], nullptr);
    record.installed[s] = false;
  }
  ::sigaltstack(&previous_stack, nullptr);
}

// Runs with the signals held off until it is done.
template <typename F>
void with_signals_held(std::span<const int> signals, F&& f) {
  sigset_t set, old;
  sigemptyset(&set);
  for (int s : signals) sigaddset(&set, s);
  ::sigprocmask(SIG_BLOCK, &set, &old);
  f();
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool is_utf8_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string lower(value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
  }
  return false;
}

bool is_linux_console(std::string_view term) {
  return term == "linux" || term.starts_with("linux-");
}

}  // namespace

TERMINAL_SEQUENCES terminal_sequences(bool linux_console) {
  TERMINAL_SEQUENCES s;
  if (linux_console) {
    // No alternate screen, title, focus, SGR mouse, paste or keyboard protocols there; the
    // user's screen is lost, so it is cleared on the way out.
    s.take_over = "\x1b=";
    s.hand_back = "\x1b(B\x1b>\x1b[?0c\x1b[?25h\x1b[0m\x1b[H\x1b[2J";
    return s;
  }
  s.take_over =
      "\x1b[22;0t"   // push the window title
      "\x1b[?1049h"  // alternate screen
      "\x1b[>1u"     // kitty keyboard protocol, disambiguate (on the alternate screen's stack)
      "\x1b[>4;2m"   // modifyOtherKeys 2
      "\x1b[?1004h"  // focus reports
      "\x1b[?1000h"  // mouse buttons, for the wheel
      "\x1b[?1006h"  // in SGR form
      "\x1b[?2004h"  // bracketed paste
      "\x1b=";       // application keypad
  s.queries = "\x1b[?u\x1b[c";
  s.hand_back =
      "\x1b(B"  // the ASCII set again, should the line-drawing one be on
      "\x1b>"
      "\x1b[?2004l"
      "\x1b[?1006l\x1b[?1000l"
      "\x1b[?1004l"
      "\x1b[>4;0m"
      "\x1b[<u"
      "\x1b[0 q"
      "\x1b[?25h"
      "\x1b[0m"
      "\x1b[?1049l"
      "\x1b[23;0t";
  return s;
}

TERMINAL_OPTIONS TERMINAL_OPTIONS::from_environment() {
  TERMINAL_OPTIONS options;
  if (const char* term = std::getenv("TERM")) options.term = term;
  options.utf8 = is_utf8_locale();
  if (const char* delay = std::getenv("TAZEL_ESCAPE_DELAY_MS"); delay && *delay) {
    char* end = nullptr;
    long value = std::strtol(delay, &end, 10);
    if (*end == '\0' && value >= 0)
      options.escape_delay_ms = static_cast<int>(std::min(value, 5000L));
  }
  return options;
}

TERMINAL_CONSOLE::TERMINAL_CONSOLE(TERMINAL_OPTIONS options)
    : options_(std::move(options)),
      linux_console_(is_linux_console(options_.term)),
      shadow_(0, 0, TERMINAL_STYLE{.utf8 = options_.utf8, .linux_console = linux_console_}) {
  if (!open_terminal()) {
    refusal_ = "needs a terminal to run in";
    return;
  }
  refusal_ = why_unusable();
  if (!refusal_.empty()) return;
  terminal_ = true;
  if (options_.utf8) adopt_utf8_character_type();
  decoder_ = KEY_DECODER(
      DECODER_OPTIONS{.utf8 = options_.utf8,
                      .erase = saved_.c_cc[VERASE] == 0x08 ? uint8_t{0x08} : uint8_t{0x7F},
                      .linux_console = linux_console_});
  raw_ = saved_;
  ::cfmakeraw(&raw_);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  sequences_ = terminal_sequences(linux_console_);
  register_hand_back();
  take_over();
  check_size();
  events_.clear();  // the size at start is no change
  await_answers();
}

// The given descriptors, else the controlling terminal, else standard input and output; false
// when they are no terminal.
bool TERMINAL_CONSOLE::open_terminal() {
  in_ = options_.input_fd;
  out_ = options_.output_fd;
  if (in_ < 0 && out_ < 0) {
    // Its own description, so not blocking: a terminal that reads nothing cannot hold the
    // editor in a write (the standard files are shared with other programs and stay as they are).
    in_ = out_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    opened_tty_ = in_ >= 0;
    if (!opened_tty_) {
      in_ = STDIN_FILENO;
      out_ = STDOUT_FILENO;
    }
  }
  if (in_ < 0 || out_ < 0 || !::isatty(in_) || ::tcgetattr(in_, &saved_) != 0) return false;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  wake_read_ = pipe_fds[0];
  wake_write_ = pipe_fds[1];
  return true;
}

// Why the terminal cannot show the editor; empty when it can. Nothing has been sent to it yet.
std::string TERMINAL_CONSOLE::why_unusable() const {
  if (options_.term == "dumb") return "cannot run on a dumb terminal (TERM=dumb)";
  winsize ws{};
  if (::ioctl(out_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
    return "the terminal does not tell its size";
  }
  return {};
}

// What the signal handlers need to hand the terminal back; the first console of the process
// owns them.
void TERMINAL_CONSOLE::register_hand_back() {
  if (record.owner) return;
  record.owner = this;
  record.fd = out_;
  record.bytes = sequences_.hand_back.data();
  record.size = sequences_.hand_back.size();
  record.saved = saved_;
  record.wake_fd = wake_write_;
  install_handlers();
}

// Asks what the terminal can do and waits a little for the answers. Keys typed meanwhile are
// kept; an answer that comes later is still understood.
void TERMINAL_CONSOLE::await_answers() {
  if (sequences_.queries.empty()) return;
  write_out(sequences_.queries);
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.reply_timeout_ms);
  while (!answered_ && !ended_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (wait(static_cast<int>(left.count())) == READY::INPUT && !read_input()) ended_ = true;
  }
}

TERMINAL_CONSOLE::~TERMINAL_CONSOLE() {
  if (terminal_) {
    if (!suspended_) {
      present();
      hand_back();
    }
    if (record.owner == this) {
      remove_handlers();
      record = HAND_BACK_RECORD{};
      forget_ending_signal();
    }
  }
  if (wake_read_ >= 0) ::close(wake_read_);
  if (wake_write_ >= 0) ::close(wake_write_);
  if (opened_tty_) ::close(in_);
}

void TERMINAL_CONSOLE::take_over() {
  with_signals_held(STOP_SIGNALS, [&] {
    ::tcsetattr(in_, TCSADRAIN, &raw_);
    write_fully(out_, sequences_.take_over.data(), sequences_.take_over.size());
    if (record.owner == this) record.taken_over = 1;
  });
  shadow_.forget_terminal();
}

// Once an ending signal came, the modes go back without waiting for the terminal to take the
// output before them, which it may never do.
void TERMINAL_CONSOLE::hand_back() {
  with_signals_held(STOP_SIGNALS, [&] {
    if (record.owner == this) record.taken_over = 0;
    write_fully(out_, sequences_.hand_back.data(), sequences_.hand_back.size());
    ::tcsetattr(in_, ending_signal() != 0 ? TCSANOW : TCSADRAIN, &saved_);
  });
}

// A stop hands the terminal back between two writes, never inside a sequence.
void TERMINAL_CONSOLE::write_out(std::string_view bytes) {
  if (!terminal_) return;
  with_signals_held(STOP_SIGNALS, [&] { write_fully(out_, bytes.data(), bytes.size()); });
}

void TERMINAL_CONSOLE::pass_through(std::string_view bytes) {
  if (!suspended_) write_out(bytes);
}

void TERMINAL_CONSOLE::present() {
  if (!terminal_ || suspended_) return;
  output_.clear();
  shadow_.render(output_);
  write_out(output_);
}

void TERMINAL_CONSOLE::check_size() {
  winsize ws{};
  SCREEN_SIZE now;
  if (::ioctl(out_, TIOCGWINSZ, &ws) == 0) now = bounded({ws.ws_row, ws.ws_col});
  if (now == size_) return;
  size_ = now;
  shadow_.resize(now.rows, now.cols);
  // A burst of changes ends up as one event with the latest size.
  std::erase_if(events_,
                [](const INPUT_EVENT& e) { return std::holds_alternative<SIZE_EVENT>(e); });
  events_.push_back(SIZE_EVENT{.rows = now.rows, .cols = now.cols});
}

TERMINAL_CONSOLE::READY TERMINAL_CONSOLE::wait(int timeout_ms) {
  pollfd fds[2] = {{in_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
  int n = ::poll(fds, 2, timeout_ms);
  if (n < 0) return errno == EINTR ? READY::SIGNAL : READY::NOTHING;
  if (fds[1].revents) return READY::SIGNAL;
  if (fds[0].revents) return READY::INPUT;
  return READY::NOTHING;
}

bool TERMINAL_CONSOLE::read_input() {
  char bytes[4096];
  ssize_t n = ::read(in_, bytes, sizeof bytes);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;  // end of input, or the terminal hung up
  std::vector<DECODED> decoded;
  decoder_.feed(std::string_view(bytes, static_cast<size_t>(n)), decoded);
  take(decoded);
  return true;
}

void TERMINAL_CONSOLE::take(std::vector<DECODED>& decoded) {
  for (DECODED& d : decoded) {
    if (auto* key = std::get_if<KEY_EVENT>(&d)) events_.push_back(*key);
    if (auto* wheel = std::get_if<WHEEL_EVENT>(&d)) events_.push_back(*wheel);
    if (auto* focus = std::get_if<FOCUS_EVENT>(&d)) events_.push_back(*focus);
    if (auto* text = std::get_if<TEXT_EVENT>(&d)) events_.push_back(std::move(*text));
    if (auto* flags = std::get_if<KITTY_FLAGS_REPLY>(&d)) decoder_.set_kitty(flags->flags & 1);
    if (std::holds_alternative<DEVICE_ATTRIBUTES_REPLY>(d)) answered_ = true;
  }
  decoded.clear();
}

int TERMINAL_CONSOLE::timeout_for(DECODER_WAIT wait) const {
  switch (wait) {
    case DECODER_WAIT::NONE:
      return -1;
    case DECODER_WAIT::ESCAPE:
      return options_.escape_delay_ms;
    case DECODER_WAIT::SEQUENCE:
      return options_.sequence_timeout_ms;
    case DECODER_WAIT::PASTE:
      return options_.paste_timeout_ms;
  }
  return -1;
}

std::optional<INPUT_EVENT> TERMINAL_CONSOLE::read_event() {
  for (;;) {
    // Keys not yet handed out are dropped: the session is over, and the changed files are
    // kept as they are.
    if (ending_signal() != 0) {
      ended_ = true;
      return std::nullopt;
    }
    if (!events_.empty()) {
      INPUT_EVENT event = events_.front();
      events_.pop_front();
      return event;
    }
    if (ended_ || !terminal_) return std::nullopt;
    // Input already waiting is taken before drawing, so a burst of keys draws once.
    READY ready = wait(0);
    if (ready == READY::NOTHING) {
      present();
      ready = wait(timeout_for(decoder_.pending()));
    }
    if (ready == READY::SIGNAL) {
      char reasons[64];
      ssize_t n;
      bool continued = false;
      while ((n = ::read(wake_read_, reasons, sizeof reasons)) > 0) {
        continued = continued || std::string_view(reasons, static_cast<size_t>(n)).find('c') !=
                                     std::string_view::npos;
      }
      if (continued && !suspended_) continue_after_stop();
      check_size();
    } else if (ready == READY::INPUT) {
      if (!read_input()) ended_ = true;
    } else if (decoder_.pending() != DECODER_WAIT::NONE) {
      std::vector<DECODED> decoded;
      decoder_.expire(decoded);
      take(decoded);
    }
  }
}

// Continued after a stop. A stop signal handed the terminal back, so it is taken over again; a
// SIGSTOP could not, but the shell may have reset the line modes and printed over the screen.
void TERMINAL_CONSOLE::continue_after_stop() {
  if (record.owner == this && !record.taken_over) {
    take_over();
    return;
  }
  ::tcsetattr(in_, TCSADRAIN, &raw_);
  shadow_.forget_terminal();
}

void TERMINAL_CONSOLE::suspend() {
  if (!terminal_ || suspended_) return;
  present();
  hand_back();
  suspended_ = true;
}

// After an ending signal the terminal stays with the child, which may still run there: the
// editor ends without taking it again.
void TERMINAL_CONSOLE::resume() {
  if (!terminal_ || !suspended_ || ending_signal() != 0) return;
  suspended_ = false;
  take_over();
  check_size();  // a resize while the child ran went to the child
}

void TERMINAL_CONSOLE::write_text(std::string_view text) {
  if (suspended_) write_out(text);
}

SCREEN_SIZE TERMINAL_CONSOLE::window_size() {
  return size_;
}
uint8_t TERMINAL_CONSOLE::text_attribute() {
  return attribute_;
}

bool TERMINAL_CONSOLE::put_cells(int row, int col, uint16_t attribute, std::string_view bytes,
                                 std::string_view text_before) {
  shadow_.put(row, col, static_cast<uint8_t>(attribute), bytes, text_before);
  return terminal_;
}

bool TERMINAL_CONSOLE::put_glyphs(int row, int col, uint16_t attribute, std::string_view bytes) {
  shadow_.put_glyphs(row, col, static_cast<uint8_t>(attribute), bytes);
  return terminal_;
}

bool TERMINAL_CONSOLE::clear(uint8_t attribute) {
  shadow_.fill(attribute);
  shadow_.set_cursor(0, 0);
  attribute_ = attribute;
  return terminal_;
}

bool TERMINAL_CONSOLE::set_cursor_position(int row, int col) {
  shadow_.set_cursor(row, col);
  return terminal_;
}

bool TERMINAL_CONSOLE::set_cursor_size(int percent) {
  shadow_.set_cursor_size(percent);
  return terminal_;
}

CURSOR_STATE TERMINAL_CONSOLE::cursor_state() {
  return {shadow_.cursor_row(), shadow_.cursor_col(), shadow_.cursor_size()};
}

void TERMINAL_CONSOLE::restore_cursor_state(const CURSOR_STATE& state) {
  shadow_.set_cursor(state.row, state.col);
  shadow_.set_cursor_size(state.size);
}

void TERMINAL_CONSOLE::set_title(std::string_view title) {
  shadow_.set_title(title);
}

// Line-drawing glyphs go out as UTF-8, or else as the DEC line-drawing set.
bool TERMINAL_CONSOLE::can_draw_frames() {
  return true;
}

bool TERMINAL_CONSOLE::text_is_utf8() {
  return options_.utf8;
}

// A signal that closes the session only ends the input: the editor keeps its changes itself,
// outside any handler, and has no use for the hook.
void TERMINAL_CONSOLE::set_close_hook(std::function<bool()>) {}

int TERMINAL_CONSOLE::ending_signal() const {
  return record.owner == this ? noted_ending_signal() : 0;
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
