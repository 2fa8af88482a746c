// Emergency copies keep the changed buffers when the editor has to end without the user's
// say-so (the terminal gone, a signal to end, the console window closed): each buffer is written
// as it stands to a new file beside its own, NAME.tazel-save (NAME.tazel-save.1, .2, ... when
// that is taken), never over anything; the files themselves are not touched.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/ebuf.h"
#include "files/file_context.h"

namespace tazel {

inline constexpr std::string_view EMERGENCY_SUFFIX = ".tazel-save";
// The base name of the copy of a buffer that has no name.
inline constexpr std::string_view UNNAMED_COPY = "unnamed";

// The folder for the copies that cannot go beside their file: the editor's settings folder,
// asked for (and made) only when one is needed; empty for the current folder.
using OWN_FOLDER = std::function<std::string()>;

// Writes a copy of every changed buffer, the smallest first, so that the most of them are kept
// when the time is short (a closing console window). A buffer without a name, or whose folder
// takes no new file, goes to the own folder. Returns how many buffers could not be kept.
int keep_changed_buffers(FILE_CONTEXT& context, const OWN_FOLDER& own_folder);

// The emergency copy kept of the file of that name, the last of an unbroken run of them, when
// there is one.
std::optional<std::string> emergency_copy_of(FILE_SYSTEM& file_system, std::string_view name);

// Says "emergency copy found: NAME.tazel-save" in the error colour when the buffer's file has a
// copy an earlier run left, and keeps the next status refresh from showing anything over it;
// true when it said so. The copy is left for the user to open.
bool tell_of_emergency_copy(EBUF& buffer);

}  // namespace tazel
