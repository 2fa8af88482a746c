// How test failures show keys and key events: by name, not as raw bytes.
#pragma once

#include <ostream>

#include "console/key.h"
#include "platform/console.h"
#include "support/key_names.h"

namespace tazel {

inline void PrintTo(const KEY& key, std::ostream* out) {
  *out << key_name(key) << " {ch " << int(key.ch) << ", vk 0x" << std::hex << key.vk << std::dec
       << ", modifier " << key.modifier << "}";
}

inline void PrintTo(const KEY_EVENT& event, std::ostream* out) {
  *out << (event.down ? "down" : "up") << " {vk 0x" << std::hex << event.vk << ", ch 0x"
       << int(event.ch) << ", state 0x" << event.control_state << std::dec << ", repeat "
       << event.repeat << "}";
}

}  // namespace tazel
