// A BUFFER is the text model behind every text area: rows of bytes, a cursor, a view onto the
// rows, a mark and an undo history, reaching the screen only through its virtual operations.
#pragma once

#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "buffer/command.h"
#include "buffer/message_kind.h"
#include "buffer/row_store.h"
#include "buffer/text_scan.h"
#include "console/action.h"
#include "console/screen.h"
#include "platform/clipboard.h"

namespace tazel {

// A row and a byte column, both 0-based; ordered row first, then column.
struct CORD {
  int32_t row = 0;
  int32_t col = 0;
  friend bool operator==(const CORD&, const CORD&) = default;
  friend std::strong_ordering operator<=>(const CORD&, const CORD&) = default;
};

// The text last copied, shared by every buffer, with the mark kind it was copied with.
struct CLIPBOARD_STATE {
  explicit CLIPBOARD_STATE(CLIPBOARD& system) : system(system) {}

  std::vector<std::string> pieces;
  ACTION kind = NO_MARK;
  CLIPBOARD& system;
  // For pieces holding a NUL byte, their text as the system clipboard keeps it (up to that
  // byte), so that such a copy still pastes back whole and as the kind it was copied as.
  std::string handed_over;
};

// A new content for the clipboard, made whole before a command changes anything and taken in
// by take_clipboard once the command is whole.
struct CLIPBOARD_COPY {
  std::vector<std::string> pieces;
  ACTION kind = NO_MARK;
  // The pieces as one text, and for the system clipboard what of it comes back (see
  // handed_over); to_system false keeps the system clipboard as it is.
  std::string text;
  std::string handed_over;
  bool to_system = true;
};

enum class REPLACE_STOP : uint8_t {
  NONE,
  // Going backward, nothing is left before the occurrence just answered.
  AT_START,
  // Replacing would make the line longer than a row may be; that error, not the run's count,
  // stays on the status line.
  LINE_TOO_LONG,
};

// What search and replace remember between commands, shared by every buffer: the pattern of the
// last search, and the pattern and replacement of the last replace, kept apart so that a replace
// does not change what the next search looks for.
struct SEARCH_STATE {
  std::string last_search;
  std::string last_replace;
  std::string last_replacement;
  // Why the last replace call ended the replace run, if it did, although its answer was one
  // that goes on to the next occurrence.
  REPLACE_STOP replace_stop = REPLACE_STOP::NONE;
};

// Reads the file at path into rows (empty on entry), eof_mark and eol; false when it could not
// be read.
using LOAD_FILE =
    std::function<bool(std::string_view path, ROW_STORE& rows, bool& eof_mark, std::string& eol)>;

// What every buffer of one editor shares.
struct BUFFER_CONTEXT {
  SCREEN& screen;
  CLIPBOARD_STATE& clipboard;
  SEARCH_STATE& search;
  // Supplied by the layer that knows about files; without it every load fails as a missing file.
  LOAD_FILE load_file;
  // Whether a valid UTF-8 sequence is one character, as the console that types and shows the
  // text says; else every byte is one.
  bool utf8_characters = false;
  // The processors the editor may run on: the most threads a long search or load uses.
  unsigned processors = 1;
  // How many bytes one thread of a search reads at a time (tests make it small).
  std::size_t search_slice = SCAN_SLICE;
  // Hands the memory the allocator keeps free back to the system, where it can; called once an
  // undo record that held much of it is gone. Without it nothing is handed back.
  std::function<void()> give_back_memory = nullptr;
};

// A direction through an order: the search direction a buffer remembers, or a switch to the
// next or previous open file.
enum class STEP : uint8_t { FORWARD, BACK };
// How a search compares bytes: only A to Z fold when case is ignored.
enum class SAME_CHAR : uint8_t { IGNORE_CASE, EXACT };
// Where a search looks first: at the cursor itself, or one step past it in the search direction.
enum class SEARCH_START : bool { AT_CURSOR, PAST_CURSOR };
// When the view follows the cursor: while drawing it only keeps the cursor in sight; after a
// command it also comes back to the left edge when the cursor fits well inside the width there.
enum class FOLLOW_MOMENT : bool { DRAWING, AFTER_COMMAND };

// The half-open column range of one row that a mark covers. Wide enough for a column mark
// reaching the last int32 column.
struct SPAN {
  int64_t from = 0;
  int64_t to = 0;
  friend bool operator==(const SPAN&, const SPAN&) = default;
};

// The two ends of a mark, start before end, as the mark's kind orders them: by position for a
// character mark, corner by corner for line and column marks.
std::pair<CORD, CORD> ordered_ends(ACTION kind, CORD anchor, CORD cursor);

class UNDO;
// The records of one command, in the order they were made.
using UNDO_GROUP = std::vector<std::unique_ptr<UNDO>>;

class BUFFER : public RESIZE {
 public:
  // The most filler spaces one insertion may add in virtual space; further out, typing is
  // refused rather than allocating a row of gigabytes.
  static constexpr int32_t max_filler = 1 << 24;
  static constexpr std::size_t max_undo_groups = 2000;

  BUFFER(BUFFER_CONTEXT& context, int32_t height, int32_t width, uint32_t text_color,
         uint32_t mark_color, std::string name, int32_t scroll_step);
  ~BUFFER() override;

