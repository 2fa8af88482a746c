// The command handler: one command code applied to one buffer inside the frame that makes it one
// undoable, minimally redrawn unit.
#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "buffer/buffer.h"
#include "buffer/bytes.h"
#include "buffer/limits.h"
#include "buffer/search.h"
#include "buffer/undo.h"

namespace tazel {

namespace {

constexpr int32_t LAST_COLUMN = std::numeric_limits<int32_t>::max();
constexpr std::string_view TOO_FAR = "too far beyond the end of the line";

// What one call of handle carries from its prologue to its epilogue: the command, with a Shift
// key already turned into its plain key, and what running it gave.
struct RUN_STATE {
  COMMAND& command;
  ACTION action;
  UNDO_GROUP group;
  bool selection_move = false;
  int replaced = 0;
  // What the clipboard takes once the command is whole.
  std::optional<CLIPBOARD_COPY> clipboard;
};

// The Shift keys move as their plain keys do and extend the selection.
ACTION selection_key(ACTION action) {
  switch (action) {
    case SHIFT_END:
      return END;
    case SHIFT_DOWN:
      return DOWN;
    case SHIFT_HOME:
      return HOME;
    case SHIFT_LEFT:
      return LEFT;
    case SHIFT_PAGE_DOWN:
      return PAGE_DOWN;
    case SHIFT_PAGE_UP:
      return PAGE_UP;
    case SHIFT_RIGHT:
      return RIGHT;
    case SHIFT_UP:
      return UP;
    default:
      return NONE;
  }
}

// The decimal number at the start of a text, after blanks and a sign; 0 when there is none.
int64_t leading_number(std::string_view text) {
  std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string_view::npos) return 0;
  bool negative = false;
  if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = std::min<int64_t>(value * 10 + (text[at] - '0'), LAST_COLUMN);
  }
  return negative ? -value : value;
}

class COMMAND_RUN {
 public:
  COMMAND_RUN(BUFFER& buffer, RUN_STATE& state) : buffer(buffer), state(state) {}

