#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>

#include "platform/posix/code_page.h"

extern char** environ;

namespace tazel {

struct PTY_CALLBACKS {
  static PTY_TERMINAL& self(void* user) { return *static_cast<PTY_TERMINAL*>(user); }

  static void output(const char* bytes, size_t length, void* user) {
    PTY_TERMINAL& t = self(user);
    if (t.probing_) {
      t.probed_.append(bytes, length);
    } else {
      t.write_master(std::string_view(bytes, length));  // the emulator's answer to a query
    }
  }

  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    PTY_TERMINAL& t = self(user);
    switch (prop) {
      case VTERM_PROP_TITLE:
        t.title_ = value->string ? value->string : "";
        break;
      case VTERM_PROP_ALTSCREEN:
        t.alternate_screen_ = value->boolean;
        break;
      case VTERM_PROP_CURSORVISIBLE:
        t.cursor_visible_ = value->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        t.cursor_shape_ = value->number;
        break;
      case VTERM_PROP_MOUSE:
        t.mouse_ = value->number;
        break;
      default:
        break;
    }
    return 1;
  }

  static int osc(const char* command, size_t length, void* user) {
    PTY_TERMINAL& t = self(user);
    int number = 0;
    size_t i = 0;
    for (; i < length && command[i] >= '0' && command[i] <= '9'; ++i) {
      number = number * 10 + (command[i] - '0');
    }
    t.other_osc_.push_back(i == 0 ? -1 : number);
    return 1;
  }
};

namespace {

std::vector<std::string> program_environment(const std::vector<std::string>& changes) {
  std::map<std::string, std::string> values;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    auto eq = entry.find('=');
    if (eq != std::string::npos) values[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  values["TERM"] = "xterm-256color";
  values["LANG"] = "C.UTF-8";
  values.erase("LC_ALL");
  values.erase("LC_CTYPE");
  for (const std::string& change : changes) {
    auto eq = change.find('=');
    if (eq == std::string::npos) {
      values.erase(change);
    } else {
      values[change.substr(0, eq)] = change.substr(eq + 1);
    }
  }
  std::vector<std::string> out;
  for (const auto& [name, value] : values) out.push_back(name + "=" + value);
  return out;
}

CELL_COLOUR colour_of(const VTermColor& c) {
  CELL_COLOUR colour;
  colour.is_default = VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c);
  if (VTERM_COLOR_IS_INDEXED(&c)) {
    colour.index = c.indexed.idx;
  } else {
    colour.red = c.rgb.red;
    colour.green = c.rgb.green;
    colour.blue = c.rgb.blue;
  }
  return colour;
}

const VTermScreenCallbacks SCREEN_CALLBACKS = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = PTY_CALLBACKS::settermprop,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

const VTermParserCallbacks FALLBACKS = {
    .text = nullptr,
    .control = nullptr,
    .escape = nullptr,
    .csi = nullptr,
    .osc = PTY_CALLBACKS::osc,
    .dcs = nullptr,
    .resize = nullptr,
};

}  // namespace

int windows_colour(const CELL_COLOUR& colour) {
  if (colour.is_default || colour.index < 0 || colour.index > 15) return -1;
  int i = colour.index;
  return (i & 8) | ((i & 1) << 2) | (i & 2) | ((i & 4) >> 2);
}

PTY_TERMINAL::PTY_TERMINAL(PTY_OPTIONS options) : rows_(options.rows), cols_(options.cols) {
  vterm_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, PTY_CALLBACKS::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &SCREEN_CALLBACKS, this);
  vterm_screen_set_unrecognised_fallbacks(screen_, &FALLBACKS, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  std::vector<std::string> environment = program_environment(options.environment);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& a : options.command) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (options.command.empty()) return;

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid_ < 0) return;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PTY_TERMINAL::~PTY_TERMINAL() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vterm_);
}

void PTY_TERMINAL::write_master(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0 && !closed_) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      // The program must read before more fits; what it writes meanwhile is taken in.
      pollfd p{master_, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) pump(0ms);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PTY_TERMINAL::send(std::string_view bytes) {
  write_master(bytes);
}

bool PTY_TERMINAL::send_key(std::string_view name, KEY_ENCODING encoding) {
  std::optional<std::string> bytes = terminal_bytes(name, encoding);
  if (!bytes) return false;
  send(*bytes);
  return true;
}

void PTY_TERMINAL::paste(std::string_view text) {
  send(tazel::bracketed_paste(text));
}

void PTY_TERMINAL::show(std::string_view bytes) {
  scan_modes(bytes);
  feed_emulator(bytes);
  vterm_screen_flush_damage(screen_);
}

void PTY_TERMINAL::pump(std::chrono::milliseconds wait) {
  if (master_ < 0 || closed_) {
    poll(nullptr, 0, static_cast<int>(wait.count()));
    return;
  }
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return;
  char bytes[65536];
  for (;;) {
    ssize_t n = read(master_, bytes, sizeof bytes);
    if (n > 0) {
      output_bytes_ += static_cast<size_t>(n);
      scan_modes(std::string_view(bytes, static_cast<size_t>(n)));
      feed_emulator(std::string_view(bytes, static_cast<size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) closed_ = true;  // EIO: the program's side is closed
    break;
  }
  vterm_screen_flush_damage(screen_);
}

bool PTY_TERMINAL::wait_until(const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pump(20ms);
  }
}

bool PTY_TERMINAL::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until([&] { return screen_text().find(text) != std::string::npos; }, timeout);
}

