// Memory figures of this process from /proc/self (Linux): the resident size now and its peak
// since the last reset.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace tazel::bench {

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in bytes; 0 where there is none.
inline int64_t status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string name; status >> name;) {
    if (name == field + ":") {
      int64_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

inline int64_t resident_bytes() {
  return status_bytes("VmRSS");
}
inline int64_t peak_bytes() {
  return status_bytes("VmHWM");
}

// Makes the peak start again from the current resident size.
inline void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace tazel::bench
