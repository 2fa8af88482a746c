// The FILE_CONTEXT is what every file buffer shares with the rest of the editor: the prompt
// context, the file system, the file list, the position memory, the prompt histories and the
// request for the main loop's next status refresh. The application owns each part.
#pragma once

#include <functional>
#include <string>

#include "boxes/histories.h"
#include "boxes/prompt_context.h"
#include "boxes/status_request.h"
#include "files/position_memory.h"
#include "platform/file_system.h"
#include "platform/settings_store.h"

namespace tazel {

struct FILE_LIST;

struct FILE_CONTEXT : PROMPT_CONTEXT {
  FILE_SYSTEM& file_system;
  FILE_LIST& file_list;
  POSITION_MEMORY& position_memory;
  HISTORIES& histories;
  STATUS_REQUEST& status_request;
  // The folder of this user's own where the copies go that cannot go beside their file (the
  // settings folder); empty when there is none.
  std::function<std::string(MISSING_FOLDER missing)> own_folder;
};

}  // namespace tazel
