// A FAKE_CONSOLE is an in-memory console for tests: a grid of cells, a cursor, a title and a
// script of input events, with ways to read the screen back and to play the user's part.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace tazel {

class FAKE_CONSOLE final : public CONSOLE {
 public:
  struct CELL {
    char ch = ' ';
    uint16_t attribute = 0;
    bool operator==(const CELL&) const = default;
  };

  FAKE_CONSOLE(int rows, int cols, uint8_t attribute = 0x07);

  SCREEN_SIZE window_size() override;
  uint8_t text_attribute() override;
  bool put_cells(int row, int col, uint16_t attribute, std::string_view bytes,
                 std::string_view text_before = {}) override;
  // Cells hold bytes here, so glyphs are cells like any other.
  bool put_glyphs(int row, int col, uint16_t attribute, std::string_view bytes) override;
  bool clear(uint8_t attribute) override;
  bool set_cursor_position(int row, int col) override;
  bool set_cursor_size(int percent) override;
  CURSOR_STATE cursor_state() override;
  void restore_cursor_state(const CURSOR_STATE& state) override;
  void set_title(std::string_view title) override;
  bool can_draw_frames() override;
  bool text_is_utf8() override;
  // As the Windows console has.
  bool has_window_menu() override { return true; }
  // Keeps the screen as it is now, for presented_screen.
  void present() override;
  // The next scripted event; when none is left, the idle hook may script more, and if it does
  // not, input has ended.
  std::optional<INPUT_EVENT> read_event() override;
  void suspend() override;
  void resume() override;
  void write_text(std::string_view text) override { written_text_ += text; }
  void set_close_hook(std::function<bool()> hook) override;
  void changes_kept() override;

  // Scripting the user.
  void push_event(const INPUT_EVENT& event);
  void push_events(const std::vector<INPUT_EVENT>& events);
  // Called whenever read_event finds no scripted event left, so a test can answer what it sees.
  void set_idle_hook(std::function<void()> hook);
  // The user drags the window to a new size: the grid keeps what still fits, new cells are
  // blank in the text attribute, and a SIZE_EVENT is queued.
  void resize_window(int rows, int cols);
  // The user changes the colours in the console's properties and comes back to the window: the
  // text attribute changes and a gained-focus event is queued.
  void change_colours(uint8_t attribute);
  void set_can_draw_frames(bool can);
  void set_text_is_utf8(bool utf8);
  // The user closes the window: runs the close hook and gives what it returned, empty when none
  // is installed. With unsaved changes input ends, as a real console's does.
  std::optional<bool> close_window();

  // Reading the result back.
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  CELL cell(int row, int col) const;
  std::string row_text(int row) const;
  std::vector<uint16_t> row_attributes(int row) const;
  // Every row, each followed by a line feed.
  std::string screen_text() const;
  CURSOR_STATE cursor() const { return cursor_; }
  const std::string& title() const { return title_; }
  std::size_t pending_events() const { return events_.size(); }
  // How often read_event was called again after it had reported the end of input.
  int reads_after_end() const { return reads_after_end_; }
  // Writes that fell wholly or partly outside the grid (their outside part was dropped).
  int clipped_writes() const { return clipped_writes_; }
  // The screen as it was when the editor last presented it before a slow step.
  const std::string& presented_screen() const { return presented_screen_; }
  int suspend_count() const { return suspend_count_; }
  bool suspended() const { return suspend_count_ > resume_count_; }
  // What write_text wrote, all of it.
  const std::string& written_text() const { return written_text_; }
  // How often the editor said that it kept its changes.
  int changes_kept_count() const { return changes_kept_count_; }

 private:
  CELL& at(int row, int col);

  int rows_;
  int cols_;
  std::vector<CELL> cells_;
  uint8_t attribute_;
  CURSOR_STATE cursor_;
  std::string title_;
  bool frames_ = true;
  bool utf8_ = false;
  std::deque<INPUT_EVENT> events_;
  std::function<void()> idle_hook_;
  bool ended_ = false;
  int reads_after_end_ = 0;
  int clipped_writes_ = 0;
  int suspend_count_ = 0;
  int resume_count_ = 0;
  std::string presented_screen_;
  std::string written_text_;
  std::function<bool()> close_hook_;
  bool closing_ = false;
  int changes_kept_count_ = 0;
};

}  // namespace tazel
