// A WIN32_CONSOLE is the Windows console window while the editor owns it: its own handles to
// the console, a screen buffer exactly the size of the window, raw keys with window and mouse
// events; the console is taken over by the constructor and handed back by the destructor.
#pragma once

#include <array>
#include <memory>

#include "platform/console.h"

namespace tazel {

class WIN32_CONSOLE final : public CONSOLE {
 public:
  WIN32_CONSOLE();
  WIN32_CONSOLE(const WIN32_CONSOLE&) = delete;
  WIN32_CONSOLE& operator=(const WIN32_CONSOLE&) = delete;
  ~WIN32_CONSOLE() override;

  SCREEN_SIZE window_size() override;
  uint8_t text_attribute() override;
  bool put_cells(int row, int col, uint16_t attribute, std::string_view bytes,
                 std::string_view text_before = {}) override;
  // The console's code page is the OEM one, code page 437, so glyphs are plain cells.
  bool put_glyphs(int row, int col, uint16_t attribute, std::string_view bytes) override;
  bool clear(uint8_t attribute) override;
  bool set_cursor_position(int row, int col) override;
  bool set_cursor_size(int percent) override;
  CURSOR_STATE cursor_state() override;
  void restore_cursor_state(const CURSOR_STATE& state) override;
  void set_title(std::string_view title) override;
  bool can_draw_frames() override;
  bool text_is_utf8() override;
  bool has_window_menu() override { return true; }
  std::optional<INPUT_EVENT> read_event() override;
  // Every write is on the screen at once.
  void present() override {}
  void suspend() override;
  void resume() override;
  void write_text(std::string_view text) override;
  void set_close_hook(std::function<bool()> hook) override;
  // A closing window waits for this before it ends the process.
  void changes_kept() override;

 private:
  bool write_cells(int row, int col, uint16_t attribute, std::string_view bytes,
                   const std::array<wchar_t, 256>& glyphs);

  // Everything that has a Windows type, kept out of this header so that code including it
  // does not see <windows.h> and its macros.
  struct STATE;
  std::unique_ptr<STATE> state;
};

}  // namespace tazel
