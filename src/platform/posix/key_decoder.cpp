#include "platform/posix/key_decoder.h"

#include <optional>

#include "platform/posix/code_page.h"
#include "platform/posix/utf8.h"
#include "platform/virtual_keys.h"

namespace tazel {

namespace {

constexpr uint32_t SHIFT = SHIFT_PRESSED;
constexpr uint32_t CTRL = LEFT_CTRL_PRESSED;
constexpr uint32_t ALT = LEFT_ALT_PRESSED;
constexpr std::string_view PASTE_END = "\x1b[201~";
// Longer parameter lists or strings than these are not sequences a terminal sends for a key.
constexpr size_t SEQUENCE_LIMIT = 128;
constexpr size_t STRING_LIMIT = 1 << 20;

// The bytes of a CSI sequence: parameters, then intermediates, then one final byte.
bool is_parameter_byte(char c) {
  return c >= 0x30 && c <= 0x3F;
}

bool is_intermediate_byte(char c) {
  return c >= 0x20 && c <= 0x2F;
}

bool is_final_byte(char c) {
  return c >= 0x40 && c <= 0x7E;
}

KEY_EVENT key(uint16_t code, uint8_t ch, uint32_t state) {
  return KEY_EVENT{.down = true, .vk = code, .ch = ch, .control_state = state, .repeat = 1};
}

// The xterm modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4 (kitty: Meta 32, NumLock 128).
uint32_t modifier_state(int parameter) {
  if (parameter < 2) return 0;
  int bits = parameter - 1;
  uint32_t state = 0;
  if (bits & 1) state |= SHIFT;
  if (bits & (2 | 32)) state |= ALT;
  if (bits & 4) state |= CTRL;
  if (bits & 128) state |= NUMLOCK_ON;
  return state;
}

constexpr std::string_view PLAIN_SYMBOLS = " -=[]\\;',./`";
constexpr std::string_view SHIFTED_SYMBOLS = " _+{}|:\"<>?~";
constexpr uint16_t SYMBOL_KEYS[] = {vk::SPACE,     vk::OEM_MINUS,  vk::OEM_PLUS, vk::OEM_4,
                                    vk::OEM_6,     vk::OEM_5,      vk::OEM_1,    vk::OEM_7,
                                    vk::OEM_COMMA, vk::OEM_PERIOD, vk::OEM_2,    vk::OEM_3};
constexpr std::string_view SHIFTED_DIGITS = ")!@#$%^&*(";

// The US-layout key that types a printable ASCII character, and whether Shift is part of it.
struct LAYOUT_KEY {
  uint16_t code;
  bool shifted;
};

LAYOUT_KEY layout_key(char c) {
  if (c >= 'a' && c <= 'z') return {static_cast<uint16_t>(c - 'a' + 'A'), false};
  if (c >= 'A' && c <= 'Z') return {static_cast<uint16_t>(c), true};
  if (c >= '0' && c <= '9') return {static_cast<uint16_t>(c), false};
  if (auto at = SHIFTED_DIGITS.find(c); at != std::string_view::npos) {
    return {static_cast<uint16_t>('0' + at), true};
  }
  if (auto at = PLAIN_SYMBOLS.find(c); at != std::string_view::npos)
    return {SYMBOL_KEYS[at], false};
  return {SYMBOL_KEYS[SHIFTED_SYMBOLS.find(c)], true};
}

// The character Shift makes of an unshifted US-layout character.
char shifted(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return SHIFTED_DIGITS[c - '0'];
  if (auto at = PLAIN_SYMBOLS.find(c); at != std::string_view::npos) return SHIFTED_SYMBOLS[at];
  return c;
}

// What Ctrl makes of a character, as Windows reports it: letters, [ \ ] ^ and _ give their
// control characters, the space stays a space, everything else gives none.
uint8_t control_character(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return static_cast<uint8_t>(c & 0x1F);
  if (c == '[' || c == '\\' || c == ']' || c == '^' || c == '_') {
    return static_cast<uint8_t>(c & 0x1F);
  }
  return c == ' ' ? ' ' : 0;
}

// A character typed as text. Its byte may also be the character of a command key (Backspace,
// line feed, Enter, Escape); it then carries a modifier that no command binds to that
// character, so that it is inserted rather than obeyed.
KEY_EVENT text_key(uint8_t byte, uint32_t state) {
  if (byte >= 0x20 && byte < 0x7F) {
    LAYOUT_KEY layout = layout_key(static_cast<char>(byte));
    return key(layout.code, byte, state | (layout.shifted ? SHIFT : 0));
  }
  if (state == 0 && byte == 0x08) state = CTRL;
  if (state == 0 && (byte == 0x0A || byte == 0x0D || byte == 0x1B)) state = SHIFT;
  return key(0, byte, state);
}

// The kitty keyboard protocol's numbers for keys without a character of their own: code points
// of the private use area, from FIRST_FUNCTIONAL on.
namespace kitty {
inline constexpr int FIRST_FUNCTIONAL = 57344;
inline constexpr int PRINT_SCREEN = 57361;
inline constexpr int PAUSE = 57362;
inline constexpr int MENU = 57363;
inline constexpr int F13 = 57376;  // to F24 = 57387, one apart
inline constexpr int F24 = 57387;
inline constexpr int KP_0 = 57399;  // to KP_9 = 57408, one apart
inline constexpr int KP_9 = 57408;
inline constexpr int KP_DECIMAL = 57409;
inline constexpr int KP_DIVIDE = 57410;
inline constexpr int KP_MULTIPLY = 57411;
inline constexpr int KP_SUBTRACT = 57412;
inline constexpr int KP_ADD = 57413;
inline constexpr int KP_ENTER = 57414;
inline constexpr int KP_EQUAL = 57415;
inline constexpr int KP_SEPARATOR = 57416;
inline constexpr int KP_LEFT = 57417;
inline constexpr int KP_RIGHT = 57418;
inline constexpr int KP_UP = 57419;
inline constexpr int KP_DOWN = 57420;
inline constexpr int KP_PAGE_UP = 57421;
inline constexpr int KP_PAGE_DOWN = 57422;
inline constexpr int KP_HOME = 57423;
inline constexpr int KP_END = 57424;
inline constexpr int KP_INSERT = 57425;
inline constexpr int KP_DELETE = 57426;
inline constexpr int KP_BEGIN = 57427;  // the keypad's 5 with Num Lock off
}  // namespace kitty

bool is_scalar(char32_t c) {
  return c <= 0x10FFFF && !(c >= 0xD800 && c < 0xE000);
}

// A key code that is a printable character outside ASCII. Other functional codes (locks,
// modifiers, media keys, F25 and up) and tmux's internal key numbers are no keystrokes here;
// so are controls and what is not a character.
bool is_text_code(int code) {
  return code >= 0xA0 && code < kitty::FIRST_FUNCTIONAL && is_scalar(static_cast<char32_t>(code));
}

// A key reported by its character code (CSI u, modifyOtherKeys) or by a kitty functional code.
std::optional<KEY_EVENT> key_for_code(int code, uint32_t state) {
  bool ctrl = state & CTRL;
  switch (code) {
    case 27:
      return key(vk::ESCAPE, 27, state);
    case 13:
      return key(vk::RETURN, ctrl ? 10 : 13, state);
    case 9:
      return key(vk::TAB, ctrl ? 0 : 9, state);
    case 8:
    case 127:
      return key(vk::BACK, ctrl ? 127 : 8, state);
    default:
      break;
  }
  if (code >= 0x20 && code < 0x7F) {
    char c = static_cast<char>(code);
    LAYOUT_KEY layout = layout_key(c);
    if (layout.shifted) {
      state |= SHIFT;  // some terminals send the shifted character's code
    } else if (state & SHIFT) {
      c = shifted(c);  // the kitty protocol sends the unshifted key's code
    }
    return key(layout.code, ctrl ? control_character(c) : static_cast<uint8_t>(c), state);
  }
  if (code >= kitty::KP_0 && code <= kitty::KP_9) {
    uint8_t digit = static_cast<uint8_t>('0' + code - kitty::KP_0);
    return key(static_cast<uint16_t>(vk::NUMPAD0 + code - kitty::KP_0), ctrl ? 0 : digit,
               state | NUMLOCK_ON);
  }
  struct FUNCTIONAL {
    int code;
    uint16_t vk;
    char ch;
    uint32_t extra;
  };
  static constexpr FUNCTIONAL FUNCTIONAL_KEYS[] = {
      {kitty::PRINT_SCREEN, vk::SNAPSHOT, 0, 0},
      {kitty::PAUSE, vk::PAUSE, 0, 0},
      {kitty::MENU, vk::APPS, 0, 0},
      {kitty::KP_DECIMAL, vk::DECIMAL, '.', NUMLOCK_ON},
      {kitty::KP_DIVIDE, vk::DIVIDE, '/', 0},
      {kitty::KP_MULTIPLY, vk::MULTIPLY, '*', 0},
      {kitty::KP_SUBTRACT, vk::SUBTRACT, '-', 0},
      {kitty::KP_ADD, vk::ADD, '+', 0},
      {kitty::KP_ENTER, vk::RETURN, 13, ENHANCED_KEY},
      {kitty::KP_EQUAL, vk::OEM_PLUS, '=', 0},
      {kitty::KP_SEPARATOR, vk::SEPARATOR, ',', 0},
      {kitty::KP_LEFT, vk::LEFT, 0, 0},
      {kitty::KP_RIGHT, vk::RIGHT, 0, 0},
      {kitty::KP_UP, vk::UP, 0, 0},
      {kitty::KP_DOWN, vk::DOWN, 0, 0},
      {kitty::KP_PAGE_UP, vk::PRIOR, 0, 0},
      {kitty::KP_PAGE_DOWN, vk::NEXT, 0, 0},
      {kitty::KP_HOME, vk::HOME, 0, 0},
      {kitty::KP_END, vk::END, 0, 0},
      {kitty::KP_INSERT, vk::INSERT, 0, 0},
      {kitty::KP_DELETE, vk::DELETE_KEY, 0, 0},
      {kitty::KP_BEGIN, vk::CLEAR, 0, 0},
  };
  for (const FUNCTIONAL& entry : FUNCTIONAL_KEYS) {
    if (entry.code != code) continue;
    uint8_t ch = static_cast<uint8_t>(entry.ch);
    if (ctrl) ch = entry.vk == vk::RETURN ? 10 : 0;
    return key(entry.vk, ch, state | entry.extra);
  }
  if (code >= kitty::F13 && code <= kitty::F24)
    return key(static_cast<uint16_t>(vk::F13 + code - kitty::F13), 0, state);
  if (!is_text_code(code)) return std::nullopt;
  return key(0, cp437_byte(static_cast<char32_t>(code)).value_or('?'), state);
}

// The key a single byte below 0x80 stands for in the legacy encoding.
KEY_EVENT key_for_byte(uint8_t byte, uint8_t erase) {
  switch (byte) {
    case 0x00:
      return key(vk::SPACE, ' ', CTRL);
    case 0x08:
      return erase == 0x08 ? key(vk::BACK, 8, 0) : key(vk::BACK, 127, CTRL);
    case 0x7F:
      return erase == 0x08 ? key(vk::BACK, 127, CTRL) : key(vk::BACK, 8, 0);
    case 0x09:
      return key(vk::TAB, 9, 0);
    case 0x0A:
      return key(vk::RETURN, 10, CTRL);  // Ctrl+J, also Ctrl+Enter
    case 0x0D:
      return key(vk::RETURN, 13, 0);
    case 0x1B:
      return key(vk::ESCAPE, 27, 0);
    case 0x1C:
      return key(vk::OEM_5, 0x1C, CTRL);
    case 0x1D:
      return key(vk::OEM_6, 0x1D, CTRL);
    case 0x1E:
      return key('6', 0x1E, CTRL | SHIFT);
    case 0x1F:
      return key(vk::OEM_MINUS, 0, CTRL);  // what tmux sends for Ctrl+-
    default:
      break;
  }
  if (byte < 0x20) return key(static_cast<uint16_t>('A' + byte - 1), byte, CTRL);
  return text_key(byte, 0);
}

KEY_EVENT with_alt(KEY_EVENT event) {
  event.control_state |= ALT;
  return event;
}

// The parameters of a CSI sequence: an optional private leader, then fields separated by ';',
// each of sub-fields separated by ':'. A missing number is -1.
struct CSI_PARAMETERS {
  char leader = 0;
  std::vector<std::vector<int>> fields;

