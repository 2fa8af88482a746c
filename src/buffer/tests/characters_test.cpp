// Whole UTF-8 characters: under a UTF-8 console every command treats a valid sequence of 1 to 4
// bytes as one character, while invalid bytes and cut sequences stay single bytes; without UTF-8
// every byte is a character of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffer/characters.h"
#include "buffer/tests/test_buffer.h"

namespace tazel {
namespace {

using ROWS = std::vector<std::string>;

// a (1 byte), e acute (2), a CJK ideograph (3), an emoji (4), b: columns 0, 1, 3, 6 and 10.
constexpr const char* MIXED =
    "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80"
    "b";
// An invalid byte, a lead byte cut by an ASCII byte, a stray continuation byte, and a lead byte
// cut by the end of the row: six single bytes.
constexpr const char* BROKEN = "\xff\xe6\x97x\xa9\xf0";
// Two ideographs and x: columns 0, 3 and 6.
constexpr const char* WIDE = "\xe6\x97\xa5\xe6\x97\xa5x";

struct UNIT_CASE {
  const char* name;
  ROWS rows;
  CORD cursor;
  COMMAND command;
  ROWS after;
  CORD cursor_after;
  bool overwrite = false;
  ACTION mark = NO_MARK;
  CORD anchor{};
  CORD origin{};
};

COMMAND key(ACTION action) {
  return key_command(action);
}

COMMAND typed(std::string text) {
  return typed_command(INSERT_CHAR, 0, std::move(text));
}

COMMAND go_to(std::string line, std::string column) {
  COMMAND command = key_command(GOTO_LINE);
  command.text1 = std::move(line);
  command.text2 = std::move(column);
  return command;
}

struct CHARACTERS : ::testing::Test {
  CHARACTERS() { world.context.utf8_characters = true; }

  void run(const UNIT_CASE& c) {
    buffer.rows.clear();
    for (const std::string& row : c.rows) buffer.rows.append_row(row);
    buffer.clear_undo();
    buffer.insert_mode = !c.overwrite;
    buffer.mark_mode = c.mark;
    buffer.anchor = c.anchor;
    buffer.cursor = c.cursor;
    buffer.origin = c.origin;
    COMMAND command = c.command;
    buffer.handle(command, UNDO_MERGE::OWN_GROUP);
    EXPECT_EQ(buffer.lines(), c.after) << c.name;
    EXPECT_EQ(buffer.cursor, c.cursor_after) << c.name;
    buffer.press(UNDO_CHANGE);
    EXPECT_EQ(buffer.lines(), c.rows) << c.name << ": undo";
    EXPECT_EQ(buffer.cursor, c.cursor) << c.name << ": undo";
  }

