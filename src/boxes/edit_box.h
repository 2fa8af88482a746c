// An EDIT_BOX is a one-row BUFFER on the bottom line of the screen: a prompt text at the left and
// an editable field after it, in which every question of the editor is asked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "boxes/histories.h"
#include "boxes/prompt_context.h"
#include "buffer/buffer.h"

namespace tazel {

class EDIT_BOX : public BUFFER {
 public:
  EDIT_BOX(PROMPT_CONTEXT& context, std::string_view prompt);

  PROMPT_CONTEXT& prompt_context;
  std::string prompt;
  int32_t screen_row = 0;
  // The field starts at this screen column.
  int32_t prompt_width = 0;
  bool accepted = false;
  bool cancelled = false;
  // The row last selected whole: arriving on another row selects that one.
  int32_t last_row = -1;

  int handle(COMMAND& command, UNDO_MERGE merge) override;
  void put_text(int screen_row, int screen_col, uint32_t color, std::string_view text,
                std::string_view text_before) override;
  // Messages raised by editing inside a box are dropped.
  void message(std::string_view text, MESSAGE_KIND kind) override;
  char ask(std::string_view prompt) override;
  void set_cursor_size(int percent) override;
  void place_cursor(int screen_row, int screen_col, int row, int col) override;
  // The empty last row holds the cursor only when there is no other row.
  int32_t clamp_row(int32_t row) override;
  void resize(int32_t height, int32_t width) override;
};

// Asks for a line of text, offering the history's answers as rows, newest selected; returns the
// text typed or chosen, "" for an empty field, CANCELLED on Escape. Moves a non-empty answer to
// the front of the history.
std::string prompt_line(EDIT_BOX& box, HISTORY& history);

// Asks a one-key question; returns the key's character in lower case (27 for Escape).
char prompt_key(EDIT_BOX& box);

// Draws the text on the bottom line and puts it on the screen at once, before the slow step it
// announces; it stays until something draws over it.
void show_progress(PROMPT_CONTEXT& context, std::string_view text);

}  // namespace tazel
