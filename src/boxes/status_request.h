// What the main loop shows on the status line at its next refresh. Any layer that changes what
// the status line should say afterwards (a file made current, a renamed file, a message that
// must stay) sets the request; the main loop carries it out and clears it.
#pragma once

#include <cstdint>

namespace tazel {

enum STATUS_REQUEST : int32_t {
  STATUS_NOTHING = 0,
  STATUS_BANNER = 1,
  STATUS_PATH = 2,
  STATUS_INTERNAL_ERROR = 3,
  STATUS_OUT_OF_MEMORY = 4,
};

}  // namespace tazel
