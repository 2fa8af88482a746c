#include "support/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "platform/virtual_keys.h"

namespace tazel {

namespace {

struct MODIFIERS {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool alt_gr = false;

  uint32_t control_state() const {
    uint32_t state = 0;
    if (shift) state |= SHIFT_PRESSED;
    if (ctrl) state |= LEFT_CTRL_PRESSED;
    if (alt) state |= LEFT_ALT_PRESSED;
    if (alt_gr) state |= RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
    return state;
  }
  bool any() const { return shift || ctrl || alt || alt_gr; }
};

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Where a printable character sits on a US keyboard.
struct KEY_CAP {
  uint16_t vk = 0;
  char plain = 0;
  char shifted = 0;
};

constexpr std::array<KEY_CAP, 11> PUNCTUATION = {{
    {vk::OEM_1, ';', ':'},
    {vk::OEM_PLUS, '=', '+'},
    {vk::OEM_COMMA, ',', '<'},
    {vk::OEM_MINUS, '-', '_'},
    {vk::OEM_PERIOD, '.', '>'},
    {vk::OEM_2, '/', '?'},
    {vk::OEM_3, '`', '~'},
    {vk::OEM_4, '[', '{'},
    {vk::OEM_5, '\\', '|'},
    {vk::OEM_6, ']', '}'},
    {vk::OEM_7, '\'', '"'},
}};

constexpr std::string_view SHIFTED_DIGITS = ")!@#$%^&*(";

// The key cap carrying a printable ASCII character, and whether Shift is needed for it.
std::optional<std::pair<KEY_CAP, bool>> key_cap_of(char c) {
  if (c == ' ') return std::pair{KEY_CAP{vk::SPACE, ' ', ' '}, false};
  if (c >= '0' && c <= '9') {
    return std::pair{KEY_CAP{static_cast<uint16_t>(c), c, SHIFTED_DIGITS[c - '0']}, false};
  }
  if (const auto at = SHIFTED_DIGITS.find(c); at != std::string_view::npos) {
    const char digit = static_cast<char>('0' + at);
    return std::pair{KEY_CAP{static_cast<uint16_t>(digit), digit, c}, true};
  }
  if (std::isalpha(static_cast<unsigned char>(c))) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::pair{KEY_CAP{static_cast<uint16_t>(upper), lower, upper}, c == upper};
  }
  for (const KEY_CAP& cap : PUNCTUATION) {
    if (c == cap.plain) return std::pair{cap, false};
    if (c == cap.shifted) return std::pair{cap, true};
  }
  return std::nullopt;
}

// The control character Windows gives for Ctrl with a key cap (0 for most non-letters).
uint8_t control_char(const KEY_CAP& cap, bool shift) {
  if (std::isalpha(static_cast<unsigned char>(cap.plain))) {
    return static_cast<uint8_t>(cap.plain - 'a' + 1);
  }
  if (cap.plain == ' ') return ' ';
  if (cap.plain == '[') return 0x1B;
  if (cap.plain == '\\') return 0x1C;
  if (cap.plain == ']') return 0x1D;
  if (shift && cap.plain == '6') return 0x1E;
  if (shift && cap.plain == '-') return 0x1F;
  return 0;
}

KEY_EVENT key_down(uint16_t code, uint8_t ch, uint32_t state) {
  return KEY_EVENT{.down = true, .vk = code, .ch = ch, .control_state = state, .repeat = 1};
}

KEY_EVENT key_up(uint16_t code, uint8_t ch, uint32_t state) {
  KEY_EVENT event = key_down(code, ch, state);
  event.down = false;
  return event;
}

KEY_EVENT cap_event(const KEY_CAP& cap, MODIFIERS mods) {
  uint8_t ch = static_cast<uint8_t>(mods.shift ? cap.shifted : cap.plain);
  if (mods.ctrl && !mods.alt && !mods.alt_gr) ch = control_char(cap, mods.shift);
  return key_down(cap.vk, ch, mods.control_state());
}

// One character typed on its own, as the key that carries it (with Shift where needed).
std::optional<KEY_EVENT> typed_char_event(char c) {
  const auto cap = key_cap_of(c);
  if (!cap) return std::nullopt;
  return cap_event(cap->first, MODIFIERS{.shift = cap->second});
}

std::vector<INPUT_EVENT> alt_number_events(std::string_view digits) {
  std::vector<INPUT_EVENT> events{key_down(vk::MENU, 0, LEFT_ALT_PRESSED)};
  unsigned number = 0;
  for (const char digit : digits) {
    const uint16_t code = vk::KEYPAD_WITHOUT_NUM_LOCK[static_cast<std::size_t>(digit - '0')];
    events.push_back(key_down(code, 0, LEFT_ALT_PRESSED));
    events.push_back(key_up(code, 0, LEFT_ALT_PRESSED));
    number = (number * 10 + static_cast<unsigned>(digit - '0')) & 0xFF;
  }
  // Windows hands the composed character over with the release of Alt.
  events.push_back(key_up(vk::MENU, static_cast<uint8_t>(number), 0));
  return events;
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The digits of a name that is "Keypad" (its letters in any case) followed by digits.
std::optional<std::string_view> keypad_digits(std::string_view name) {
  constexpr std::string_view KEYPAD = "Keypad";
  if (name.size() <= KEYPAD.size() || !same_letters(name.substr(0, KEYPAD.size()), KEYPAD)) {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(KEYPAD.size());
  return all_digits(digits) ? std::optional(digits) : std::nullopt;
}

// A key that is not a character on the main keyboard: its code, the character it gives
// without and with Ctrl, and whether Windows marks it as a dedicated (enhanced) key.
struct NAMED_KEY {
  std::string_view name;
  uint16_t vk;
  uint8_t ch;
  uint8_t ctrl_ch;
  bool enhanced;
};

constexpr std::array<NAMED_KEY, 24> NAMED_KEYS = {{
    {"Enter", vk::RETURN, '\r', '\n', false},
    {"LineFeed", vk::RETURN, '\n', '\n', false},
    {"Escape", vk::ESCAPE, 0x1B, 0x1B, false},
    {"Esc", vk::ESCAPE, 0x1B, 0x1B, false},
    {"Tab", vk::TAB, '\t', 0, false},
    {"Backspace", vk::BACK, '\b', 0x7F, false},
    {"Space", vk::SPACE, ' ', ' ', false},
    {"Insert", vk::INSERT, 0, 0, true},
    {"Ins", vk::INSERT, 0, 0, true},
    {"Delete", vk::DELETE_KEY, 0, 0, true},
    {"Del", vk::DELETE_KEY, 0, 0, true},
    {"Home", vk::HOME, 0, 0, true},
    {"End", vk::END, 0, 0, true},
    {"PgUp", vk::PRIOR, 0, 0, true},
    {"PgDn", vk::NEXT, 0, 0, true},
    {"Up", vk::UP, 0, 0, true},
    {"Down", vk::DOWN, 0, 0, true},
    {"Left", vk::LEFT, 0, 0, true},
    {"Right", vk::RIGHT, 0, 0, true},
    {"Keypad+", vk::ADD, '+', '+', false},
    {"Keypad-", vk::SUBTRACT, '-', '-', false},
    {"Keypad*", vk::MULTIPLY, '*', '*', false},
    {"Keypad/", vk::DIVIDE, '/', '/', true},
    {"KeypadEnter", vk::RETURN, '\r', '\n', true},
}};

std::optional<KEY_EVENT> named_key_event(std::string_view name, MODIFIERS mods) {
  for (const NAMED_KEY& key : NAMED_KEYS) {
    if (!same_letters(name, key.name)) continue;
    const uint8_t ch = mods.ctrl && !mods.alt ? key.ctrl_ch : key.ch;
    return key_down(key.vk, ch, mods.control_state() | (key.enhanced ? ENHANCED_KEY : 0));
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && all_digits(name.substr(1))) {
    int number = 0;
    std::from_chars(name.data() + 1, name.data() + name.size(), number);
    if (number >= 1 && number <= 12) {
      return key_down(static_cast<uint16_t>(vk::F1 + number - 1), 0, mods.control_state());
    }
    return std::nullopt;
  }
  if (const auto digit = keypad_digits(name); digit && digit->size() == 1) {
    return key_down(vk::KEYPAD_WITHOUT_NUM_LOCK[static_cast<std::size_t>(digit->front() - '0')], 0,
                    mods.control_state());
  }
  return std::nullopt;
}

// Strips the modifier prefixes off a name; the rest is the key.
std::string_view take_modifiers(std::string_view name, MODIFIERS& mods) {
  for (;;) {
    const auto plus = name.find('+');
    if (plus == std::string_view::npos || plus + 1 == name.size()) return name;
    const std::string_view word = name.substr(0, plus);
    if (same_letters(word, "Shift")) {
      mods.shift = true;
    } else if (same_letters(word, "Ctrl")) {
      mods.ctrl = true;
    } else if (same_letters(word, "Alt")) {
      mods.alt = true;
    } else if (same_letters(word, "AltGr")) {
      mods.alt_gr = true;
    } else {
      return name;
    }
    name.remove_prefix(plus + 1);
  }
}

}  // namespace

std::optional<std::vector<INPUT_EVENT>> key_name_events(std::string_view name) {
  MODIFIERS mods;
  const std::string_view key = take_modifiers(name, mods);
  if (key.empty()) return std::nullopt;

  if (same_letters(key, "WheelUp") || same_letters(key, "WheelDown")) {
    if (mods.any()) return std::nullopt;
    return std::vector<INPUT_EVENT>{WHEEL_EVENT{same_letters(key, "WheelDown")}};
  }
  if (const auto digits = keypad_digits(key);
      digits && mods.alt && !mods.shift && !mods.ctrl && !mods.alt_gr) {
    return alt_number_events(*digits);
  }
  if (const auto event = named_key_event(key, mods)) return std::vector<INPUT_EVENT>{*event};
  if (key.size() != 1) return std::nullopt;

  const char c = key.front();
  if (!mods.any()) {
    return typed_text_events(key);
  }
  const auto cap = key_cap_of(c);
  if (!cap) return std::nullopt;
  if (mods.alt_gr) {
    return std::vector<INPUT_EVENT>{
        key_down(cap->first.vk, static_cast<uint8_t>(c), mods.control_state())};
  }
  // A letter names its key whatever its case; a shifted symbol implies Shift.
  if (!std::isalpha(static_cast<unsigned char>(c))) mods.shift = mods.shift || cap->second;
  return std::vector<INPUT_EVENT>{cap_event(cap->first, mods)};
}

std::vector<INPUT_EVENT> typed_text_events(std::string_view text) {
  std::vector<INPUT_EVENT> events;
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte == '\t') {
      events.push_back(key_down(vk::TAB, '\t', 0));
    } else if (byte == '\r' || byte == '\n') {
      events.push_back(key_down(vk::RETURN, '\r', 0));
    } else if (byte == 0x1B) {
      events.push_back(key_down(vk::ESCAPE, 0x1B, 0));
    } else if (byte == '\b') {
      events.push_back(key_down(vk::BACK, '\b', 0));
    } else if (byte == 0) {
      const auto alt_zero = alt_number_events("0");
      events.insert(events.end(), alt_zero.begin(), alt_zero.end());
    } else if (byte >= 1 && byte <= 26) {
      events.push_back(key_down(static_cast<uint16_t>('A' + byte - 1), byte, LEFT_CTRL_PRESSED));
    } else if (const auto event = typed_char_event(c)) {
      events.push_back(*event);
    } else {
      // What a console gives for a character it has no key for: the byte alone.
      events.push_back(key_down(0, byte, 0));
    }
  }
  return events;
}

