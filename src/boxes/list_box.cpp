#include "boxes/list_box.h"

#include <algorithm>

#include "buffer/bytes.h"

namespace tazel {

namespace {

// Room the frame and its shadow leave around the text, with a cell to spare on every side.
constexpr int32_t FRAME_MARGIN = 5;
constexpr uint32_t SHADOW_COLOR = 0x07;  // light grey on black
constexpr char ESCAPE_ANSWER = 27;

enum FRAME_PIECE : std::size_t {
  HORIZONTAL,
  VERTICAL,
  TOP_LEFT,
  TOP_RIGHT,
  BOTTOM_LEFT,
  BOTTOM_RIGHT
};

// The title with a blank on each side.
std::string padded(std::string_view title) {
  std::string out(title.size() + 2, ' ');
  title.copy(out.data() + 1, title.size());
  return out;
}

std::string repeated(const std::string& piece, int32_t times) {
  std::string out;
  for (int32_t i = 0; i < times; ++i) out += piece;
  return out;
}

int32_t clamped(int64_t value, int64_t low, int64_t high) {
  return static_cast<int32_t>(std::max(low, std::min(value, high)));
}

// Marks a box as shown for as long as it is picked from, however the pick ends.
class SHOWING {
 public:
  explicit SHOWING(LIST_BOX& box) : box(box) { box.shown = true; }
  SHOWING(const SHOWING&) = delete;
  SHOWING& operator=(const SHOWING&) = delete;
  ~SHOWING() { box.shown = false; }

