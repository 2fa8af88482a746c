#include "platform/posix/take_over.h"

#include "platform/posix/terminal_queries.h"

namespace tazel {

TERMINAL_SEQUENCES terminal_sequences(bool linux_console) {
  TERMINAL_SEQUENCES s;
  if (linux_console) {
    // No alternate screen, title, focus, SGR mouse, paste or keyboard protocols there; the
    // user's screen is lost, so it is cleared on the way out.
    s.take_over = "\x1b=";
    s.hand_back = "\x1b(B\x1b>\x1b[?0c\x1b[?25h\x1b[0m\x1b[H\x1b[2J";
    return s;
  }
  s.take_over =
      "\x1b[22;0t"   // push the window title
      "\x1b[?1049h"  // alternate screen
      "\x1b[>1u"     // kitty keyboard protocol, disambiguate (on the alternate screen's stack)
      "\x1b[>4;2m"   // modifyOtherKeys 2
      "\x1b[?1004h"  // focus reports
      "\x1b[?1000h"  // mouse buttons, for the wheel
      "\x1b[?1006h"  // in SGR form
      "\x1b[?2004h"  // bracketed paste
      "\x1b=";       // application keypad
  s.queries = TERMINAL_QUERIES;
  s.hand_back =
      "\x1b(B"  // the ASCII set again, should the line-drawing one be on
      "\x1b>"
      "\x1b[?2004l"
      "\x1b[?1006l\x1b[?1000l"
      "\x1b[?1004l"
      "\x1b[>4;0m"
      "\x1b[<u"
      "\x1b[0 q"
      "\x1b[?25h"
      "\x1b[0m"
      "\x1b[?1049l"
      "\x1b[23;0t";
  return s;
}

}  // namespace tazel
