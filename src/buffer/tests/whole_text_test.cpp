// Text that arrives whole in a command's first text: a typed character of several bytes
// (INSERT_CHAR) and a terminal's paste (PASTE), each one edit and one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffer/tests/test_buffer.h"

namespace tazel {
namespace {

using ROWS = std::vector<std::string>;

struct WHOLE_TEXT : ::testing::Test {
  BUFFER_WORLD world;
  TEST_BUFFER buffer{world.context};

  void load(const ROWS& rows) {
    buffer.rows.clear();
    for (const std::string& row : rows) buffer.rows.append_row(row);
  }
  void type_character(std::string_view bytes) { buffer.press(INSERT_CHAR, bytes[0], bytes); }
  void paste(std::string_view text) { buffer.press(PASTE, 0, text); }
};

TEST_F(WHOLE_TEXT, a_typed_character_goes_in_whole_and_one_undo_takes_it_out) {
  struct CASE {
    const char* what;
    ROWS rows;
    CORD cursor;
    bool overwrite;
    std::string typed;
    ROWS expected;
  };
  const std::vector<CASE> cases = {
      {"at the end", {"caf"}, {0, 3}, false, "\xc3\xa9", {"caf\xc3\xa9"}},
      {"in the middle",
       {"ab"},
       {0, 1},
       false,
       "\xe2\x82\xac",
       {"a\xe2\x82\xac"
        "b"}},
      {"in virtual space", {"ab"}, {0, 4}, false, "\xc5\x82", {"ab  \xc5\x82"}},
      {"below the last row", {"ab"}, {1, 0}, false, "\xc5\x82", {"ab\r\n", "\xc5\x82"}},
      {"over as many bytes",
       {"abcdef"},
       {0, 1},
       true,
       "\xe2\x82\xac",
       {"a\xe2\x82\xac"
        "ef"}},
      {"over the end", {"abc"}, {0, 2}, true, "\xf0\x9f\x98\x80", {"ab\xf0\x9f\x98\x80"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.rows);
    buffer.cursor = c.cursor;
    buffer.insert_mode = !c.overwrite;
    type_character(c.typed);
    EXPECT_EQ(buffer.lines(), c.expected);
    EXPECT_EQ(buffer.cursor,
              (CORD{c.cursor.row, c.cursor.col + static_cast<int32_t>(c.typed.size())}));
    buffer.press(UNDO_CHANGE);
    EXPECT_EQ(buffer.lines(), c.rows);
    EXPECT_EQ(buffer.cursor, c.cursor);
  }
}

TEST_F(WHOLE_TEXT, a_typed_character_replaces_a_shift_selection_and_is_refused_too_far_out) {
  load({"abcd"});
  buffer.cursor = {0, 1};
  buffer.press(SHIFT_RIGHT);
  buffer.press(SHIFT_RIGHT);
  type_character("\xc3\xa9");
  EXPECT_EQ(buffer.lines(), (ROWS{"a\xc3\xa9"
                                  "d"}));
  EXPECT_EQ(buffer.cursor, (CORD{0, 3}));
  buffer.cursor = {0, BUFFER::max_filler + 10};
  buffer.forget();
  type_character("\xc3\xa9");
  EXPECT_EQ(buffer.lines(), (ROWS{"a\xc3\xa9"
                                  "d"}));
  EXPECT_EQ(buffer.said, (std::vector<SAID>{{"too far beyond the end of the line", true}}));
}

// Each line end of a paste, CR, LF or CR LF, becomes the buffer's own; indentation stays as it
// came, with none added; the editor's clipboard is not touched.
TEST_F(WHOLE_TEXT, a_paste_goes_in_as_characters_with_the_buffers_line_ends) {
  struct CASE {
    const char* what;
    std::string pasted;
    ROWS expected;
    CORD cursor;
  };
  const std::vector<CASE> cases = {
      {"one line", "one", {"  <one>"}, {0, 6}},
      {"every kind of line end",
       "one\rtwo\nthree\r\nfour",
       {"  <one\n", "two\n", "three\n", "four>"},
       {3, 4}},
      {"indented code, no indent added",
       "if (x) {\r  y();\r}\r",
       {"  <if (x) {\n", "  y();\n", "}\n", ">"},
       {3, 0}},
      {"empty lines", "\n\n", {"  <\n", "\n", ">"}, {2, 0}},
      {"LF then CR is two line ends", "a\n\rb", {"  <a\n", "\n", "b>"}, {2, 1}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    load({"  <>"});
    buffer.eol = "\n";
    buffer.cursor = {0, 3};
    buffer.forget();
    paste(c.pasted);
    EXPECT_EQ(buffer.lines(), c.expected);
    EXPECT_EQ(buffer.cursor, c.cursor);
    EXPECT_EQ(buffer.last_said(), "text inserted");
    EXPECT_TRUE(world.clipboard.pieces.empty());
    buffer.press(UNDO_CHANGE);
    EXPECT_EQ(buffer.lines(), (ROWS{"  <>"}));
    EXPECT_EQ(buffer.cursor, (CORD{0, 3}));
  }
}

TEST_F(WHOLE_TEXT, a_paste_replaces_a_shift_selection_and_inserts_in_overwrite_mode_too) {
  load({"abcd\r\n", "efgh"});
  buffer.cursor = {0, 1};
  buffer.press(SHIFT_DOWN);
  buffer.press(TOGGLE_INSERT);
  paste("X\rY");
  EXPECT_EQ(buffer.lines(), (ROWS{"aX\r\n", "Yfgh"}));
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.lines(), (ROWS{"abcd\r\n", "efgh"}));
}

// A paste of many lines in front of a long rest of the row: the rest moves once.
TEST_F(WHOLE_TEXT, a_paste_of_many_lines_is_one_insertion_and_one_undo_step) {
  const std::string rest(100000, 'r');
  load({"<" + rest});
  buffer.cursor = {0, 1};
  std::string pasted;
  for (int line = 0; line < 20000; ++line) pasted += "line " + std::to_string(line) + "\r";
  paste(pasted);
  ASSERT_EQ(buffer.rows.size(), 20001);
  EXPECT_EQ(buffer.lines()[0], "<line 0\r\n");
  EXPECT_EQ(buffer.lines()[19999], "line 19999\r\n");
  EXPECT_EQ(buffer.lines()[20000], rest);
  EXPECT_EQ(buffer.cursor, (CORD{20000, 0}));
  EXPECT_EQ(buffer.undo_stack.size(), 1u);
  buffer.press(UNDO_CHANGE);
  EXPECT_EQ(buffer.lines(), (ROWS{"<" + rest}));
}

}  // namespace
}  // namespace tazel