 private:
  LIST_BOX& box;
};

}  // namespace

LIST_BOX::LIST_BOX(PROMPT_CONTEXT& context, std::string_view title, uint32_t text_color,
                   uint32_t mark_color, std::string name)
    : BUFFER(context.buffer_context, 99, 99, text_color, mark_color, std::move(name), 1),
      prompt_context(context),
      title(padded(title)) {}

PICKED LIST_BOX::pick() {
  accepted = false;
  cancelled = false;
  SCREEN& screen = prompt_context.screen;
  CURSOR_SAVE cursor_save(screen);
  screen.set_console_cursor(0);
  SHOWING showing(*this);
  // A preselected row is an item too: the empty last row is never highlighted.
  cursor.row = clamp_row(cursor.row);
  resize(screen.screen_rows, screen.screen_cols);
  int64_t highlighted = int64_t{cursor.row} + 1;
  char answer = ESCAPE_ANSWER;
  while (!accepted && !cancelled) {
    if (cursor.row != highlighted || mark_mode == NO_MARK) {
      send_to_buffer(ESCAPE, UNDO_MERGE::OWN_GROUP);
      send_to_buffer(MARK_LINES, UNDO_MERGE::OWN_GROUP);
      highlighted = cursor.row;
    }
    ACTION action = NONE;
    uint8_t ch = 0;
    read_action(prompt_context.keyboard, screen, action, ch);
    COMMAND command = key_command(action, static_cast<char>(ch));
    command.answer = answer;
    handle(command, UNDO_MERGE::OWN_GROUP);
    answer = command.answer;
  }
  // A list without items has only its empty last row, which is never picked.
  const bool on_item = cursor.row >= 0 && cursor.row < rows.size() - 1;
  if (cancelled || !on_item) return {std::string(CANCELLED), -1};
  return {std::string(rows[cursor.row]), cursor.row};
}

int LIST_BOX::handle(COMMAND& command, UNDO_MERGE merge) {
  if (accepted || cancelled) return 0;
  switch (command.action) {
    case ENTER:
      accepted = true;
      return 0;
    case ESCAPE:
    case EXIT:
    case CLOSE_FILE:
      cancelled = true;
      return 0;
    case UP:
    case DOWN:
    case HOME:
    case END:
    case SCROLL_UP:
    case SCROLL_DOWN:
    case SCROLL_LEFT:
    case SCROLL_RIGHT:
      return BUFFER::handle(command, merge);
    case LEFT:
    case RIGHT: {
      COMMAND sideways = command;
      sideways.action = command.action == LEFT ? SCROLL_LEFT : SCROLL_RIGHT;
      return BUFFER::handle(sideways, merge);
    }
    case PAGE_UP:
    case PAGE_DOWN:
    case TOP_OF_SCREEN:
    case BOTTOM_OF_SCREEN:
    case START_OF_FILE:
    case END_OF_FILE:
      send_to_buffer(ESCAPE, merge);
      return BUFFER::handle(command, merge);
    case INSERT_CHAR:
      jump_to_letter(command, merge);
      return 0;
    default:
      return 0;
  }
}

void LIST_BOX::send_to_buffer(ACTION action, UNDO_MERGE merge) {
  COMMAND command = key_command(action);
  command.answer = ESCAPE_ANSWER;
  BUFFER::handle(command, merge);
}

void LIST_BOX::jump_to_letter(const COMMAND& command, UNDO_MERGE merge) {
  const int32_t count = rows.size();
  const char wanted = lower_case(command.ch);
  int64_t found = cursor.row;
  for (int32_t step = 1; step < count; ++step) {
    const auto row = static_cast<int32_t>((int64_t{cursor.row} + step) % count);
    const std::string_view text = rows[row];
    if (!text.empty() && lower_case(text.front()) == wanted) {
      found = row;
      break;
    }
  }
  send_to_buffer(ESCAPE, merge);
  COMMAND go = key_command(GOTO_LINE);
  go.text1 = std::to_string(found + 1);
  go.text2 = command.text2;
  go.answer = command.answer;
  BUFFER::handle(go, merge);
}

void LIST_BOX::put_text(int row, int col, uint32_t color, std::string_view text,
                        std::string_view text_before) {
  if (!shown) return;
  prompt_context.screen.put_cells(screen_row + row, screen_col + col, static_cast<uint16_t>(color),
                                  text, text_before);
}

void LIST_BOX::message(std::string_view, MESSAGE_KIND) {}

char LIST_BOX::ask(std::string_view) {
  return 0;
}

void LIST_BOX::set_cursor_size(int percent) {
  prompt_context.screen.set_console_cursor(percent);
}

void LIST_BOX::place_cursor(int row, int col, int, int) {
  if (!shown) return;
  prompt_context.screen.set_cursor_position(screen_row + row, screen_col + col);
}

int32_t LIST_BOX::clamp_row(int32_t row) {
  return clamped(row, 0, std::max(0, rows.size() - 2));
}

int32_t LIST_BOX::clamp_top(int32_t top) {
  return clamped(top, 0, std::max<int64_t>(0, int64_t{rows.size()} - height - 1));
}

int32_t LIST_BOX::clamp_left(int32_t left) {
  return clamped(left, 0, std::max<int64_t>(0, int64_t{content_width} - width));
}

void LIST_BOX::resize(int32_t console_rows, int32_t console_cols) {
  const int32_t count = rows.size();
  int32_t longest = 0;
  for (int32_t row = 0; row < count; ++row) longest = std::max(longest, row_length(row));
  content_width = count == 0 ? 0 : clamped(int64_t{longest} + 1, 0, INT32_MAX);
  const int64_t wanted_width = std::max<int64_t>(content_width, static_cast<int64_t>(title.size()));
  const int32_t inner_height = clamped(int64_t{console_rows} - FRAME_MARGIN, 0, count - 1);
  const int32_t inner_width = clamped(int64_t{console_cols} - FRAME_MARGIN, 0, wanted_width);
  screen_row = (console_rows - inner_height) / 2;
  screen_col = (console_cols - inner_width) / 2;
  BUFFER::resize(inner_height, inner_width);
  // A window without room for one row of items gets no frame either, which would reach the
  // status line; where one row fits, the frame and its shadow stay inside the text area.
  draw_frame(console_rows > FRAME_MARGIN);
}

void LIST_BOX::put_frame(int row, int col, std::string_view pieces) {
  prompt_context.screen.put_glyphs(screen_row + row, screen_col + col,
                                   static_cast<uint16_t>(text_color), pieces);
}

void LIST_BOX::draw_frame(bool room_for_a_row) {
  if (!shown) return;
  const int32_t h = height;
  const int32_t w = width;
  // A box without rows (empty compiler output) still shows its frame where there is room: a
  // pick that showed nothing would take the keys without a sign of why.
  if (room_for_a_row && w > 0) {
    const auto& piece = prompt_context.screen.frame_chars;
    const std::string& across = piece[HORIZONTAL];
    const int32_t title_shown = std::min(static_cast<int32_t>(title.size()), w);
    std::string bar = repeated(across, (w - title_shown) / 2) + title;
    bar.resize(std::min(bar.size(), static_cast<std::size_t>(w)));
    bar += repeated(across, w - static_cast<int32_t>(bar.size()));
    put_frame(-1, -1, piece[TOP_LEFT] + bar + piece[TOP_RIGHT]);
    put_frame(h, -1, piece[BOTTOM_LEFT] + repeated(across, w) + piece[BOTTOM_RIGHT]);
    for (int32_t i = 0; i < h; ++i) {
      put_frame(i, -1, piece[VERTICAL]);
      put_frame(i, w, piece[VERTICAL]);
    }
    for (int32_t i = 0; i <= h; ++i) put_text(i, w + 1, SHADOW_COLOR, " ", {});
    put_text(h + 1, 0, SHADOW_COLOR, std::string(static_cast<std::size_t>(w) + 2, ' '), {});
  }
  draw();
}

}  // namespace tazel
