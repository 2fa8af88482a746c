// Fuzzes the key decoder: any bytes, in any split into reads, decode without fault, to the same
// events as when they arrive at once, and leave nothing waiting once the timers have passed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/posix/key_decoder.h"

namespace {

std::vector<tazel::DECODED> decode(std::string_view input, size_t cut, bool kitty) {
  tazel::KEY_DECODER decoder;
  decoder.set_kitty(kitty);
  std::vector<tazel::DECODED> out;
  decoder.feed(input.substr(0, cut), out);
  decoder.feed(input.substr(cut), out);
  for (int round = 0; decoder.pending() != tazel::DECODER_WAIT::NONE; ++round) {
    if (round > 2) std::abort();  // expiring must settle at once
    decoder.expire(out);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool kitty = data[0] & 1;
  size_t cut = size > 1 ? data[1] % size : 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<tazel::DECODED> whole = decode(input, input.size(), kitty);
  for (const tazel::DECODED& d : whole) {
    if (const auto* key = std::get_if<tazel::KEY_EVENT>(&d)) {
      if (!key->down || key->repeat != 1 || (key->vk == 0 && key->ch == 0)) std::abort();
    }
    if (const auto* text = std::get_if<tazel::TEXT_EVENT>(&d)) {
      if (text->bytes.empty()) std::abort();
    }
  }
  // A split may only matter where a lone ESC or an unfinished sequence meets a timer, which
  // feeding without timers never does: the same events either way.
  if (decode(input, cut, kitty) != whole) std::abort();
  return 0;
}
