// A COMPILE is the LIST_BOX that holds one compile's output, read back from the temporary file
// the compiler wrote it into, and the walk through the errors it reports: its cursor row is the
// error line last shown, from which the next search starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "boxes/list_box.h"
#include "compile/error_lines.h"
#include "platform/file_system.h"

namespace tazel {

class COMPILE : public LIST_BOX {
 public:
  // The box's name is a new temporary file, made here (empty when none could be made).
  COMPILE(PROMPT_CONTEXT& context, FILE_SYSTEM& file_system, std::string source);
  // Deletes the temporary file with the box.
  ~COMPILE() override;

  FILE_SYSTEM& file_system;
  // The full path of the compiled file, whose folder relative names in the output start from.
  std::string source;
  // Cleared once a scanned row is neither an error line nor noise, and never set again.
  bool only_noise = true;
  // Set once an error line has been found.
  bool error_seen = false;

  // Reads the temporary file into the rows, each output line an item that can be picked; false
  // when it could not be read.
  bool load_output();

  // Enter on a row that is not an error line does nothing: only errors can be picked.
  int handle(COMMAND& command, UNDO_MERGE merge) override;
};

// The first error line from the start row on, with the box's cursor moved onto it; every row
// passed on the way that is not noise clears only_noise. Empty when the rows run out.
std::optional<ERROR_LOCATION> find_error(COMPILE& box, int32_t start);

// The compiler's line that ends with the row: the rows before it that end in a lone CR go
// first, since the box's rows end at every CR and only a line feed ends a line the compiler
// printed (rows longer together than any file name are left out).
std::string compiler_line(const COMPILE& box, int32_t row);

}  // namespace tazel
