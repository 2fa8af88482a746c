// Finding a pattern in a buffer's rows, and the search and replace commands built on it.
#include "buffer/search.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "buffer/bytes.h"
#include "buffer/limits.h"
#include "buffer/text_scan.h"
#include "buffer/undo.h"

namespace tazel {

namespace {

constexpr std::size_t NOT_FOUND = std::string_view::npos;
// A backward search looks at this many starts at a time, searching each window forward, so that
// finding the previous match costs about the distance to it rather than the whole row before it.
constexpr std::size_t BACKWARD_WINDOW = 4096;
constexpr int32_t FIRST_RUN_ROWS = 64;

// A pattern as the text of one row is searched for: the library's byte search finds where a
// match may start (at either case of a letter when case is ignored), and only there is the rest
// of the pattern compared. A match lies wholly inside the text it is looked for in.
class PATTERN {
 public:
  PATTERN(std::string_view pattern, SAME_CHAR same_char)
      : pattern_(pattern), ignore_case_(same_char == SAME_CHAR::IGNORE_CASE) {
    if (ignore_case_) pattern_ = lower_case(pattern_);
    first_[0] = first_[1] = pattern_[0];
    if (ignore_case_ && first_[0] >= 'a' && first_[0] <= 'z') {
      first_[1] = static_cast<char>(first_[0] - 'a' + 'A');
    }
    if (pattern_.find_first_of("\r\n") == std::string::npos) scan_.emplace(pattern_, ignore_case_);
  }

  std::size_t size() const { return pattern_.size(); }
  // Rows that lie one after another are searched at once for a pattern without a line-end byte:
  // no match of it reaches past a row's visible text.
  const TEXT_SCAN* scan() const { return scan_ ? &*scan_ : nullptr; }

  // The first match starting at from or after it.
  std::size_t first_in(std::string_view text, std::size_t from) const {
    std::size_t found = NOT_FOUND;
    each_start(text, from, [&](std::size_t at) {
      if (!matches_at(text, at)) return false;
      found = at;
      return true;
    });
    return found;
  }

  // The last match starting at upto or before it.
  std::size_t last_in(std::string_view text, std::size_t upto) const {
    if (text.size() < size()) return NOT_FOUND;
    std::size_t high = std::min(upto, text.size() - size());
    while (true) {
      const std::size_t low = high >= BACKWARD_WINDOW ? high - (BACKWARD_WINDOW - 1) : 0;
      const std::string_view window = text.substr(low, high - low + size());
      std::size_t found = NOT_FOUND;
      each_start(window, 0, [&](std::size_t at) {
        if (matches_at(window, at)) found = at;
        return false;
      });
      if (found != NOT_FOUND) return low + found;
      if (low == 0) return NOT_FOUND;
      high = low - 1;
    }
  }

 private:
  // Calls visit, in order, with each position from `from` on at which a match could start and
  // still end inside the text, until visit returns true. The other case of a letter is looked
  // for only up to the next place of the first, so that a search that finds its match early
  // never reads the rest of a long row (a replace over one searches it once per occurrence),
  // and no stretch of the text is read twice for the same byte.
  template <typename VISIT>
  void each_start(std::string_view text, std::size_t from, VISIT visit) const {
    if (text.size() < size()) return;
    const std::string_view starts = text.substr(0, text.size() - size() + 1);
    std::size_t next = starts.find(first_[0], from);
    for (std::size_t low = from;;) {
      if (next != NOT_FOUND && next < low) next = starts.find(first_[0], low);
      std::size_t at = next;
      if (first_[1] != first_[0] && low < starts.size()) {
        const std::size_t other =
            starts.substr(0, std::min(next, starts.size())).find(first_[1], low);
        if (other != NOT_FOUND) at = other;
      }
      if (at == NOT_FOUND || visit(at)) return;
      low = at + 1;
    }
  }

