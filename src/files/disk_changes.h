// Files changed on disk by other programs: whether the file under a buffer's name is still the
// one the buffer saw when it was loaded or last saved, the question before a save would write
// over what the buffer has not seen, and the notice when the editor comes back to a file.
#pragma once

#include <cstdint>
#include <optional>

#include "files/ebuf.h"
#include "files/file_list.h"

namespace tazel {

enum class DISK_CHANGE : uint8_t {
  NONE,  // the file is as the buffer saw it, or nothing is under a new name yet
  // The file under the name the buffer saw was changed, truncated, replaced, deleted or made a
  // symbolic link since.
  CHANGED,
  OTHER_FILE,  // the buffer's new name belongs to a file the buffer has not seen
};

DISK_CHANGE disk_change(const EBUF& buffer);

// Notes what is under the buffer's name now: after a load (before its reading) and a save,
// which gives the identity of the file it wrote (else it is read by the name). Where the file's
// times are too coarse to tell a change within the same second, a sample of its contents is
// noted too, which the next check compares.
void note_file_on_disk(EBUF& buffer, std::optional<FILE_IDENTITY> written = std::nullopt);

// Whether another program put a symbolic link in the place of the file the buffer saw (or of
// a new file's name): a save then replaces the link by the file, rather than writing through it
// into a file the user never opened.
bool link_put_in_its_place(const EBUF& buffer);

// Before a save: asks "file changed on disk, overwrite [yn]? " or "file exists, overwrite
// [yn]? " when the save would write over something the buffer has not seen, over the buffer
// made the current file of the list; true when the save may go on.
bool may_overwrite(FILE_LIST& list, EBUF& buffer);

// When the editor comes back to the file (the window gained the focus, a shell or a compile
// ended): says "file changed on disk" in the error colour when the buffer is unchanged and its
// file is no longer the one it loaded or saved. Nothing is reloaded. True when it said so.
bool notice_change_on_disk(EBUF& buffer);

}  // namespace tazel
