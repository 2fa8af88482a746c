#include "files/disk_changes.h"

#include "files/file_list.h"

namespace tazel {

namespace {

// A question about a file is asked over that file: saving every file may come to one that is
// not the current file.
void show_file(EBUF& buffer) {
  FILE_LIST& list = buffer.file_context.file_list;
  const std::size_t index = list.index_of(buffer);
  if (index == list.size() || index == list.current) return;
  list.current = index;
  make_current(buffer);
}

}  // namespace

DISK_CHANGE disk_change(const EBUF& buffer) {
  const std::optional<FILE_IDENTITY> now = buffer.file_context.file_system.identity(buffer.name);
  if (now == buffer.on_disk.identity) return DISK_CHANGE::NONE;
  if (buffer.name == buffer.on_disk.name) return DISK_CHANGE::CHANGED;
  return now ? DISK_CHANGE::OTHER_FILE : DISK_CHANGE::NONE;
}

void note_file_on_disk(EBUF& buffer) {
  buffer.on_disk = {buffer.name, buffer.file_context.file_system.identity(buffer.name)};
}

bool may_overwrite(EBUF& buffer) {
  const DISK_CHANGE change = disk_change(buffer);
  if (change == DISK_CHANGE::NONE) return true;
  show_file(buffer);
  if (buffer.ask(change == DISK_CHANGE::CHANGED ? "file changed on disk, overwrite [yn]? "
                                                : "file exists, overwrite [yn]? ") == 'y') {
    return true;
  }
  buffer.message("file not saved", MESSAGE_KIND::NORMAL);
  return false;
}

bool notice_change_on_disk(EBUF& buffer) {
  if (buffer.changes != 0 || buffer.name.empty() || disk_change(buffer) != DISK_CHANGE::CHANGED) {
    return false;
  }
  buffer.message("file changed on disk", MESSAGE_KIND::FAILURE);
  return true;
}

}  // namespace tazel
