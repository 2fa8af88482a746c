// Long random command sequences on random buffers: the rows keep their rules after every
// command, every undo gives back exactly the state before the command it takes back, and undoing
// everything gives back the starting rows with no change counted. Every other seed edits UTF-8
// characters as units: no command then splits a character or leaves the cursor inside one. Set
// TAZEL_SEED to rerun one seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "buffer/bytes.h"
#include "buffer/tests/dice.h"
#include "buffer/tests/test_buffer.h"
#include "platform/utf8_read.h"

namespace tazel {
namespace {

using ROWS = std::vector<std::string>;

char random_byte(DICE& dice) {
  static constexpr char OFTEN[] = {'a',  'b',  'x',    ' ',    ' ',    '\t',   '\r',
                                   '\n', '\0', '\xff', '{',    '}',    '.',    '_',
                                   '-',  ';',  '\xc3', '\xa9', '\xe6', '\x97', '\xf0'};
  return dice.one_in(4) ? static_cast<char>(dice.below(256)) : dice.pick(OFTEN);
}

// Whole UTF-8 characters of 2, 3 and 4 bytes (a letter, an ideograph, punctuation, an emoji),
// and sequences cut short.
std::string random_character(DICE& dice) {
  static constexpr const char* CHARACTERS[] = {"\xc3\xa9",         "\xe6\x97\xa5", "\xe2\x80\x94",
                                               "\xf0\x9f\x98\x80", "\xe6\x97",     "\xf0\x9f\x98"};
  return dice.pick(CHARACTERS);
}

// Row text without line ends, as a file holds it.
std::string random_text(DICE& dice) {
  std::string text;
  for (uint32_t n = dice.below(12); n > 0; --n) {
    if (dice.one_in(4)) {
      text += random_character(dice);
      continue;
    }
    char byte = random_byte(dice);
    text += byte == '\r' || byte == '\n' ? 'z' : byte;
  }
  return text;
}

ROWS random_rows(DICE& dice) {
  static constexpr const char* ENDS[] = {"\r\n", "\n", "\r", "\r\r\n", "\r\r\r"};
  ROWS rows;
  const uint32_t count = dice.below(9);
  for (uint32_t i = 0; i < count; ++i) rows.push_back(random_text(dice) + dice.pick(ENDS));
  if (!rows.empty()) rows.push_back(dice.one_in(3) ? std::string() : random_text(dice));
  return rows;
}

// What must hold after every command; empty when all of it does.
std::string broken_rule(const TEST_BUFFER& buffer) {
  const ROWS rows = buffer.lines();
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    if (rows[i].empty() || (rows[i].back() != '\r' && rows[i].back() != '\n')) {
      return "row " + std::to_string(i) + " has no line end";
    }
  }
  if (!rows.empty() && !rows.back().empty() &&
      (rows.back().back() == '\r' || rows.back().back() == '\n')) {
    return "the last row ends in a line end";
  }
  if (buffer.cursor.row < 0 || buffer.cursor.col < 0) return "negative cursor";
  if (buffer.origin.row < 0 || buffer.origin.col < 0) return "negative origin";
  return {};
}

using BYTE_COUNTS = std::array<int64_t, 256>;

// How many times each byte stands outside a valid UTF-8 character (only bytes of 128 or more
// can).
BYTE_COUNTS stray_bytes(const ROWS& rows) {
  BYTE_COUNTS counts{};
  for (const std::string_view row : rows) {
    for (std::size_t at = 0; at < row.size();) {
      const UTF8_READ read = read_utf8(row.substr(at));
      if (read.kind == UTF8_READ::CHARACTER) {
        at += read.length;
      } else {
        ++counts[static_cast<uint8_t>(row[at++])];
      }
    }
  }
  return counts;
}

// Whether a column lies after the first byte of a valid UTF-8 character of the row.
bool inside_character(std::string_view row, int32_t col) {
  for (std::size_t at = 0; at < row.size() && at < static_cast<std::size_t>(col);) {
    const UTF8_READ read = read_utf8(row.substr(at));
    at += read.kind == UTF8_READ::CHARACTER ? read.length : 1;
    if (at > static_cast<std::size_t>(col)) return true;
  }
  return false;
}

// The bytes a command may bring into the text before it runs: what it types or pastes.
std::string typed_or_pasted(const COMMAND& step, const BUFFER_WORLD& world) {
  if (step.action == INSERT_CHAR) {
    return step.text1 == CANCELLED ? std::string(1, step.ch) : step.text1;
  }
  if (step.action != PASTE) return {};
  return joined(world.clipboard.pieces) + world.system.contents.value_or("");
}

// A character split by a command shows as its bytes standing alone where they did not before,
// more of them than the command brought in; empty when there is none.
std::string split_character(const ROWS& before, const ROWS& after, const std::string& brought) {
  const BYTE_COUNTS old = stray_bytes(before);
  const BYTE_COUNTS now = stray_bytes(after);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const auto given = std::count(brought.begin(), brought.end(), static_cast<char>(byte));
    if (now[byte] > old[byte] + given) return "split a character at a byte " + std::to_string(byte);
  }
  return {};
}