  void run() {
    switch (state.action) {
      case UP:
        buffer.cursor.row = buffer.clamp_row(saturate(int64_t{buffer.cursor.row} - 1));
        break;
      case DOWN:
        buffer.cursor.row = buffer.clamp_row(saturate(int64_t{buffer.cursor.row} + 1));
        break;
      case LEFT:
        left();
        break;
      case RIGHT:
        right();
        break;
      case HOME:
        buffer.cursor.col = 0;
        break;
      case END:
        buffer.cursor.col = buffer.row_length(buffer.cursor.row);
        break;
      case END_END:
        to_row_end(saturate(int64_t{buffer.origin.row} + buffer.height - 1));
        break;
      case END_END_END:
      case END_OF_FILE:
        to_row_end(buffer.rows.size() - 1);
        break;
      case HOME_HOME:
      case TOP_OF_SCREEN:
        buffer.cursor.row = buffer.origin.row;
        break;
      case HOME_HOME_HOME:
        buffer.cursor.row = 0;
        break;
      case START_OF_FILE:
        buffer.cursor = {};
        break;
      case BOTTOM_OF_SCREEN:
        buffer.cursor.row =
            buffer.clamp_row(saturate(int64_t{buffer.origin.row} + buffer.height - 1));
        break;
      case LEFT_OF_SCREEN:
        buffer.cursor.col = buffer.first_character_from(buffer.cursor.row, buffer.origin.col);
        break;
      case RIGHT_OF_SCREEN:
        buffer.cursor.col = std::max(saturate(int64_t{buffer.origin.col} + buffer.width - 1), 0);
        break;
      case PAGE_DOWN:
        page(buffer.height);
        break;
      case PAGE_UP:
        page(-int64_t{buffer.height});
        break;
      case NEXT_WORD:
        buffer.word_right();
        break;
      case PREVIOUS_WORD:
        buffer.word_left();
        break;
      case GOTO_LINE:
        goto_line();
        break;
      case SCROLL_DOWN:
        buffer.origin.row = buffer.clamp_top(saturate(int64_t{buffer.origin.row} + 1));
        buffer.cursor.row = buffer.clamp_row(std::max(buffer.cursor.row, buffer.origin.row));
        break;
      case SCROLL_UP:
        buffer.origin.row = buffer.clamp_top(buffer.origin.row - 1);
        // In a text area of no rows the top row's bottom is above it: the clamp keeps the cursor
        // on a row.
        buffer.cursor.row = buffer.clamp_row(saturate(
            std::min<int64_t>(buffer.cursor.row, int64_t{buffer.origin.row} + buffer.height - 1)));
        break;
      case SCROLL_LEFT:
        if (buffer.origin.col > 0) --buffer.origin.col;
        left();
        break;
      case SCROLL_RIGHT:
        scroll_right();
        break;
      case CENTER_LINE:
        buffer.origin.row = buffer.clamp_top(buffer.cursor.row - buffer.height / 2);
        break;
      case LINE_TO_BOTTOM:
        buffer.origin.row =
            buffer.clamp_top(saturate(int64_t{buffer.cursor.row} - buffer.height + 1));
        break;
      case LINE_TO_TOP:
        buffer.origin.row = buffer.clamp_top(buffer.cursor.row);
        break;
      case INSERT_CHAR:
        insert_char();
        break;
      case BACKSPACE:
        backspace();
        break;
      case DELETE:
        delete_forward();
        break;
      case DELETE_TO_EOL:
        delete_to_eol();
        break;
      case DELETE_LINE:
        if (buffer.cursor.row < buffer.rows.size())
          record<DELETE_ROW>(state.group, buffer, buffer.cursor.row);
        break;
      case ENTER:
        enter();
        break;
      case OPEN_LINE:
        open_line();
        break;
      case TABS_TO_SPACES:
        tabs_to_spaces();
        break;
      case TOGGLE_INSERT:
        buffer.insert_mode = !buffer.insert_mode;
        buffer.set_cursor_size(buffer.insert_mode ? 25 : 100);
        break;
      case MARK_COLUMNS:
      case MARK:
      case MARK_LINES:
        toggle_mark();
        break;
      case ESCAPE:
        buffer.mark_mode = NO_MARK;
        break;
      case SELECT_ALL:
        select_all();
        break;
      case COPY:
        copy();
        break;
      case CUT:
        cut();
        break;
      case PASTE:
        paste();
        break;
      case UNDO_CHANGE:
        undo_change();
        break;
      case SEARCH:
      case SEARCH_BACK:
      case SEARCH_AGAIN:
        state.selection_move = search_command(buffer, state.command);
        break;
      case REPLACE:
      case REPLACE_BACK:
      case REPLACE_AGAIN:
        state.replaced = replace_command(buffer, state.command, state.group, state.selection_move);
        break;
      case TOGGLE_CASE:
        toggle_case(buffer);
        break;
      default:
        break;
    }
  }

 private:
  void say(std::string_view text) { buffer.message(text, MESSAGE_KIND::NORMAL); }

  void left() {
    if (buffer.cursor.col > 0) {
      buffer.cursor.col = buffer.character_start(buffer.cursor.row, buffer.cursor.col - 1);
    }
  }

  void right() {
    if (buffer.cursor.col != LAST_COLUMN) {
      buffer.cursor.col = saturate(buffer.character_end(buffer.cursor.row, buffer.cursor.col));
    }
  }

  void to_row_end(int32_t row) {
    buffer.cursor.row = buffer.clamp_row(row);
    buffer.cursor.col = buffer.row_length(buffer.cursor.row);
  }

  void page(int64_t by) {
    buffer.origin.row = buffer.clamp_top(saturate(buffer.origin.row + by));
    buffer.cursor.row = buffer.clamp_row(saturate(buffer.cursor.row + by));
  }

  void scroll_right() {
    const int32_t left = buffer.clamp_left(saturate(int64_t{buffer.origin.col} + 1));
    if (left == buffer.origin.col) return;
    buffer.origin.col = left;
    right();
  }