  BUFFER_WORLD world;
  TEST_BUFFER buffer{world.context, 5, 40};
};

TEST_F(CHARACTERS, every_motion_and_edit_takes_a_whole_character_and_one_undo_takes_it_back) {
  const UNIT_CASE cases[] = {
      {"Right over 1 byte", {MIXED}, {0, 0}, key(RIGHT), {MIXED}, {0, 1}},
      {"Right over 2 bytes", {MIXED}, {0, 1}, key(RIGHT), {MIXED}, {0, 3}},
      {"Right over 3 bytes", {MIXED}, {0, 3}, key(RIGHT), {MIXED}, {0, 6}},
      {"Right over 4 bytes", {MIXED}, {0, 6}, key(RIGHT), {MIXED}, {0, 10}},
      {"Right past the end", {MIXED}, {0, 11}, key(RIGHT), {MIXED}, {0, 12}},
      {"Left over 4 bytes", {MIXED}, {0, 10}, key(LEFT), {MIXED}, {0, 6}},
      {"Left over 3 bytes", {MIXED}, {0, 6}, key(LEFT), {MIXED}, {0, 3}},
      {"Left over 2 bytes", {MIXED}, {0, 3}, key(LEFT), {MIXED}, {0, 1}},
      {"Shift+Right selects a whole character", {MIXED}, {0, 3}, key(SHIFT_RIGHT), {MIXED}, {0, 6}},
      {"scrolling right moves the cursor a whole character",
       {MIXED},
       {0, 3},
       key(SCROLL_RIGHT),
       {MIXED},
       {0, 6}},
      {"the left of the screen inside a character is the next one",
       {MIXED},
       {0, 10},
       key(LEFT_OF_SCREEN),
       {MIXED},
       {0, 6},
       false,
       NO_MARK,
       {},
       {0, 4}},
      {"Right over an invalid byte", {BROKEN}, {0, 0}, key(RIGHT), {BROKEN}, {0, 1}},
      {"Right over a lead byte cut by ASCII", {BROKEN}, {0, 1}, key(RIGHT), {BROKEN}, {0, 2}},
      {"Left over a stray continuation byte", {BROKEN}, {0, 5}, key(LEFT), {BROKEN}, {0, 4}},
      {"Left over a lead byte cut by the row's end", {BROKEN}, {0, 6}, key(LEFT), {BROKEN}, {0, 5}},
      {"Backspace after 4 bytes",
       {MIXED},
       {0, 10},
       key(BACKSPACE),
       {"a\xc3\xa9\xe6\x97\xa5"
        "b"},
       {0, 6}},
      {"Backspace after 3 bytes",
       {MIXED},
       {0, 6},
       key(BACKSPACE),
       {"a\xc3\xa9\xf0\x9f\x98\x80"
        "b"},
       {0, 3}},
      {"Backspace after 2 bytes",
       {MIXED},
       {0, 3},
       key(BACKSPACE),
       {"a\xe6\x97\xa5\xf0\x9f\x98\x80"
        "b"},
       {0, 1}},
      {"Backspace after a cut sequence takes one byte",
       {"x\xe6\x97"},
       {0, 3},
       key(BACKSPACE),
       {"x\xe6"},
       {0, 2}},
      {"Backspace in virtual space only moves", {MIXED}, {0, 13}, key(BACKSPACE), {MIXED}, {0, 12}},
      {"Delete 3 bytes",
       {MIXED},
       {0, 3},
       key(DELETE),
       {"a\xc3\xa9\xf0\x9f\x98\x80"
        "b"},
       {0, 3}},
      {"Delete 4 bytes",
       {MIXED},
       {0, 6},
       key(DELETE),
       {"a\xc3\xa9\xe6\x97\xa5"
        "b"},
       {0, 6}},
      {"Delete a stray continuation byte",
       {BROKEN},
       {0, 4},
       key(DELETE),
       {"\xff\xe6\x97x\xf0"},
       {0, 4}},
      {"Delete at the row's end joins rows, and the cursor goes to the character they make",
       {"\xe6\x97\r\n", "\xa5"},
       {0, 2},
       key(DELETE),
       {"\xe6\x97\xa5"},
       {0, 0}},
      {"overwrite 3 bytes with 1",
       {MIXED},
       {0, 3},
       typed("z"),
       {"a\xc3\xa9z\xf0\x9f\x98\x80"
        "b"},
       {0, 4},
       true},
      {"overwrite 1 byte with 2",
       {MIXED},
       {0, 0},
       typed("\xc3\xbc"),
       {"\xc3\xbc\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80"
        "b"},
       {0, 2},
       true},
      {"overwrite an invalid byte with 3",
       {BROKEN},
       {0, 0},
       typed("\xe6\x9c\xac"),
       {"\xe6\x9c\xac\xe6\x97x\xa9\xf0"},
       {0, 3},
       true},
      {"overwrite past the end fills",
       {"\xe6\x97\xa5"},
       {0, 4},
       typed("\xc3\xa9"),
       {"\xe6\x97\xa5 \xc3\xa9"},
       {0, 6},
       true},
      {"typing into virtual space fills up to the cursor",
       {WIDE},
       {0, 9},
       typed("\xc3\xa9"),
       {"\xe6\x97\xa5\xe6\x97\xa5x  \xc3\xa9"},
       {0, 11}},
      {"Down into the middle of a character lands on its first byte",
       {"abcd\r\n", WIDE},
       {0, 4},
       key(DOWN),
       {"abcd\r\n", WIDE},
       {1, 3}},
      {"Up into the middle of a character",
       {std::string(WIDE) + "\r\n", "abcd"},
       {1, 2},
       key(UP),
       {std::string(WIDE) + "\r\n", "abcd"},
       {0, 0}},
      {"Page Down into the middle of a character",
       {"abcd\r\n", "\r\n", "\r\n", "\r\n", "\r\n", WIDE},
       {0, 5},
       key(PAGE_DOWN),
       {"abcd\r\n", "\r\n", "\r\n", "\r\n", "\r\n", WIDE},
       {5, 3}},
      {"go to a column inside a character",
       {"x\r\n", WIDE},
       {0, 0},
       go_to("2", "5"),
       {"x\r\n", WIDE},
       {1, 3}},
      {"a column mark edge inside a character takes it whole on that row",
       {"abcdef\r\n",
        "a\xe6\x97\xa5"
        "ef"},
       {0, 2},
       key(CUT),
       {"abdef\r\n", "aef"},
       {0, 2},
       false,
       MARK_COLUMNS,
       {1, 2}},
      {"a character mark edge inside a character takes it whole",
       {MIXED},
       {0, 10},
       key(BACKSPACE),
       {"a\xc3\xa9"
        "b"},
       {0, 3},
       false,
       MARK,
       {0, 4}},
  };
  for (const UNIT_CASE& c : cases) run(c);
}

TEST_F(CHARACTERS, moves_by_rows_through_characters_keep_aiming_at_the_column_they_started_from) {
  buffer.rows.clear();
  for (const char* row :
       {"abcdefgh\r\n", "\xe6\x97\xa5\xe6\x97\xa5x\r\n", "abcdefgh\r\n", "abcdefgh"}) {
    buffer.rows.append_row(row);
  }
  buffer.cursor = {0, 4};
  buffer.press(DOWN);
  EXPECT_EQ(buffer.cursor, (CORD{1, 3}));
  buffer.press(DOWN);
  EXPECT_EQ(buffer.cursor, (CORD{2, 4}));
  buffer.press(UP);
  buffer.press(UP);
  EXPECT_EQ(buffer.cursor, (CORD{0, 4}));
  buffer.press(DOWN);
  buffer.press(RIGHT);
  buffer.press(DOWN);
  EXPECT_EQ(buffer.cursor, (CORD{2, 6})) << "another command ends the aim";
}

TEST_F(CHARACTERS, a_column_mark_copies_whole_characters_and_pastes_before_one_it_falls_inside) {
  buffer.fill({"abcdef\r\n",
               "a\xe6\x97\xa5"
               "ef\r\n",
               "xyz"});
  buffer.cursor = {0, 2};
  buffer.press(MARK_COLUMNS);
  // A cursor put inside a character goes to its first byte before the copy.
  buffer.cursor = {1, 2};
  buffer.press(COPY);
  EXPECT_EQ(world.clipboard.pieces, (ROWS{"bc\r\n", "\xe6\x97\xa5\r\n"}));
  buffer.cursor = {1, 5};
  buffer.press(PASTE);
  EXPECT_EQ(buffer.lines(), (ROWS{"abcdef\r\n",
                                  "a\xe6\x97\xa5"
                                  "ebcf\r\n",
                                  "xyz  \xe6\x97\xa5"}));
}

TEST_F(CHARACTERS, pasting_columns_goes_in_before_a_character_the_column_falls_inside) {
  buffer.fill({"ab\r\n", WIDE});
  world.clipboard.pieces = {"1\r\n", "2\r\n"};
  world.clipboard.kind = MARK_COLUMNS;
  world.system.contents = "1\r\n2\r\n";
  buffer.cursor = {0, 1};
  buffer.press(PASTE);
  EXPECT_EQ(buffer.lines(), (ROWS{"a1b\r\n", "2\xe6\x97\xa5\xe6\x97\xa5x"}));
}

TEST_F(CHARACTERS, word_motions_count_letters_of_every_script_and_stop_at_punctuation) {
  // x, space, "ete" with two e acutes, space, an em dash, space, two ideographs, an invalid
  // byte, then "ok".
  buffer.fill({"x \xc3\xa9t\xc3\xa9 \xe2\x80\x94 \xe6\x97\xa5\xe6\x9c\xac\xffok"});
  struct WORD_CASE {
    ACTION action;
    int32_t from;
    int32_t to;
  };
  for (const WORD_CASE& c :
       {WORD_CASE{NEXT_WORD, 0, 2}, WORD_CASE{NEXT_WORD, 2, 12}, WORD_CASE{NEXT_WORD, 12, 19},
        WORD_CASE{PREVIOUS_WORD, 19, 12}, WORD_CASE{PREVIOUS_WORD, 12, 2},
        WORD_CASE{PREVIOUS_WORD, 18, 12}, WORD_CASE{PREVIOUS_WORD, 5, 2}}) {
    buffer.cursor = {0, c.from};
    buffer.press(c.action);
    EXPECT_EQ(buffer.cursor, (CORD{0, c.to})) << action_name(c.action) << " from " << c.from;
  }
}

TEST_F(CHARACTERS, a_search_finds_only_whole_characters_and_searching_again_moves_on) {
  // An ideograph, a space, then its last two bytes as stray bytes, a space and the ideograph.
  buffer.fill({"\xe6\x97\xa5 \x97\xa5 \xe6\x97\xa5"});
  buffer.press(SEARCH, 0, "\x97\xa5");
  EXPECT_EQ(buffer.cursor, (CORD{0, 4}));
  buffer.press(SEARCH_AGAIN);
  EXPECT_EQ(buffer.last_said(), "pattern not found");
  buffer.cursor = {};
  buffer.press(SEARCH, 0, "\xe6\x97\xa5");
  EXPECT_EQ(buffer.cursor, (CORD{0, 0}));
  buffer.press(SEARCH_AGAIN);
  EXPECT_EQ(buffer.cursor, (CORD{0, 7}));
  buffer.answers = "g";
  buffer.cursor = {};
  EXPECT_EQ(buffer.press(REPLACE, 0, "\xa5", "!"), 1);
  EXPECT_EQ(buffer.lines(), (ROWS{"\xe6\x97\xa5 \x97! \xe6\x97\xa5"}));
}

TEST_F(CHARACTERS, without_utf8_every_byte_is_a_character_as_on_the_windows_console) {
  world.context.utf8_characters = false;
  const UNIT_CASE cases[] = {
      {"Right", {MIXED}, {0, 3}, key(RIGHT), {MIXED}, {0, 4}},
      {"Down keeps the column", {"abcd\r\n", WIDE}, {0, 4}, key(DOWN), {"abcd\r\n", WIDE}, {1, 4}},
      {"Backspace takes one byte",
       {MIXED},
       {0, 6},
       key(BACKSPACE),
       {"a\xc3\xa9\xe6\x97\xf0\x9f\x98\x80"
        "b"},
       {0, 5}},
      {"overwrite writes byte for byte",
       {MIXED},
       {0, 3},
       typed("\xc3\xbc"),
       {"a\xc3\xa9\xc3\xbc\xa5\xf0\x9f\x98\x80"
        "b"},
       {0, 5},
       true},
  };
  for (const UNIT_CASE& c : cases) run(c);
  buffer.fill({"\xc3\xa9t\xc3\xa9 x"});
  buffer.cursor = {};
  buffer.press(NEXT_WORD);
  EXPECT_EQ(buffer.cursor, (CORD{0, 2}));
}

TEST(utf8_characters, start_and_length_read_only_valid_sequences) {
  const std::string_view text = "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80\xff\xe6\x97x\xa9";
  const std::size_t starts[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 11, 12, 13, 14};
  const std::size_t lengths[] = {1, 2, 1, 3, 1, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1};
  for (std::size_t at = 0; at < text.size(); ++at) {
    EXPECT_EQ(utf8_start_of(text, at), starts[at]) << at;
    EXPECT_EQ(utf8_length_at(text, at), lengths[at]) << at;
  }
  // Overlong forms and surrogates are invalid bytes.
  EXPECT_EQ(utf8_start_of("\xc0\x80", 1), 1u);
  EXPECT_EQ(utf8_start_of("\xed\xa0\x80", 2), 2u);
}

TEST(utf8_characters, word_characters) {
  struct CASE {
    std::string_view text;
    bool word;
  };
  for (const CASE& c :
       {CASE{"\xc3\xa9", true}, CASE{"\xd0\x96", true}, CASE{"\xe6\x97\xa5", true},
        CASE{"\xf0\x9f\x98\x80", true}, CASE{"\xc2\xa0", false}, CASE{"\xc2\xab", false},
        CASE{"\xc3\x97", false}, CASE{"\xe2\x80\x94", false}, CASE{"\xe3\x80\x82", false},
        CASE{"\xef\xbb\xbf", false}, CASE{"\xe6\x97", false}, CASE{"\xff", false}, CASE{"-", false},
        CASE{"_", true}}) {
    for (std::size_t at = 0; at < c.text.size(); ++at) {
      EXPECT_EQ(is_utf8_word_byte(c.text, at), c.word) << testing::PrintToString(c.text) << at;
    }
  }
}

}  // namespace
}  // namespace tazel
