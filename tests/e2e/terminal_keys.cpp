#include "terminal_keys.h"

#include <array>
#include <cstdint>

#include "platform/posix/code_page.h"

namespace tazel {

namespace {

struct PARSED_KEY {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  std::string_view base;

  // The xterm modifier parameter.
  int parameter() const { return 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0); }
  bool modified() const { return shift || ctrl || alt; }
};

PARSED_KEY parse(std::string_view name) {
  PARSED_KEY key;
  for (;;) {
    if (name.size() > 6 && name.starts_with("Shift+")) {
      key.shift = true;
      name.remove_prefix(6);
    } else if (name.size() > 5 && name.starts_with("Ctrl+")) {
      key.ctrl = true;
      name.remove_prefix(5);
    } else if (name.size() > 4 && name.starts_with("Alt+")) {
      key.alt = true;
      name.remove_prefix(4);
    } else {
      break;
    }
  }
  key.base = name;
  return key;
}

// Joins without operator+ on a literal, which GCC 12 warns about wrongly (-Wrestrict).
std::string join(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a);
  out.append(b);
  return out;
}

std::string csi(std::string_view body) {
  return join("\x1b[", body);
}
std::string number(int n) {
  return std::to_string(n);
}

// "CSI 1 ; m X" when modified, else the unmodified form.
std::string letter_key(char final, const PARSED_KEY& key, std::string_view unmodified) {
  if (!key.modified()) return std::string(unmodified);
  return csi("1;" + number(key.parameter()) + final);
}

std::string tilde_key(int code, const PARSED_KEY& key) {
  if (!key.modified()) return csi(number(code) + "~");
  return csi(number(code) + ";" + number(key.parameter()) + "~");
}

std::string csi_u(uint32_t code, const PARSED_KEY& key) {
  if (!key.modified()) return csi(number(static_cast<int>(code)) + "u");
  return csi(number(static_cast<int>(code)) + ";" + number(key.parameter()) + "u");
}

std::string modify_other_keys(uint32_t code, const PARSED_KEY& key) {
  return csi("27;" + number(key.parameter()) + ";" + number(static_cast<int>(code)) + "~");
}

std::string utf8(uint32_t c) {
  std::string out;
  append_utf8(out, static_cast<char32_t>(c));
  return out;
}

// One UTF-8 character, or nothing when the text is not exactly one.
std::optional<uint32_t> single_character(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto lead = static_cast<uint8_t>(text[0]);
  size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() != length) return std::nullopt;
  uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<uint8_t>(text[i]) & 0x3F);
  return c;
}

constexpr std::string_view PLAIN = "`1234567890-=[]\\;',./";
constexpr std::string_view SHIFTED = "~!@#$%^&*()_+{}|:\"<>?";

// A character's key on a US keyboard: the unshifted character and whether Shift is needed.
std::pair<char, bool> key_cap(char c) {
  // A letter names its key, whose cap shows the capital: Shift is said with "Shift+".
  if (c >= 'A' && c <= 'Z') return {static_cast<char>(c - 'A' + 'a'), false};
  if (auto at = SHIFTED.find(c); at != std::string_view::npos) return {PLAIN[at], true};
  return {c, false};
}

char shifted(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (auto at = PLAIN.find(c); at != std::string_view::npos) return SHIFTED[at];
  return c;
}

// What a legacy terminal sends for Ctrl with a character key (Shift already applied).
std::string legacy_control(char c) {
  if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 1));
  if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 1));
  switch (c) {
    case ' ':
    case '@':
    case '2':
      return std::string(1, '\0');
    case '[':
    case '3':
      return "\x1b";
    case '\\':
    case '4':
      return "\x1c";
    case ']':
    case '5':
      return "\x1d";
    case '^':
    case '6':
      return "\x1e";
    case '_':
    case '/':
    case '7':
    case '-':
      return "\x1f";  // Ctrl+- as tmux sends it
    case '?':
    case '8':
      return "\x7f";
    default:
      return std::string(1, c);
  }
}