  void goto_line() {
    if (state.command.text1 == CANCELLED) return;
    buffer.cursor.row = buffer.clamp_row(saturate(leading_number(state.command.text1) - 1));
    buffer.cursor.col =
        state.command.text2 == CANCELLED
            ? 0
            : saturate(std::max<int64_t>(leading_number(state.command.text2) - 1, 0));
  }

  // The typed byte, or the bytes of a character that came whole, inserted, or written over the
  // character under the cursor; the cursor steps past them.
  void insert_char() {
    const std::string_view typed = state.command.text1 == CANCELLED
                                       ? std::string_view(&state.command.ch, 1)
                                       : std::string_view(state.command.text1);
    const auto length = static_cast<int64_t>(typed.size());
    if (!fits(buffer, buffer.cursor.row, buffer.cursor.col, length)) {
      buffer.message(TOO_FAR, MESSAGE_KIND::FAILURE);
      return;
    }
    if (buffer.insert_mode) {
      record<INSERT_COLS>(state.group, buffer, typed, buffer.cursor.row, buffer.cursor.col);
    } else {
      overwrite(typed);
    }
    buffer.cursor.col = saturate(buffer.cursor.col + length);
  }

  // The typed bytes take the place of the character under the cursor; byte for byte when both
  // are one byte, or past the row's end.
  void overwrite(std::string_view typed) {
    const CORD at = buffer.cursor;
    const auto under = static_cast<int32_t>(buffer.character_end(at.row, at.col) - at.col);
    if (buffer.context.utf8_characters && at.col < buffer.row_length(at.row) &&
        (under > 1 || typed.size() > 1)) {
      record<DELETE_COLS>(state.group, buffer, at.row, at.col, under);
      record<INSERT_COLS>(state.group, buffer, typed, at.row, at.col);
      return;
    }
    for (std::size_t i = 0; i < typed.size(); ++i) {
      record<SET_CHAR>(state.group, buffer, typed[i], at.row, at.col + to_int32(i));
    }
  }

  // BACKSPACE and DELETE both take a mark away whole.
  bool delete_mark() {
    if (buffer.mark_mode == NO_MARK) return false;
    buffer.delete_marked(buffer.mark_mode, state.group, buffer.anchor);
    buffer.mark_mode = NO_MARK;
    say("text deleted");
    return true;
  }

  void backspace() {
    if (delete_mark() || buffer.cursor.col == 0) return;
    const int32_t after = buffer.cursor.col;
    left();
    if (buffer.cursor.col < buffer.row_length(buffer.cursor.row)) {
      record<DELETE_COLS>(state.group, buffer, buffer.cursor.row, buffer.cursor.col,
                          after - buffer.cursor.col);
    }
  }

  void delete_forward() {
    if (delete_mark()) return;
    const CORD next{buffer.cursor.row,
                    saturate(buffer.character_end(buffer.cursor.row, buffer.cursor.col))};
    buffer.delete_marked(MARK, state.group, next);
  }

  void delete_to_eol() {
    const int32_t length = buffer.row_length(buffer.cursor.row);
    if (buffer.cursor.col < length) {
      record<DELETE_COLS>(state.group, buffer, buffer.cursor.row, buffer.cursor.col,
                          length - buffer.cursor.col);
    }
  }

  void enter() {
    if (buffer.insert_mode) {
      if (!fits(buffer, buffer.cursor.row, buffer.cursor.col,
                static_cast<int64_t>(buffer.eol.size()))) {
        buffer.message(TOO_FAR, MESSAGE_KIND::FAILURE);
        return;
      }
      const std::string piece[] = {buffer.eol};
      buffer.insert_text(MARK, piece, state.group);
    } else {
      buffer.cursor.row = buffer.clamp_row(saturate(int64_t{buffer.cursor.row} + 1));
    }
    buffer.cursor.col = buffer.auto_indent(buffer.cursor.row);
  }

  void open_line() {
    const bool at_end = buffer.cursor.row >= buffer.rows.size() - 1;
    record<INSERT_ROW>(state.group, buffer, buffer.cursor.row + 1,
                       at_end ? std::string_view{} : buffer.eol);
    buffer.cursor.row = buffer.clamp_row(buffer.cursor.row + 1);
    buffer.cursor.col = 0;
  }

