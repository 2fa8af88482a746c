// The FILE_CONTEXT is what every file buffer shares with the rest of the editor: the prompt
// context, the file system, the prompt histories and the request for the main loop's next
// status refresh. The workspace owns it; the list of open files is not part of it, so that a
// buffer never reaches the list that holds it.
#pragma once

#include <functional>
#include <string>

#include "boxes/histories.h"
#include "boxes/prompt_context.h"
#include "boxes/status_request.h"
#include "platform/file_system.h"
#include "platform/settings_store.h"

namespace tazel {

struct FILE_CONTEXT : PROMPT_CONTEXT {
  FILE_SYSTEM& file_system;
  HISTORIES& histories;
  STATUS_REQUEST& status_request;
  // The folder of this user's own where the copies go that cannot go beside their file (the
  // settings folder); empty when there is none.
  std::function<std::string(MISSING_FOLDER missing)> own_folder;
};

}  // namespace tazel