SCREEN_CELL PTY_TERMINAL::cell(int row, int col) const {
  VTermScreenCell c{};
  SCREEN_CELL out;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &c)) return out;
  out.width = c.width;
  out.fg = colour_of(c.fg);
  out.bg = colour_of(c.bg);
  out.bold = c.attrs.bold;
  out.reverse = c.attrs.reverse;
  if (c.chars[0] == static_cast<uint32_t>(-1)) return out;  // right half of a wide glyph
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i)
    append_utf8(out.text, c.chars[i]);
  if (out.text.empty()) out.text.assign(1, ' ');
  return out;
}

std::string PTY_TERMINAL::row_text(int row) const {
  std::string out;
  for (int col = 0; col < cols_; ++col) {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    if (c.chars[0] == static_cast<uint32_t>(-1)) continue;  // right half of a wide glyph
    out += cell(row, col).text;
  }
  return out;
}

std::string PTY_TERMINAL::screen_text() const {
  std::string out;
  for (int row = 0; row < rows_; ++row) out += row_text(row) + "\n";
  return out;
}

TERMINAL_CURSOR PTY_TERMINAL::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.row, pos.col, cursor_visible_, cursor_shape_ == VTERM_PROP_CURSORSHAPE_BLOCK};
}

void PTY_TERMINAL::feed_emulator(std::string_view bytes) {
  unfinished_osc_.append(bytes);
  std::string_view pending = unfinished_osc_;
  size_t start = pending.rfind("\x1b]");
  size_t whole = pending.size();
  if (start != std::string_view::npos && pending.find('\a', start) == std::string_view::npos &&
      pending.find("\x1b\\", start) == std::string_view::npos) {
    whole = start;
  } else if (pending.ends_with('\x1b')) {
    whole -= 1;  // perhaps the start of one
  }
  if (watch_) {
    for (size_t i = 0; i < whole; ++i) {
      vterm_input_write(vterm_, pending.data() + i, 1);
      watched_ = watched_ || watch_();
    }
  } else {
    vterm_input_write(vterm_, pending.data(), whole);
  }
  unfinished_osc_.erase(0, whole);
}

void PTY_TERMINAL::scan_modes(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\x1b') {
      scanning_.assign(1, c);
      continue;
    }
    if (scanning_.empty()) continue;
    scanning_ += c;
    if (scanning_.size() == 2 && c != '[') scanning_.clear();
    if (scanning_.size() <= 2 || c < 0x40 || c > 0x7E) {
      if (scanning_.size() > 64) scanning_.clear();
      continue;
    }
    // A whole CSI sequence: ESC [ parameters final.
    std::string_view body = std::string_view(scanning_).substr(2, scanning_.size() - 3);
    char lead = body.empty() ? 0 : body[0];
    auto number = [&](std::string_view text, int fallback) {
      if (text.empty() || text[0] < '0' || text[0] > '9') return fallback;
      return std::atoi(std::string(text).c_str());
    };
    int& depth = kitty_depth_[scanned_alternate_ ? 1 : 0];
    if (c == 'u' && lead == '>') ++depth;
    if (c == 'u' && lead == '<') depth = std::max(0, depth - number(body.substr(1), 1));
    if (c == 'm' && body.starts_with(">4")) {
      modify_other_keys_ = body.size() > 3 && body[2] == ';' ? number(body.substr(3), 0) : 0;
    }
    if ((c == 'h' || c == 'l') && body == "?1049") scanned_alternate_ = c == 'h';
    scanning_.clear();
  }
}

std::string PTY_TERMINAL::probe(const std::function<void()>& action) {
  probing_ = true;
  probed_.clear();
  action();
  probing_ = false;
  return probed_;
}

bool PTY_TERMINAL::focus_reporting() {
  return !probe([&] { vterm_state_focus_in(vterm_obtain_state(vterm_)); }).empty();
}

bool PTY_TERMINAL::bracketed_paste() {
  return !probe([&] { vterm_keyboard_start_paste(vterm_); }).empty();
}

bool PTY_TERMINAL::application_keypad() {
  return probe([&] { vterm_keyboard_key(vterm_, VTERM_KEY_KP_5, VTERM_MOD_NONE); }) != "5";
}

termios PTY_TERMINAL::line_modes() const {
  termios modes{};
  tcgetattr(master_, &modes);
  return modes;
}

bool PTY_TERMINAL::raw_mode() const {
  termios modes = line_modes();
  return !(modes.c_lflag & ICANON) && !(modes.c_lflag & ECHO);
}

std::vector<std::string> PTY_TERMINAL::modes_left_on() {
  std::vector<std::string> on;
  if (raw_mode()) on.push_back("raw mode");
  if (alternate_screen()) on.push_back("alternate screen");
  if (!cursor().visible) on.push_back("hidden cursor");
  if (kitty_keyboard_depth(false) || kitty_keyboard_depth(true)) on.push_back("kitty keyboard");
  if (modify_other_keys()) on.push_back("modifyOtherKeys");
  if (mouse_reporting()) on.push_back("mouse reporting");
  if (focus_reporting()) on.push_back("focus reporting");
  if (bracketed_paste()) on.push_back("bracketed paste");
  if (application_keypad()) on.push_back("application keypad");
  return on;
}

void PTY_TERMINAL::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vterm_, rows, cols);
  report_size(rows, cols);
}

void PTY_TERMINAL::report_size(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
}

void PTY_TERMINAL::watch(std::function<bool()> condition) {
  watch_ = std::move(condition);
  watched_ = false;
}

void PTY_TERMINAL::send_signal(int signal_number) {
  if (pid_ > 0 && !status_) kill(pid_, signal_number);
}

void PTY_TERMINAL::hang_up() {
  if (master_ < 0) return;
  close(master_);
  master_ = -1;
  closed_ = true;
}

std::optional<int> PTY_TERMINAL::wait_for_exit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  wait_until(
      [&] {
        int status = 0;
        if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
      },
      timeout);
  pump(0ms);  // the last output
  return status_;
}

}  // namespace tazel