  bool matches_at(std::string_view text, std::size_t at) const {
    const std::string_view candidate = text.substr(at, size());
    if (!ignore_case_) return candidate == pattern_;
    return std::equal(candidate.begin() + 1, candidate.end(), pattern_.begin() + 1,
                      [](char byte, char wanted) { return lower_case(byte) == wanted; });
  }

  // Folded to lower case when case is ignored.
  std::string pattern_;
  bool ignore_case_;
  std::optional<TEXT_SCAN> scan_;
  // The bytes a match can start with: one, or a letter's two cases.
  char first_[2];
};

// A row's visible text where the store holds it: an edited row in pieces, where it was loaded
// and on either side of the gaps where its parts were last changed. It is searched there, never
// joined: a replace over a long row changes it again and again, and joining it for every search
// moved half the row each time.
struct ROW_TEXT {
  ROW_TEXT(const ROW_STORE& rows, int32_t row) {
    std::size_t left = rows.visible_size(row);
    std::size_t at = 0;
    for (std::string_view piece : rows.pieces(row)) {
      piece = piece.substr(0, std::min(piece.size(), left));
      left -= piece.size();
      if (piece.empty()) continue;
      add({piece, at});
      at += piece.size();
    }
    size = at;
  }

  struct PIECE {
    std::string_view bytes;
    std::size_t start = 0;
  };
  std::size_t count() const { return count_; }
  std::string_view part(std::size_t index) const { return pieces()[index].bytes; }
  std::size_t start_of(std::size_t index) const { return pieces()[index].start; }
  std::size_t end_of(std::size_t index) const { return start_of(index) + part(index).size(); }

  // Up to `length` bytes from `from` on, across the pieces: where a match across the end of a
  // piece can lie.
  std::string window(std::size_t from, std::size_t length) const {
    std::string bytes;
    for (std::size_t index = 0; index < count_ && bytes.size() < length; ++index) {
      if (end_of(index) <= from) continue;
      const std::size_t skip = from > start_of(index) ? from - start_of(index) : 0;
      bytes.append(part(index).substr(skip, length - bytes.size()));
    }
    return bytes;
  }

  std::size_t size = 0;

 private:
  // Most rows have a few pieces: those are kept without a block of their own, which a replace
  // over a long row would allocate at every occurrence.
  static constexpr std::size_t FEW = 8;
  const PIECE* pieces() const { return count_ <= FEW ? few_.data() : many_.data(); }
  void add(PIECE piece) {
    if (count_ < FEW) {
      few_[count_++] = piece;
      return;
    }
    if (count_ == FEW) many_.assign(few_.begin(), few_.end());
    many_.push_back(piece);
    ++count_;
  }

