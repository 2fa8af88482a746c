#include "platform/posix/terminal_queries.h"

namespace tazel {

bool take_query_answer(const DECODED& decoded, KEY_DECODER& decoder) {
  if (const auto* flags = std::get_if<KITTY_FLAGS_REPLY>(&decoded))
    decoder.set_kitty(flags->flags & 1);
  return std::holds_alternative<DEVICE_ATTRIBUTES_REPLY>(decoded);
}

}  // namespace tazel
