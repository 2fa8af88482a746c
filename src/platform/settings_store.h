// A SETTINGS_STORE keeps named values between runs: the registry key on Windows, one settings
// file on POSIX. Texts hold any byte but NUL; numbers are 32 bits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tazel {

// Values longer than this count as absent when read.
inline constexpr std::size_t SETTINGS_VALUE_LIMIT = 10000;

class SETTINGS_KEY {
 public:
  virtual ~SETTINGS_KEY() = default;
  // The text stored under the name; empty when absent, unreadable or longer than the limit.
  virtual std::optional<std::string> read_text(std::string_view name) = 0;
  virtual std::optional<uint32_t> read_number(std::string_view name) = 0;
  // Writes take effect when the key is closed (destroyed) at the latest. False on failure.
  virtual bool write_text(std::string_view name, std::string_view text) = 0;
  virtual bool write_number(std::string_view name, uint32_t value) = 0;
};

class SETTINGS_STORE {
 public:
  virtual ~SETTINGS_STORE() = default;
  // Null when the store cannot be opened; callers then treat every value as absent.
  virtual std::unique_ptr<SETTINGS_KEY> open(bool writable) = 0;
};

}  // namespace tazel
