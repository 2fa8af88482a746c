// A TEXT_SCAN finds a pattern in a long stretch of bytes that holds many rows at once, as the
// store keeps loaded rows one after another: a skip search (Horspool's) over the stretch, or the
// library's byte search for the pattern's rarest byte when the pattern is too short to skip far
// or that byte is seldom in the text.
// A long stretch is cut into slices that several threads search, the first match in search order
// winning; the slice nearest the cursor is searched first on the calling thread alone, so that a
// match near the cursor starts no thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tazel {

// How much one thread searches at a time (tests make it small).
inline constexpr std::size_t SCAN_SLICE = 4 << 20;

class TEXT_SCAN {
 public:
  // pattern: folded to lower case when case is ignored (only A to Z fold).
  TEXT_SCAN(std::string_view pattern, bool ignore_case);

  // Where the first match lies that starts at `from` or after it and ends inside the text; npos
  // when there is none. Up to `threads` threads search a text longer than one slice.
  std::size_t first_in(std::string_view text, std::size_t from, unsigned threads,
                       std::size_t slice = SCAN_SLICE) const;
  // Where the last match in the text lies; npos when there is none. The slice at the end is
  // searched first, alone.
  std::size_t last_in(std::string_view text, unsigned threads,
                      std::size_t slice = SCAN_SLICE) const;

 private:
  // Runs search(k) for the slices in order, on up to `threads` threads: the result of the first
  // that finds something.
  static std::size_t first_of_slices(std::size_t slices, unsigned threads,
                                     const std::function<std::size_t(std::size_t)>& search);
  // The last match in text starting at `from` or after it and before `starts_before`.
  std::size_t last_in_slice(std::string_view text, std::size_t from,
                            std::size_t starts_before) const;
  // The first match in text starting before `starts_before`.
  std::size_t first_in_slice(std::string_view text, std::size_t from,
                             std::size_t starts_before) const;
  // A pattern of common bytes, by its rarest byte while that is seldom there, skipped over from
  // the first window where it is not.
  std::size_t common_search(std::string_view text, std::size_t from,
                            std::size_t starts_before) const;
  std::size_t skip_search(std::string_view text, std::size_t from, std::size_t starts_before) const;
  // By the rarest byte; `places` counts the places of it that were looked at.
  std::size_t byte_search(std::string_view text, std::size_t from, std::size_t starts_before,
                          std::size_t& places) const;
  bool matches_at(const char* at) const;

  std::string pattern_;
  bool ignore_case_;
  // How far the search skips when the byte under the pattern's last one is this byte.
  std::array<uint8_t, 256> skip_{};
  // For the byte search: where in the pattern its rarest byte lies, and that byte in both cases.
  std::size_t rare_at_ = 0;
  std::array<char, 2> rare_{};
};

}  // namespace tazel
