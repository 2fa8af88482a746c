#include "boxes/help_box.h"

#include <initializer_list>
#include <string_view>

#include "boxes/version.h"

namespace tazel {

namespace {

constexpr uint32_t HELP_COLOR = 0x2F;  // bright white on green

constexpr std::string_view WINDOW_MENU_ROW =
    "Alt Space      - setup the font, colors, and screen size from \"Properties\"";

// Two blank rows, then the heading between rules of as many horizontal line-drawing bytes as it
// has characters, then the section's lines.
void add_section(std::vector<std::string>& rows, std::string_view heading,
                 std::initializer_list<std::string_view> lines) {
  const std::string rule(heading.size(), '\xC4');
  rows.insert(rows.end(), {"", "", rule, std::string(heading), rule});
  rows.insert(rows.end(), lines.begin(), lines.end());
}

}  // namespace

std::vector<std::string> help_text(bool window_menu) {
  // As wide as the row it stands for, the longest: the box keeps its width and every other row
  // its place.
  const std::string no_window_menu(WINDOW_MENU_ROW.size(), ' ');
  std::vector<std::string> rows = {
      "",
      "what makes tazel a great editor?",
      "",
      " - devotes all of the window to your file; no scroll bars, no clutter",
      " - play back repetitive tasks with keystroke macros",
      " - cut and paste lines or columns",
      " - undo as far back as you need",
      " - accepts your favorite keystrokes found in other editors",
      " - edit binary files, files with various line endings, and gigabyte files",
      " - compile c/c++ files with your compiler and step to each compile error",
      " - the entire product is one small file needing no configuration",
  };
  add_section(rows, "cursor movement",
              {
                  "Ctrl Home      - go to the start of the file",
                  "Ctrl End       - go to the end of the file",
                  "Ctrl PgUp      - go to the top of the screen",
                  "Ctrl PgDn      - go to the bottom of the screen",
                  "Ctrl Up        - scroll up one line",
                  "Ctrl Down      - scroll down one line",
                  "Ctrl Left      - go to the previous",
                  "Ctrl Right     - go to the next word",
                  "Ctrl 0-9       - set a bookmark at the present position",
                  "Alt  0-9       - go to a bookmark",
                  "Alt  G         - go to a line",
                  "NumPad 5       - scroll the current line to the center of the screen",
              });
  add_section(rows, "editing",
              {
                  "Enter          - start a new line",
                  "Insert         - switch between insert and overwrite mode",
                  "Delete         - delete the character the cursor is on",
                  "Backspace      - delete the character to the left of the cursor",
                  "Ctrl Backspace - delete the end of the line",
                  "Ctrl Tab       - convert tabs to spaces",
                  "Ctrl Y         - delete the current line",
                  "Ctrl Z         - undo",
                  "Alt Pad#       - hold down Alt and type a number on the keypad (0-255) to",
                  "                 insert an ascii character",
              });
  add_section(rows, "text marking",
              {
                  "Shift          - use with the cursor keys to select text",
                  "Alt C          - select columns",
                  "Alt L          - select lines",
                  "Ctrl A         - select all",
                  "Ctrl C         - copy the current selection to the clibpoard",
                  "Ctrl V         - paste from the clipboard into the file",
                  "Ctrl X         - cut the current selection to the clipboard",
                  "Delete         - delete the current selection",
                  "Escape         - cancel text selection",
              });
  add_section(rows, "find and replace",
              {
                  "Alt S          - search for text",
                  "Alt R          - replace text",
                  "Alt F5         - search for text (backward direction)",
                  "Alt F6         - replace text (backward direction)",
                  "Ctrl F5        - toggle case sensitivity",
                  "F3             - repeat the most recent search",
              });
  add_section(rows, "working with files",
              {
                  "Alt B          - switch to another file you are working on",
                  "Alt E          - open another file (press tab for file completion)",
                  "Alt F          - show the path of the file you are working on",
                  "Alt N          - switch to next file you are working on",
                  "Alt O          - change the output filename",
                  "Alt P          - switch to the previous file you are working on",
                  "Alt W          - write file (save)",
                  "Ctrl -         - close the file you are working on",
              });
  add_section(rows, "macros",
              {
                  "F7             - record keystrokes; press again to finish recording",
                  "F8             - play macro",
              });
  add_section(rows, "compiling",
              {
                  "Ctrl F10       - specify the compiler command line",
                  "F10            - compile the file",
                  "F4             - show the next error",
                  "Ctrl P         - show the compiler output",
              });
  add_section(rows, "other keys",
              {
                  window_menu ? WINDOW_MENU_ROW : std::string_view(no_window_menu),
                  "Alt V          - show version",
                  "Alt X          - quit",
                  "Alt Z          - open a command shell at the location of the file",
                  "",
                  "recognizes 40 other familiar keystrokes found in other editors",
              });
  rows.insert(rows.end(),
              {"", "", std::string(VERSION_BANNER) + ", a small and fast editor for the console",
               "", "README.md, in tazel's source, tells more about every key and setting"});
  for (std::string& row : rows) row += '\n';
  return rows;
}

HELP_BOX::HELP_BOX(PROMPT_CONTEXT& context)
    : LIST_BOX(context, "help", HELP_COLOR, HELP_COLOR, "") {
  for (const std::string& row : help_text(context.screen.console.has_window_menu())) {
    rows.append_row(row);
  }
  rows.append_row("");
}

void HELP_BOX::put_text(int row, int col, uint32_t color, std::string_view text, std::string_view) {
  if (!shown) return;
  prompt_context.screen.put_glyphs(screen_row + row, screen_col + col, static_cast<uint16_t>(color),
                                   text);
}

int HELP_BOX::handle(COMMAND& command, UNDO_MERGE merge) {
  COMMAND changed = command;
  if (command.action == UP) changed.action = SCROLL_UP;
  if (command.action == DOWN) changed.action = SCROLL_DOWN;
  if (command.action == INSERT_CHAR) changed.action = NONE;
  const int result = LIST_BOX::handle(changed, merge);
  command.answer = changed.answer;
  return result;
}

}  // namespace tazel
