// A CONSOLE is the screen and keyboard the editor owns while it runs, in the vocabulary of the
// Windows console: cells of one byte plus one attribute, a cursor, a title, and input events.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tazel {

// Bits of a key event's control-key state, as the Windows console reports them.
inline constexpr uint32_t RIGHT_ALT_PRESSED = 0x01;
inline constexpr uint32_t LEFT_ALT_PRESSED = 0x02;
inline constexpr uint32_t RIGHT_CTRL_PRESSED = 0x04;
inline constexpr uint32_t LEFT_CTRL_PRESSED = 0x08;
inline constexpr uint32_t SHIFT_PRESSED = 0x10;
inline constexpr uint32_t NUMLOCK_ON = 0x20;
inline constexpr uint32_t ENHANCED_KEY = 0x100;

// A key going down or up, with the Windows virtual-key code and the character it produced.
struct KEY_EVENT {
  bool down = true;
  uint16_t vk = 0;
  uint8_t ch = 0;
  uint32_t control_state = 0;
  uint16_t repeat = 1;
  bool operator==(const KEY_EVENT&) const = default;
};

// One notch of the mouse wheel.
struct WHEEL_EVENT {
  bool towards_user = false;
  bool operator==(const WHEEL_EVENT&) const = default;
};

// The window now has this many rows and columns.
struct SIZE_EVENT {
  int rows = 0;
  int cols = 0;
  bool operator==(const SIZE_EVENT&) const = default;
};

// The window gained or lost the keyboard focus.
struct FOCUS_EVENT {
  bool gained = true;
  bool operator==(const FOCUS_EVENT&) const = default;
};

// Text that arrived whole rather than key by key, in the console's code page as it came: one
// typed character of several bytes, or everything the user pasted into the terminal at once.
// Only a terminal delivers these; the Windows console types every byte as a key.
struct TEXT_EVENT {
  std::string bytes;
  bool pasted = false;
  bool operator==(const TEXT_EVENT&) const = default;
};

using INPUT_EVENT = std::variant<KEY_EVENT, WHEEL_EVENT, SIZE_EVENT, FOCUS_EVENT, TEXT_EVENT>;

struct SCREEN_SIZE {
  int rows = 0;
  int cols = 0;
  bool operator==(const SCREEN_SIZE&) const = default;
};

// The largest screen the editor draws on. A larger window (a pseudo-terminal may report 65535 x
// 65535 cells) shows the editor in its top left part instead of costing gigabytes and seconds
// for every redraw.
inline constexpr SCREEN_SIZE LARGEST_SCREEN{.rows = 2048, .cols = 2048};

inline SCREEN_SIZE bounded(SCREEN_SIZE size) {
  const auto within = [](int value, int largest) {
    return value < 0 ? 0 : value > largest ? largest : value;
  };
  return {.rows = within(size.rows, LARGEST_SCREEN.rows),
          .cols = within(size.cols, LARGEST_SCREEN.cols)};
}

// Where the cursor is and how it looks; what a box saves and restores around itself.
struct CURSOR_STATE {
  int row = 0;
  int col = 0;
  int size = 25;  // percent of the cell; 0 when hidden
  bool operator==(const CURSOR_STATE&) const = default;
};

class CONSOLE {
 public:
  virtual ~CONSOLE() = default;

  // The window's size as last seen; 0 x 0 when it cannot be read.
  virtual SCREEN_SIZE window_size() = 0;
  // The low 8 bits of the console's current text attribute.
  virtual uint8_t text_attribute() = 0;

  // Writes one row of cells, one per byte, all in the given attribute. No clipping. text_before
  // is the text's own bytes before the first one (a row's bytes left of the view; the last three
  // are enough), so that a console that shows characters of several bytes knows whether the
  // first bytes end a character that the left edge cuts, or continue none.
  virtual bool put_cells(int row, int col, uint16_t attribute, std::string_view bytes,
                         std::string_view text_before = {}) = 0;
  // The same, but each byte shows code page 437's own glyph whatever the console's code page,
  // never as part of a character of several bytes: for frames and rules drawn with its
  // line-drawing bytes.
  virtual bool put_glyphs(int row, int col, uint16_t attribute, std::string_view bytes) = 0;
  // Fills the whole screen with blanks in the attribute, puts the cursor at the top left and
  // makes the attribute the console's text attribute.
  virtual bool clear(uint8_t attribute) = 0;
  virtual bool set_cursor_position(int row, int col) = 0;
  // 0 hides the cursor; 25 is the insert-mode cursor, 100 the overwrite-mode block.
  virtual bool set_cursor_size(int percent) = 0;
  virtual CURSOR_STATE cursor_state() = 0;
  virtual void restore_cursor_state(const CURSOR_STATE& state) = 0;
  virtual void set_title(std::string_view title) = 0;
  // Whether code page 437's line-drawing bytes, written with put_glyphs, show as lines (else
  // frames are drawn with blanks).
  virtual bool can_draw_frames() = 0;
  // Whether text here is UTF-8 (a terminal under a UTF-8 locale, which sends a character of
  // several bytes whole and shows it as one), so that editing keeps a character's bytes
  // together; else every byte is a character of its own.
  virtual bool text_is_utf8() = 0;

  // Whether Alt+Space opens the window's own menu (the Windows console's, with its properties),
  // which the editor leaves the key to.
  virtual bool has_window_menu() = 0;

  // Puts everything written so far on the screen now: a progress text shown before a slow step
  // must be seen while the step runs, not only when the editor next waits for input.
  virtual void present() = 0;

  // Blocks until the next input event. Everything written so far is on the screen before it
  // waits. Empty when input has ended for good (end of file, hang-up, a failing read): the
  // caller must not read again.
  virtual std::optional<INPUT_EVENT> read_event() = 0;

  // Hands the terminal to a child process (a shell) and takes it back afterwards.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Writes text at the cursor as a program's output appears, line ends included; only while the
  // console is handed to a child process (before a shell starts, say what ends it).
  virtual void write_text(std::string_view text) = 0;

  // Called when the window is closed, the user logs off or the session hangs up; returns
  // whether there are no unsaved changes. It may run on another thread (Windows). When there
  // are, input ends (read_event gives nothing) so that the editor keeps them.
  virtual void set_close_hook(std::function<bool()> hook) = 0;
  // The editor has kept its changed files after input ended (in copies beside them): a window
  // that is closing may take the process with it now.
  virtual void changes_kept() = 0;
};

}  // namespace tazel
