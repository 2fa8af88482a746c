// A TERMINAL_CONSOLE is a POSIX terminal taken over as the editor's CONSOLE: raw keys decoded
// into Windows-style events, a shadow screen of which only the changes are sent, and every
// terminal mode it changes handed back on every way out, fatal signals included.
#pragma once

#include <termios.h>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/posix/key_decoder.h"
#include "platform/posix/screen_shadow.h"
#include "platform/posix/take_over.h"
#include "platform/posix/terminal_options.h"
#include "platform/posix/terminal_signals.h"
#include "platform/posix/wake_pipe.h"

namespace tazel {

class TERMINAL_CONSOLE final : public CONSOLE {
 public:
  explicit TERMINAL_CONSOLE(TERMINAL_OPTIONS options = TERMINAL_OPTIONS::from_environment());
  ~TERMINAL_CONSOLE() override;
  TERMINAL_CONSOLE(const TERMINAL_CONSOLE&) = delete;
  TERMINAL_CONSOLE& operator=(const TERMINAL_CONSOLE&) = delete;

  // False when there was no terminal to take over, or one that cannot show the editor; input
  // has then ended at once, and refusal_reason() says why.
  bool has_terminal() const { return terminal_; }
  const std::string& refusal_reason() const { return refusal_; }
  // Sends bytes to the terminal as they are (the clipboard's OSC 52 request); the caller
  // answers for them. Nothing is sent while a child process has the terminal.
  void pass_through(std::string_view bytes);

  SCREEN_SIZE window_size() override;
  uint8_t text_attribute() override;
  bool put_cells(int row, int col, uint16_t attribute, std::string_view bytes,
                 std::string_view text_before = {}) override;
  bool put_glyphs(int row, int col, uint16_t attribute, std::string_view bytes) override;
  bool clear(uint8_t attribute) override;
  bool set_cursor_position(int row, int col) override;
  bool set_cursor_size(int percent) override;
  CURSOR_STATE cursor_state() override;
  void restore_cursor_state(const CURSOR_STATE& state) override;
  void set_title(std::string_view title) override;
  bool can_draw_frames() override;
  bool text_is_utf8() override;
  // A terminal's menu, if it has one, is not the editor's to name.
  bool has_window_menu() override { return false; }
  void present() override;
  std::optional<INPUT_EVENT> read_event() override;
  void suspend() override;
  void resume() override;
  void write_text(std::string_view text) override;
  void set_close_hook(std::function<bool()> hook) override;
  void changes_kept() override {}

  // The signal that ended the input so that the editor could keep its changes (SIGHUP,
  // SIGTERM and every other signal whose default ends the process, the crash signals too when
  // another program sent them, but not a fault of the editor's own); 0 when none came. Once the
  // terminal is handed back, the process should end by it (end_by_signal), as the signal's
  // sender expects.
  int ending_signal() const;

 private:
  enum class READY { NOTHING, INPUT, SIGNAL };
  bool open_terminal();
  std::string why_unusable() const;
  void register_hand_back();
  void await_answers();
  READY wait(int timeout_ms);
  // Reads what the terminal sent; false when input has ended.
  bool read_input();
  void take(std::vector<DECODED>& decoded);
  void check_size();
  void continue_after_stop();
  void take_over();
  void hand_back();
  void write_out(std::string_view bytes);
  int timeout_for(DECODER_WAIT wait) const;

  TERMINAL_OPTIONS options_;
  bool linux_console_;
  bool terminal_ = false;
  std::string refusal_;
  bool opened_tty_ = false;
  int in_ = -1;
  int out_ = -1;
  // Written by the signal handlers, read by read_event.
  WAKE_PIPE wake_;
  termios saved_{};
  termios raw_{};
  TERMINAL_SEQUENCES sequences_;
  KEY_DECODER decoder_;
  SCREEN_SHADOW shadow_;
  SCREEN_SIZE size_;
  uint8_t attribute_ = 0x07;
  std::deque<INPUT_EVENT> events_;
  bool ended_ = false;
  bool answered_ = false;  // the terminal answered the device attributes query
  bool suspended_ = false;
  std::string output_;
};

}  // namespace tazel
