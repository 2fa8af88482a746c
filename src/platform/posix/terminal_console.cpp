#include "platform/posix/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/posix/ending_signal.h"
#include "platform/posix/terminal_queries.h"
#include "platform/posix/utf8.h"

namespace tazel {

TERMINAL_CONSOLE::TERMINAL_CONSOLE(TERMINAL_OPTIONS options)
    : options_(std::move(options)),
      linux_console_(options_.is_linux_console()),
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
  return wake_.open();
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
  own_signals(this, HAND_BACK{.fd = out_,
                              .bytes = sequences_.hand_back,
                              .saved = saved_,
                              .wake_fd = wake_.write_end()});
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
    release_signals(this);
  }
  if (opened_tty_) ::close(in_);
}

void TERMINAL_CONSOLE::take_over() {
  with_stop_held([&] {
    ::tcsetattr(in_, TCSADRAIN, &raw_);
    write_to_terminal(out_, sequences_.take_over);
    note_taken_over(this);
  });
  shadow_.forget_terminal();
}

// Once an ending signal came, the modes go back without waiting for the terminal to take the
// output before them, which it may never do.
void TERMINAL_CONSOLE::hand_back() {
  with_stop_held([&] {
    note_handed_back(this);
    write_to_terminal(out_, sequences_.hand_back);
    ::tcsetattr(in_, ending_signal() != 0 ? TCSANOW : TCSADRAIN, &saved_);
  });
}

// A stop hands the terminal back between two writes, never inside a sequence.
void TERMINAL_CONSOLE::write_out(std::string_view bytes) {
  if (!terminal_) return;
  with_stop_held([&] { write_to_terminal(out_, bytes); });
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
  pollfd fds[2] = {{in_, POLLIN, 0}, {wake_.read_end(), POLLIN, 0}};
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
    if (take_query_answer(d, decoder_)) answered_ = true;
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
      if (wake_.drain_continued() && !suspended_) continue_after_stop();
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
  if (owns_signals(this) && !is_taken_over(this)) {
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
  return owns_signals(this) ? noted_ending_signal() : 0;
}

}  // namespace tazel
