// What a UTF-8 terminal sends, through the real key decoder and the whole editor, lands in the
// file as exactly those bytes; one undo takes back one typed character whole, or a whole paste.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/tazel.h"
#include "platform/posix/key_decoder.h"
#include "support/fake_platform.h"
#include "support/key_names.h"
#include "terminal_keys.h"

namespace tazel {
namespace {

// The events the decoder makes of the terminal's reads, the timers passing at the end.
std::vector<INPUT_EVENT> decoded(const std::vector<std::string>& reads) {
  KEY_DECODER decoder;
  std::vector<DECODED> out;
  for (const std::string& bytes : reads) decoder.feed(bytes, out);
  while (decoder.pending() != DECODER_WAIT::NONE) decoder.expire(out);
  std::vector<INPUT_EVENT> events;
  for (DECODED& d : out) {
    if (auto* key = std::get_if<KEY_EVENT>(&d)) events.emplace_back(*key);
    if (auto* text = std::get_if<TEXT_EVENT>(&d)) events.emplace_back(std::move(*text));
  }
  return events;
}

// The editor on a fake console, fed what the terminal sent; each step runs when it waits.
struct EDITOR_RUN : FAKE_PLATFORM {
  EDITOR_RUN() : FAKE_PLATFORM(4, 40, POSIX_SYNTAX, "/work") {}
  std::vector<std::function<void()>> steps;

  void run() {
    std::size_t next = 0;
    console.set_idle_hook([&] {
      if (next < steps.size()) steps[next++]();
    });
    run_tazel(platform, {});
    EXPECT_EQ(next, steps.size());
  }
  // The first row's bytes up to the blanks that fill it.
  std::string first_row() const {
    const std::string row = console.row_text(0);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }
};

TEST(TypedText, TerminalBytesReachTheRowExactlyAndUndoTakesOneCharacterWhole) {
  struct CASE {
    const char* what;
    std::vector<std::string> reads;  // after "x" was typed
    std::string row;
    std::string after_undo;
  };
  const std::vector<CASE> cases = {
      {"two bytes typed", {"\xc3\xa9"}, "x\xc3\xa9", "x"},
      {"three bytes typed", {"\xe2\x82\xac"}, "x\xe2\x82\xac", "x"},
      {"four bytes typed", {"\xf0\x9f\x98\x80"}, "x\xf0\x9f\x98\x80", "x"},
      {"several typed at once", {"\xc5\x82\xe6\x97\xa5"}, "x\xc5\x82\xe6\x97\xa5", "x\xc5\x82"},
      {"split across two reads", {"\xe2\x82", "\xac"}, "x\xe2\x82\xac", "x"},
      {"four bytes split after the first", {"\xf0", "\x9f\x98\x80"}, "x\xf0\x9f\x98\x80", "x"},
      {"an invalid byte", {"\xff"}, "x\xff", "x"},
      {"a cut-off character before a letter",
       {"\xc3"
        "a"},
       "x\xc3"
       "a",
       "x\xc3"},
      {"pasted, every length",
       {bracketed_paste("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80")},
       "x\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "x"},
      {"pasted, invalid bytes too", {bracketed_paste("\xff\xc3")}, "x\xff\xc3", "x"},
      {"a paste split in the middle of a character",
       {"\x1b[200~\xe6", "\x97\xa5\x1b[201~"},
       "x\xe6\x97\xa5",
       "x"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    EDITOR_RUN run;
    run.steps = {
        [&] {
          run.console.push_events(decoded({"x"}));
          run.console.push_events(decoded(c.reads));
        },
        [&] {
          EXPECT_EQ(run.first_row(), c.row);
          run.console.push_events(parse_key_sequence("Ctrl+Z").events);
        },
        [&] { EXPECT_EQ(run.first_row(), c.after_undo); },
    };
    run.run();
  }
}

}  // namespace
}  // namespace tazel
