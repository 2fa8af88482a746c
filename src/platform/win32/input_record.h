// The translation of one Windows console input record into the editor's input event.
#pragma once

#include <optional>

#include "platform/console.h"
#include "platform/win32/windows_api.h"

namespace tazel::win32 {

// Key records (down and up), wheel notches, window-size and focus records become events; every
// other record (plain mouse moves and clicks, menu records) is no event of the editor's.
std::optional<INPUT_EVENT> to_input_event(const INPUT_RECORD& record);

}  // namespace tazel::win32
