// A BUFFER is the text model behind every text area: rows of bytes, a cursor, a view onto the
// rows, a mark and an undo history, reaching the screen only through its virtual operations.
#pragma once

#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "buffer/command.h"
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
  // The processors the editor may run on: the most threads a long search or load uses.
  unsigned processors = 1;
  // How many bytes one thread of a search reads at a time (tests make it small).
  std::size_t search_slice = SCAN_SLICE;
};

// The search direction a buffer remembers.
enum class STEP : uint8_t { FORWARD, BACK };
// How a search compares bytes: only A to Z fold when case is ignored.
enum class SAME_CHAR : uint8_t { IGNORE_CASE, EXACT };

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
  // Screen positions are relative to the text area.
  virtual void put_text(int screen_row, int screen_col, uint32_t color, std::string_view text) = 0;
  virtual void message(std::string_view text, bool is_error) = 0;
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
  void follow_cursor(bool after_command);
  // After a resize: a view that a smaller screen pushed down or right comes back as far as
  // the clamps allow, and to the left edge when the cursor fits well inside the width.
  void bring_view_back();
  int32_t auto_indent(int32_t row) const;
  void word_left();
  void word_right();
  // Moves the cursor to the next match of the pattern in the buffer's step direction, starting
  // at the cursor itself unless advance_first, and centres a match off screen; false, with the
  // cursor left where it was, when there is none (an empty pattern is never found).
  bool find_next(std::string_view pattern, bool advance_first);
  void draw();
  SPAN mark_span(ACTION kind, CORD anchor, CORD cursor, int32_t row) const;
  // Copies (deleting false) or deletes the text between anchor and the cursor.
  void delete_marked(ACTION kind, UNDO_GROUP& group, bool deleting, CORD anchor);
  void insert_text(ACTION kind, std::span<const std::string> pieces, UNDO_GROUP& group);
  void put_clipboard();
  void get_clipboard(std::vector<std::string>& pieces);
  void clear_undo();
  // Stops the program when the rows break the rules every edit keeps; a no-op in release builds.
  void check_invariants() const;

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

 private:
  // Whether the cursor stands on a byte of a word.
  bool on_word_byte() const;
};

}  // namespace tazel
