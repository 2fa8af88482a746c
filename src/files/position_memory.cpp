#include "files/position_memory.h"

#include <algorithm>

namespace tazel {

void POSITION_MEMORY::remember(POSITION position) {
  std::erase_if(records, [&](const POSITION& record) { return record.path == position.path; });
  records.insert(records.begin(), std::move(position));
}

const POSITION* POSITION_MEMORY::find(std::string_view path) const {
  const auto found = std::find_if(records.begin(), records.end(),
                                  [&](const POSITION& record) { return record.path == path; });
  return found == records.end() ? nullptr : &*found;
}

}  // namespace tazel