struct STATE {
  ROWS rows;
  CORD cursor;
  CORD origin;
  CORD anchor;
  ACTION mark_mode;
  friend bool operator==(const STATE&, const STATE&) = default;
};

STATE state_of(const TEST_BUFFER& buffer) {
  return {buffer.lines(), buffer.cursor, buffer.origin, buffer.anchor, buffer.mark_mode};
}

std::string number_text(DICE& dice) {
  static constexpr const char* FAR[] = {"2000000000", "99999999999", "16778000", "-3", "x"};
  if (dice.one_in(5)) return dice.pick(FAR);
  return std::to_string(dice.below(30));
}

// A search or a replace with a short pattern, the replace answered beforehand as a recorded
// macro step is.
COMMAND random_search(DICE& dice) {
  static constexpr ACTION SEARCHES[] = {SEARCH,  SEARCH_BACK,  SEARCH_AGAIN,
                                        REPLACE, REPLACE_BACK, REPLACE_AGAIN};
  static constexpr char PATTERN_BYTES[] = {'a', 'b', 'A', ' ', '\xff', '\xa9', '\x97'};
  static constexpr char ANSWERS[] = {'y', 'n', 'g', 'o', 27, 0};
  std::string pattern(1 + dice.below(2), ' ');
  for (char& byte : pattern) byte = dice.pick(PATTERN_BYTES);
  if (dice.one_in(4)) pattern = random_character(dice);
  return {dice.pick(SEARCHES), 0, pattern, random_text(dice), dice.pick(ANSWERS)};
}

COMMAND random_step(DICE& dice) {
  static constexpr ACTION MOVES[] = {UP,
                                     DOWN,
                                     LEFT,
                                     RIGHT,
                                     HOME,
                                     END,
                                     END_END,
                                     END_OF_FILE,
                                     HOME_HOME,
                                     HOME_HOME_HOME,
                                     START_OF_FILE,
                                     BOTTOM_OF_SCREEN,
                                     LEFT_OF_SCREEN,
                                     RIGHT_OF_SCREEN,
                                     PAGE_DOWN,
                                     PAGE_UP,
                                     NEXT_WORD,
                                     PREVIOUS_WORD,
                                     SCROLL_DOWN,
                                     SCROLL_UP,
                                     SCROLL_LEFT,
                                     SCROLL_RIGHT,
                                     CENTER_LINE,
                                     LINE_TO_BOTTOM,
                                     LINE_TO_TOP,
                                     SHIFT_END,
                                     SHIFT_DOWN,
                                     SHIFT_HOME,
                                     SHIFT_LEFT,
                                     SHIFT_PAGE_DOWN,
                                     SHIFT_PAGE_UP,
                                     SHIFT_RIGHT,
                                     SHIFT_UP};
  static constexpr ACTION EDITS[] = {
      BACKSPACE,     DELETE, DELETE_TO_EOL, DELETE_LINE, ENTER,  OPEN_LINE,  TABS_TO_SPACES,
      TOGGLE_INSERT, MARK,   MARK_COLUMNS,  MARK_LINES,  ESCAPE, SELECT_ALL, COPY,
      CUT,           PASTE,  UNDO_CHANGE,   UNDO_CHANGE, NONE,   TOGGLE_CASE};
  switch (dice.below(11)) {
    case 0:
    case 1:
      return {INSERT_CHAR, random_byte(dice)};
    case 2:
      // A character that a terminal types whole.
      return typed_command(INSERT_CHAR, 0, random_character(dice));
    case 3:
    case 4:
    case 5:
      return {dice.pick(MOVES)};
    case 6:
      return {GOTO_LINE, 0, number_text(dice), dice.one_in(3) ? "\033" : number_text(dice)};
    case 7:
      return random_search(dice);
    default:
      return {dice.pick(EDITS)};
  }
}

