// A HELP_BOX is the LIST_BOX that shows the editor's help: its features and its keys, one line
// per row, read by scrolling and closed with Enter or Escape.
#pragma once

#include <string>
#include <vector>

#include "boxes/list_box.h"

namespace tazel {

// The help text, row by row, each row with its "\n"; the box adds the empty last row. The row of
// Alt+Space names the window's menu where the console has one (window_menu), else it is blank.
std::vector<std::string> help_text(bool window_menu);

class HELP_BOX : public LIST_BOX {
 public:
  // Filled with the help text, first row at the top.
  explicit HELP_BOX(PROMPT_CONTEXT& context);

  // Up and Down scroll the text a line at a time, and typing does nothing: a help has no
  // items to jump to.
  int handle(COMMAND& command, UNDO_MERGE merge) override;
  // The help is ASCII and rules of line-drawing bytes: all of it is drawn as code page 437's
  // glyphs, so that the rules show as lines whatever the console's encoding.
  void put_text(int screen_row, int screen_col, uint32_t color, std::string_view text,
                std::string_view text_before) override;
};

}  // namespace tazel
