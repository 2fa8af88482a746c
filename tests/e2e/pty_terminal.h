// A PTY_TERMINAL runs a program in a pseudo-terminal and plays the terminal around it: libvterm
// keeps the screen the program draws, answers what the program asks the terminal (and nothing
// else), and keys are sent as real terminals send them.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_keys.h"

struct VTerm;
struct VTermScreen;

namespace tazel {

using namespace std::chrono_literals;

struct PTY_OPTIONS {
  // The program and its arguments (for example wine and the .exe); found on PATH.
  std::vector<std::string> command;
  // "NAME=value" set for the program, "NAME" removed; the rest of this process's environment
  // is passed on. TERM defaults to xterm-256color and LANG to C.UTF-8.
  std::vector<std::string> environment;
  int rows = 25;
  int cols = 80;
  // Empty: this process's current directory.
  std::string directory;
};

// A colour as the emulator holds it.
struct CELL_COLOUR {
  bool is_default = true;  // no colour was set
  int index = -1;          // palette index (0-15 the ANSI colours), -1 for RGB or default
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const CELL_COLOUR&) const = default;
};

// The Windows console colour number (bit 0 blue, 1 green, 2 red, 3 bright) of an ANSI palette
// index 0-15; -1 for anything else.
int windows_colour(const CELL_COLOUR& colour);

struct SCREEN_CELL {
  std::string text;  // UTF-8; a blank for an empty cell, nothing for a wide glyph's right half
  int width = 1;     // 2 for the left half of a wide glyph
  CELL_COLOUR fg, bg;
  bool bold = false;
  bool reverse = false;
};

struct TERMINAL_CURSOR {
  int row = 0;
  int col = 0;
  bool visible = true;
  bool block = true;  // else an underline or bar
};

class PTY_TERMINAL {
 public:
  explicit PTY_TERMINAL(PTY_OPTIONS options);
  ~PTY_TERMINAL();  // kills the program if it still runs
  PTY_TERMINAL(const PTY_TERMINAL&) = delete;
  PTY_TERMINAL& operator=(const PTY_TERMINAL&) = delete;

  // Whether the program was started.
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Input, as the user types it.
  void send(std::string_view bytes);
  // False (and nothing sent) when the encoding has no bytes for the key.
  bool send_key(std::string_view name, KEY_ENCODING encoding = KEY_ENCODING::LEGACY);
  void paste(std::string_view text);

  // Bytes interpreted as if the program had written them: without a command, the terminal is
  // only an emulator, for output made in the test itself.
  void show(std::string_view bytes);

  // Reads what the program writes for up to the given time (returns early on output).
  void pump(std::chrono::milliseconds wait);
  // Pumps until the condition holds; false when it did not within the timeout.
  bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);
  bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = 10s);

  // The screen.
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  std::string row_text(int row) const;  // every cell of the row, blanks included
  std::string screen_text() const;      // every row, each followed by a line feed
  SCREEN_CELL cell(int row, int col) const;
  TERMINAL_CURSOR cursor() const;
  const std::string& title() const { return title_; }
  // How many bytes the program has written so far.
  size_t output_bytes() const { return output_bytes_; }
  // Every OSC command number the program sent that the emulator does not act on itself.
  const std::vector<int>& other_osc_commands() const { return other_osc_; }

  // Terminal modes the program set.
  bool alternate_screen() const { return alternate_screen_; }
  bool mouse_reporting() const { return mouse_ != 0; }
  bool focus_reporting();
  bool bracketed_paste();
  bool application_keypad();
  // Pushes minus pops of kitty keyboard flags on the main and the alternate screen.
  int kitty_keyboard_depth(bool alternate) const { return kitty_depth_[alternate ? 1 : 0]; }
  int modify_other_keys() const { return modify_other_keys_; }
  // The pseudo-terminal's line discipline: raw mode is off when ICANON and ECHO are on.
  termios line_modes() const;
  bool raw_mode() const;

  // The modes a program that has handed the terminal back must have switched off, by name
  // ("raw mode", "alternate screen", ...); empty when none is left on.
  std::vector<std::string> modes_left_on();

  // The window is resized (the program gets SIGWINCH).
  void resize(int rows, int cols);
  // The pseudo-terminal reports a size that the emulator does not take (a terminal that reports
  // nonsense); the program gets SIGWINCH.
  void report_size(int rows, int cols);

  // From now on the emulator takes the program's output one byte at a time and the condition is
  // checked after each, so that a screen that stands only between two writes arriving in one
  // read is still seen; watched() tells whether it held at some point.
  void watch(std::function<bool()> condition);
  bool watched() const { return watched_; }
  void send_signal(int signal_number);
  // The terminal goes away (its window is closed): the pseudo-terminal's master side is closed,
  // so the program gets SIGHUP and reads no more. The screen stays as it was last seen.
  void hang_up();
  // The program's wait status once it has ended, pumping its output meanwhile.
  std::optional<int> wait_for_exit(std::chrono::milliseconds timeout = 10s);

 private:
  // What the emulator would send back to the program for a key or event, without sending it.
  std::string probe(const std::function<void()>& action);
  // Follows the modes libvterm does not know (kitty keyboard stack, modifyOtherKeys) in the
  // program's output.
  void scan_modes(std::string_view bytes);
  // Hands output to libvterm, holding back an OSC string until its end has arrived: libvterm
  // keeps only 64 bytes of a string that is split between two writes.
  void feed_emulator(std::string_view bytes);
  void write_master(std::string_view bytes);

  friend struct PTY_CALLBACKS;
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  bool closed_ = false;
  int rows_;
  int cols_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string title_;
  std::vector<int> other_osc_;
  bool alternate_screen_ = false;
  bool cursor_visible_ = true;
  int cursor_shape_ = 1;
  int mouse_ = 0;
  int kitty_depth_[2] = {0, 0};
  int modify_other_keys_ = 0;
  size_t output_bytes_ = 0;
  bool scanned_alternate_ = false;
  std::string scanning_;  // an unfinished escape sequence
  std::string unfinished_osc_;
  std::function<bool()> watch_;
  bool watched_ = false;
  bool probing_ = false;
  std::string probed_;
};

}  // namespace tazel
