// How a terminal is taken over: which one, what it is and what its locale shows, and how long
// its input may pause within a sequence.
#pragma once

#include <string>

namespace tazel {

struct TERMINAL_OPTIONS {
  // The terminal to read keys from and draw on. With both -1 the controlling terminal
  // /dev/tty is opened, or else standard input and output are used when they are terminals.
  int input_fd = -1;
  int output_fd = -1;
  // $TERM: "linux" leaves out what the Linux console does not have.
  std::string term;
  // Whether the locale's character set is UTF-8: the terminal then shows UTF-8 text as
  // characters and every other byte as its code page 437 glyph; else printable ASCII and a
  // stand-in. Text typed or pasted is kept as the terminal sent it.
  bool utf8 = true;
  // How long a lone ESC waits to see whether a sequence follows (TAZEL_ESCAPE_DELAY_MS).
  int escape_delay_ms = 30;
  // How long an unfinished sequence waits before it is dropped.
  int sequence_timeout_ms = 500;
  // How long a paste may pause before what came of it is taken as the whole.
  int paste_timeout_ms = 3000;
  // How long take-over waits for the terminal to answer whether it has the kitty protocol.
  int reply_timeout_ms = 150;

  // TERM, the locale (LC_ALL, LC_CTYPE, LANG) and TAZEL_ESCAPE_DELAY_MS.
  static TERMINAL_OPTIONS from_environment();
  // TERM names the Linux console.
  bool is_linux_console() const;
};

}  // namespace tazel