namespace {

void append(std::vector<INPUT_EVENT>& to, const std::vector<INPUT_EVENT>& events) {
  to.insert(to.end(), events.begin(), events.end());
}

}  // namespace

std::optional<std::string> unquote(std::string_view script, std::size_t& at, std::string& error) {
  if (at >= script.size() || script[at] != '"') {
    error = "expected a quoted text";
    return std::nullopt;
  }
  std::string text;
  for (++at; at < script.size(); ++at) {
    const char c = script[at];
    if (c == '"') {
      ++at;
      return text;
    }
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++at == script.size()) break;
    switch (script[at]) {
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case '0':
        text += '\0';
        break;
      case '"':
        text += '"';
        break;
      case '\\':
        text += '\\';
        break;
      case 'x': {
        unsigned value = 0;
        const char* first = script.data() + at + 1;
        const char* last = script.data() + std::min(script.size(), at + 3);
        const auto [end, ec] = std::from_chars(first, last, value, 16);
        if (ec != std::errc{} || end != last || last - first != 2) {
          error = "bad \\x escape in " + std::string(script.substr(at - 1));
          return std::nullopt;
        }
        text += static_cast<char>(value);
        at += 2;
        break;
      }
      default:
        error = std::string("unknown escape \\") + script[at];
        return std::nullopt;
    }
  }
  error = "unterminated quoted text";
  return std::nullopt;
}

