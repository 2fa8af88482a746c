// The KEY_DECODER turns the bytes a terminal sends into the input events a Windows console would
// deliver for the same keys: legacy xterm and VT sequences, xterm's modifyOtherKeys, CSI u and
// the kitty keyboard protocol, plus wheel, focus and bracketed-paste reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/console.h"

namespace tazel {

// The terminal's answer to the kitty flags query (CSI ? flags u).
struct KITTY_FLAGS_REPLY {
  int flags = 0;
  bool operator==(const KITTY_FLAGS_REPLY&) const = default;
};

// The terminal's answer to the primary device attributes query (CSI ? ... c).
struct DEVICE_ATTRIBUTES_REPLY {
  bool operator==(const DEVICE_ATTRIBUTES_REPLY&) const = default;
};

using DECODED =
    std::variant<KEY_EVENT, WHEEL_EVENT, FOCUS_EVENT, KITTY_FLAGS_REPLY, DEVICE_ATTRIBUTES_REPLY>;

// What the caller should wait for before calling expire(): nothing, the short Escape delay, or
// the long timer after which an unfinished sequence is given up.
enum class DECODER_WAIT { NONE, ESCAPE, SEQUENCE };

struct DECODER_OPTIONS {
  // Bytes of 0x80 and above are UTF-8; otherwise each is one Latin-1 character.
  bool utf8 = true;
  // The terminal's erase byte (termios VERASE): that one of 0x7F and 0x08 is Backspace, the
  // other Ctrl+Backspace.
  uint8_t erase = 0x7F;
  // The Linux console sends Shift+Tab as ESC Tab.
  bool linux_console = false;
};

class KEY_DECODER {
 public:
  explicit KEY_DECODER(DECODER_OPTIONS options = {});

  // Decodes what the bytes complete; an unfinished sequence waits for the next call.
  void feed(std::string_view bytes, std::vector<DECODED>& out);
  // The wait pending() asked for passed without a byte: a lone ESC is Escape, an unfinished
  // sequence is dropped.
  void expire(std::vector<DECODED>& out);
  DECODER_WAIT pending() const;

  // Under the kitty protocol Escape arrives as CSI 27 u, so a lone ESC needs no short timer.
  void set_kitty(bool active) { kitty_ = active; }
  bool kitty() const { return kitty_; }

 private:
  // Decodes one unit at the start of input; returns the bytes it used, 0 when it is unfinished.
  size_t decode_one(std::string_view input, std::vector<DECODED>& out);
  size_t decode_escape(std::string_view input, std::vector<DECODED>& out);
  // ESC [ ...: keys, mouse reports and answers to queries.
  size_t decode_csi_sequence(std::string_view input, std::vector<DECODED>& out);
  // ESC O ...: cursor and keypad keys in application mode.
  size_t decode_ss3(std::string_view input, std::vector<DECODED>& out);
  // An OSC or DCS answer to a query, taken as a whole and dropped.
  size_t skip_answer_string(std::string_view input) const;
  // A CSI sequence without intermediate bytes.
  void decode_csi(std::string_view parameters, char final, std::vector<DECODED>& out);
  size_t decode_plain(std::string_view input, bool alt, std::vector<DECODED>& out);
  size_t decode_pasted(std::string_view input, std::vector<DECODED>& out);
  // Reads one character of text at the start of input: its length, 0 when unfinished; the
  // code point is U+FFFD for a byte that starts no character.
  size_t next_character(std::string_view input, char32_t& code_point) const;

  DECODER_OPTIONS options_;
  std::string buffer_;
  bool kitty_ = false;
  bool pasting_ = false;
  // A CR in pasted text has just been typed as Enter, so a following LF is the same line end.
  bool pasted_cr_ = false;
};

}  // namespace tazel