  void tabs_to_spaces() {
    int64_t count = 0;
    for (int32_t row = 0; row < buffer.rows.size(); ++row) {
      for (std::size_t at = 0;; ++at) {
        at = visible_part(buffer.rows[row]).find('\t', at);
        if (at == std::string_view::npos) break;
        const auto col = to_int32(at);
        // The spaces go in after the tab before the tab goes, so that the row never ends
        // short of them and they are not mistaken for filler.
        record<INSERT_COLS>(state.group, buffer, std::string(8 - at % 8, ' '), row, col + 1);
        record<DELETE_COLS>(state.group, buffer, row, col, 1);
        ++count;
      }
    }
    if (count == 0) {
      say("file has no tabs");
    } else {
      say(std::to_string(count) + (count == 1 ? " tab" : " tabs") + " converted to spaces");
    }
  }

  void toggle_mark() {
    if (buffer.mark_mode == state.action) {
      buffer.mark_mode = NO_MARK;
      return;
    }
    if (buffer.mark_mode == NO_MARK) buffer.anchor = buffer.cursor;
    buffer.mark_mode = state.action;
  }

  void select_all() {
    buffer.mark_mode = SHIFT_MARK;
    buffer.anchor = {};
    to_row_end(buffer.rows.size() - 1);
    state.selection_move = true;
  }

  // What a copy or a cut takes: the mark, or the cursor's line when nothing is marked.
  struct TAKEN {
    bool marked;
    ACTION kind;
    CORD from;
  };
  TAKEN taken() const {
    const bool marked = buffer.mark_mode != NO_MARK;
    return {marked, marked ? buffer.mark_mode : MARK_LINES, marked ? buffer.anchor : buffer.cursor};
  }

  void copy() {
    const TAKEN text = taken();
    state.clipboard = buffer.copy_marked(text.kind, text.from);
    buffer.mark_mode = NO_MARK;
    say(text.marked ? "text copied" : "line copied");
  }

  void cut() {
    const TAKEN text = taken();
    state.clipboard = buffer.copy_marked(text.kind, text.from);
    buffer.delete_marked(text.kind, state.group, text.from);
    buffer.mark_mode = NO_MARK;
    say(text.marked ? "text cut" : "line cut");
  }

  bool pieces_fit(ACTION kind, const std::vector<std::string>& pieces) const {
    if (kind == MARK_COLUMNS) {
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        const int32_t row = saturate(int64_t{buffer.cursor.row} + static_cast<int64_t>(i));
        if (!fits(buffer, row, buffer.cursor.col, static_cast<int64_t>(pieces[i].size())))
          return false;
      }
      return true;
    }
    if (kind != MARK && kind != SHIFT_MARK) return true;
    int64_t bytes = 0;
    for (const std::string& piece : pieces) bytes += static_cast<int64_t>(piece.size());
    return fits(buffer, buffer.cursor.row, buffer.cursor.col, bytes);
  }

  // The terminal's paste (in text1) goes in as characters; the clipboard's pastes as it was
  // copied.
  void paste() {
    if (state.command.text1 != CANCELLED) {
      insert_pieces(MARK, line_pieces(state.command.text1));
      return;
    }
    std::vector<std::string> system;
    buffer.get_clipboard(system);
    CLIPBOARD_STATE& clipboard = buffer.context.clipboard;
    // Text another program put on the clipboard pastes as characters; this program's own copy
    // pastes as it was copied, also when the system kept it only up to a NUL byte.
    if (!system.empty() && system != clipboard.pieces &&
        (clipboard.handed_over.empty() || joined(system) != clipboard.handed_over)) {
      CLIPBOARD_COPY& adopted = state.clipboard.emplace();
      adopted.pieces = std::move(system);
      adopted.kind = MARK;
      adopted.to_system = false;
      insert_pieces(MARK, adopted.pieces);
      return;
    }
    insert_pieces(clipboard.kind, clipboard.pieces);
  }

  void insert_pieces(ACTION kind, const std::vector<std::string>& pieces) {
    if (!pieces_fit(kind, pieces)) {
      buffer.message(TOO_FAR, MESSAGE_KIND::FAILURE);
      return;
    }
    buffer.insert_text(kind, pieces, state.group);
    // Nothing was ever copied, or the clipboard was given up when memory ran out.
    say(pieces.empty() ? "nothing to paste" : "text inserted");
  }

  void undo_change() {
    bool undone = false;
    while (!buffer.undo_stack.empty() && !undone) undone = buffer.take_back_newest_group();
    say(undone ? "undone" : "nothing to undo");
  }

  BUFFER& buffer;
  RUN_STATE& state;
};