namespace {

// The kinds of text that arrive whole, as a script names them before the quotes.
struct WHOLE_TEXT {
  std::string_view name;
  bool pasted;
};
constexpr WHOLE_TEXT WHOLE_TEXTS[] = {{"Paste\"", true}, {"Text\"", false}};

}  // namespace

KEY_SCRIPT parse_key_sequence(std::string_view script) {
  KEY_SCRIPT result;
  std::size_t at = 0;
  for (;;) {
    at = script.find_first_not_of(" \t\r\n", at);
    if (at == std::string_view::npos) return result;
    if (script[at] == '"') {
      const auto text = unquote(script, at, result.error);
      if (!text) return result;
      append(result.events, typed_text_events(*text));
      continue;
    }
    const auto whole =
        std::find_if(std::begin(WHOLE_TEXTS), std::end(WHOLE_TEXTS),
                     [&](const WHOLE_TEXT& w) { return script.substr(at).starts_with(w.name); });
    if (whole != std::end(WHOLE_TEXTS)) {
      at += whole->name.size() - 1;  // from the opening quote
      auto text = unquote(script, at, result.error);
      if (!text) return result;
      result.events.emplace_back(TEXT_EVENT{.bytes = std::move(*text), .pasted = whole->pasted});
      continue;
    }
    const std::size_t end = std::min(script.find_first_of(" \t\r\n", at), script.size());
    const std::string_view name = script.substr(at, end - at);
    const auto events = key_name_events(name);
    if (!events) {
      result.error = "unknown key name: " + std::string(name);
      return result;
    }
    append(result.events, *events);
    at = end;
  }
}