  std::array<PIECE, FEW> few_;
  std::vector<PIECE> many_;
  std::size_t count_ = 0;
};

// Piece by piece: the matches inside a piece start before those across its end, which start
// before those of the next piece.
std::size_t first_in_row(const PATTERN& pattern, const ROW_TEXT& text, std::size_t from) {
  const std::size_t reach = pattern.size() - 1;
  for (std::size_t part = 0; part < text.count(); ++part) {
    const std::size_t start = text.start_of(part);
    const std::size_t end = text.end_of(part);
    if (from >= end) continue;
    const std::size_t skip = from > start ? from - start : 0;
    std::size_t at = pattern.first_in(text.part(part), skip);
    if (at != NOT_FOUND) return start + at;
    if (reach == 0 || end == text.size) continue;
    const std::size_t window_start = std::max(start, end - std::min(end, reach));
    const std::string window = text.window(window_start, end - window_start + reach);
    at = pattern.first_in(window, from > window_start ? from - window_start : 0);
    if (at != NOT_FOUND && window_start + at < end) return window_start + at;
  }
  return NOT_FOUND;
}

std::size_t last_in_row(const PATTERN& pattern, const ROW_TEXT& text, std::size_t upto) {
  const std::size_t reach = pattern.size() - 1;
  for (std::size_t part = text.count(); part-- > 0;) {
    const std::size_t start = text.start_of(part);
    const std::size_t end = text.end_of(part);
    if (upto < start) continue;
    if (reach > 0 && end < text.size) {
      const std::size_t window_start = std::max(start, end - std::min(end, reach));
      if (upto >= window_start) {
        const std::string window = text.window(window_start, end - window_start + reach);
        const std::size_t at = pattern.last_in(window, std::min(upto, end - 1) - window_start);
        if (at != NOT_FOUND) return window_start + at;
      }
    }
    const std::size_t at = pattern.last_in(text.part(part), upto - start);
    if (at != NOT_FOUND) return start + at;
  }
  return NOT_FOUND;
}

// The first match at or after the cursor, or after it when advance_first. A row too short to
// hold the pattern, even with its line end, is passed over without finding where its text ends.
std::optional<CORD> match_forward(const BUFFER& buffer, const PATTERN& pattern, CORD from,
                                  bool advance_first) {
  const ROW_STORE& rows = buffer.rows;
  std::size_t start = static_cast<std::size_t>(from.col) + (advance_first ? 1 : 0);
  // Runs grow from a few rows, so that a match near the cursor (as for each occurrence of a
  // replace) is found without looking far ahead for where the rows read at once end.
  int32_t run_rows = FIRST_RUN_ROWS;
  for (int32_t row = from.row; row < rows.size(); start = 0) {
    // The cursor's row on its own: its column may lie past its text.
    if (row > from.row && pattern.scan()) {
      const ROW_STORE::RUN run = rows.run_from(row, run_rows);
      run_rows = static_cast<int32_t>(std::min<int64_t>(int64_t{run_rows} * 2, INT32_MAX));
      if (run.end > row) {
        const std::size_t at = pattern.scan()->first_in(run.bytes, 0, buffer.context.processors,
                                                        buffer.context.search_slice);
        if (at != NOT_FOUND) {
          const auto [match_row, col] = rows.place_in_run(row, run.end, at);
          return CORD{match_row, to_int32(col)};
        }
        row = run.end;
        continue;
      }
    }
    if (rows.row_size(row) >= pattern.size()) {
      const std::size_t at = first_in_row(pattern, ROW_TEXT(rows, row), start);
      if (at != NOT_FOUND) return CORD{row, to_int32(at)};
    }
    ++row;
  }
  return std::nullopt;
}

// The last match at or before the cursor, or before it when advance_first. Below the last row
// there is no text: the search starts at the end of the last row.
std::optional<CORD> match_backward(const BUFFER& buffer, const PATTERN& pattern, CORD from,
                                   bool advance_first) {
  const ROW_STORE& rows = buffer.rows;
  if (rows.empty()) return std::nullopt;
  constexpr int64_t ROW_END = std::numeric_limits<int64_t>::max();
  int32_t row = from.row;
  int64_t upto = int64_t{from.col} - (advance_first ? 1 : 0);
  if (row >= rows.size()) {
    row = rows.size() - 1;
    upto = ROW_END;
  }
  const int32_t first_row = row;
  int32_t run_rows = FIRST_RUN_ROWS;
  for (;; --row, upto = ROW_END) {
    // Above the cursor's row, rows that lie one after another are read at once, as forward.
    if (row < first_row && pattern.scan()) {
      const ROW_STORE::RUN run = rows.run_to(row, run_rows);
      run_rows = static_cast<int32_t>(std::min<int64_t>(int64_t{run_rows} * 2, INT32_MAX));
      if (run.begin <= row) {
        const std::size_t at = pattern.scan()->last_in(run.bytes, buffer.context.processors,
                                                       buffer.context.search_slice);
        if (at != NOT_FOUND) {
          const auto [match_row, col] = rows.place_in_run(run.begin, run.end, at);
          return CORD{match_row, to_int32(col)};
        }
        if (run.begin == 0) return std::nullopt;
        row = run.begin;
        continue;
      }
    }
    if (upto >= 0 && rows.row_size(row) >= pattern.size()) {
      const std::size_t at =
          last_in_row(pattern, ROW_TEXT(rows, row), static_cast<std::size_t>(upto));
      if (at != NOT_FOUND) return CORD{row, to_int32(at)};
    }
    if (row == 0) return std::nullopt;
  }
}

void say(BUFFER& buffer, std::string_view text) {
  buffer.message(text, MESSAGE_KIND::NORMAL);
}

// Selects the match the cursor stands on: Shift-selected from its end back to the cursor.
void select_match(BUFFER& buffer, std::size_t length) {
  buffer.mark_mode = SHIFT_MARK;
  buffer.anchor = {buffer.cursor.row,
                   saturate(int64_t{buffer.cursor.col} + static_cast<int64_t>(length))};
}

bool is_replacing(char answer) {
  return answer == 'y' || answer == 'g' || answer == 'o';
}

// Where the next occurrence is looked for after an answer that goes on. Forward: past the
// replacement, or past the occurrence when it was left, so that an occurrence left in place is
// never asked about again, also with an empty replacement. Backward: one character back, so
// that an occurrence overlapping the one just answered is offered too; every step moves, and
// false means nothing is left before it.
bool move_on(BUFFER& buffer, bool replaced, std::size_t pattern_length,
             std::size_t replacement_length) {
  if (buffer.step == STEP::BACK) return buffer.step_back();
  const std::size_t passed = replaced ? replacement_length : pattern_length;
  buffer.cursor.col = saturate(int64_t{buffer.cursor.col} + static_cast<int64_t>(passed));
  return true;
}

// Shows the occurrence at the cursor selected and asks about it. Escape leaves it selected, as
// a selection move does; any other answer lets the selection go.
char ask_about(BUFFER& buffer, std::size_t length, bool& selection_move) {
  select_match(buffer, length);
  selection_move = true;
  buffer.draw();
  const char answer = buffer.ask(REPLACE_QUESTION);
  if (answer != 27) selection_move = false;
  return answer;
}

// The replacements of one call as its undo group records them: one after another in one
// record, as long as no other record comes between them.
class REPLACING {
 public:
  REPLACING(BUFFER& buffer, UNDO_GROUP& group, std::string_view pattern,
            std::string_view replacement)
      : buffer(buffer), group(group), length(to_int32(pattern.size())), replacement(replacement) {}

