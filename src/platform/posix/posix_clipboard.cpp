#include "platform/posix/posix_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/child_process.h"

namespace tazel {

namespace {

// Closes its file descriptor when it goes.
class DESCRIPTOR {
 public:
  DESCRIPTOR() = default;
  explicit DESCRIPTOR(int fd) : fd_(fd) {}
  ~DESCRIPTOR() { reset(); }
  DESCRIPTOR(const DESCRIPTOR&) = delete;
  DESCRIPTOR& operator=(const DESCRIPTOR&) = delete;
  int get() const { return fd_; }
  bool open() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

std::string base64(std::string_view bytes) {
  static constexpr char DIGITS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      group = group << 8 | (j < count ? static_cast<uint8_t>(bytes[i + j]) : 0);
    }
    for (std::size_t j = 0; j < 4; ++j) {
      out += j <= count ? DIGITS[group >> (18 - 6 * j) & 0x3F] : '=';
    }
  }
  return out;
}

std::string_view before_nul(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

// Runs a helper, feeds it the input, collects what it prints, and gives up at the time limit.
// The output when it exited with status 0.
std::optional<std::string> exchange(const std::vector<std::string>& argv,
                                    std::optional<std::string_view> input) {
  const auto deadline = std::chrono::steady_clock::now() + POSIX_CLIPBOARD::HELPER_TIME_LIMIT;
  DESCRIPTOR null_device(open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!null_device.open()) return std::nullopt;
  // The text goes in through a socket rather than a pipe: send() can refuse SIGPIPE for a
  // helper that quits without reading it. What it prints comes back through a pipe.
  int ends[2];
  if (input ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0
            : pipe2(ends, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  DESCRIPTOR ours(ends[0]);
  DESCRIPTOR theirs(ends[1]);
  std::optional<CHILD_PROCESS> child =
      CHILD_PROCESS::start(argv, {.input = input ? theirs.get() : null_device.get(),
                                  .output = input ? null_device.get() : theirs.get(),
                                  .errors = null_device.get()});
  theirs.reset();
  if (!child) return std::nullopt;

  std::string_view unsent = input.value_or(std::string_view{});
  std::string output;
  // Closing our end after the last byte sent is the end of the helper's input.
  if (input && unsent.empty()) ours.reset();
  while (ours.open()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;  // the child is killed as it goes
    pollfd watched{ours.get(), static_cast<short>(input ? POLLOUT : POLLIN), 0};
    const int ready = poll(&watched, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return std::nullopt;
    if (ready <= 0) continue;
    if (input) {
      const ssize_t sent =
          send(ours.get(), unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && errno != EAGAIN && errno != EINTR) return std::nullopt;
      if (sent > 0) unsent.remove_prefix(static_cast<std::size_t>(sent));
      if (unsent.empty()) ours.reset();
    } else {
      char block[4096];
      const ssize_t count = read(ours.get(), block, sizeof block);
      if (count < 0 && errno != EAGAIN && errno != EINTR) return std::nullopt;
      if (count == 0) ours.reset();
      if (count > 0) output.append(block, static_cast<std::size_t>(count));
    }
  }
  if (child->wait_until(deadline) != 0) return std::nullopt;
  return output;
}

}  // namespace

CLIPBOARD_ENVIRONMENT CLIPBOARD_ENVIRONMENT::current() {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value == nullptr ? "" : value);
  };
  return {variable("PATH"), variable("WAYLAND_DISPLAY"), variable("DISPLAY")};
}

std::optional<CLIPBOARD_HELPERS> find_clipboard_helpers(const CLIPBOARD_ENVIRONMENT& environment) {
  const auto find = [&](std::string_view name) { return find_program(name, environment.path); };
  if (!environment.wayland_display.empty()) {
    const std::optional<std::string> copy = find("wl-copy");
    const std::optional<std::string> paste = find("wl-paste");
    if (copy && paste) {
      return CLIPBOARD_HELPERS{{*copy, "--type", "text/plain;charset=utf-8"},
                               {*paste, "--no-newline", "--type", "text"}};
    }
  }
  if (!environment.display.empty()) {
    if (const std::optional<std::string> xclip = find("xclip")) {
      return CLIPBOARD_HELPERS{{*xclip, "-selection", "clipboard", "-in"},
                               {*xclip, "-selection", "clipboard", "-out"}};
    }
    if (const std::optional<std::string> xsel = find("xsel")) {
      return CLIPBOARD_HELPERS{{*xsel, "--clipboard", "--input"},
                               {*xsel, "--clipboard", "--output"}};
    }
  }
  return std::nullopt;
}

std::string desktop_text(std::string_view text) {
  text = before_nul(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') out += text[i];
  }
  return out;
}

std::optional<std::string> osc52_copy(std::string_view text) {
  if (text.size() > OSC52_TEXT_LIMIT) return std::nullopt;
  return "\x1b]52;c;" + base64(text) + "\x1b\\";
}

POSIX_CLIPBOARD::POSIX_CLIPBOARD(TERMINAL_WRITER write_to_terminal,
                                 const CLIPBOARD_ENVIRONMENT& environment)
    : write_to_terminal_(std::move(write_to_terminal)),
      helpers_(find_clipboard_helpers(environment)) {}

void POSIX_CLIPBOARD::put(std::string_view text) {
  std::string desktop = desktop_text(text);
  if (helpers_) {
    exchange(helpers_->copy, desktop);
    put_text_ = before_nul(text);
    put_desktop_text_ = std::move(desktop);
  } else if (write_to_terminal_) {
    if (const std::optional<std::string> sequence = osc52_copy(desktop)) {
      write_to_terminal_(*sequence);
    }
  }
}

std::optional<std::string> POSIX_CLIPBOARD::get() {
  if (!helpers_) return std::nullopt;
  const std::optional<std::string> output = exchange(helpers_->paste, std::nullopt);
  if (!output) return std::nullopt;
  const std::string_view text = before_nul(*output);
  if (text == put_desktop_text_) return put_text_;
  return std::string(text);
}

}  // namespace tazel
