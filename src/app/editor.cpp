#include "app/editor.h"

#include "files/loader.h"

namespace tazel {

EDITOR::EDITOR(PLATFORM& platform)
    : platform(platform),
      screen(platform.console),
      status_line(screen, colors),
      clipboard(platform.clipboard),
      buffer_context{
          .screen = screen,
          .clipboard = clipboard,
          .search = search,
          .load_file =
              [this](std::string_view path, ROW_STORE& rows, bool& eof_mark, std::string& eol) {
                const LOAD_SIZES sizes{.processors = buffer_context.processors};
                return opened(
                    load_file(this->platform.file_system, path, rows, eof_mark, eol, sizes));
              },
          .utf8_characters = platform.console.text_is_utf8(),
          .processors = platform.processes.usable_processors(),
          .give_back_memory = [this] { this->platform.processes.give_back_free_memory(); }},
      workspace({screen, keyboard, status_line, colors, buffer_context}, histories, platform) {}

}  // namespace tazel
