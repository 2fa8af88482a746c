// A TEST_BUFFER is a BUFFER on a fake console that records what it draws, where it puts the
// cursor and what it says, so that a test can check the screen and the output of one command.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/buffer.h"
#include "console/screen.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_console.h"

namespace tazel {

// One editor's worth of what buffers share.
struct BUFFER_WORLD {
  FAKE_CONSOLE console{25, 80};
  SCREEN screen{console};
  FAKE_CLIPBOARD system;
  CLIPBOARD_STATE clipboard{system};
  SEARCH_STATE search;
  BUFFER_CONTEXT context{screen, clipboard, search, {}};
};

struct DRAWN {
  int row;
  int col;
  uint32_t color;
  std::string text;
  friend bool operator==(const DRAWN&, const DRAWN&) = default;
};

struct PLACED {
  int screen_row;
  int screen_col;
  int row;
  int col;
  friend bool operator==(const PLACED&, const PLACED&) = default;
};

struct SAID {
  std::string text;
  bool is_error;
  friend bool operator==(const SAID&, const SAID&) = default;
};

inline constexpr uint32_t TEXT = 0x17;
inline constexpr uint32_t MARKED = 0x71;

class TEST_BUFFER final : public BUFFER {
 public:
  explicit TEST_BUFFER(BUFFER_CONTEXT& context, int32_t height = 5, int32_t width = 10,
                       int32_t scroll_step = 10)
      : BUFFER(context, height, width, TEXT, MARKED, "test", scroll_step) {
    clear_screen();
  }

  void put_text(int screen_row, int screen_col, uint32_t color, std::string_view text,
                std::string_view) override {
    drawn.push_back({screen_row, screen_col, color, std::string(text)});
    if (screen_row < 0 || screen_row >= static_cast<int>(cells.size())) return;
    std::string& cell_row = cells[static_cast<std::size_t>(screen_row)];
    std::string& color_row = colors[static_cast<std::size_t>(screen_row)];
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(screen_col) + i;
      if (at >= cell_row.size()) break;
      cell_row[at] = text[i];
      color_row[at] = color == MARKED ? '#' : '.';
    }
  }
  void message(std::string_view text, MESSAGE_KIND kind) override {
    said.push_back({std::string(text), kind == MESSAGE_KIND::FAILURE});
  }
  // Gives the scripted answers in turn, then 0.
  char ask(std::string_view question) override {
    asked.emplace_back(question);
    asked_at.push_back(cursor);
    if (answers.empty()) return 0;
    const char answer = answers.front();
    answers.erase(0, 1);
    return answer;
  }
  void set_cursor_size(int percent) override { cursor_sizes.push_back(percent); }
  void place_cursor(int screen_row, int screen_col, int row, int col) override {
    placed.push_back({screen_row, screen_col, row, col});
  }
  void resize(int32_t new_height, int32_t new_width) override {
    BUFFER::resize(new_height, new_width);
    clear_screen();
  }

  // One command as the main loop sends it, with no prompt answered.
  int press(ACTION action, char ch = 0, std::string_view text1 = CANCELLED,
            std::string_view text2 = CANCELLED, UNDO_MERGE merge = UNDO_MERGE::OWN_GROUP) {
    COMMAND command{action, ch, std::string(text1), std::string(text2), 0};
    return handle(command, merge);
  }
  void type(std::string_view text) {
    for (char ch : text) press(INSERT_CHAR, ch);
  }
  void fill(std::initializer_list<std::string_view> texts) {
    rows.clear();
    for (std::string_view text : texts) rows.append_row(text);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> all;
    for (int32_t row = 0; row < rows.size(); ++row) all.emplace_back(rows[row]);
    return all;
  }
  std::string text() const {
    std::string all;
    for (int32_t row = 0; row < rows.size(); ++row) all += rows[row];
    return all;
  }
  // Forgets what earlier commands drew and said.
  void forget() {
    drawn.clear();
    placed.clear();
    said.clear();
    cursor_sizes.clear();
    asked.clear();
    asked_at.clear();
  }
  std::string last_said() const { return said.empty() ? std::string() : said.back().text; }

  std::vector<DRAWN> drawn;
  std::vector<PLACED> placed;
  std::vector<SAID> said;
  std::vector<int> cursor_sizes;
  // What ask will answer, first to last, and the questions it was asked, with where the cursor
  // stood at each.
  std::string answers;
  std::vector<std::string> asked;
  std::vector<CORD> asked_at;
  // The text area as last drawn, and per cell '#' for the mark colour, '.' for the text colour.
  std::vector<std::string> cells;
  std::vector<std::string> colors;

 private:
  void clear_screen() {
    const auto rows_wide = static_cast<std::size_t>(std::max(height, 0));
    const auto cols_wide = static_cast<std::size_t>(std::max(width, 0));
    cells.assign(rows_wide, std::string(cols_wide, '?'));
    colors.assign(rows_wide, std::string(cols_wide, '?'));
  }
};

}  // namespace tazel