// The group stays whole until it is stored: room is made first, so that memory running out
// here leaves it with the command for the roll-back.
void close_group(BUFFER& buffer, UNDO_GROUP& group, UNDO_MERGE merge) {
  std::deque<UNDO_GROUP>& stack = buffer.undo_stack;
  if (stack.size() > BUFFER::max_undo_groups) stack.pop_front();
  if (!stack.empty() && (merge == UNDO_MERGE::INTO_NEWEST || stack.back().empty())) {
    UNDO_GROUP& newest = stack.back();
    newest.reserve(newest.size() + group.size());
    std::move(group.begin(), group.end(), std::back_inserter(newest));
    group.clear();
  } else {
    stack.push_back(std::move(group));
  }
}

// What the frame of handle compares once the command has run.
struct SNAPSHOT {
  CORD cursor;
  CORD origin;
  CORD anchor;
  int32_t changes;
  ACTION mark_mode;
  uint32_t times_drawn;
};

SNAPSHOT snapshot(const BUFFER& buffer) {
  return {buffer.cursor,  buffer.origin,    buffer.anchor,
          buffer.changes, buffer.mark_mode, buffer.times_drawn};
}

// A Shift selection lasts while Shift moves go on (and through the commands that leave it be);
// a Shift move starts one at the cursor's old place. A playback leaves the selection its last
// step made, as the recording did, and one undo then takes it back with the rest.
void apply_selection_rule(BUFFER& buffer, const RUN_STATE& run, const SNAPSHOT& before) {
  const ACTION code = run.action;
  if (!run.selection_move) {
    if (buffer.mark_mode == SHIFT_MARK && code != UNDO_CHANGE && code != TOGGLE_CASE &&
        code != TOGGLE_INSERT && code != PLAY_MACRO) {
      buffer.mark_mode = NO_MARK;
    }
  } else if (buffer.mark_mode != SHIFT_MARK) {
    buffer.mark_mode = SHIFT_MARK;
    buffer.anchor = before.cursor;
  }
}

// The whole text area when the text, the view or a mark changed, or when the command showed
// another state part-way, else just the cursor.
void show_changes(BUFFER& buffer, const SNAPSHOT& before) {
  if (buffer.times_drawn != before.times_drawn || buffer.changes != before.changes ||
      buffer.origin != before.origin || buffer.anchor != before.anchor ||
      buffer.mark_mode != before.mark_mode ||
      (buffer.mark_mode != NO_MARK && buffer.cursor != before.cursor)) {
    buffer.draw();
  } else if (buffer.cursor != before.cursor) {
    buffer.place_cursor(buffer.cursor.row - buffer.origin.row,
                        buffer.cursor.col - buffer.origin.col, buffer.cursor.row,
                        buffer.cursor.col);
  }
}

// The view, cursor and mark join the command's undo group, so that an undo puts them back too.
void record_view_changes(BUFFER& buffer, UNDO_GROUP& group, const SNAPSHOT& before) {
  if (buffer.origin != before.origin) record<UNDO_VAL<CORD>>(group, buffer.origin, before.origin);
  if (buffer.cursor != before.cursor) record<UNDO_VAL<CORD>>(group, buffer.cursor, before.cursor);
  if (buffer.anchor != before.anchor) record<UNDO_VAL<CORD>>(group, buffer.anchor, before.anchor);
  if (buffer.mark_mode != before.mark_mode) {
    record<UNDO_VAL<ACTION>>(group, buffer.mark_mode, before.mark_mode);
  }
}