std::optional<std::string> character_bytes(uint32_t c, PARSED_KEY key, KEY_ENCODING encoding) {
  bool ascii = c >= 0x20 && c < 0x7F;
  if (ascii && key.modified()) {
    auto [plain, needs_shift] = key_cap(static_cast<char>(c));
    key.shift = key.shift || needs_shift;
    c = static_cast<uint8_t>(plain);
  }
  // What the key types, Shift included.
  uint32_t typed = ascii && key.shift ? static_cast<uint8_t>(shifted(static_cast<char>(c))) : c;
  bool text_only = !key.ctrl && !key.alt;
  switch (encoding) {
    case KEY_ENCODING::LEGACY: {
      std::string bytes =
          key.ctrl && ascii ? legacy_control(static_cast<char>(typed)) : utf8(typed);
      return key.alt ? join("\x1b", bytes) : bytes;
    }
    case KEY_ENCODING::MODIFY_OTHER_KEYS:
      if (text_only) return utf8(typed);
      return modify_other_keys(typed, key);
    case KEY_ENCODING::KITTY:
      if (text_only) return utf8(typed);
      return csi_u(c, key);
  }
  return std::nullopt;
}

// Enter, Tab, Backspace, Escape and Space: their own bytes unmodified; modified forms differ.
std::optional<std::string> control_key_bytes(std::string_view base, const PARSED_KEY& key,
                                             KEY_ENCODING encoding) {
  struct CONTROL_KEY {
    std::string_view name;
    uint32_t code;
    std::string_view bytes;
  };
  static constexpr std::array<CONTROL_KEY, 6> CONTROL_KEYS = {{
      {"Enter", 13, "\r"},
      {"Tab", 9, "\t"},
      {"Backspace", 127, "\x7f"},
      {"Escape", 27, "\x1b"},
      {"Esc", 27, "\x1b"},
      {"Space", 32, " "},
  }};
  for (const CONTROL_KEY& k : CONTROL_KEYS) {
    if (k.name != base) continue;
    std::string plain(k.bytes);
    if (encoding == KEY_ENCODING::KITTY) {
      if (k.code == 27 || (k.code == 32 ? key.ctrl || key.alt : key.modified())) {
        return csi_u(k.code, key);
      }
      return plain;
    }
    if (encoding == KEY_ENCODING::MODIFY_OTHER_KEYS && key.modified() &&
        !(k.code == 32 && !key.ctrl && !key.alt)) {
      return modify_other_keys(k.code, key);
    }
    // Legacy: Shift+Tab is CSI Z, Ctrl+Backspace is 0x08, Ctrl+Space is NUL, Alt adds ESC;
    // every other modifier is lost.
    if (k.code == 9 && key.shift) plain = csi("Z");
    if (k.code == 127 && key.ctrl) plain.assign(1, '\x08');
    if (k.code == 32 && key.ctrl) plain = std::string(1, '\0');
    return key.alt ? join("\x1b", plain) : plain;
  }
  return std::nullopt;
}

std::optional<std::string> cursor_key_bytes(std::string_view base, const PARSED_KEY& key) {
  struct CURSOR_KEY {
    std::string_view name;
    char final;
  };
  static constexpr std::array<CURSOR_KEY, 6> CURSOR_KEYS = {
      {{"Up", 'A'}, {"Down", 'B'}, {"Right", 'C'}, {"Left", 'D'}, {"Home", 'H'}, {"End", 'F'}}};
  for (const CURSOR_KEY& k : CURSOR_KEYS) {
    if (k.name == base) return letter_key(k.final, key, csi(std::string(1, k.final)));
  }
  struct TILDE_KEY {
    std::string_view name;
    int code;
  };
  static constexpr std::array<TILDE_KEY, 14> TILDE_KEYS = {{
      {"Insert", 2},
      {"Ins", 2},
      {"Delete", 3},
      {"Del", 3},
      {"PgUp", 5},
      {"PgDn", 6},
      {"F5", 15},
      {"F6", 17},
      {"F7", 18},
      {"F8", 19},
      {"F9", 20},
      {"F10", 21},
      {"F11", 23},
      {"F12", 24},
  }};
  for (const TILDE_KEY& k : TILDE_KEYS) {
    if (k.name == base) return tilde_key(k.code, key);
  }
  return std::nullopt;
}

