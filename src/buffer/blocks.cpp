// Marked text: copying and deleting it, inserting pieces of text, and the system clipboard.
#include <algorithm>
#include <new>

#include "buffer/buffer.h"
#include "buffer/bytes.h"
#include "buffer/limits.h"
#include "buffer/undo.h"

namespace tazel {

namespace {

// A piece holding a line end splits the cursor's row: the rest of the row moves down behind the
// piece's text, which ends in the buffer's own eol. Below the last row there is nothing to split:
// the rows up to the cursor's are made first.
void split_row(BUFFER& buffer, UNDO_GROUP& group, std::string_view text) {
  const CORD at = buffer.cursor;
  const int32_t split = std::min(at.col, buffer.row_length(at.row));
  if (at.row < buffer.rows.size()) {
    record<SPLIT_ROW>(group, buffer, at.row, split);
  } else {
    record<INSERT_ROW>(group, buffer, at.row + 1, "");
    // The line end that the new row gave the row at the cursor goes: the text brings its own.
    record<DELETE_COLS>(group, buffer, at.row, split,
                        to_int32(buffer.rows.row_size(at.row)) - split);
  }
  record<INSERT_COLS>(group, buffer, std::string(text) + buffer.eol, at.row, at.col);
  buffer.cursor = {at.row + 1, 0};
}

// The columns of the row that the mark covers: a column mark's within the row's text, the
// others' reaching past it to the row's line end when they go on to the next row.
SPAN marked_columns(const BUFFER& buffer, ACTION kind, CORD start, CORD end, int32_t row) {
  const int64_t length = buffer.row_length(row);
  SPAN span = buffer.mark_span(kind, start, end, row);
  if (kind == MARK_COLUMNS) {
    span.from = std::min(span.from, length);
    span.to = std::min(span.to, length);
  } else if (span.to > length) {
    span.to = static_cast<int64_t>(buffer.rows.row_size(row));
  }
  return span;
}

}  // namespace

std::pair<CORD, CORD> BUFFER::character_ends(ACTION kind, CORD anchor_end) const {
  auto ends = ordered_ends(kind, anchor_end, cursor);
  if (kind == MARK || kind == SHIFT_MARK) {
    ends.first.col = character_start(ends.first.row, ends.first.col);
  }
  return ends;
}

CLIPBOARD_COPY BUFFER::copy_marked(ACTION kind, CORD anchor_end) const {
  const auto [start, end] = character_ends(kind, anchor_end);
  CLIPBOARD_COPY copy;
  copy.kind = kind;
  for (int32_t row = start.row; row <= end.row && row < rows.size(); ++row) {
    const int64_t length = row_length(row);
    const SPAN span = marked_columns(*this, kind, start, end, row);
    std::string piece(
        rows[row].substr(static_cast<std::size_t>(span.from),
                         static_cast<std::size_t>(std::min(span.to, length) - span.from)));
    if (length < span.to || (kind == MARK_COLUMNS && start.row != end.row)) piece += "\r\n";
    if (!piece.empty()) copy.pieces.push_back(std::move(piece));
  }
  copy.text = joined(copy.pieces);
  // Only a text with a NUL byte comes back other than it went.
  const std::size_t nul = copy.text.find('\0');
  if (nul != std::string::npos) copy.handed_over = copy.text.substr(0, nul);
  return copy;
}

void BUFFER::delete_marked(ACTION kind, UNDO_GROUP& group, CORD anchor_end) {
  auto [start, end] = character_ends(kind, anchor_end);
  if (kind != MARK_COLUMNS) rows.reserve_takes(static_cast<std::size_t>(end.row - start.row) + 1);
  for (int32_t row = start.row; row <= end.row && row < rows.size(); ++row) {
    const SPAN span = marked_columns(*this, kind, start, end, row);
    if (span.from > 0 || span.to <= row_length(row)) {
      record<DELETE_COLS>(group, *this, row, static_cast<int32_t>(span.from),
                          static_cast<int32_t>(span.to - span.from));
    } else {
      record<DELETE_ROW>(group, *this, row);
      --row;
      --end.row;
    }
  }
  const int32_t joined = start.row;
  if (joined + 1 < rows.size() && rows.row_size(joined) == rows.visible_size(joined)) {
    const int32_t at = row_length(joined + 1) > 0
                           ? join_column(*this, joined, start.col, rows.row_size(joined + 1))
                           : row_length(joined);
    record<JOIN_ROWS>(group, *this, joined, at);
  }
  switch (kind) {
    case MARK_COLUMNS:
      cursor.col = start.col;
      break;
    case MARK_LINES:
      cursor.row = start.row;
      break;
    default:
      cursor = start;
  }
}

void BUFFER::insert_text(ACTION kind, std::span<const std::string> pieces, UNDO_GROUP& group) {
  // Once a piece has split the row, the cursor is at the start of the rest of it, so each
  // further line is a row of its own above that rest: the rest moves once, not once a line.
  bool split = false;
  for (const std::string& piece : pieces) {
    const std::size_t line_end = piece.find_first_of("\r\n");
    const std::string_view before = std::string_view(piece).substr(0, line_end);
    switch (kind) {
      case MARK_COLUMNS:
        // Before a character that the column falls inside on this row.
        record<INSERT_COLS>(group, *this, before, cursor.row,
                            character_start(cursor.row, cursor.col));
        ++cursor.row;
        break;
      case MARK:
      case SHIFT_MARK:
        if (line_end == std::string::npos) {
          record<INSERT_COLS>(group, *this, piece, cursor.row, cursor.col);
          cursor.col = saturate(int64_t{cursor.col} + to_int32(piece.size()));
          split = false;
        } else if (split) {
          record<INSERT_ROW>(group, *this, cursor.row, std::string(before) + eol);
          ++cursor.row;
        } else {
          split_row(*this, group, before);
          split = true;
        }
        break;
      case MARK_LINES:
        record<INSERT_ROW>(group, *this, cursor.row, std::string(before) + eol);
        ++cursor.row;
        break;
      default:
        return;
    }
  }
}

void BUFFER::take_clipboard(CLIPBOARD_COPY& copy) noexcept {
  CLIPBOARD_STATE& clipboard = context.clipboard;
  clipboard.pieces.swap(copy.pieces);
  clipboard.kind = copy.kind;
  if (!copy.to_system) return;
  clipboard.handed_over.swap(copy.handed_over);
  // The command is whole by now, its text in the editor's own clipboard: a system clipboard
  // without the memory to take the text keeps what it had, as after any of its failures.
  try {
    clipboard.system.put(copy.text);
  } catch (const std::bad_alloc&) {
  }
}

void BUFFER::get_clipboard(std::vector<std::string>& pieces) {
  pieces.clear();
  const std::optional<std::string> got = context.clipboard.system.get();
  if (!got) return;
  std::string_view text = *got;
  text = text.substr(0, text.find('\0'));
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      end = text.size();
    } else {
      // CR LF and LF CR each stay together as one line end.
      const char pair = text[end] == '\r' ? '\n' : '\r';
      end += end + 1 < text.size() && text[end + 1] == pair ? 2 : 1;
    }
    pieces.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

}  // namespace tazel
