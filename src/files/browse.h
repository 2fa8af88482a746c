// A BROWSE is the prompt for a file name: an EDIT_BOX in which Tab completes the typed name, or
// offers the names that match in a list, where picking a folder walks into it and picking a file
// accepts the prompt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "boxes/edit_box.h"
#include "console/screen.h"
#include "files/file_context.h"

namespace tazel {

class BROWSE : public EDIT_BOX {
 public:
  // The parent is the buffer shown under the prompt, redrawn when a list has covered it.
  BROWSE(FILE_CONTEXT& context, std::string_view prompt, RESIZE& parent);

  int handle(COMMAND& command, UNDO_MERGE merge) override;

 private:
  void complete();
  // The field's text becomes this, with the cursor at its end.
  void set_field(std::string_view text);

  FILE_CONTEXT& file_context_;
  RESIZE& parent_;
  // How deep Tab is nested: a folder picked from a list is listed at once, one level deeper.
  int depth_ = 0;
};

// The names a list offers: folders first, then files, each kind in the order of its names
// with A to Z folded to lower case; names that compare equal keep the order they came in.
void sort_for_list(std::vector<std::string>& names, char separator);

}  // namespace tazel