  // Carries out one command and returns the number of replacements it made; the replace
  // question's answer is left in the command.
  virtual int handle(COMMAND& command, UNDO_MERGE merge);
  virtual bool load();
  // Screen positions are relative to the text area. text_before is the row's bytes before text,
  // the last few left of the view included.
  virtual void put_text(int screen_row, int screen_col, uint32_t color, std::string_view text,
                        std::string_view text_before) = 0;
  virtual void message(std::string_view text, MESSAGE_KIND kind) = 0;
  virtual char ask(std::string_view prompt) = 0;
  virtual void set_cursor_size(int percent) = 0;
  virtual void place_cursor(int screen_row, int screen_col, int row, int col) = 0;
  virtual int32_t clamp_row(int32_t row);
  virtual int32_t clamp_top(int32_t top);
  virtual int32_t clamp_left(int32_t left);
  virtual void resize(int32_t height, int32_t width);
  void on_resize(int rows, int cols) override;

  // Length without the trailing CR and LF bytes; 0 past the last row.
  int32_t row_length(int32_t row) const;
  bool step_forward();
  bool step_back();
  void follow_cursor(FOLLOW_MOMENT moment);
  // After a resize: a view that a smaller screen pushed down or right comes back as far as
  // the clamps allow, and to the left edge when the cursor fits well inside the width.
  void bring_view_back();
  int32_t auto_indent(int32_t row) const;
  void word_left();
  void word_right();
  // Moves the cursor to the next match of the pattern in the buffer's step direction, looking
  // first where start says, and centres a match off screen; false, with the cursor left where it
  // was, when there is none (an empty pattern is never found).
  bool find_next(std::string_view pattern, SEARCH_START start);
  void draw();
  SPAN mark_span(ACTION kind, CORD anchor, CORD cursor, int32_t row) const;
  // The text between anchor and the cursor, as the clipboard takes it; nothing changes.
  CLIPBOARD_COPY copy_marked(ACTION kind, CORD anchor) const;
  void delete_marked(ACTION kind, UNDO_GROUP& group, CORD anchor);
  // The mark's ends in order, a character mark's start moved to the first byte of the character
  // it falls inside, so that copying and deleting take that character whole.
  std::pair<CORD, CORD> character_ends(ACTION kind, CORD anchor) const;
  void insert_text(ACTION kind, std::span<const std::string> pieces, UNDO_GROUP& group);
  // The copy becomes the clipboard's, and the system clipboard's when it goes there; the copy
  // is left with what the clipboard held.
  void take_clipboard(CLIPBOARD_COPY& copy) noexcept;
  void get_clipboard(std::vector<std::string>& pieces);
  void clear_undo();
  // Takes the newest undo group back whole, even an empty one, without drawing; false when
  // it held no change.
  bool take_back_newest_group();
  // Stops the program when the rows break the rules every edit keeps; a no-op in release builds.
  void check_invariants() const;

  // Characters (characters.h): the column where the character holding col starts, and the
  // column just after it; past the row's visible end each column is a character of its own.
  int32_t character_start(int32_t row, int32_t col) const;
  int64_t character_end(int32_t row, int32_t col) const;
  // The first column from col on where a character starts.
  int32_t first_character_from(int32_t row, int32_t col) const;
  // Whether the bytes from col on begin and end between characters.
  bool holds_characters(int32_t row, int32_t col, std::size_t bytes) const;
  // Whether the byte at `at` of a row's text is part of a word.
  bool is_word_at(std::string_view text, std::size_t at) const;

  BUFFER_CONTEXT& context;
  std::string name;
  ROW_STORE rows;
  int32_t changes = 0;
  bool is_new = true;
  CORD cursor;
  CORD origin;
  std::string eol = "\r\n";
  int32_t height;
  int32_t width;
  uint32_t text_color;
  uint32_t mark_color;
  ACTION mark_mode = NO_MARK;
  CORD anchor;
  std::deque<UNDO_GROUP> undo_stack;
  bool insert_mode = true;
  bool eof_mark = false;
  int32_t scroll_step;
  STEP step = STEP::FORWARD;
  SAME_CHAR same_char = SAME_CHAR::IGNORE_CASE;
  // Counts the whole draws of the text area, so that a command that drew itself part-way (the
  // replace question shows its occurrence selected) is drawn again as it ends.
  uint32_t times_drawn = 0;
  // The column a run of moves by rows aims at when a character of several bytes made one of
  // them land left of it, so that moving down through such rows does not drift left; unset
  // after any other command.
  std::optional<int32_t> goal_col;

 private:
  // Once no undo record is left, the rows edited and taken back go back to how they were
  // loaded, and the memory they held to the system.
  void compact_rows();
  // Whether a byte is part of a word or separates words.
  enum class BYTE_KIND : bool { SEPARATOR, WORD };

  // Whether the cursor stands on a byte of a word.
  bool on_word_byte() const;
  // The first index from `from` on whose byte is of that kind; the text's size when there is
  // none.
  std::size_t next_byte_of(std::string_view text, std::size_t from, BYTE_KIND kind) const;
};

}  // namespace tazel
