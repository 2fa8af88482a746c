#include "platform/win32/standard_input.h"

#include <algorithm>

#include "platform/win32/windows_api.h"

namespace tazel {

namespace {

// The most one ReadFile call is asked for: its count is 32-bit.
constexpr std::size_t MAX_READ = std::size_t{1} << 30;

class STREAM_READER : public FILE_READER {
 public:
  uint64_t size() const override { return 0; }
  std::optional<std::size_t> read_at(uint64_t offset, std::span<char> bytes) override;
  bool reads_side_by_side() const override { return false; }

 private:
  HANDLE input_ = GetStdHandle(STD_INPUT_HANDLE);
  uint64_t next_ = 0;
};

std::optional<std::size_t> STREAM_READER::read_at(uint64_t offset, std::span<char> bytes) {
  if (offset != next_ || input_ == nullptr || input_ == INVALID_HANDLE_VALUE) return std::nullopt;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD wanted = static_cast<DWORD>(std::min(bytes.size() - done, MAX_READ));
    DWORD got = 0;
    if (!ReadFile(input_, bytes.data() + done, wanted, &got, nullptr)) {
      // The writer closed its end of the pipe: that is the stream's end.
      if (GetLastError() == ERROR_BROKEN_PIPE) break;
      return std::nullopt;
    }
    if (got == 0) break;
    done += got;
  }
  next_ += done;
  return done;
}

}  // namespace

std::unique_ptr<FILE_READER> standard_input_reader() {
  return std::make_unique<STREAM_READER>();
}

}  // namespace tazel
