#include "app/editor.h"

#include "files/loader.h"

namespace tazel {

EDITOR::EDITOR(PLATFORM& platform)
    : platform(platform),
      screen(platform.console),
      status_line(screen, colors),
      clipboard{.pieces = {}, .kind = NO_MARK, .system = platform.clipboard},
      buffer_context{.screen = screen, .clipboard = clipboard, .load_file = {}},
      files{{screen, keyboard, status_line, colors, buffer_context},
            platform.files,
            file_list,
            position_memory,
            histories,
            status_request} {}

}  // namespace tazel
