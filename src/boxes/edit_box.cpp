#include "boxes/edit_box.h"

#include <algorithm>

#include "buffer/bytes.h"

namespace tazel {

EDIT_BOX::EDIT_BOX(PROMPT_CONTEXT& context, std::string_view prompt)
    : BUFFER(context.buffer_context, 0, 0, 0, 0, "", 1), prompt_context(context), prompt(prompt) {}

namespace {

// An answer is one line: a paste from the terminal gives the field its first line only.
void keep_first_line(COMMAND& command) {
  const std::size_t end = command.text1.find_first_of("\r\n");
  if (end == std::string::npos) return;
  const char answer = command.answer;
  command = typed_command(PASTE, 0, command.text1.substr(0, end));
  command.answer = answer;
}

}  // namespace

int EDIT_BOX::handle(COMMAND& command, UNDO_MERGE merge) {
  accepted = command.action == ENTER;
  cancelled = command.action == ESCAPE || command.action == EXIT;
  if (accepted || cancelled) return 0;
  if (command.action == PASTE && command.text1 != CANCELLED) keep_first_line(command);
  int result = 0;
  // Delete at the end of the text would join the next history entry onto this one.
  if (command.action != DELETE || cursor.col < row_length(cursor.row)) {
    result = BUFFER::handle(command, merge);
  }
  if (cursor.row != last_row) {
    last_row = cursor.row;
    for (const ACTION select : {HOME, SHIFT_END}) {
      COMMAND step = key_command(select);
      step.answer = command.answer;
      handle(step, merge);
    }
  }
  return result;
}

void EDIT_BOX::put_text(int row, int col, uint32_t color, std::string_view text,
                        std::string_view text_before) {
  prompt_context.screen.put_cells(screen_row + row, prompt_width + col,
                                  static_cast<uint16_t>(color), text, text_before);
}

void EDIT_BOX::message(std::string_view, MESSAGE_KIND) {}

char EDIT_BOX::ask(std::string_view) {
  return 0;
}

void EDIT_BOX::set_cursor_size(int percent) {
  prompt_context.screen.set_console_cursor(percent);
}

void EDIT_BOX::place_cursor(int row, int col, int, int) {
  prompt_context.screen.set_cursor_position(screen_row + row, prompt_width + col);
}

int32_t EDIT_BOX::clamp_row(int32_t row) {
  return std::max(0, std::min(row, rows.size() - 2));
}

void EDIT_BOX::resize(int32_t console_rows, int32_t console_cols) {
  screen_row = console_rows - 1;
  prompt_width =
      std::min(std::max(console_cols - LOCATION_WIDTH, 0), static_cast<int32_t>(prompt.size()));
  text_color = prompt_context.colors.message;
  mark_color = mark_color_for(prompt_context.colors.message);
  height = 1;
  width = std::max(console_cols - prompt_width - LOCATION_WIDTH, 0);
  bring_view_back();
  put_text(0, -prompt_width, text_color,
           std::string_view(prompt).substr(0, static_cast<std::size_t>(prompt_width)), {});
  draw();
}

namespace {

// Runs one command through the box as the user gave it.
void send(EDIT_BOX& box, COMMAND command, char answer) {
  command.answer = answer;
  box.handle(command, UNDO_MERGE::OWN_GROUP);
}

// Opens the box on the bottom line with the insert-mode cursor.
void open(EDIT_BOX& box) {
  box.resize(box.prompt_context.screen.screen_rows, box.prompt_context.screen.screen_cols);
  box.prompt_context.screen.set_console_cursor(25);
}

void report(EDIT_BOX& box, bool was_cancelled) {
  box.prompt_context.status_line.post_message(was_cancelled ? "cancelled" : "");
}

}  // namespace

std::string prompt_line(EDIT_BOX& box, HISTORY& history) {
  CURSOR_SAVE cursor_save(box.prompt_context.screen);
  open(box);
  for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
    box.rows.append_row(*entry + box.eol);
  }
  box.rows.append_row("");
  box.cursor.row = box.clamp_row(static_cast<int>(history.size()) - 1);
  char answer = 27;
  send(box, key_command(HOME), answer);
  while (!box.accepted && !box.cancelled) {
    send(box, read_command(box.prompt_context.keyboard, box.prompt_context.screen), answer);
  }
  std::string result(CANCELLED);
  if (!box.cancelled) {
    // Ctrl Y can delete even the last row, so the cursor's row may be gone.
    const int row = box.cursor.row;
    result = row < box.rows.size() ? std::string(box.rows[row].substr(0, box.row_length(row))) : "";
  }
  if (result != CANCELLED && !result.empty()) remember_answer(history, result);
  report(box, result == CANCELLED);
  return result;
}

char prompt_key(EDIT_BOX& box) {
  CURSOR_SAVE cursor_save(box.prompt_context.screen);
  open(box);
  const char ch = lower_case(
      static_cast<char>(read_key(box.prompt_context.keyboard, box.prompt_context.screen).ch));
  report(box, ch == 27);
  return ch;
}

void show_progress(PROMPT_CONTEXT& context, std::string_view text) {
  EDIT_BOX box(context, text);
  box.resize(context.screen.screen_rows, context.screen.screen_cols);
  context.screen.present();
}

}  // namespace tazel