  explicit CSI_PARAMETERS(std::string_view text) {
    if (!text.empty() && text[0] >= '<' && text[0] <= '?') {
      leader = text[0];
      text.remove_prefix(1);
    }
    if (text.empty()) return;
    fields.emplace_back(1, -1);
    for (char c : text) {
      int& number = fields.back().back();
      if (c >= '0' && c <= '9') {
        if (number < 0) number = 0;
        if (number < 100000000) number = number * 10 + (c - '0');
      } else if (c == ';') {
        fields.emplace_back(1, -1);
      } else if (c == ':') {
        fields.back().push_back(-1);
      } else {
        leader = '!';  // a leader byte in the middle: no sequence this decoder knows
      }
    }
  }

  int get(size_t field, size_t sub = 0) const {
    if (field >= fields.size() || sub >= fields[field].size()) return -1;
    return fields[field][sub];
  }
};

std::optional<KEY_EVENT> cursor_key(char final, uint32_t state) {
  switch (final) {
    case 'A':
      return key(vk::UP, 0, state | ENHANCED_KEY);
    case 'B':
      return key(vk::DOWN, 0, state | ENHANCED_KEY);
    case 'C':
      return key(vk::RIGHT, 0, state | ENHANCED_KEY);
    case 'D':
      return key(vk::LEFT, 0, state | ENHANCED_KEY);
    case 'H':
      return key(vk::HOME, 0, state | ENHANCED_KEY);
    case 'F':
      return key(vk::END, 0, state | ENHANCED_KEY);
    case 'E':
      return key(vk::CLEAR, 0, state);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return key(static_cast<uint16_t>(vk::F1 + final - 'P'), 0, state);
    default:
      return std::nullopt;
  }
}

std::optional<KEY_EVENT> tilde_key(int number, uint32_t state) {
  switch (number) {
    case 1:
    case 7:
      return key(vk::HOME, 0, state | ENHANCED_KEY);
    case 4:
    case 8:
      return key(vk::END, 0, state | ENHANCED_KEY);
    case 2:
      return key(vk::INSERT, 0, state | ENHANCED_KEY);
    case 3:
      return key(vk::DELETE_KEY, 0, state | ENHANCED_KEY);
    case 5:
      return key(vk::PRIOR, 0, state | ENHANCED_KEY);
    case 6:
      return key(vk::NEXT, 0, state | ENHANCED_KEY);
    case kitty::KP_BEGIN:
      return key(vk::CLEAR, 0, state);
    default:
      break;
  }
  // F1-F5 as 11-15, F6-F10 as 17-21, F11-F20 as 23, 24, 25, 26, 28, 29, 31, 32, 33, 34.
  static constexpr int F_KEYS[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                   23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (int f = 0; f < 20; ++f) {
    if (F_KEYS[f] == number) return key(static_cast<uint16_t>(vk::F1 + f), 0, state);
  }
  return std::nullopt;
}

// SS3 keys: the cursor keys and F1-F4 in application mode, and the application keypad.
std::optional<KEY_EVENT> ss3_key(char final, uint32_t state) {
  if (auto cursor = cursor_key(final, state)) return cursor;
  if (final >= 'p' && final <= 'y') {
    return key(static_cast<uint16_t>(vk::NUMPAD0 + final - 'p'),
               static_cast<uint8_t>(final - 'p' + '0'), state | NUMLOCK_ON);
  }
  switch (final) {
    case 'j':
      return key(vk::MULTIPLY, '*', state);
    case 'k':
      return key(vk::ADD, '+', state);
    case 'l':
      return key(vk::SEPARATOR, ',', state);
    case 'm':
      return key(vk::SUBTRACT, '-', state);
    case 'n':
      return key(vk::DECIMAL, '.', state | NUMLOCK_ON);
    case 'o':
      return key(vk::DIVIDE, '/', state);
    case 'M':
      return key(vk::RETURN, (state & CTRL) ? 10 : 13, state | ENHANCED_KEY);
    case 'X':
      return key(vk::OEM_PLUS, '=', state);
    case 'I':
      return key(vk::TAB, 9, state);
    default:
      return std::nullopt;
  }
}

void push(std::vector<DECODED>& out, std::optional<KEY_EVENT> event) {
  if (event) out.emplace_back(*event);
}

// The button number of a mouse report that is not a release: only the wheel makes an event.
void push_mouse_press(std::vector<DECODED>& out, int button) {
  if (button < 0 || !(button & 64) || (button & 32)) return;
  if ((button & 3) == 0) out.emplace_back(WHEEL_EVENT{.towards_user = false});
  if ((button & 3) == 1) out.emplace_back(WHEEL_EVENT{.towards_user = true});
}

}  // namespace

KEY_DECODER::KEY_DECODER(DECODER_OPTIONS options) : options_(options) {}

void KEY_DECODER::feed(std::string_view bytes, std::vector<DECODED>& out) {
  buffer_.append(bytes);
  std::string_view input = buffer_;
  size_t used = 0;
  while (used < input.size()) {
    size_t length = decode_one(input.substr(used), out);
    if (length == 0) break;
    used += length;
  }
  buffer_.erase(0, used);
}

void KEY_DECODER::expire(std::vector<DECODED>& out) {
  if (dropping_ != DROPPING::NOTHING) {
    // The rest of an overlong sequence never came: what did goes with what was dropped.
    dropping_ = DROPPING::NOTHING;
  } else if (pasting_) {
    keep_pasted(buffer_);  // the end of the paste never came: what did is the paste
    end_paste(out);
  } else if (buffer_ == "\x1b") {
    out.emplace_back(key(vk::ESCAPE, 27, 0));
  } else if (buffer_.size() == 2 && buffer_[0] == '\x1b') {
    // Nothing followed the start of a sequence: the user typed Alt+[, Alt+O, Alt+] ...
    decode_plain(std::string_view(buffer_).substr(1), ALT_KEY::HELD, out);
  } else if (!buffer_.empty() && buffer_[0] != '\x1b') {
    // A character was cut off: its bytes are typed as they came.
    for (char byte : buffer_) out.emplace_back(text_key(static_cast<uint8_t>(byte), 0));
  }
  buffer_.clear();
}

DECODER_WAIT KEY_DECODER::pending() const {
  if (pasting_) return DECODER_WAIT::PASTE;
  if (dropping_ != DROPPING::NOTHING) return DECODER_WAIT::SEQUENCE;
  if (buffer_.empty()) return DECODER_WAIT::NONE;
  // A terminal sends a whole sequence at once, so a lone ESC, or ESC [ and the like, that
  // nothing follows soon is a key of its own.
  if (buffer_.size() <= 2 && buffer_[0] == '\x1b' && !kitty_) return DECODER_WAIT::ESCAPE;
  return DECODER_WAIT::SEQUENCE;
}

size_t KEY_DECODER::decode_one(std::string_view input, std::vector<DECODED>& out) {
  if (pasting_) return decode_pasted(input, out);
  if (dropping_ != DROPPING::NOTHING) {
    const size_t dropped = drop_rest(input);
    if (dropped > 0 || dropping_ != DROPPING::NOTHING) return dropped;
  }
  if (input[0] == 0x1B) return decode_escape(input, out);
  return decode_plain(input, ALT_KEY::NOT_HELD, out);
}

size_t KEY_DECODER::decode_plain(std::string_view input, ALT_KEY alt_key,
                                 std::vector<DECODED>& out) {
  const bool alt = alt_key == ALT_KEY::HELD;
  const auto lead = static_cast<uint8_t>(input[0]);
  const uint32_t state = alt ? ALT : 0;
  if (lead < 0x80) {
    KEY_EVENT event = key_for_byte(lead, options_.erase);
    out.emplace_back(alt ? with_alt(event) : event);
    return 1;
  }
  if (!options_.utf8) {
    // A Latin-1 character; its C1 controls name no key.
    if (lead >= 0xA0) out.emplace_back(text_key(cp437_byte(lead).value_or('?'), state));
    return 1;
  }
  const UTF8_READ read = read_utf8(input);
  if (read.kind == UTF8_READ::CUT_OFF) return 0;
  if (read.kind == UTF8_READ::INVALID) {
    out.emplace_back(text_key(lead, state));
    return 1;
  }
  // No command binds Alt with a character outside ASCII.
  if (!alt) out.emplace_back(TEXT_EVENT{.bytes = std::string(input.substr(0, read.length))});
  return read.length;
}

size_t KEY_DECODER::decode_escape(std::string_view input, std::vector<DECODED>& out) {
  if (input.size() < 2) return 0;
  char second = input[1];
  if (second == '\x1b') {
    // Escape pressed twice, or Escape before a sequence: the first one is Escape.
    out.emplace_back(key(vk::ESCAPE, 27, 0));
    return 1;
  }
  if (second == '\t' && options_.linux_console) {
    out.emplace_back(key(vk::TAB, 9, SHIFT));
    return 2;
  }
  if (second == '[') return decode_csi_sequence(input, out);
  if (second == 'O') return decode_ss3(input, out);
  bool osc = second == ']' && input.size() > 2 && input[2] >= '0' && input[2] <= '9';
  bool dcs = second == 'P' && input.size() > 2 && input[2] >= 0x20 && input[2] <= 0x3F;
  if (osc || dcs) return skip_answer_string(input, 2);
  if ((second == ']' || second == 'P') && input.size() == 2) return 0;
  size_t length = decode_plain(input.substr(1), ALT_KEY::HELD, out);
  return length == 0 ? 0 : length + 1;
}

size_t KEY_DECODER::decode_csi_sequence(std::string_view input, std::vector<DECODED>& out) {
  if (input.size() < 3) return 0;
  if (input[2] == '[') {
    // The Linux console's F1-F5: CSI [ A to CSI [ E.
    if (input.size() < 4) return 0;
    if (input[3] >= 'A' && input[3] <= 'E') {
      out.emplace_back(key(static_cast<uint16_t>(vk::F1 + input[3] - 'A'), 0, 0));
    }
    return 4;
  }
  size_t i = 2;
  while (i < input.size() && is_parameter_byte(input[i])) ++i;
  size_t parameters_end = i;
  while (i < input.size() && is_intermediate_byte(input[i])) ++i;
  if (i >= input.size()) {
    if (i <= SEQUENCE_LIMIT) return 0;
    // What came goes, and so does the rest as it arrives, up to the final byte: split between
    // reads, the sequence is dropped just as whole as when it comes in one.
    dropping_ = parameters_end == i ? DROPPING::PARAMETERS : DROPPING::INTERMEDIATES;
    return i;
  }
  char final = input[i];
  if (!is_final_byte(final)) return i;  // broken off: drop what came so far
  if (i > SEQUENCE_LIMIT) return i + 1;
  if (final == 'M' && i == 2) {
    // An old-style mouse report: button, column and row as three bytes.
    if (input.size() < i + 4) return 0;
    push_mouse_press(out, static_cast<uint8_t>(input[i + 1]) - 32);
    return i + 4;
  }
  if (parameters_end == i) decode_csi(input.substr(2, i - 2), final, out);
  return i + 1;
}

size_t KEY_DECODER::decode_ss3(std::string_view input, std::vector<DECODED>& out) {
  size_t i = 2;
  while (i < input.size() && input[i] >= '0' && input[i] <= '9' && i < 8) ++i;
  if (i >= input.size()) return 0;
  char final = input[i];
  if (!is_final_byte(final)) return i;
  int modifier = i > 2 ? std::stoi(std::string(input.substr(2, i - 2))) : -1;
  push(out, ss3_key(final, modifier_state(modifier)));
  return i + 1;
}

size_t KEY_DECODER::skip_answer_string(std::string_view input, size_t from) {
  // An answer string (OSC or DCS) ends at BEL or ST; any other ESC cuts it off. Alt+] and
  // Alt+Shift+P are followed by nothing else.
  const bool overlong = dropping_ == DROPPING::STRING;
  for (size_t i = from; i < input.size(); ++i) {
    if (input[i] == '\a') {
      dropping_ = DROPPING::NOTHING;
      return i + 1;
    }
    if (input[i] != '\x1b') continue;
    if (i + 1 >= input.size()) return overlong ? i : 0;
    dropping_ = DROPPING::NOTHING;
    return input[i + 1] == '\\' ? i + 2 : i;
  }
  if (!overlong && input.size() <= STRING_LIMIT) return 0;
  dropping_ = DROPPING::STRING;
  return input.size();
}

size_t KEY_DECODER::drop_rest(std::string_view input) {
  if (dropping_ == DROPPING::STRING) return skip_answer_string(input, 0);
  size_t i = 0;
  if (dropping_ == DROPPING::PARAMETERS) {
    while (i < input.size() && is_parameter_byte(input[i])) ++i;
  }
  const size_t parameters_end = i;
  while (i < input.size() && is_intermediate_byte(input[i])) ++i;
  if (i >= input.size()) {
    if (i > parameters_end) dropping_ = DROPPING::INTERMEDIATES;
    return i;
  }
  dropping_ = DROPPING::NOTHING;
  return is_final_byte(input[i]) ? i + 1 : i;
}

void KEY_DECODER::decode_csi(std::string_view parameter_text, char final,
                             std::vector<DECODED>& out) {
  CSI_PARAMETERS parameters(parameter_text);
  if (parameters.leader == '?') {
    if (final == 'u') out.emplace_back(KITTY_FLAGS_REPLY{.flags = std::max(0, parameters.get(0))});
    if (final == 'c') out.emplace_back(DEVICE_ATTRIBUTES_REPLY{});
    return;
  }
  if (parameters.leader == '<') {
    if (final == 'M') push_mouse_press(out, parameters.get(0));  // 'm' reports a release
    return;
  }
  if (parameters.leader) return;
  if (parameters.get(1, 1) == 3) return;  // a key release
  int first = parameters.get(0);
  uint32_t state = modifier_state(parameters.get(1));
  switch (final) {
    case '~':
      if (first == 27) {
        decode_code(parameters.get(2), state, out);  // modifyOtherKeys
      } else if (first == 200) {
        pasting_ = true;
        pasted_.clear();
      } else {
        push(out, tilde_key(first, state));
      }
      return;
    case 'u':
      if (first >= 0) decode_code(first, state, out);
      return;
    case 'I':
    case 'O':
      if (parameters.fields.empty()) out.emplace_back(FOCUS_EVENT{.gained = final == 'I'});
      return;
    case 'Z':
      out.emplace_back(key(vk::TAB, 9, state | SHIFT));
      return;
    case 'G':
      out.emplace_back(key(vk::CLEAR, 0, state));
      return;
    default:
      push(out, cursor_key(final, state));
      return;
  }
}

void KEY_DECODER::decode_code(int code, uint32_t state, std::vector<DECODED>& out) const {
  if (!options_.utf8 || !is_text_code(code)) {
    push(out, key_for_code(code, state));
    return;
  }
  // A character outside ASCII is typed as its bytes, with Ctrl or Shift as without; with Alt it
  // binds no command.
  if (state & ALT) return;
  TEXT_EVENT text;
  append_utf8(text.bytes, static_cast<char32_t>(code));
  out.emplace_back(std::move(text));
}

// Everything up to the end marker is text, escape sequences and control bytes included.
size_t KEY_DECODER::decode_pasted(std::string_view input, std::vector<DECODED>& out) {
  if (const size_t end = input.find(PASTE_END); end != std::string_view::npos) {
    keep_pasted(input.substr(0, end));
    end_paste(out);
    return end + PASTE_END.size();
  }
  // The end may be on its way, in pieces: its start stays in the buffer.
  size_t held = std::min(input.size(), PASTE_END.size() - 1);
  while (held > 0 && !PASTE_END.starts_with(input.substr(input.size() - held))) --held;
  keep_pasted(input.substr(0, input.size() - held));
  return input.size() - held;
}

void KEY_DECODER::keep_pasted(std::string_view text) {
  if (options_.utf8) {
    pasted_.append(text);
    return;
  }
  // Latin-1 characters become their code page 437 bytes, as typed ones do; NUL and the C1
  // controls are no text.
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte > 0 && byte < 0x80) pasted_ += c;
    if (byte >= 0xA0) pasted_ += static_cast<char>(cp437_byte(byte).value_or('?'));
  }
}

void KEY_DECODER::end_paste(std::vector<DECODED>& out) {
  pasting_ = false;
  if (!pasted_.empty()) out.emplace_back(TEXT_EVENT{.bytes = std::move(pasted_), .pasted = true});
  pasted_.clear();
}

}  // namespace tazel