std::optional<std::string> function_key_bytes(std::string_view base, const PARSED_KEY& key,
                                              KEY_ENCODING encoding) {
  static constexpr std::array<std::string_view, 4> NAMES = {"F1", "F2", "F3", "F4"};
  for (size_t i = 0; i < NAMES.size(); ++i) {
    if (NAMES[i] != base) continue;
    char final = static_cast<char>('P' + i);
    if (encoding != KEY_ENCODING::KITTY)
      return letter_key(final, key, join("\x1bO", std::string(1, final)));
    if (final == 'R') return tilde_key(13, key);  // kitty's F3 (CSI 1;mR is a cursor report)
    return letter_key(final, key, csi(std::string(1, final)));
  }
  return std::nullopt;
}

std::optional<std::string> keypad_bytes(std::string_view base, const PARSED_KEY& key,
                                        KEY_ENCODING encoding) {
  bool kitty = encoding == KEY_ENCODING::KITTY;
  struct KEYPAD_KEY {
    std::string_view name;
    char application;  // the SS3 final of the application keypad
    uint32_t kitty_code;
  };
  static constexpr std::array<KEYPAD_KEY, 5> OPERATORS = {{
      {"Keypad*", 'j', 57411},
      {"Keypad+", 'k', 57413},
      {"Keypad-", 'm', 57412},
      {"Keypad/", 'o', 57410},
      {"KeypadEnter", 'M', 57414},
  }};
  for (const KEYPAD_KEY& k : OPERATORS) {
    if (k.name != base) continue;
    if (kitty) return csi_u(k.kitty_code, key);
    return join("\x1bO", std::string(1, k.application));  // modifiers are lost
  }
  if (base.size() != 7 || !base.starts_with("Keypad") || base[6] < '0' || base[6] > '9') {
    return std::nullopt;
  }
  // Num Lock off: the digit keys are the cursor keys printed on them.
  static constexpr std::array<std::string_view, 10> LEGACY = {
      "Insert", "End", "Down", "PgDn", "Left", "", "Right", "Home", "Up", "PgUp"};
  static constexpr std::array<uint32_t, 10> KITTY_CODES = {57425, 57424, 57420, 57422, 57417,
                                                           0,     57418, 57423, 57419, 57421};
  int digit = base[6] - '0';
  if (digit == 5) return letter_key('E', key, csi("E"));
  if (kitty) return csi_u(KITTY_CODES[static_cast<size_t>(digit)], key);
  return cursor_key_bytes(LEGACY[static_cast<size_t>(digit)], key);
}

}  // namespace

std::string_view encoding_name(KEY_ENCODING encoding) {
  switch (encoding) {
    case KEY_ENCODING::LEGACY:
      return "legacy";
    case KEY_ENCODING::MODIFY_OTHER_KEYS:
      return "modifyOtherKeys";
    case KEY_ENCODING::KITTY:
      return "kitty";
  }
  return "";
}

std::optional<std::string> terminal_bytes(std::string_view name, KEY_ENCODING encoding) {
  PARSED_KEY key = parse(name);
  if (auto bytes = control_key_bytes(key.base, key, encoding)) return bytes;
  if (auto bytes = cursor_key_bytes(key.base, key)) return bytes;
  if (auto bytes = function_key_bytes(key.base, key, encoding)) return bytes;
  if (auto bytes = keypad_bytes(key.base, key, encoding)) return bytes;
  if (auto c = single_character(key.base)) return character_bytes(*c, key, encoding);
  return std::nullopt;
}

std::string bracketed_paste(std::string_view text) {
  return join(join("\x1b[200~", text), "\x1b[201~");
}

}  // namespace tazel
