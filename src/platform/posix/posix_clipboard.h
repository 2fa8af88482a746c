// The POSIX_CLIPBOARD is the desktop's clipboard reached through its command-line helpers
// (wl-copy and wl-paste on Wayland, xclip or xsel on X11), else the terminal's own clipboard,
// which can only be written, through the OSC 52 sequence.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clipboard.h"

namespace tazel {

// What decides which clipboard there is: the environment at start-up.
struct CLIPBOARD_ENVIRONMENT {
  std::string path;             // $PATH, where the helpers are looked for
  std::string wayland_display;  // $WAYLAND_DISPLAY
  std::string display;          // $DISPLAY
  static CLIPBOARD_ENVIRONMENT current();
};

// The helper programs of a desktop clipboard, each an argument vector with its full path.
struct CLIPBOARD_HELPERS {
  std::vector<std::string> copy;
  std::vector<std::string> paste;
};

// The helpers to use, found on the PATH; empty when the desktop offers none.
std::optional<CLIPBOARD_HELPERS> find_clipboard_helpers(const CLIPBOARD_ENVIRONMENT& environment);

// The editor's text as POSIX programs paste it: up to its first NUL byte, with LF for each
// CR LF. The bytes are the terminal's own, as the editor holds them: no code page is translated.
std::string desktop_text(std::string_view text);

// Text longer than this is not sent to the terminal: terminals keep such strings short, and
// the whole sequence would be written on one keystroke.
inline constexpr std::size_t OSC52_TEXT_LIMIT = std::size_t{4} << 20;

// The OSC 52 sequence that sets the terminal's clipboard to the desktop text; none for a
// longer text than OSC52_TEXT_LIMIT.
std::optional<std::string> osc52_copy(std::string_view text);

class POSIX_CLIPBOARD : public CLIPBOARD {
 public:
  // Writes bytes to the terminal as they are: the entry point wires it to the console, so that
  // the sequence reaches the terminal in order with the screen output.
  using TERMINAL_WRITER = std::function<void(std::string_view bytes)>;

  POSIX_CLIPBOARD(TERMINAL_WRITER write_to_terminal, const CLIPBOARD_ENVIRONMENT& environment);

  void put(std::string_view text) override;
  // Empty without a desktop clipboard: terminals rarely answer a clipboard query, and one that
  // does may first ask its user, which the editor cannot wait for. While the desktop still
  // holds what put gave it, the text comes back as put had it, CR LF line ends and all.
  std::optional<std::string> get() override;

  // How long a helper may take before it is given up and killed.
  static constexpr std::chrono::milliseconds HELPER_TIME_LIMIT{2000};

 private:
  TERMINAL_WRITER write_to_terminal_;
  std::optional<CLIPBOARD_HELPERS> helpers_;
  // The last text put, as the editor gave it and as the desktop got it.
  std::string put_text_;
  std::string put_desktop_text_;
};

}  // namespace tazel