  // Replaces the occurrence at the cursor; false, with nothing changed, when its row would grow
  // longer than a row may be.
  bool at_cursor() {
    const CORD at = buffer.cursor;
    const int64_t growth = static_cast<int64_t>(replacement.size()) - length;
    if (!fits(buffer, at.row, at.col, std::max<int64_t>(growth, 0))) return false;
    if (!REPLACEMENTS::takes(buffer, at.row, at.col, length)) {
      record<DELETE_COLS>(group, buffer, at.row, at.col, length);
      record<INSERT_COLS>(group, buffer, replacement, at.row, at.col);
      return true;
    }
    if (!made || group.empty() || group.back().get() != made) {
      made = &record<REPLACEMENTS>(group, buffer, length, replacement);
    }
    made->replace(at.row, at.col);
    return true;
  }

 private:
  BUFFER& buffer;
  UNDO_GROUP& group;
  int32_t length;
  std::string_view replacement;
  // The record the last replacements went to.
  REPLACEMENTS* made = nullptr;
};

// From the occurrence found at the cursor: as answered, once, or after 'g' for every further
// occurrence without asking again.
int replace_from_cursor(BUFFER& buffer, char& answer, std::string_view pattern,
                        std::string_view replacement, UNDO_GROUP& group, bool& selection_move) {
  REPLACE_STOP& stop = buffer.context.search.replace_stop;
  REPLACING replacing_in(buffer, group, pattern, replacement);
  int count = 0;
  do {
    if (answer == 0) answer = ask_about(buffer, pattern.size(), selection_move);
    const bool replacing = is_replacing(answer);
    if (replacing && !replacing_in.at_cursor()) {
      buffer.message("the replacement would make the line too long", MESSAGE_KIND::FAILURE);
      stop = REPLACE_STOP::LINE_TOO_LONG;
      break;
    }
    if (replacing) ++count;
    if (answer != 27 && answer != 'o' &&
        !move_on(buffer, replacing, pattern.size(), replacement.size())) {
      stop = REPLACE_STOP::AT_START;
      break;
    }
  } while (answer == 'g' && buffer.find_next(pattern, SEARCH_START::AT_CURSOR));
  return count;
}

}  // namespace

bool BUFFER::find_next(std::string_view pattern, SEARCH_START start) {
  if (pattern.empty()) return false;
  bool advance_first = start == SEARCH_START::PAST_CURSOR;
  const PATTERN finder(pattern, same_char);
  std::optional<CORD> match;
  // Only whole characters match: a pattern that is part of a character is not found inside one.
  for (CORD from = cursor; !match || !holds_characters(match->row, match->col, pattern.size());
       from = *match, advance_first = true) {
    match = step == STEP::FORWARD ? match_forward(*this, finder, from, advance_first)
                                  : match_backward(*this, finder, from, advance_first);
    if (!match) return false;
  }
  cursor = *match;
  if (cursor.row < origin.row || int64_t{cursor.row} >= int64_t{origin.row} + height) {
    origin.row = clamp_top(cursor.row - height / 2);
  }
  return true;
}

bool search_command(BUFFER& buffer, const COMMAND& command) {
  std::string& last = buffer.context.search.last_search;
  const std::string pattern = command.action == SEARCH_AGAIN ? last : command.text1;
  if (pattern == CANCELLED) return false;
  last = pattern;
  if (command.action == SEARCH) buffer.step = STEP::FORWARD;
  if (command.action == SEARCH_BACK) buffer.step = STEP::BACK;
  if (pattern.empty()) {
    say(buffer, "no pattern specified");
    return false;
  }
  say(buffer, "searching...");
  buffer.context.screen.present();
  const SEARCH_START start =
      command.action == SEARCH_AGAIN ? SEARCH_START::PAST_CURSOR : SEARCH_START::AT_CURSOR;
  if (buffer.find_next(pattern, start)) {
    select_match(buffer, pattern.size());
    say(buffer, "search complete");
    return true;
  }
  say(buffer, "pattern not found");
  return buffer.mark_mode == SHIFT_MARK;
}

int replace_command(BUFFER& buffer, COMMAND& command, UNDO_GROUP& group, bool& selection_move) {
  SEARCH_STATE& state = buffer.context.search;
  state.replace_stop = REPLACE_STOP::NONE;
  const bool again = command.action == REPLACE_AGAIN;
  const std::string pattern = again ? state.last_replace : command.text1;
  const std::string replacement = again ? state.last_replacement : command.text2;
  if (pattern == CANCELLED || replacement == CANCELLED) {
    command.answer = 27;
    return 0;
  }
  state.last_replace = pattern;
  state.last_replacement = replacement;
  if (command.action == REPLACE) buffer.step = STEP::FORWARD;
  if (command.action == REPLACE_BACK) buffer.step = STEP::BACK;
  if (pattern.empty()) {
    say(buffer, "no pattern specified");
    return 0;
  }
  if (!buffer.find_next(pattern, SEARCH_START::AT_CURSOR)) return 0;
  return replace_from_cursor(buffer, command.answer, pattern, replacement, group, selection_move);
}

void toggle_case(BUFFER& buffer) {
  const bool exact = buffer.same_char == SAME_CHAR::EXACT;
  buffer.same_char = exact ? SAME_CHAR::IGNORE_CASE : SAME_CHAR::EXACT;
  say(buffer, exact ? "case sensitivity off" : "case sensitivity on");
}

}  // namespace tazel
