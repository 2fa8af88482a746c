// A file is replaced by writing a temporary file beside it and renaming that over it once it is
// complete; the folder is synced after the rename so that the new name lasts.
#pragma once

#include <string>

namespace tazel {

// A new temporary file beside the target (mode 0600, closed on exec), named like it, cut short
// so it still fits a name's limit; -1 (with errno) when none could be made.
int make_temp_beside(const std::string& target, std::string& temp);

// Syncs the folder that holds the path, which makes a rename or a new name in it durable; a
// folder that cannot be synced still holds the name.
void sync_folder_of(const std::string& path);

}  // namespace tazel