KEY_SCRIPT parse_key_list(std::span<const std::string_view> names) {
  KEY_SCRIPT result;
  for (const std::string_view name : names) {
    if (const auto events = key_name_events(name)) {
      append(result.events, *events);
      continue;
    }
    MODIFIERS mods;
    if (take_modifiers(name, mods) != name) {
      result.error = "unknown key name: " + std::string(name);
      return result;
    }
    append(result.events, typed_text_events(name));
  }
  return result;
}

KEY_SCRIPT parse_key_list(std::initializer_list<std::string_view> names) {
  return parse_key_list(std::span(names.begin(), names.size()));
}

namespace {

std::string hex_name(std::string_view prefix, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.*s0x%02X", static_cast<int>(prefix.size()), prefix.data(),
                value);
  return text;
}

std::string vk_name(uint32_t code) {
  if (code == vk::CLEAR) return "Keypad5";
  for (const NAMED_KEY& key : NAMED_KEYS) {
    if (key.vk == code && key.ch == 0) return std::string(key.name);
  }
  if (vk::is_keypad_operator(code)) {
    return std::string(code == vk::ADD        ? "Keypad+"
                       : code == vk::SUBTRACT ? "Keypad-"
                       : code == vk::MULTIPLY ? "Keypad*"
                                              : "Keypad/");
  }
  if (code >= vk::F1 && code < vk::F1 + 24) return "F" + std::to_string(code - vk::F1 + 1);
  if (code >= vk::NUMPAD0 && code <= vk::NUMPAD0 + 9) {
    return "Numpad" + std::to_string(code - vk::NUMPAD0);
  }
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
    return std::string(1, static_cast<char>(code));
  }
  for (const KEY_CAP& cap : PUNCTUATION) {
    if (cap.vk == code) return std::string(1, cap.plain);
  }
  if (code == vk::TAB) return "Tab";
  if (code == vk::RETURN) return "Enter";
  if (code == vk::BACK) return "Backspace";
  if (code == vk::ESCAPE) return "Escape";
  if (code == vk::SPACE) return "Space";
  return hex_name("VK_", code);
}

std::string ch_name(uint8_t ch, int32_t modifier) {
  if (modifier == CTRL) {
    if (ch == '\n') return "Enter";
    if (ch == 0x7F) return "Backspace";
    if (ch >= 1 && ch <= 26) return std::string(1, static_cast<char>('A' + ch - 1));
  }
  switch (ch) {
    case '\b':
      return "Backspace";
    case '\t':
      return "Tab";
    case '\r':
      return "Enter";
    case '\n':
      return "LineFeed";
    case 0x1B:
      return "Escape";
    case ' ':
      return "Space";
    default:
      break;
  }
  if (ch < 0x20 || ch >= 0x7F) return hex_name("", ch);
  if (modifier == ALT && std::isalpha(ch)) {
    return std::isupper(ch) ? std::string("Shift+") + static_cast<char>(ch)
                            : std::string(1, static_cast<char>(std::toupper(ch)));
  }
  return std::string(1, static_cast<char>(ch));
}

}  // namespace

std::string key_name(KEY key) {
  if (key == KEY{}) return "Alt+Keypad0";
  std::string prefix;
  switch (key.modifier) {
    case NO_MODIFIER:
      break;
    case SHIFT:
      prefix = "Shift+";
      break;
    case CTRL:
      prefix = "Ctrl+";
      break;
    case ALT:
      prefix = "Alt+";
      break;
    default:
      prefix = "Modifier" + std::to_string(key.modifier) + "+";
      break;
  }
  if (key.vk != 0) return prefix + vk_name(key.vk);
  // A shifted character carries its Shift in the character itself.
  const bool printable = key.ch > 0x20 && key.ch < 0x7F;
  if (key.modifier == SHIFT && printable) prefix.clear();
  return prefix + ch_name(key.ch, key.modifier);
}

}  // namespace tazel
