// Readable test output for the events the terminal layer produces.
#pragma once

#include <ostream>

#include "platform/console.h"
#include "platform/posix/key_decoder.h"

namespace tazel {

inline void PrintTo(const KEY_EVENT& event, std::ostream* out) {
  *out << "KEY{vk=0x" << std::hex << event.vk << " ch=0x" << int(event.ch) << " state=0x"
       << event.control_state << std::dec << (event.down ? "" : " up") << " x" << event.repeat
       << "}";
}
inline void PrintTo(const WHEEL_EVENT& event, std::ostream* out) {
  *out << (event.towards_user ? "WHEEL{towards}" : "WHEEL{away}");
}
inline void PrintTo(const FOCUS_EVENT& event, std::ostream* out) {
  *out << (event.gained ? "FOCUS{in}" : "FOCUS{out}");
}
inline void PrintTo(const TEXT_EVENT& event, std::ostream* out) {
  *out << (event.pasted ? "PASTE{" : "TEXT{") << std::hex;
  for (unsigned char byte : event.bytes) *out << " " << int(byte);
  *out << std::dec << " }";
}
inline void PrintTo(const SIZE_EVENT& event, std::ostream* out) {
  *out << "SIZE{" << event.rows << "x" << event.cols << "}";
}
inline void PrintTo(const KITTY_FLAGS_REPLY& reply, std::ostream* out) {
  *out << "KITTY_FLAGS{" << reply.flags << "}";
}
inline void PrintTo(const DEVICE_ATTRIBUTES_REPLY&, std::ostream* out) {
  *out << "DA1";
}

}  // namespace tazel