std::string describe(const COMMAND& step) {
  std::string text(action_name(step.action));
  if (step.action == INSERT_CHAR) text.append(" ").append(std::to_string(uint8_t(step.ch)));
  if (step.action == GOTO_LINE || step.text1 != CANCELLED) {
    text.append(" \"").append(step.text1).append("\" \"").append(step.text2).append("\"");
  }
  if (step.answer != 0) text.append(" answer ").append(std::to_string(uint8_t(step.answer)));
  return text;
}

// One seed's run; false after the first failure, which the expectations have reported.
bool run_seed(uint32_t seed, int steps) {
  DICE dice(seed);
  BUFFER_WORLD world;
  const bool utf8 = seed % 2 == 0;
  world.context.utf8_characters = utf8;
  TEST_BUFFER buffer{world.context, static_cast<int32_t>(2 + dice.below(6)),
                     static_cast<int32_t>(3 + dice.below(15)),
                     static_cast<int32_t>(1 + dice.below(10))};
  buffer.eol = dice.one_in(2) ? "\r\n" : "\n";
  const ROWS start = random_rows(dice);
  for (const std::string& row : start) buffer.rows.append_row(row);

  // The state before each command that is still on the undo stack, newest last.
  std::vector<STATE> before;
  std::vector<std::string> log;
  const auto failed = [&](const std::string& what) {
    std::string recent;
    for (std::size_t i = log.size() > 12 ? log.size() - 12 : 0; i < log.size(); ++i) {
      recent += "\n  " + log[i];
    }
    ADD_FAILURE() << "seed " << seed << " after " << log.size() << " commands: " << what
                  << "\nlast commands:" << recent;
    return false;
  };

  for (int i = 0; i < steps; ++i) {
    if (dice.one_in(40)) {
      world.system.contents = random_text(dice) + "\r\n" + random_text(dice);
    }
    COMMAND step = random_step(dice);
    log.push_back(describe(step));
    const STATE old = state_of(buffer);
    const std::size_t groups = buffer.undo_stack.size();
    const std::size_t newest = groups == 0 ? 0 : buffer.undo_stack.back().size();
    std::string brought = typed_or_pasted(step, world);
    const int replaced = buffer.handle(step, UNDO_MERGE::OWN_GROUP);
    if (const std::string broken = broken_rule(buffer); !broken.empty()) return failed(broken);
    if (utf8 && step.action != UNDO_CHANGE) {
      for (int i = 0; i < replaced; ++i) brought += world.search.last_replacement;
      const std::string split = split_character(old.rows, buffer.lines(), brought);
      if (!split.empty()) return failed(split);
      const CORD at = buffer.cursor;
      if (at.row < buffer.rows.size() &&
          inside_character(visible_part(buffer.rows[at.row]), at.col))
        return failed("the cursor is inside a character");
    }

    if (step.action == UNDO_CHANGE) {
      if (before.empty()) {
        if (buffer.last_said() != "nothing to undo") return failed("undid more than was done");
        continue;
      }
      if (state_of(buffer) != before.back()) return failed("undo did not restore the state");
      before.pop_back();
      continue;
    }
    const bool recorded = buffer.undo_stack.size() > groups
                              ? !buffer.undo_stack.back().empty()
                              : buffer.undo_stack.back().size() > newest;
    if (recorded) before.push_back(old);
  }

  while (!before.empty()) {
    buffer.press(UNDO_CHANGE);
    before.pop_back();
  }
  if (buffer.lines() != start) return failed("undoing everything did not restore the rows");
  if (buffer.changes != 0) return failed("changes is " + std::to_string(buffer.changes));
  buffer.press(UNDO_CHANGE);
  if (buffer.last_said() != "nothing to undo") return failed("undo history left over");
  return true;
}

TEST(random_edits, keep_the_rows_sound_and_undo_back_to_the_start) {
  if (const char* seed = std::getenv("TAZEL_SEED")) {
    run_seed(static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)), 1500);
    return;
  }
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    if (!run_seed(seed, 600)) break;
  }
}

}  // namespace
}  // namespace tazel
