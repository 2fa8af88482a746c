// A PROMPT_WORLD is everything the prompts work with, on a fake console with a scripted user:
// one line gives a test a fresh set.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "boxes/prompt_context.h"
#include "console/key_names.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_console.h"

namespace tazel {

struct PROMPT_WORLD {
  explicit PROMPT_WORLD(int rows = 25, int cols = 80) : console(rows, cols, DEFAULT_COLOR) {
    status_line.lay_out(cols);
  }

  FAKE_CONSOLE console;
  SCREEN screen{console};
  KEYBOARD keyboard;
  COLORS colors;
  STATUS_LINE status_line{screen, colors};
  FAKE_CLIPBOARD system_clipboard;
  CLIPBOARD_STATE clipboard{system_clipboard};
  SEARCH_STATE search;
  BUFFER_CONTEXT buffer_context{screen, clipboard, search, {}};
  PROMPT_CONTEXT prompts{screen, keyboard, status_line, colors, buffer_context};

  // The user presses these keys next (key names, or text typed as it stands).
  void type(std::initializer_list<std::string_view> keys) {
    const KEY_SCRIPT script = parse_key_list(keys);
    ASSERT_TRUE(script.ok()) << script.error;
    console.push_events(script.events);
  }
  // When the keys run out, the test looks at the screen, then the user presses more keys.
  void when_keys_run_out(std::function<void()> look, std::initializer_list<std::string_view> keys) {
    const KEY_SCRIPT script = parse_key_list(keys);
    ASSERT_TRUE(script.ok()) << script.error;
    console.set_idle_hook([this, look, events = script.events, seen = false]() mutable {
      if (seen) return;
      seen = true;
      look();
      console.push_events(events);
    });
  }
  // The bottom row as the user sees it: the zero bytes that pad the status fields are blanks.
  std::string bottom_row() const {
    std::string row = console.row_text(console.rows() - 1);
    for (char& cell : row) {
      if (cell == '\0') cell = ' ';
    }
    return row;
  }
  const std::string& message() const { return status_line.status_message.text; }
};

}  // namespace tazel
