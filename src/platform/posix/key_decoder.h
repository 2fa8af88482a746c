// The KEY_DECODER turns the bytes a terminal sends into the input events a Windows console would
// deliver for the same keys: legacy xterm and VT sequences, xterm's modifyOtherKeys, CSI u and
// the kitty keyboard protocol, plus wheel and focus reports; typed characters of several bytes
// and bracketed pastes come out whole, as text.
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

using DECODED = std::variant<KEY_EVENT, WHEEL_EVENT, FOCUS_EVENT, TEXT_EVENT, KITTY_FLAGS_REPLY,
                             DEVICE_ATTRIBUTES_REPLY>;

// What the caller should wait for before calling expire(): nothing, the short Escape delay, the
// long timer after which an unfinished sequence is given up, or the end of a paste.
enum class DECODER_WAIT { NONE, ESCAPE, SEQUENCE, PASTE };

struct DECODER_OPTIONS {
  // The terminal sends UTF-8, and text is kept as it came: a character of several bytes is one
  // TEXT_EVENT of its bytes, a byte that starts no character is typed alone. Otherwise each
  // byte is one Latin-1 character, typed as its code page 437 byte.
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
  // sequence is dropped, the bytes of an unfinished character are typed alone, and a paste
  // whose end never came is delivered as far as it came.
  void expire(std::vector<DECODED>& out);
  DECODER_WAIT pending() const;

  // Under the kitty protocol Escape arrives as CSI 27 u, so a lone ESC needs no short timer.
  void set_kitty(bool active) { kitty_ = active; }
  bool kitty() const { return kitty_; }

 private:
  // Whether plain bytes were typed with Alt held, as they are after an ESC that starts no
  // sequence.
  enum class ALT_KEY : bool { NOT_HELD, HELD };

  // Decodes one unit at the start of input; returns the bytes it used, 0 when it is unfinished.
  size_t decode_one(std::string_view input, std::vector<DECODED>& out);
  size_t decode_escape(std::string_view input, std::vector<DECODED>& out);
  // ESC [ ...: keys, mouse reports and answers to queries.
  size_t decode_csi_sequence(std::string_view input, std::vector<DECODED>& out);
  // ESC O ...: cursor and keypad keys in application mode.
  size_t decode_ss3(std::string_view input, std::vector<DECODED>& out);
  // An OSC or DCS answer to a query, taken as a whole and dropped; its text starts at `from`.
  size_t skip_answer_string(std::string_view input, size_t from);
  // The rest of a sequence or string too long to be a key's or an answer's, dropped as it
  // arrives; 0 when what follows is decoded afresh, or when it must wait for more bytes.
  size_t drop_rest(std::string_view input);
  // A CSI sequence without intermediate bytes.
  void decode_csi(std::string_view parameters, char final, std::vector<DECODED>& out);
  // A key reported by its character code (CSI u, modifyOtherKeys).
  void decode_code(int code, uint32_t state, std::vector<DECODED>& out) const;
  size_t decode_plain(std::string_view input, ALT_KEY alt_key, std::vector<DECODED>& out);
  size_t decode_pasted(std::string_view input, std::vector<DECODED>& out);
  void keep_pasted(std::string_view text);
  void end_paste(std::vector<DECODED>& out);

  DECODER_OPTIONS options_;
  std::string buffer_;
  bool kitty_ = false;
  bool pasting_ = false;
  std::string pasted_;
  // What part of an overlong sequence the bytes still to come belong to.
  enum class DROPPING : uint8_t { NOTHING, PARAMETERS, INTERMEDIATES, STRING };
  DROPPING dropping_ = DROPPING::NOTHING;
};

}  // namespace tazel
