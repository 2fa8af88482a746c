#include "platform/posix/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/tests/print_events.h"

namespace tazel {
namespace {

constexpr uint32_t SHIFT = SHIFT_PRESSED;
constexpr uint32_t CTRL = LEFT_CTRL_PRESSED;
constexpr uint32_t ALT = LEFT_ALT_PRESSED;
constexpr uint32_t ENH = ENHANCED_KEY;

DECODED key(uint16_t vk, uint8_t ch, uint32_t state = 0) {
  return KEY_EVENT{.down = true, .vk = vk, .ch = ch, .control_state = state, .repeat = 1};
}

DECODED typed(std::string bytes) {
  return TEXT_EVENT{.bytes = std::move(bytes)};
}

DECODED pasted(std::string bytes) {
  return TEXT_EVENT{.bytes = std::move(bytes), .pasted = true};
}

// Feeds the bytes at once, then lets every wait the decoder asks for pass.
std::vector<DECODED> decode(std::string_view bytes, DECODER_OPTIONS options = {},
                            bool kitty = false) {
  KEY_DECODER decoder(options);
  decoder.set_kitty(kitty);
  std::vector<DECODED> out;
  decoder.feed(bytes, out);
  while (decoder.pending() != DECODER_WAIT::NONE) decoder.expire(out);
  return out;
}

struct CASE {
  const char* what;
  std::string bytes;
  std::vector<DECODED> events;
};

void check(const std::vector<CASE>& cases, DECODER_OPTIONS options = {}) {
  for (const CASE& c : cases) EXPECT_EQ(decode(c.bytes, options), c.events) << c.what;
}

TEST(KeyDecoder, LegacyBytesAndAlt) {
  check({
      {"letter", "a", {key('A', 'a')}},
      {"shifted letter", "A", {key('A', 'A', SHIFT)}},
      {"digit and symbols", "5-_", {key('5', '5'), key(0xBD, '-'), key(0xBD, '_', SHIFT)}},
      {"space", " ", {key(0x20, ' ')}},
      {"Ctrl+A", "\x01", {key('A', 1, CTRL)}},
      {"Ctrl+Z", "\x1a", {key('Z', 26, CTRL)}},
      {"Tab", "\t", {key(0x09, 9)}},
      {"Enter", "\r", {key(0x0D, 13)}},
      {"line feed is Ctrl+Enter", "\n", {key(0x0D, 10, CTRL)}},
      {"Backspace", "\x7f", {key(0x08, 8)}},
      {"0x08 is Ctrl+Backspace", "\x08", {key(0x08, 127, CTRL)}},
      {"Ctrl+Space", std::string(1, '\0'), {key(0x20, ' ', CTRL)}},
      {"Ctrl+]", "\x1d", {key(0xDD, 0x1D, CTRL)}},
      {"0x1F is Ctrl+-", "\x1f", {key(0xBD, 0, CTRL)}},
      {"Alt+x", "\x1bx", {key('X', 'x', ALT)}},
      {"Alt+Shift+x takes the shifted character", "\x1bX", {key('X', 'X', SHIFT | ALT)}},
      {"Alt+5",
       "\x1b"
       "5",
       {key('5', '5', ALT)}},
      {"Alt+-", "\x1b-", {key(0xBD, '-', ALT)}},
      {"Ctrl+Alt+a", "\x1b\x01", {key('A', 1, CTRL | ALT)}},
      {"Alt+Backspace", "\x1b\x7f", {key(0x08, 8, ALT)}},
      {"Alt+Enter", "\x1b\r", {key(0x0D, 13, ALT)}},
      {"Alt+e-acute binds nothing", "\x1b\xc3\xa9", {}},
      {"lone Escape", "\x1b", {key(0x1B, 27)}},
      {"Escape twice", "\x1b\x1b", {key(0x1B, 27), key(0x1B, 27)}},
      {"Escape then a sequence", "\x1b\x1b[A", {key(0x1B, 27), key(0x26, 0, ENH)}},
      {"Alt+[ alone", "\x1b[", {key(0xDB, '[', ALT)}},
      {"Alt+O alone", "\x1bO", {key('O', 'O', SHIFT | ALT)}},
  });
}

TEST(KeyDecoder, TheEraseByteDecidesWhichByteIsBackspace) {
  check({{"0x08", "\x08", {key(0x08, 8)}}, {"0x7F", "\x7f", {key(0x08, 127, CTRL)}}},
        {.erase = 0x08});
}

TEST(KeyDecoder, CursorEditingAndFunctionKeys) {
  check({
      {"Up", "\x1b[A", {key(0x26, 0, ENH)}},
      {"Up application", "\x1bOA", {key(0x26, 0, ENH)}},
      {"Ctrl+Up", "\x1b[1;5A", {key(0x26, 0, CTRL | ENH)}},
      {"Ctrl+Shift+Left", "\x1b[1;6D", {key(0x25, 0, SHIFT | CTRL | ENH)}},
      {"Alt+Right", "\x1b[1;3C", {key(0x27, 0, ALT | ENH)}},
      {"Home CSI H", "\x1b[H", {key(0x24, 0, ENH)}},
      {"Home SS3 H", "\x1bOH", {key(0x24, 0, ENH)}},
      {"Home CSI 1~", "\x1b[1~", {key(0x24, 0, ENH)}},
      {"Home rxvt", "\x1b[7~", {key(0x24, 0, ENH)}},
      {"End CSI 4~", "\x1b[4~", {key(0x23, 0, ENH)}},
      {"End rxvt", "\x1b[8~", {key(0x23, 0, ENH)}},
      {"Shift+End", "\x1b[1;2F", {key(0x23, 0, SHIFT | ENH)}},
      {"Insert", "\x1b[2~", {key(0x2D, 0, ENH)}},
      {"Delete", "\x1b[3~", {key(0x2E, 0, ENH)}},
      {"Ctrl+PgUp", "\x1b[5;5~", {key(0x21, 0, CTRL | ENH)}},
      {"Shift+PgDn", "\x1b[6;2~", {key(0x22, 0, SHIFT | ENH)}},
      {"F1", "\x1bOP", {key(0x70, 0)}},
      {"F1 kitty", "\x1b[P", {key(0x70, 0)}},
      {"F1 old xterm", "\x1b[11~", {key(0x70, 0)}},
      {"Linux F1", "\x1b[[A", {key(0x70, 0)}},
      {"Linux F5", "\x1b[[E", {key(0x74, 0)}},
      {"Ctrl+F1", "\x1b[1;5P", {key(0x70, 0, CTRL)}},
      {"Shift+F3 (not a cursor report)", "\x1b[1;2R", {key(0x72, 0, SHIFT)}},
      {"F3 kitty", "\x1b[13~", {key(0x72, 0)}},
      {"F5", "\x1b[15~", {key(0x74, 0)}},
      {"Alt+F5", "\x1b[15;3~", {key(0x74, 0, ALT)}},
      {"Shift+F6", "\x1b[17;2~", {key(0x75, 0, SHIFT)}},
      {"Ctrl+F10", "\x1b[21;5~", {key(0x79, 0, CTRL)}},
      {"F11 F12", "\x1b[23~\x1b[24~", {key(0x7A, 0), key(0x7B, 0)}},
      {"Linux shifted F-key", "\x1b[25~", {key(0x7C, 0)}},
      {"Shift+Tab", "\x1b[Z", {key(0x09, 9, SHIFT)}},
      {"keypad 5 NumLock off", "\x1b[E", {key(0x0C, 0)}},
      {"keypad 5 Linux", "\x1b[G", {key(0x0C, 0)}},
      {"keypad 5 alacritty", "\x1bOE", {key(0x0C, 0)}},
  });
}

TEST(KeyDecoder, ApplicationKeypad) {
  check({
      {"keypad 0", "\x1bOp", {key(0x60, '0', NUMLOCK_ON)}},
      {"keypad 9", "\x1bOy", {key(0x69, '9', NUMLOCK_ON)}},
      {"operators",
       "\x1bOj\x1bOk\x1bOm\x1bOo",
       {key(0x6A, '*'), key(0x6B, '+'), key(0x6D, '-'), key(0x6F, '/')}},
      {"decimal", "\x1bOn", {key(0x6E, '.', NUMLOCK_ON)}},
      {"keypad Enter", "\x1bOM", {key(0x0D, 13, ENH)}},
  });
}

TEST(KeyDecoder, ExtendedKeyReports) {
  check({
      {"mok Ctrl+Tab", "\x1b[27;5;9~", {key(0x09, 0, CTRL)}},
      {"mok Ctrl+Enter", "\x1b[27;5;13~", {key(0x0D, 10, CTRL)}},
      {"mok Ctrl+Backspace", "\x1b[27;5;127~", {key(0x08, 127, CTRL)}},
      {"mok Shift+Backspace", "\x1b[27;2;127~", {key(0x08, 8, SHIFT)}},
      {"mok Ctrl+0", "\x1b[27;5;48~", {key('0', 0, CTRL)}},
      {"mok Ctrl+a", "\x1b[27;5;97~", {key('A', 1, CTRL)}},
      {"mok Alt+x", "\x1b[27;3;120~", {key('X', 'x', ALT)}},
      {"mok Ctrl+-", "\x1b[27;5;45~", {key(0xBD, 0, CTRL)}},
      {"mok Ctrl+Space", "\x1b[27;5;32~", {key(0x20, ' ', CTRL)}},
      {"CSI u Ctrl+Tab", "\x1b[9;5u", {key(0x09, 0, CTRL)}},
      {"CSI u Shift+Tab", "\x1b[9;2u", {key(0x09, 9, SHIFT)}},
      {"CSI u Ctrl+5", "\x1b[53;5u", {key('5', 0, CTRL)}},
      {"CSI u Ctrl+=", "\x1b[61;5u", {key(0xBB, 0, CTRL)}},
      {"libvterm Ctrl+Shift+A", "\x1b[65;5u", {key('A', 1, SHIFT | CTRL)}},
      {"kitty Ctrl+Shift+a", "\x1b[97;6u", {key('A', 1, SHIFT | CTRL)}},
      {"kitty Alt+Shift+x", "\x1b[120;4u", {key('X', 'X', SHIFT | ALT)}},
      {"kitty Alt+Shift+1", "\x1b[49;4u", {key('1', '!', SHIFT | ALT)}},
      {"kitty Escape", "\x1b[27u", {key(0x1B, 27)}},
      {"kitty Enter", "\x1b[13u", {key(0x0D, 13)}},
      {"kitty Ctrl+C", "\x1b[99;5u", {key('C', 3, CTRL)}},
      {"kitty Ctrl+[", "\x1b[91;5u", {key(0xDB, 0x1B, CTRL)}},
      {"kitty CapsLock and NumLock bits", "\x1b[97;69u", {key('A', 1, CTRL)}},
      {"kitty repeat", "\x1b[97;5:2u", {key('A', 1, CTRL)}},
      {"kitty release ignored", "\x1b[97;1:3u\x1b[1;1:3A", {}},
      {"kitty keypad 5", "\x1b[57404u", {key(0x65, '5', NUMLOCK_ON)}},
      {"kitty keypad *", "\x1b[57411u", {key(0x6A, '*')}},
      {"kitty keypad Enter", "\x1b[57414u", {key(0x0D, 13, ENH)}},
      {"kitty keypad Home", "\x1b[57423u", {key(0x24, 0)}},
      {"kitty keypad begin", "\x1b[57427~", {key(0x0C, 0)}},
      {"kitty keypad begin CSI E", "\x1b[1;5E", {key(0x0C, 0, CTRL)}},
      {"kitty F13", "\x1b[57376u", {key(0x7C, 0)}},
      {"kitty Ctrl+e-acute types it", "\x1b[233;5u", {typed("\xc3\xa9")}},
      {"kitty e-acute with Alt binds nothing", "\x1b[233;3u", {}},
      {"kitty text field ignored", "\x1b[97;1;97u", {key('A', 'a')}},
      {"tmux internal number", "\x1b[1106356;5u", {}},
      {"kitty modifier key alone", "\x1b[57441;2u", {}},
  });
}

TEST(KeyDecoder, TextComesAsTheTerminalSentIt) {
  check({
      {"two bytes", "\xc3\xa9", {typed("\xc3\xa9")}},
      {"three bytes", "\xe2\x82\xac", {typed("\xe2\x82\xac")}},
      {"four bytes", "\xf0\x9f\x98\x80", {typed("\xf0\x9f\x98\x80")}},
      {"one character per event",
       "\xc5\x82\xe6\x97\xa5",
       {typed("\xc5\x82"), typed("\xe6\x97\xa5")}},
      {"stray continuation byte",
       "\x80"
       "a",
       {key(0, 0x80), key('A', 'a')}},
      {"overlong form", "\xc0\xaf", {key(0, 0xC0), key(0, 0xAF)}},
      {"surrogate", "\xed\xa0\x80", {key(0, 0xED), key(0, 0xA0), key(0, 0x80)}},
      {"broken off by a letter",
       "\xc3"
       "a",
       {key(0, 0xC3), key('A', 'a')}},
      {"broken off by a sequence",
       "\xe2\x82\x1b[A",
       {key(0, 0xE2), key(0, 0x82), key(0x26, 0, ENH)}},
      {"cut off at the end of input", "\xe2\x82", {key(0, 0xE2), key(0, 0x82)}},
      {"C1 control", "\xc2\x9b", {typed("\xc2\x9b")}},
  });
  check({{"Latin-1", "\xe9", {key(0, 0x82)}},
         {"Latin-1 outside the code page", "\xa4", {key(0xBF, '?', SHIFT)}},
         {"Latin-1 C1", "\x9b", {}}},
        {.utf8 = false});
}

// A character that arrives in two reads is one event, whatever the split.
TEST(KeyDecoder, ACharacterSplitBetweenReadsStaysWhole) {
  const std::string character = "\xf0\x9f\x98\x80";
  for (size_t cut = 1; cut < character.size(); ++cut) {
    KEY_DECODER decoder;
    std::vector<DECODED> out;
    decoder.feed(character.substr(0, cut), out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(decoder.pending(), DECODER_WAIT::SEQUENCE) << "waits for the rest";
    decoder.feed(character.substr(cut), out);
    EXPECT_EQ(out, std::vector<DECODED>{typed(character)}) << "cut at " << cut;
  }
}

TEST(KeyDecoder, ReportsAndUnknownSequences) {
  check({
      {"focus", "\x1b[I\x1b[O", {FOCUS_EVENT{.gained = true}, FOCUS_EVENT{.gained = false}}},
      {"wheel",
       "\x1b[<64;10;5M\x1b[<65;10;5M",
       {WHEEL_EVENT{.towards_user = false}, WHEEL_EVENT{.towards_user = true}}},
      {"Ctrl+wheel", "\x1b[<81;1;1M", {WHEEL_EVENT{.towards_user = true}}},
      {"clicks and releases", "\x1b[<0;1;1M\x1b[<0;1;1m\x1b[<35;2;2M", {}},
      {"old mouse wheel", "\x1b[Ma!!", {WHEEL_EVENT{.towards_user = true}}},
      {"kitty flags", "\x1b[?1u", {KITTY_FLAGS_REPLY{.flags = 1}}},
      {"device attributes", "\x1b[?1;2c", {DEVICE_ATTRIBUTES_REPLY{}}},
      {"mode report", "\x1b[?2026;2$y", {}},
      {"unknown CSI dropped whole", "\x1b[99;99;99zq", {key('Q', 'q')}},
      {"bare CSI u", "\x1b[u", {}},
      {"OSC answer with BEL", "\x1b]52;;aGVsbG8=\ax", {key('X', 'x')}},
      {"DCS answer with ST", "\x1bP>|tmux 3.3a\x1b\\x", {key('X', 'x')}},
      {"string cut off by ESC", "\x1b]2;ab\x1b[A", {key(0x26, 0, ENH)}},
      {"CSI broken by a control byte", "\x1b[1;\x01", {key('A', 1, CTRL)}},
      {"unknown SS3", "\x1bOz", {}},
      {"huge number", "\x1b[4294967297~", {}},
      {"runaway parameters", "\x1b[" + std::string(200, '1'), {}},
      {"Alt+]", "\x1b]", {key(0xDD, ']', ALT)}},
      {"Alt+Shift+P", "\x1bP", {key('P', 'P', SHIFT | ALT)}},
  });
}

TEST(KeyDecoder, BracketedPasteIsOneText) {
  check({
      {"line ends as they came", "\x1b[200~a\r\nb\nc\rd\x1b[201~", {pasted("a\r\nb\nc\rd")}},
      {"Escape, Tab, Backspace and sequences are text",
       "\x1b[200~\x1b\t\x08\x03\x1b[A\x1b[201~x",
       {pasted("\x1b\t\x08\x03\x1b[A"), key('X', 'x')}},
      {"UTF-8 and invalid bytes as they came",
       "\x1b[200~\xc3\xa9\x80\xe2\x82\x1b[201~",
       {pasted("\xc3\xa9\x80\xe2\x82")}},
      {"NUL bytes too",
       std::string("\x1b[200~a\0b\x1b[201~", 15),
       {pasted(std::string("a\0b", 3))}},
      {"an empty paste is nothing", "\x1b[200~\x1b[201~", {}},
      {"a start of the end marker is text", "\x1b[200~a\x1b[20x\x1b[201~", {pasted("a\x1b[20x")}},
  });
  check({{"Latin-1 becomes code page 437 bytes",
          std::string("\x1b[200~\xe9\r\n\x9b\0\xa4\x1b[201~", 18),
          {pasted("\x82\r\n?")}}},
        {.utf8 = false});
}

// Megabytes arriving in the blocks a terminal's reads give, the end marker cut between two,
// make one paste.
TEST(KeyDecoder, APasteInManyReadsIsOneText) {
  std::string text;
  for (int line = 0; text.size() < (1 << 20); ++line)
    text += "  line " + std::to_string(line) + "\r";
  const std::string input = "\x1b[200~" + text + "\x1b[201~";
  const size_t last_read = input.size() - 3;
  KEY_DECODER decoder;
  std::vector<DECODED> out;
  for (size_t at = 0; at < last_read; at += 4093) {
    decoder.feed(std::string_view(input).substr(at, std::min<size_t>(4093, last_read - at)), out);
    EXPECT_EQ(decoder.pending(), DECODER_WAIT::PASTE);
  }
  EXPECT_TRUE(out.empty());
  decoder.feed(std::string_view(input).substr(last_read), out);
  EXPECT_EQ(out, std::vector<DECODED>{pasted(text)});
  EXPECT_EQ(decoder.pending(), DECODER_WAIT::NONE);
}

// The same input, in every split into two reads, decodes to the same events.
TEST(KeyDecoder, SplitReadsGiveTheSameEvents) {
  const std::string input =
      "a\x1b[1;5A\xe2\x94\x80\x1bx\x1b[27;5;9~\x1b[200~p\r\n\x1b[201~\x1b]0;t\a\x1b[<65;1;1M\x1bOj"
      "\xf0\x9f\x98\x80";
  std::vector<DECODED> whole = decode(input);
  for (size_t cut = 1; cut < input.size(); ++cut) {
    KEY_DECODER decoder;
    std::vector<DECODED> out;
    decoder.feed(input.substr(0, cut), out);
    decoder.feed(input.substr(cut), out);
    EXPECT_EQ(out, whole) << "cut at " << cut;
    EXPECT_EQ(decoder.pending(), DECODER_WAIT::NONE);
  }
}

// A sequence or answer string longer than any key's or answer's is dropped as it arrives, so
// that split between reads it is dropped as whole as in one read: none of its tail is typed.
// The first case is the fuzzer's regression input (key_decoder_regressions/).
TEST(KeyDecoder, AnOverlongSequenceSplitBetweenReadsIsDroppedWhole) {
  const std::string text(1 << 20, 'x');
  const size_t n = text.size();
  const struct {
    const char* what;
    std::string input;
    std::vector<size_t> cuts;
    std::vector<DECODED> events;
  } cases[] = {
      {"parameters past the limit, the final byte in the next read",
       "\x1b[" + std::string(127, '1') + "~",
       {129},
       {}},
      {"parameters and intermediates",
       "\x1b[" + std::string(140, ';') + "  !~a",
       {100, 129, 142, 143, 144, 145},
       {key('A', 'a')}},
      {"intermediates, then a parameter byte that breaks it off",
       "\x1b[" + std::string(130, '2') + " 3a",
       {132, 133, 134},
       {key('3', '3'), key('A', 'a')}},
      {"broken off by a control byte",
       "\x1b[" + std::string(130, '2') + "\x01" + "b",
       {131, 132, 133},
       {key('A', 1, CTRL), key('B', 'b')}},
      {"an OSC string past its limit ended by BEL",
       "\x1b]0;" + text + "\ac",
       {4 + n, 5 + n},
       {key('C', 'c')}},
      {"a DCS string ended by ST",
       "\x1bP1" + text + "\x1b\\d",
       {3 + n, 4 + n, 5 + n},
       {key('D', 'd')}},
      {"a string cut off by a sequence",
       "\x1b]1" + text + "\x1b[Ae",
       {3 + n, 4 + n, 5 + n},
       {key(0x26, 0, ENH), key('E', 'e')}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.input), c.events) << c.what;
    for (size_t cut : c.cuts) {
      KEY_DECODER decoder;
      std::vector<DECODED> out;
      decoder.feed(std::string_view(c.input).substr(0, cut), out);
      decoder.feed(std::string_view(c.input).substr(cut), out);
      while (decoder.pending() != DECODER_WAIT::NONE) decoder.expire(out);
      EXPECT_EQ(out, c.events) << c.what << ", cut at " << cut;
    }
  }
}

TEST(KeyDecoder, WaitsBeforeDecidingOnEscape) {
  KEY_DECODER decoder;
  std::vector<DECODED> out;
  decoder.feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(decoder.pending(), DECODER_WAIT::ESCAPE);
  decoder.feed("[", out);
  EXPECT_EQ(decoder.pending(), DECODER_WAIT::ESCAPE);
  decoder.feed("1;5", out);
  EXPECT_EQ(decoder.pending(), DECODER_WAIT::SEQUENCE);
  decoder.expire(out);
  EXPECT_TRUE(out.empty()) << "an unfinished sequence is dropped";
  decoder.feed("x", out);
  EXPECT_EQ(out, (std::vector<DECODED>{key('X', 'x')}));

  KEY_DECODER kitty;
  kitty.set_kitty(true);
  kitty.feed("\x1b", out);
  EXPECT_EQ(kitty.pending(), DECODER_WAIT::SEQUENCE) << "no short timer under the kitty protocol";

  KEY_DECODER paste;
  out.clear();
  paste.feed("\x1b[200~ab\x1b[20", out);
  EXPECT_EQ(paste.pending(), DECODER_WAIT::PASTE);
  paste.expire(out);
  paste.feed("\x1b[A", out);
  EXPECT_EQ(out, (std::vector<DECODED>{pasted("ab\x1b[20"), key(0x26, 0, ENH)}))
      << "a paste without its end marker ends at the timer with what came";
}

TEST(KeyDecoder, LinuxConsoleShiftTab) {
  check({{"ESC Tab", "\x1b\t", {key(0x09, 9, SHIFT)}}}, {.linux_console = true});
  check({{"ESC Tab", "\x1b\t", {key(0x09, 9, ALT)}}});
}

}  // namespace
}  // namespace tazel
