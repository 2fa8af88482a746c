// What the terminal is asked at take-over: the kitty keyboard flags it has on, then its device
// attributes, which every terminal answers, so that answer, coming last, ends the wait for the
// first.
#pragma once

#include <string_view>

#include "platform/posix/key_decoder.h"

namespace tazel {

inline constexpr std::string_view TERMINAL_QUERIES = "\x1b[?u\x1b[c";

// Takes what the decoder made of an answer: the kitty flags set whether the decoder reads the
// kitty protocol. True for the device attributes, after which no answer is awaited.
bool take_query_answer(const DECODED& decoded, KEY_DECODER& decoder);

}  // namespace tazel
