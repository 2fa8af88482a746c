// A LIST_BOX is a read-only BUFFER shown as a framed window in the middle of the screen, over the
// file being edited: one item per row, the cursor's row highlighted, picked with Enter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "boxes/prompt_context.h"
#include "buffer/buffer.h"

namespace tazel {

// What pick gives back: the chosen row's text with its terminator and its index, or CANCELLED
// and -1.
struct PICKED {
  std::string text;
  int32_t index = -1;
  friend bool operator==(const PICKED&, const PICKED&) = default;
};

class LIST_BOX : public BUFFER {
 public:
  // The caller appends the items, each ending in a terminator, then one empty row.
  LIST_BOX(PROMPT_CONTEXT& context, std::string_view title, uint32_t text_color,
           uint32_t mark_color, std::string name);

  PROMPT_CONTEXT& prompt_context;
  // With a blank on each side, as the top bar shows it.
  std::string title;
  // The screen cell of the first text row's first column, inside the frame.
  int32_t screen_row = 0;
  int32_t screen_col = 0;
  // The longest row's visible length plus 1: how far the items can scroll sideways.
  int32_t content_width = 0;
  bool accepted = false;
  bool cancelled = false;
  // Only while pick runs does the box draw anything.
  bool shown = false;

  // Shows the box and runs it until a row is picked or the box is cancelled; every key goes
  // through handle, so that a subclass's own handle is the one used.
  PICKED pick();

  int handle(COMMAND& command, UNDO_MERGE merge) override;
  void put_text(int screen_row, int screen_col, uint32_t color, std::string_view text,
                std::string_view text_before) override;
  // A box has no status line to report to.
  void message(std::string_view text, MESSAGE_KIND kind) override;
  char ask(std::string_view prompt) override;
  void set_cursor_size(int percent) override;
  void place_cursor(int screen_row, int screen_col, int row, int col) override;
  // The empty last row never holds the cursor.
  int32_t clamp_row(int32_t row) override;
  int32_t clamp_top(int32_t top) override;
  // Never further right than the longest item needs.
  int32_t clamp_left(int32_t left) override;
  // Lays the box out in the middle of a console of this size and draws it while shown.
  void resize(int32_t console_rows, int32_t console_cols) override;

 private:
  // The frame, when the window has room for it, then the rows.
  void draw_frame(bool room_for_a_row);
  // A piece of the frame: its bytes show as code page 437's line-drawing glyphs on every
  // console, never as part of a character of the console's own encoding.
  void put_frame(int row, int col, std::string_view pieces);
  // Sends a command with no texts straight to BUFFER's handler.
  void send_to_buffer(ACTION action, UNDO_MERGE merge);
  // Puts the cursor on the next item, cyclically, whose first byte is ch in either case.
  void jump_to_letter(const COMMAND& command, UNDO_MERGE merge);
};

}  // namespace tazel
