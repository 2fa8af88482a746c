// Emergency copies keep the changed buffers when the editor has to end without the user's
// say-so (the terminal gone, a signal to end, the console window closed): each buffer is written
// as it stands to a new file beside its own, NAME.tazel-save (NAME.tazel-save.1, .2, ... when
// that is taken), never over anything; the files themselves are not touched. A copy is written
// under NAME.tazel-save-unfinished first and gets its name only once it is complete on disk; a
// name too long for the suffix is cut short, with a hash of the whole name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/ebuf.h"
#include "files/file_context.h"
#include "files/file_list.h"

namespace tazel {

inline constexpr std::string_view EMERGENCY_SUFFIX = ".tazel-save";
// The base name of the copy of a buffer that has no name.
inline constexpr std::string_view UNNAMED_COPY = "unnamed";

// Writes a copy of every changed buffer, the smallest first, so that the most of them are kept
// when the time is short (a closing console window). A buffer without a name, or whose folder
// takes no new file, goes to the own folder (made when it is needed), else to the current
// folder. Returns the names of the buffers that could not be kept (an empty name for the
// unnamed buffer).
std::vector<std::string> keep_changed_buffers(const FILE_LIST& list);

// The newest emergency copy an earlier run left of the file of that name (of the unnamed
// buffer, for an empty name), beside it or in the own folder, when there is one.
std::optional<std::string> emergency_copy_of(FILE_CONTEXT& context, std::string_view name);

// Says "emergency copy found: NAME.tazel-save" in the error colour when the buffer's file has a
// copy an earlier run left (its whole path when it is not beside the file), and keeps the next
// status refresh from showing anything over it; true when it said so. The copy is left for the
// user to open.
bool tell_of_emergency_copy(EBUF& buffer);

}  // namespace tazel
