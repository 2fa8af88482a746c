// Whether a message on the status line reports a failure, shown in the error colour, or is an
// ordinary notice.
#pragma once

namespace tazel {

enum class MESSAGE_KIND : bool { NORMAL = false, FAILURE = true };

}  // namespace tazel
