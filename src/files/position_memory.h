// The POSITION_MEMORY is where the cursor and the view were in recently edited files, newest
// first and one record per path, so that a file opened again shows where it was left.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "buffer/buffer.h"

namespace tazel {

struct POSITION {
  std::string path;
  CORD cursor;
  CORD origin;
};

struct POSITION_MEMORY {
  std::vector<POSITION> records;

  // Puts the record at the front in place of any older one for the same path.
  void remember(POSITION position);
  // The record for exactly this path, if any.
  const POSITION* find(std::string_view path) const;
};

}  // namespace tazel
