#include "boxes/edit_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.h"

namespace tazel {
namespace {

constexpr int BOTTOM = 24;

struct LINE_CASE {
  const char* what;
  HISTORY history;
  std::vector<std::string_view> keys;
  std::string answer;
  HISTORY history_after;
  std::string message;
};

TEST(PROMPT_LINE, AnswersFromTheFieldAndKeepsTheHistoryNewestFirst) {
  const std::vector<LINE_CASE> cases = {
      {"empty history: Up and Down do nothing",
       {},
       {"Up", "Down", "12", "Enter"},
       "12",
       {"12"},
       ""},
      {"Enter on an empty field", {}, {"Enter"}, "", {}, ""},
      {"the newest entry is offered",
       {"newer", "older"},
       {"Enter"},
       "newer",
       {"newer", "older"},
       ""},
      {"Down stops at the newest",
       {"newer", "older"},
       {"Down", "Enter"},
       "newer",
       {"newer", "older"},
       ""},
      {"a recalled entry moves to the front",
       {"newer", "older"},
       {"Up", "Enter"},
       "older",
       {"older", "newer"},
       ""},
      {"typing replaces the selected entry",
       {"newer", "older"},
       {"Up", "new", "Enter"},
       "new",
       {"new", "newer", "older"},
       ""},
      {"PgUp walks back like Up",
       {"c", "b", "a"},
       {"PgUp", "PgUp", "Enter"},
       "a",
       {"a", "c", "b"},
       ""},
      {"Ctrl Home is the oldest",
       {"c", "b", "a"},
       {"Ctrl+Home", "Enter"},
       "a",
       {"a", "c", "b"},
       ""},
      {"Ctrl End is the newest",
       {"c", "b", "a"},
       {"Ctrl+Home", "Ctrl+End", "Enter"},
       "c",
       {"c", "b", "a"},
       ""},
      {"Backspace removes the selection", {"newer"}, {"Backspace", "Enter"}, "", {"newer"}, ""},
      {"keys edit the field",
       {},
       {"abd", "Left", "c", "End", "e", "Enter"},
       "abcde",
       {"abcde"},
       ""},
      {"Delete at the end joins nothing",
       {"second", "first"},
       {"Up", "End", "Delete", "Enter"},
       "first",
       {"first", "second"},
       ""},
      {"Delete inside the text deletes", {"ab"}, {"Home", "Delete", "Enter"}, "b", {"b", "ab"}, ""},
      {"deleting the only row", {}, {"x", "Ctrl+Y", "Ctrl+Y", "Enter"}, "", {}, ""},
      {"Escape cancels",
       {"newer", "older"},
       {"Up", "x", "Escape"},
       "\033",
       {"newer", "older"},
       "cancelled"},
      {"Alt X cancels", {"newer"}, {"x", "Alt+X"}, "\033", {"newer"}, "cancelled"},
  };
  for (const LINE_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    TEST_WORLD world;
    world.status_line.post_message("an older message");
    const KEY_SCRIPT script = parse_key_list(c.keys);
    ASSERT_TRUE(script.ok()) << script.error;
    world.console.push_events(script.events);
    HISTORY history = c.history;
    EDIT_BOX box(world.prompts, "find: ");
    EXPECT_EQ(prompt_line(box, history), c.answer);
    EXPECT_EQ(history, c.history_after);
    EXPECT_EQ(world.message(), c.message);
    EXPECT_EQ(world.console.pending_events(), 0u);
  }
}

// A character of several bytes goes in whole; an answer is one line, so a paste gives the
// field only its first.
TEST(PROMPT_LINE, TextThatCameWholeGoesIntoTheFieldAndAPasteGivesItsFirstLine) {
  TEST_WORLD world;
  const KEY_SCRIPT script =
      parse_key_sequence(R"(Text"\xc3\xa9" Paste"x y\r\nsecond line\r\n" Left Backspace Enter)");
  ASSERT_TRUE(script.ok()) << script.error;
  world.console.push_events(script.events);
  HISTORY history = {"older"};
  EDIT_BOX box(world.prompts, "find: ");
  EXPECT_EQ(prompt_line(box, history), "\xc3\xa9xy");
  EXPECT_EQ(history, (HISTORY{"\xc3\xa9xy", "older"}));
  EXPECT_EQ(box.rows.size(), 2) << "no row was split off";
}

TEST(PROMPT_LINE, OpensWithTheNewestEntrySelectedAndPutsTheCursorBack) {
  TEST_WORLD world;
  world.console.set_cursor_position(3, 7);
  world.console.set_cursor_size(100);
  HISTORY history = {"42", "7"};
  std::string row;
  std::vector<uint16_t> colors;
  CURSOR_STATE cursor;
  world.when_keys_run_out(
      [&] {
        row = world.bottom_row();
        colors = world.console.row_attributes(BOTTOM);
        cursor = world.console.cursor();
      },
      {"Enter"});
  EDIT_BOX box(world.prompts, "go to line: ");
  EXPECT_EQ(prompt_line(box, history), "42");

  EXPECT_EQ(row.substr(0, 14), "go to line: 42");
  const uint16_t message = static_cast<uint16_t>(world.colors.message);
  const uint16_t selected = static_cast<uint16_t>(mark_color_for(world.colors.message));
  EXPECT_EQ(colors[0], message);
  EXPECT_EQ(colors[12], selected);
  EXPECT_EQ(colors[13], selected);
  EXPECT_EQ(colors[14], message);
  EXPECT_EQ((CURSOR_STATE{BOTTOM, 14, 25}), cursor);
  EXPECT_EQ((CURSOR_STATE{3, 7, 100}), world.console.cursor());
}

TEST(PROMPT_LINE, AnOpenPromptIsLaidOutAgainWhenTheWindowChanges) {
  TEST_WORLD world;
  HISTORY history = {"42"};
  std::string row;
  int idle = 0;
  world.console.set_idle_hook([&] {
    if (++idle == 1) {
      world.console.resize_window(10, 60);
    } else if (idle == 2) {
      row = world.bottom_row();
      world.type({"Enter"});
    }
  });
  EDIT_BOX box(world.prompts, "go to line: ");
  EXPECT_EQ(prompt_line(box, history), "42");
  EXPECT_EQ(box.screen_row, 9);
  EXPECT_EQ(box.width, 60 - 12 - 25);
  EXPECT_EQ(row.substr(0, 35), "go to line: 42" + std::string(21, ' '));
}

TEST(EDIT_BOX, LeavesTheRightmost25ColumnsToTheLocationField) {
  TEST_WORLD world;
  world.status_line.show_location(" line: 1    col: 1");
  EDIT_BOX box(world.prompts, "go to line: ");
  box.rows.append_row("");
  box.resize(25, 80);
  EXPECT_EQ(box.screen_row, BOTTOM);
  EXPECT_EQ(box.prompt_width, 12);
  EXPECT_EQ(box.width, 43);
  EXPECT_EQ(box.height, 1);
  EXPECT_EQ(world.bottom_row(),
            "go to line: " + std::string(43, ' ') + " line: 1    col: 1       ");
  const std::vector<uint16_t> colors = world.console.row_attributes(BOTTOM);
  EXPECT_EQ(colors[54], world.colors.message);
  EXPECT_EQ(colors[55], world.colors.text);
}

TEST(EDIT_BOX, CutsAPromptLongerThanTheMessageField) {
  const std::string prompt(60, 'p');
  const std::vector<std::pair<int, int>> consoles = {{80, 55}, {30, 5}, {20, 0}};
  for (const auto& [cols, width] : consoles) {
    SCOPED_TRACE(cols);
    TEST_WORLD world(25, cols);
    EDIT_BOX box(world.prompts, prompt);
    box.rows.append_row("");
    box.resize(25, cols);
    EXPECT_EQ(box.prompt_width, width);
    EXPECT_EQ(box.width, 0);
    EXPECT_EQ(world.bottom_row().substr(0, static_cast<std::size_t>(width)),
              prompt.substr(0, width));
    EXPECT_EQ(world.console.clipped_writes(), 0);
  }
}

TEST(PROMPT_KEY, AnswersTheKeyInLowerCase) {
  struct KEY_CASE {
    std::string_view key;
    char answer;
    std::string message;
  };
  const std::vector<KEY_CASE> cases = {
      {"y", 'y', ""}, {"Y", 'y', ""}, {"n", 'n', ""}, {"Escape", 27, "cancelled"}, {"1", '1', ""}};
  for (const KEY_CASE& c : cases) {
    SCOPED_TRACE(c.key);
    TEST_WORLD world;
    world.console.set_cursor_position(2, 2);
    std::string row;
    world.when_keys_run_out([&] { row = world.bottom_row(); }, {c.key, "z"});
    EDIT_BOX box(world.prompts, "save file before closing [yn]? ");
    EXPECT_EQ(prompt_key(box), c.answer);
    EXPECT_EQ(row.substr(0, 31), "save file before closing [yn]? ");
    EXPECT_EQ(world.message(), c.message);
    EXPECT_EQ(world.console.cursor().row, 2);
    EXPECT_EQ(read_key(world.keyboard, world.screen).ch, 'z') << "one key is read, no more";
  }
}

TEST(SHOW_PROGRESS, DrawsTheTextOnTheBottomLineAndLeavesIt) {
  TEST_WORLD world;
  world.status_line.post_message("a long message that was there before");
  show_progress(world.prompts, "saving...");
  EXPECT_EQ(world.bottom_row().substr(0, 55), "saving..." + std::string(46, ' '));
  EXPECT_NE(world.console.presented_screen().find("saving..."), std::string::npos)
      << "on the screen before the slow step, not only when input is next awaited";
  EXPECT_EQ(world.console.row_attributes(BOTTOM)[0], world.colors.message);
  EXPECT_TRUE(world.screen.resize_list.empty()) << "the box is gone";
}

}  // namespace
}  // namespace tazel
