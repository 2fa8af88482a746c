// The FILE_CONTEXT is what every file buffer shares with the rest of the editor: the prompt
// context, the file system, the file list, the position memory, the prompt histories and the
// request for the main loop's next status refresh. The application owns each part.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "boxes/histories.h"
#include "boxes/prompt_context.h"
#include "files/position_memory.h"
#include "platform/file_system.h"

namespace tazel {

struct FILE_LIST;

// What the main loop shows at its next status refresh.
enum STATUS_REQUEST : int32_t {
  STATUS_NOTHING = 0,
  STATUS_BANNER = 1,
  STATUS_PATH = 2,
  STATUS_INTERNAL_ERROR = 3,
  STATUS_OUT_OF_MEMORY = 4,
};

struct FILE_CONTEXT : PROMPT_CONTEXT {
  FILE_SYSTEM& file_system;
  FILE_LIST& file_list;
  POSITION_MEMORY& position_memory;
  HISTORIES& histories;
  STATUS_REQUEST& status_request;
  // The folder of this user's own where the copies go that cannot go beside their file (the
  // settings folder), made when missing if asked to; empty when there is none.
  std::function<std::string(bool make)> own_folder;
};

}  // namespace tazel
