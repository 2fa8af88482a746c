// A SETTINGS_STORE keeps named values between runs: the registry key on Windows, one settings
// file on POSIX. Texts hold any byte but NUL; numbers are 32 bits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tazel {

// A value is read into this many bytes: a text of this length or more (its stored form ends
// with a NUL) counts as absent, as a whole.
inline constexpr std::size_t SETTINGS_VALUE_LIMIT = 10000;

class SETTINGS_KEY {
 public:
  virtual ~SETTINGS_KEY() = default;
  // Empty when absent, unreadable, of the other type or longer than the limit.
  virtual std::optional<std::string> read_text(std::string_view name) = 0;
  virtual std::optional<uint32_t> read_number(std::string_view name) = 0;
  // A text is stored up to its first NUL. Writes take effect when the key is closed (destroyed)
  // at the latest; a failure then is silent. False when the key cannot be written.
  virtual bool write_text(std::string_view name, std::string_view text) = 0;
  virtual bool write_number(std::string_view name, uint32_t value) = 0;
};

// Whether a key is opened to be read only or to be written too.
enum class SETTINGS_ACCESS : bool { READ_ONLY, WRITABLE };
// What asking for the settings' own folder does when it is not there yet.
enum class MISSING_FOLDER : bool { LEAVE, MAKE };

class SETTINGS_STORE {
 public:
  virtual ~SETTINGS_STORE() = default;
  // Null when the store cannot be opened; callers then treat every value as absent.
  virtual std::unique_ptr<SETTINGS_KEY> open(SETTINGS_ACCESS access) = 0;
  // A folder of this user's own, where the editor keeps files beside its settings (the copy of
  // an unnamed buffer it had to end without saving); empty when there is none.
  virtual std::string own_folder(MISSING_FOLDER missing) = 0;
};

}  // namespace tazel
