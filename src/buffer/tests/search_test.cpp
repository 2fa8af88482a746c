// Search and replace in one buffer: find_next against the step-by-step rule it stands for, the
// search commands with their selection and messages, and replace calls as the replace run makes
// them, with their undo groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/bytes.h"
#include "buffer/search.h"
#include "buffer/tests/dice.h"
#include "buffer/tests/test_buffer.h"
#include "buffer/undo.h"

namespace tazel {
namespace {

using ROWS = std::vector<std::string>;

// The rule find_next must keep, as plainly as it can be said: try the cursor (unless starting
// past it), then every position one step takes the cursor to, until the pattern matches there or
// the steps run out; centre a match off screen.
bool stepwise_find(BUFFER& b, std::string_view pattern, SEARCH_START first) {
  const auto same = [&b](char byte, char wanted) {
    if (b.same_char == SAME_CHAR::EXACT) return byte == wanted;
    return std::tolower(static_cast<unsigned char>(byte)) ==
           std::tolower(static_cast<unsigned char>(wanted));
  };
  const auto matches_here = [&] {
    if (int64_t{b.cursor.col} + static_cast<int64_t>(pattern.size()) > b.row_length(b.cursor.row)) {
      return false;
    }
    const std::string_view row = b.rows[b.cursor.row];
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (!same(row[static_cast<std::size_t>(b.cursor.col) + i], pattern[i])) return false;
    }
    return true;
  };
  const auto step = [&b] { return b.step == STEP::FORWARD ? b.step_forward() : b.step_back(); };
  const CORD start = b.cursor;
  for (bool more = first == SEARCH_START::AT_CURSOR || step(); more; more = step()) {
    if (!matches_here()) continue;
    if (b.cursor.row < b.origin.row || b.cursor.row >= b.origin.row + b.height) {
      b.origin.row = b.clamp_top(b.cursor.row - b.height / 2);
    }
    return true;
  }
  b.cursor = start;
  return false;
}

// Rows of few different bytes, so that patterns match often: both cases of a letter, a byte above
// 127 with what would be its other case in Latin-1, blanks, and lone CRs inside a row; ends of
// every kind, runs of them, empty rows, and now and then a row longer than a backward search
// looks at in one go.
ROWS random_rows(DICE& dice) {
  static constexpr char BYTES[] = {'a', 'A', 'b', 'B', ' ', '\xe1', '\xc1', '\r', 'a', 'b'};
  static constexpr const char* ENDS[] = {"\n", "\r\n", "\r", "\r\r\n", "\r\r\r"};
  ROWS rows;
  const uint32_t count = dice.below(dice.one_in(4) ? 60 : 10);
  for (uint32_t i = 0; i <= count; ++i) {
    std::string text(dice.one_in(30) ? 5000 + dice.below(9000) : dice.below(12), ' ');
    for (char& byte : text) byte = dice.pick(BYTES);
    // A CR just before the line end would belong to the end.
    while (!text.empty() && text.back() == '\r') text.pop_back();
    rows.push_back(i == count ? text : text + dice.pick(ENDS));
  }
  return rows;
}

std::string random_pattern(DICE& dice, const ROWS& rows) {
  static constexpr char BYTES[] = {'a', 'A', 'b', 'B', ' ', '\xe1', '\xc1', '\r', '\n', 'x'};
  const std::string& row = rows[dice.below(static_cast<uint32_t>(rows.size()))];
  // Long ones too, which the search skips over the text with.
  const std::size_t length = 1 + dice.below(dice.one_in(3) ? 12 : 3);
  // Mostly a piece of the text, so that it is found.
  if (row.size() >= length && !dice.one_in(4)) {
    return row.substr(dice.below(static_cast<uint32_t>(row.size() - length + 1)), length);
  }
  std::string pattern(length, ' ');
  for (char& byte : pattern) byte = dice.pick(BYTES);
  return pattern;
}

TEST(find_next, gives_what_stepping_one_position_at_a_time_gives) {
  const SEEDS seeds = seeds_up_to(400);
  for (uint32_t seed = seeds.first; seed <= seeds.last; ++seed) {
    DICE dice(seed);
    BUFFER_WORLD world;
    // Rows read at once are searched in slices of a few bytes by several threads.
    world.context.processors = 1 + dice.below(4);
    world.context.search_slice = 1 + dice.below(40);
    TEST_BUFFER fast{world.context, static_cast<int32_t>(1 + dice.below(6))};
    TEST_BUFFER slow{world.context, fast.height};
    const ROWS rows = random_rows(dice);
    // Some of the fast buffer's rows are edited into place, so that each lies in pieces around
    // the gap where it was changed, as a row does after a replacement; the others lie one after
    // another as appended, and are read at once.
    for (const std::string& row : rows) {
      slow.rows.append_row(row);
      if (dice.one_in(2)) {
        fast.rows.append_row(row);
        continue;
      }
      const std::size_t visible = visible_part(row).size();
      const std::size_t cut = dice.below(static_cast<uint32_t>(visible) + 1);
      const std::size_t count = dice.below(static_cast<uint32_t>(visible - cut) + 1);
      fast.rows.append_row(row.substr(0, cut) + row.substr(cut + count));
      fast.rows.insert_bytes(fast.rows.size() - 1, static_cast<int32_t>(cut),
                             row.substr(cut, count));
    }
    for (int search = 0; search < 40; ++search) {
      const std::string pattern = random_pattern(dice, rows);
      const SEARCH_START first =
          dice.one_in(2) ? SEARCH_START::PAST_CURSOR : SEARCH_START::AT_CURSOR;
      const auto row = static_cast<int32_t>(dice.below(static_cast<uint32_t>(rows.size()) + 3));
      const CORD cursor{
          row, static_cast<int32_t>(dice.below(static_cast<uint32_t>(fast.row_length(row)) + 4))};
      const CORD origin{static_cast<int32_t>(dice.below(static_cast<uint32_t>(rows.size()))), 0};
      const STEP step = dice.one_in(2) ? STEP::FORWARD : STEP::BACK;
      const SAME_CHAR same = dice.one_in(2) ? SAME_CHAR::EXACT : SAME_CHAR::IGNORE_CASE;
      for (TEST_BUFFER* b : {&fast, &slow}) {
        b->cursor = cursor;
        b->origin = origin;
        b->step = step;
        b->same_char = same;
      }
      const bool found = fast.find_next(pattern, first);
      ASSERT_EQ(found, stepwise_find(slow, pattern, first))
          << "seed " << seed << " search " << search;
      ASSERT_EQ(fast.cursor, slow.cursor) << "seed " << seed << " search " << search;
      ASSERT_EQ(fast.origin, slow.origin) << "seed " << seed << " search " << search;
    }
  }
}

struct SEARCHES : ::testing::Test {
  BUFFER_WORLD world;
  TEST_BUFFER buffer{world.context};
};

struct SEARCH_CASE {
  std::string_view what;
  ROWS rows;
  CORD cursor;
  STEP step;
  SAME_CHAR same_char;
  ACTION action;
  std::string_view pattern;
  CORD expected;  // the cursor afterwards; the match, when found, starts there
  bool found;
};

TEST_F(SEARCHES, find_a_match_as_the_rule_says_and_select_it) {
  constexpr auto IGNORE = SAME_CHAR::IGNORE_CASE;
  constexpr auto EXACT = SAME_CHAR::EXACT;
  constexpr auto ON = STEP::FORWARD;
  constexpr auto BACK = STEP::BACK;
  const SEARCH_CASE cases[] = {
      {"a match at the cursor is found at once",
       {"xab"},
       {0, 1},
       ON,
       IGNORE,
       SEARCH,
       "ab",
       {0, 1},
       true},
      {"again goes on to the next match",
       {"xab ab"},
       {0, 1},
       ON,
       IGNORE,
       SEARCH_AGAIN,
       "ab",
       {0, 4},
       true},
      {"no wrap at the end", {"ab ab"}, {0, 3}, ON, IGNORE, SEARCH_AGAIN, "ab", {0, 3}, false},
      {"no wrap at the start", {"ab ab"}, {0, 0}, BACK, IGNORE, SEARCH_BACK, "b", {0, 0}, false},
      {"later rows, over empty ones",
       {"x\n", "\n", "\r\n", "yab"},
       {0, 0},
       ON,
       IGNORE,
       SEARCH,
       "ab",
       {3, 1},
       true},
      {"from virtual space below the text, back",
       {"ab\n", "x"},
       {7, 9},
       BACK,
       IGNORE,
       SEARCH_BACK,
       "ab",
       {0, 0},
       true},
      {"upper case found ignoring case", {"xAB"}, {0, 0}, ON, IGNORE, SEARCH, "ab", {0, 1}, true},
      {"lower case found ignoring case", {"xab"}, {0, 0}, ON, IGNORE, SEARCH, "AB", {0, 1}, true},
      {"only the exact case when exact", {"AB ab"}, {0, 0}, ON, EXACT, SEARCH, "ab", {0, 3}, true},
      {"bytes above 127 match only themselves",
       {"\xc1"},
       {0, 0},
       ON,
       IGNORE,
       SEARCH,
       "\xe1",
       {0, 0},
       false},
      {"a byte above 127 matches itself",
       {"x\xe1"},
       {0, 0},
       ON,
       IGNORE,
       SEARCH,
       "\xe1",
       {0, 1},
       true},
      {"never across two rows", {"xa\n", "b"}, {0, 0}, ON, IGNORE, SEARCH, "ab", {0, 0}, false},
      {"never into the line end", {"xa\r\n", ""}, {0, 0}, ON, IGNORE, SEARCH, "a\r", {0, 0}, false},
      {"a line end inside a row is text",
       {"a\rb\n", ""},
       {0, 0},
       ON,
       IGNORE,
       SEARCH,
       "a\rb",
       {0, 0},
       true},
      {"longer than every row", {"ab\n", "abc"}, {0, 0}, ON, IGNORE, SEARCH, "abcd", {0, 0}, false},
      {"back from inside a word, at the cursor first",
       {"ab ab"},
       {0, 3},
       BACK,
       IGNORE,
       SEARCH_BACK,
       "ab",
       {0, 3},
       true},
      {"back from inside a word, before the cursor",
       {"ab ab"},
       {0, 4},
       BACK,
       IGNORE,
       SEARCH_BACK,
       "ab",
       {0, 3},
       true},
      {"back again goes to the one before",
       {"ab ab"},
       {0, 3},
       BACK,
       IGNORE,
       SEARCH_AGAIN,
       "ab",
       {0, 0},
       true},
  };
  for (const SEARCH_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    buffer.fill({});
    for (const std::string& row : c.rows) buffer.rows.append_row(row);
    buffer.cursor = c.cursor;
    buffer.origin = {};
    buffer.mark_mode = NO_MARK;
    buffer.same_char = c.same_char;
    buffer.step = c.step;
    world.search.last_search = c.pattern;
    buffer.forget();
    buffer.press(c.action, 0, c.pattern);
    EXPECT_EQ(buffer.cursor, c.expected);
    if (c.found) {
      EXPECT_EQ(buffer.mark_mode, SHIFT_MARK);
      EXPECT_EQ(buffer.anchor, (CORD{c.expected.row, c.expected.col + int32_t(c.pattern.size())}));
      EXPECT_EQ(buffer.said,
                (std::vector<SAID>{{"searching...", false}, {"search complete", false}}));
    } else {
      EXPECT_EQ(buffer.mark_mode, NO_MARK);
      EXPECT_EQ(buffer.said,
                (std::vector<SAID>{{"searching...", false}, {"pattern not found", false}}));
    }
  }
}

TEST_F(SEARCHES, a_failed_search_again_keeps_the_cursor_and_the_selection) {
  buffer.fill({"ab xab"});
  buffer.press(SEARCH, 0, "ab");
  buffer.press(SEARCH_AGAIN);
  EXPECT_EQ(buffer.cursor, (CORD{0, 4}));
  buffer.press(SEARCH_AGAIN);
  EXPECT_EQ(buffer.last_said(), "pattern not found");
  EXPECT_EQ(buffer.cursor, (CORD{0, 4}));
  EXPECT_EQ(buffer.mark_mode, SHIFT_MARK);
  EXPECT_EQ(buffer.anchor, (CORD{0, 6}));
}

TEST_F(SEARCHES, typing_replaces_the_match) {
  buffer.fill({"one two"});
  buffer.press(SEARCH, 0, "TWO");
  buffer.type("2");
  EXPECT_EQ(buffer.lines(), (ROWS{"one 2"}));
}

TEST_F(SEARCHES, a_match_off_screen_is_centred_and_one_on_screen_moves_no_view) {
  buffer.fill({});
  for (int i = 0; i < 30; ++i) buffer.rows.append_row("row " + std::to_string(i) + "\n");
  buffer.rows.append_row("");
  buffer.press(SEARCH, 0, "row 3");
  EXPECT_EQ(buffer.origin, (CORD{0, 0}));
  buffer.press(SEARCH, 0, "row 20");
  // Five rows high: the match is on the middle one.
  EXPECT_EQ(buffer.cursor, (CORD{20, 0}));
  EXPECT_EQ(buffer.origin, (CORD{18, 0}));
  buffer.press(SEARCH_BACK, 0, "row 2");
  EXPECT_EQ(buffer.cursor, (CORD{20, 0}));
  EXPECT_EQ(buffer.origin, (CORD{18, 0}));
  buffer.press(SEARCH_AGAIN);
  EXPECT_EQ(buffer.cursor, (CORD{2, 0}));
  EXPECT_EQ(buffer.origin, (CORD{0, 0}));
}

TEST_F(SEARCHES, a_cancelled_pattern_does_nothing_and_an_empty_one_is_reported) {
  buffer.fill({"ab"});
  world.search.last_search = "ab";
  buffer.press(SEARCH_BACK, 0, CANCELLED);
  EXPECT_EQ(buffer.said, (std::vector<SAID>{}));
  EXPECT_EQ(buffer.step, STEP::FORWARD);
  EXPECT_EQ(world.search.last_search, "ab");
  buffer.press(SEARCH_BACK, 0, "");
  EXPECT_EQ(buffer.said, (std::vector<SAID>{{"no pattern specified", false}}));
  EXPECT_EQ(buffer.step, STEP::BACK);
  EXPECT_EQ(world.search.last_search, "");
}

TEST_F(SEARCHES, case_sensitivity_switches_and_a_selection_survives_it) {
  buffer.fill({"AB ab"});
  buffer.press(SEARCH, 0, "ab");
  EXPECT_EQ(buffer.cursor, (CORD{0, 0}));
  buffer.press(TOGGLE_CASE);
  EXPECT_EQ(buffer.last_said(), "case sensitivity on");
  EXPECT_EQ(buffer.mark_mode, SHIFT_MARK);
  buffer.press(SEARCH, 0, "ab");
  EXPECT_EQ(buffer.cursor, (CORD{0, 3}));
  buffer.press(TOGGLE_CASE);
  EXPECT_EQ(buffer.last_said(), "case sensitivity off");
  EXPECT_EQ(buffer.same_char, SAME_CHAR::IGNORE_CASE);
}

// The replace run as the main loop makes it: one call after another, the answer cleared before
// each, while the answers go on to the next occurrence.
struct RUN_RESULT {
  int replaced = 0;
  int calls = 0;
  char last_answer = 0;
};

RUN_RESULT replace_run(TEST_BUFFER& b, ACTION action, std::string_view pattern,
                       std::string_view replacement) {
  RUN_RESULT run;
  COMMAND command{action, 0, std::string(pattern), std::string(replacement), 0};
  do {
    command.answer = 0;
    run.replaced += b.handle(command, UNDO_MERGE::OWN_GROUP);
    ++run.calls;
  } while ((command.answer == 'y' || command.answer == 'n') &&
           b.context.search.replace_stop == REPLACE_STOP::NONE && run.calls < 100);
  run.last_answer = command.answer;
  return run;
}

struct REPLACE_CASE {
  std::string_view what;
  ROWS rows;
  CORD cursor;
  ACTION action;
  std::string_view pattern;
  std::string_view replacement;
  std::string_view answers;
  ROWS expected;
  int replaced;
  int questions;
  CORD expected_cursor;
};

TEST_F(SEARCHES, replace_as_answered) {
  const REPLACE_CASE cases[] = {
      {"g replaces every occurrence",
       {"aaaa"},
       {0, 0},
       REPLACE,
       "aa",
       "b",
       "g",
       {"bb"},
       2,
       1,
       {0, 2}},
      {"o replaces one and stops",
       {"aaaa"},
       {0, 0},
       REPLACE,
       "aa",
       "b",
       "o",
       {"baa"},
       1,
       1,
       {0, 0}},
      {"y, n and Escape in turn",
       {"ab ab ab"},
       {0, 0},
       REPLACE,
       "ab",
       "X",
       "yn\033",
       {"X ab ab"},
       1,
       3,
       {0, 5}},
      {"any other answer stops after moving on",
       {"ab ab"},
       {0, 0},
       REPLACE,
       "ab",
       "X",
       "q",
       {"ab ab"},
       0,
       1,
       {0, 2}},
      {"an empty replacement answered y deletes",
       {"ab ab"},
       {0, 0},
       REPLACE,
       "ab",
       "",
       "yy",
       {" "},
       2,
       2,
       {0, 1}},
      {"back with g to the start of the text",
       {"ab ab\n", "ab x"},
       {1, 9},
       REPLACE_BACK,
       "ab",
       "cd",
       "g",
       {"cd cd\n", "cd x"},
       3,
       1,
       {0, 0}},
      {"back with y each time",
       {"ab ab\n", "ab x"},
       {1, 9},
       REPLACE_BACK,
       "ab",
       "cd",
       "yyy",
       {"cd cd\n", "cd x"},
       3,
       3,
       {0, 0}},
      {"a replacement holding the pattern is not replaced again",
       {"a a"},
       {0, 0},
       REPLACE,
       "a",
       "aa",
       "g",
       {"aa aa"},
       2,
       1,
       {0, 5}},
      {"an empty replacement answered n moves on",
       {"a a a"},
       {0, 0},
       REPLACE,
       "a",
       "",
       "nnn",
       {"a a a"},
       0,
       3,
       {0, 5}},
      {"back, an empty replacement answered n moves on",
       {"a a a"},
       {0, 5},
       REPLACE_BACK,
       "a",
       "",
       "nnn",
       {"a a a"},
       0,
       3,
       {0, 0}},
      {"back, n steps one character back and offers an overlapping occurrence",
       {"aaaa"},
       {0, 4},
       REPLACE_BACK,
       "aa",
       "b",
       "nnn",
       {"aaaa"},
       0,
       3,
       {0, 0}},
      {"back, n at the start of the text ends the run",
       {"ab"},
       {0, 2},
       REPLACE_BACK,
       "ab",
       "X",
       "n",
       {"ab"},
       0,
       1,
       {0, 0}},
      {"back, y at the start of the text ends the run",
       {"ab"},
       {0, 2},
       REPLACE_BACK,
       "ab",
       "abab",
       "y",
       {"abab"},
       1,
       1,
       {0, 0}},
      {"nothing found asks nothing",
       {"xyz"},
       {0, 0},
       REPLACE,
       "ab",
       "X",
       "",
       {"xyz"},
       0,
       0,
       {0, 0}},
  };
  for (const REPLACE_CASE& c : cases) {
    SCOPED_TRACE(c.what);
    buffer.fill({});
    for (const std::string& row : c.rows) buffer.rows.append_row(row);
    buffer.cursor = c.cursor;
    buffer.answers = c.answers;
    buffer.forget();
    const RUN_RESULT run = replace_run(buffer, c.action, c.pattern, c.replacement);
    EXPECT_EQ(buffer.lines(), c.expected);
    EXPECT_EQ(run.replaced, c.replaced);
    EXPECT_EQ(buffer.asked.size(), static_cast<std::size_t>(c.questions));
    EXPECT_EQ(buffer.cursor, c.expected_cursor);
    EXPECT_EQ(buffer.answers, "");
    for (const std::string& question : buffer.asked) EXPECT_EQ(question, REPLACE_QUESTION);
  }
}

TEST_F(SEARCHES, the_occurrence_asked_about_is_drawn_selected_and_stays_so_after_escape) {
  buffer.fill({"one two"});
  buffer.answers = "\033";
  COMMAND command{REPLACE, 0, "two", "2", 0};
  EXPECT_EQ(buffer.handle(command, UNDO_MERGE::OWN_GROUP), 0);
  EXPECT_EQ(command.answer, 27);
  EXPECT_EQ(buffer.colors[0].substr(0, 8), "....###.");
  EXPECT_EQ(buffer.mark_mode, SHIFT_MARK);
  EXPECT_EQ(buffer.cursor, (CORD{0, 4}));
  EXPECT_EQ(buffer.anchor, (CORD{0, 7}));
  buffer.answers = "n";
  command.answer = 0;
  buffer.handle(command, UNDO_MERGE::OWN_GROUP);
  EXPECT_EQ(buffer.mark_mode, NO_MARK);
}

TEST_F(SEARCHES, backward_each_answer_steps_one_character_and_forward_n_the_pattern_length) {
  struct CASE {
    std::string_view what;
    std::string_view row;
    ACTION action;
    std::string_view answers;
    std::vector<int32_t> asked_at;
    ROWS expected;
  };
  const CASE cases[] = {
      {"back, n asks at every overlapping start",
       "xaaaa",
       REPLACE_BACK,
       "nnn",
       {3, 2, 1},
       {"xaaaa"}},
      {"back, y goes on before the replacement", "xaaaa", REPLACE_BACK, "yy", {3, 1}, {"xXX"}},
      {"back, n then y", "xaaaa", REPLACE_BACK, "ny", {3, 2}, {"xaXa"}},
      {"forward, n passes the whole occurrence", "aaaaa", REPLACE, "nn", {0, 2}, {"aaaaa"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    buffer.fill({c.row});
    buffer.cursor = {0, c.action == REPLACE ? 0 : static_cast<int32_t>(c.row.size())};
    buffer.answers = c.answers;
    buffer.forget();
    replace_run(buffer, c.action, "aa", "X");
    std::vector<int32_t> columns;
    for (const CORD& at : buffer.asked_at) columns.push_back(at.col);
    EXPECT_EQ(columns, c.asked_at);
    EXPECT_EQ(buffer.lines(), c.expected);
    EXPECT_EQ(buffer.answers, "");
  }
}

// Whatever answer ends the run, the screen shows the selection there is, also when an earlier
// search left the anchor where the question's selection ends.
TEST_F(SEARCHES, after_the_last_answer_the_screen_shows_the_selection_there_is) {
  struct CASE {
    std::string_view answers;
    std::string_view colors;
    ROWS expected;
  };
  const CASE cases[] = {
      {"n", "..........", {"one two"}}, {"\033", "....###...", {"one two"}},
      {"q", "..........", {"one two"}}, {"y", "..........", {"one 2"}},
      {"o", "..........", {"one 2"}},   {"g", "..........", {"one 2"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.answers)));
    buffer.fill({"one two"});
    buffer.cursor = {};
    buffer.mark_mode = NO_MARK;
    buffer.press(SEARCH, 0, "two");
    buffer.press(START_OF_FILE);
    buffer.answers = c.answers;
    replace_run(buffer, REPLACE, "two", "2");
    EXPECT_EQ(buffer.colors[0], c.colors);
    EXPECT_EQ(buffer.mark_mode == SHIFT_MARK, c.colors.find('#') != std::string_view::npos);
    EXPECT_EQ(buffer.lines(), c.expected);
  }
}

TEST_F(SEARCHES, a_cancelled_prompt_answers_escape_and_changes_nothing) {
  buffer.fill({"ab"});
  for (const auto& [pattern, replacement] :
       {std::pair{CANCELLED, CANCELLED}, std::pair{std::string_view("ab"), CANCELLED}}) {
    COMMAND command{REPLACE_BACK, 0, std::string(pattern), std::string(replacement), 0};
    EXPECT_EQ(buffer.handle(command, UNDO_MERGE::OWN_GROUP), 0);
    EXPECT_EQ(command.answer, 27);
    EXPECT_EQ(buffer.lines(), (ROWS{"ab"}));
    EXPECT_EQ(buffer.step, STEP::FORWARD);
    EXPECT_TRUE(buffer.asked.empty());
  }
}

TEST_F(SEARCHES, replace_again_repeats_the_last_replace_and_before_any_has_no_pattern) {
  buffer.fill({"ab ab ab"});
  COMMAND again{REPLACE_AGAIN};
  EXPECT_EQ(buffer.handle(again, UNDO_MERGE::OWN_GROUP), 0);
  EXPECT_EQ(again.answer, 0);
  EXPECT_EQ(buffer.last_said(), "no pattern specified");
  world.search.last_search = "b";
  buffer.answers = "y\033";
  replace_run(buffer, REPLACE, "ab", "X");
  EXPECT_EQ(buffer.lines(), (ROWS{"X ab ab"}));
  buffer.press(HOME);
  buffer.answers = "g";
  replace_run(buffer, REPLACE_AGAIN, "", "");
  EXPECT_EQ(buffer.lines(), (ROWS{"X X X"}));
  // A replace leaves the search pattern alone.
  EXPECT_EQ(world.search.last_search, "b");
  EXPECT_EQ(world.search.last_replace, "ab");
  EXPECT_EQ(world.search.last_replacement, "X");
}

TEST_F(SEARCHES, each_call_undoes_as_one_so_y_y_y_takes_three_undos_and_g_one) {
  for (const std::string_view answers : {"yyy", "g"}) {
    buffer.fill({"ab ab ab"});
    buffer.clear_undo();
    buffer.changes = 0;
    buffer.cursor = {};
    buffer.answers = answers;
    replace_run(buffer, REPLACE, "ab", "X");
    EXPECT_EQ(buffer.lines(), (ROWS{"X X X"}));
    if (answers == "yyy") {
      buffer.press(UNDO_CHANGE);
      EXPECT_EQ(buffer.lines(), (ROWS{"X X ab"}));
      buffer.press(UNDO_CHANGE);
      EXPECT_EQ(buffer.lines(), (ROWS{"X ab ab"}));
    }
    buffer.press(UNDO_CHANGE);
    EXPECT_EQ(buffer.lines(), (ROWS{"ab ab ab"}));
    EXPECT_EQ(buffer.changes, 0);
    buffer.press(UNDO_CHANGE);
    EXPECT_EQ(buffer.last_said(), "nothing to undo");
  }
}

TEST_F(SEARCHES, replace_back_with_g_over_long_rows_replaces_every_occurrence) {
  // Longer than a backward search looks at in one go, with occurrences on both sides of where
  // one look ends.
  std::string row;
  for (int i = 0; i < 3000; ++i) row += "xAb";
  buffer.fill({row + "\n", row});
  buffer.cursor = {1, static_cast<int32_t>(row.size())};
  buffer.answers = "g";
  const RUN_RESULT run = replace_run(buffer, REPLACE_BACK, "ab", "-");
  EXPECT_EQ(run.replaced, 6000);
  std::string replaced;
  for (int i = 0; i < 3000; ++i) replaced += "x-";
  EXPECT_EQ(buffer.lines(), (ROWS{replaced + "\n", replaced}));
}

// Replace g as a record for each deletion and each insertion makes it: what the replace command
// must make of the rows, the cursor and the change count, and what its undo must give back.
int replace_record_by_record(TEST_BUFFER& b, UNDO_GROUP& group, std::string_view pattern,
                             std::string_view replacement) {
  int count = 0;
  for (bool found = b.find_next(pattern, SEARCH_START::AT_CURSOR); found;
       found = b.find_next(pattern, SEARCH_START::AT_CURSOR)) {
    record<DELETE_COLS>(group, b, b.cursor.row, b.cursor.col, static_cast<int32_t>(pattern.size()));
    record<INSERT_COLS>(group, b, replacement, b.cursor.row, b.cursor.col);
    ++count;
    if (b.step == STEP::FORWARD) {
      b.cursor.col += static_cast<int32_t>(replacement.size());
    } else if (!b.step_back()) {
      break;
    }
  }
  return count;
}

std::size_t groups_holding_records(const BUFFER& b) {
  return static_cast<std::size_t>(std::count_if(b.undo_stack.begin(), b.undo_stack.end(),
                                                [](const UNDO_GROUP& g) { return !g.empty(); }));
}

// A replace g in `fast` and the same record by record in `slow`, both holding the same rows with
// the cursor at `from`: the rows, the cursor and the change count must be the same; then, when
// `undo` and something was replaced, one undo takes the replace back to the rows, cursor and
// undo groups before it.
void expect_replace_as_record_by_record(TEST_BUFFER& fast, TEST_BUFFER& slow,
                                        std::vector<UNDO_GROUP>& slow_groups, ACTION action,
                                        std::string_view pattern, std::string_view replacement,
                                        CORD from, bool undo) {
  for (TEST_BUFFER* b : {&fast, &slow}) {
    b->cursor = from;
    b->mark_mode = NO_MARK;
  }
  const ROWS before = fast.lines();
  const std::size_t groups = groups_holding_records(fast);
  const int32_t changes = fast.changes;
  fast.answers = "g";
  COMMAND command{action, 0, std::string(pattern), std::string(replacement), 0};
  const int replaced = fast.handle(command, UNDO_MERGE::OWN_GROUP);
  slow.step = action == REPLACE ? STEP::FORWARD : STEP::BACK;
  UNDO_GROUP& group = slow_groups.emplace_back();
  ASSERT_EQ(replaced, replace_record_by_record(slow, group, pattern, replacement));
  ASSERT_EQ(fast.lines(), slow.lines());
  ASSERT_EQ(fast.cursor, slow.cursor);
  ASSERT_EQ(fast.changes, slow.changes);
  if (!undo || replaced == 0) return;
  fast.press(UNDO_CHANGE);
  for (auto newest = group.rbegin(); newest != group.rend(); ++newest) (*newest)->undo();
  slow_groups.pop_back();
  ASSERT_EQ(fast.lines(), before);
  ASSERT_EQ(slow.lines(), before);
  ASSERT_EQ(fast.cursor, from);
  ASSERT_EQ(fast.changes, changes);
  ASSERT_EQ(groups_holding_records(fast), groups);
}

TEST(replace_g, over_many_kinds_of_rows_is_what_a_record_per_edit_made_and_undoes_whole) {
  std::string long_row;
  for (int i = 0; i < 6000; ++i) long_row += i % 3 == 0 ? "xAb" : "xab";
  const ROWS rows = {
      "ab\n",
      "ab\n",
      long_row + "\r\n",
      "ab ab ab\n",
      "\n",
      "at the end ab\r\r\n",
      // Deleting this one bares the CR before it: the replacement goes in after filler spaces.
      "a\rab\n",
      "aB in the middle of aB and Ab\n",
      "ab",
  };
  struct CASE {
    std::string_view what;
    ACTION action;
    std::string_view pattern;
    std::string_view replacement;
    SAME_CHAR same_char;
    CORD from;
  };
  const CASE cases[] = {
      {"longer, ignoring case", REPLACE, "ab", "thimble", SAME_CHAR::IGNORE_CASE, {0, 0}},
      {"shorter, exact", REPLACE, "ab", "-", SAME_CHAR::EXACT, {0, 0}},
      {"by nothing", REPLACE, "ab", "", SAME_CHAR::IGNORE_CASE, {0, 0}},
      {"from the middle of the long row", REPLACE, "ab", "AB", SAME_CHAR::IGNORE_CASE, {2, 9001}},
      {"back from the end", REPLACE_BACK, "ab", "xyz", SAME_CHAR::IGNORE_CASE, {8, 2}},
      {"back, by nothing", REPLACE_BACK, "ab", "", SAME_CHAR::EXACT, {8, 2}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    BUFFER_WORLD world;
    TEST_BUFFER fast{world.context};
    TEST_BUFFER slow{world.context};
    for (TEST_BUFFER* b : {&fast, &slow}) {
      b->fill({});
      for (const std::string& row : rows) b->rows.append_row(row);
      b->same_char = c.same_char;
    }
    std::vector<UNDO_GROUP> slow_groups;
    expect_replace_as_record_by_record(fast, slow, slow_groups, c.action, c.pattern, c.replacement,
                                       c.from, true);
  }
}

TEST(replace_g, gives_what_a_record_per_edit_gave_and_undoes_to_the_start) {
  const SEEDS seeds = seeds_up_to(150);
  for (uint32_t seed = seeds.first; seed <= seeds.last; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    DICE dice(seed);
    BUFFER_WORLD world;
    TEST_BUFFER fast{world.context};
    TEST_BUFFER slow{world.context};
    const ROWS rows = random_rows(dice);
    for (const std::string& row : rows) {
      fast.rows.append_row(row);
      slow.rows.append_row(row);
    }
    // Replaces one after another, some taken back at once, the rest at the end.
    std::vector<UNDO_GROUP> slow_groups;
    for (int replace = 0; replace < 8; ++replace) {
      const std::string pattern = random_pattern(dice, rows);
      static constexpr const char* REPLACEMENTS[] = {"", "x", "bA", "\xe1\xe1\xe1", "a\r"};
      const std::string_view replacement = dice.pick(REPLACEMENTS);
      const ACTION action = dice.one_in(2) ? REPLACE : REPLACE_BACK;
      const auto row = static_cast<int32_t>(dice.below(static_cast<uint32_t>(fast.rows.size())));
      const CORD from{
          row, static_cast<int32_t>(dice.below(static_cast<uint32_t>(fast.row_length(row)) + 1))};
      const SAME_CHAR same = dice.one_in(2) ? SAME_CHAR::EXACT : SAME_CHAR::IGNORE_CASE;
      fast.same_char = slow.same_char = same;
      expect_replace_as_record_by_record(fast, slow, slow_groups, action, pattern, replacement,
                                         from, dice.one_in(2));
      if (testing::Test::HasFatalFailure()) return;
    }
    while (fast.press(UNDO_CHANGE), fast.last_said() == "undone") {
    }
    for (auto newest = slow_groups.rbegin(); newest != slow_groups.rend(); ++newest) {
      for (auto record = newest->rbegin(); record != newest->rend(); ++record) (*record)->undo();
    }
    ASSERT_EQ(fast.lines(), rows);
    ASSERT_EQ(slow.lines(), rows);
    ASSERT_EQ(fast.changes, 0);
  }
}

// What the replacements of a replace held goes back to the system once they are undone, when it
// is much (else giving back costs more than it brings).
TEST(replace_g, gives_the_memory_back_after_its_undo_when_it_held_much) {
  for (const int occurrences : {10, 100'000}) {
    SCOPED_TRACE(occurrences);
    BUFFER_WORLD world;
    int given_back = 0;
    world.context.give_back_memory = [&given_back] { ++given_back; };
    TEST_BUFFER buffer{world.context};
    for (int i = 0; i < occurrences; ++i) buffer.rows.append_row("ab\n");
    buffer.rows.append_row("");
    buffer.answers = "g";
    EXPECT_EQ(buffer.press(REPLACE, 0, "ab", "xyz"), occurrences);
    EXPECT_EQ(given_back, 0);
    buffer.press(UNDO_CHANGE);
    EXPECT_EQ(buffer.changes, 0);
    // The record and the rows it edited each give theirs back, when they held much.
    EXPECT_EQ(given_back, occurrences > 10 ? 2 : 0);
  }
}

}  // namespace
}  // namespace tazel