// Memory ran out half-way through a command: what it changed is taken back, newest first, so
// that the rows, the view and the mark are as before it, and the command is dropped whole.
void roll_back(BUFFER& buffer, UNDO_GROUP& group, const SNAPSHOT& before) {
  while (!group.empty()) {
    group.back()->undo();
    group.pop_back();
  }
  buffer.cursor = before.cursor;
  buffer.origin = before.origin;
  buffer.anchor = before.anchor;
  buffer.mark_mode = before.mark_mode;
  buffer.check_invariants();
}

// Every command starts and ends with the cursor on the first byte of a character, wherever a
// move by rows, a go-to, a bookmark or a remembered place put it; an undo puts back a place
// that was one.
void keep_on_character(BUFFER& buffer, ACTION code) {
  if (code != UNDO_CHANGE) {
    buffer.cursor.col = buffer.character_start(buffer.cursor.row, buffer.cursor.col);
  }
}

bool moves_by_rows(ACTION code) {
  return code == UP || code == DOWN || code == PAGE_UP || code == PAGE_DOWN || code == SCROLL_UP ||
         code == SCROLL_DOWN;
}

// A move by rows starts from the column the run of such moves aims at, and remembers it when
// the move had to land left of it on the first byte of a character.
void aim_at_goal(BUFFER& buffer, ACTION code) {
  if (moves_by_rows(code) && buffer.goal_col) buffer.cursor.col = *buffer.goal_col;
}

void land_on_character(BUFFER& buffer, ACTION code) {
  const int32_t aimed = buffer.cursor.col;
  keep_on_character(buffer, code);
  if (!moves_by_rows(code)) {
    buffer.goal_col.reset();
  } else if (buffer.cursor.col != aimed) {
    buffer.goal_col = aimed;
  }
}

void run_command(BUFFER& buffer, RUN_STATE& run, const SNAPSHOT& before, UNDO_MERGE merge) {
  const ACTION code = run.action;
  keep_on_character(buffer, code);
  aim_at_goal(buffer, code);
  if (buffer.mark_mode == SHIFT_MARK && (code == ENTER || code == PASTE || code == INSERT_CHAR)) {
    buffer.delete_marked(SHIFT_MARK, run.group, buffer.anchor);
    buffer.mark_mode = NO_MARK;
  }

  COMMAND_RUN(buffer, run).run();
  land_on_character(buffer, code);
  buffer.check_invariants();

  apply_selection_rule(buffer, run, before);
  buffer.follow_cursor(FOLLOW_MOMENT::AFTER_COMMAND);
  show_changes(buffer, before);
  if (code != UNDO_CHANGE) {
    record_view_changes(buffer, run.group, before);
    close_group(buffer, run.group, merge);
  }
}

}  // namespace

bool BUFFER::take_back_newest_group() {
  if (undo_stack.empty()) return false;
  UNDO_GROUP group = std::move(undo_stack.back());
  undo_stack.pop_back();
  for (auto newest = group.rbegin(); newest != group.rend(); ++newest) {
    (*newest)->undo();
    newest->reset();
  }
  // With every record taken back, none can need what the store kept for them.
  if (undo_stack.empty()) compact_rows();
  return !group.empty();
}

int BUFFER::handle(COMMAND& command, UNDO_MERGE merge) {
  const SNAPSHOT before = snapshot(*this);
  RUN_STATE run{.command = command, .action = command.action, .group = {}, .clipboard = {}};
  if (const ACTION plain = selection_key(command.action); plain != NONE) {
    run.action = plain;
    run.selection_move = true;
  } else {
    run.selection_move = command.action == GOTO_LINE && mark_mode == SHIFT_MARK;
  }
  try {
    run_command(*this, run, before, merge);
  } catch (const std::bad_alloc&) {
    // Before the main loop's recovery gives every undo history up.
    roll_back(*this, run.group, before);
    draw();
    throw;
  }
  if (run.clipboard) take_clipboard(*run.clipboard);
  return run.replaced;
}

}  // namespace tazel
