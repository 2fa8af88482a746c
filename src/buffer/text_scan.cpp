#include "buffer/text_scan.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "buffer/bytes.h"

namespace tazel {

namespace {

constexpr std::size_t NOT_FOUND = std::string_view::npos;

// How common a byte is in text, roughly: 0 for bytes that text seldom holds (controls, bytes
// above 127, rare letters), up to 30 for the space and the most common letters.
int commonness(char byte) {
  static constexpr std::string_view BY_FREQUENCY = "zqxjkvbpygfwmucldrhsnioate ";
  const char lower = lower_case(byte);
  const std::size_t at = BY_FREQUENCY.find(lower);
  if (at != std::string_view::npos) return static_cast<int>(at) + (lower == byte ? 3 : 0);
  if (byte >= '0' && byte <= '9') return 8;
  if (byte >= '!' && byte <= '~') return 5;
  return 0;
}

// The other case of a letter, or the byte itself.
char other_case(char byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<char>(byte - 'a' + 'A');
  return byte;
}

// A pattern holding a byte that text seldom holds is looked for by that byte (in both cases when
// case is ignored, each at the library's speed); one of common bytes alone is skipped over,
// which goes far enough where the pattern is long, unless its rarest byte is seldom in this
// text all the same (digits, another language): that is tried a window at a time first.
constexpr std::size_t SKIP_FROM = 4;
constexpr int RARE_BELOW = 9;
constexpr std::size_t PROBE_WINDOW = 4096;
// Places of the rarest byte closer than this on average make skipping the faster way.
constexpr std::size_t SKIP_BELOW = 32;
// How much a search backward reads forward at a time, from the back.
constexpr std::size_t BACKWARD_WINDOW = 65536;

}  // namespace

TEXT_SCAN::TEXT_SCAN(std::string_view pattern, bool ignore_case)
    : pattern_(pattern), ignore_case_(ignore_case) {
  const std::size_t length = pattern_.size();
  skip_.fill(static_cast<uint8_t>(std::min<std::size_t>(length, 255)));
  for (std::size_t at = 0; at + 1 < length; ++at) {
    const auto skip = static_cast<uint8_t>(std::min<std::size_t>(length - 1 - at, 255));
    skip_[static_cast<unsigned char>(pattern_[at])] = skip;
    if (ignore_case_) skip_[static_cast<unsigned char>(other_case(pattern_[at]))] = skip;
  }
  for (std::size_t at = 1; at < length; ++at) {
    if (commonness(pattern_[at]) < commonness(pattern_[rare_at_])) rare_at_ = at;
  }
  rare_[0] = pattern_[rare_at_];
  rare_[1] = ignore_case_ ? other_case(rare_[0]) : rare_[0];
}

bool TEXT_SCAN::matches_at(const char* at) const {
  if (!ignore_case_) return std::memcmp(at, pattern_.data(), pattern_.size()) == 0;
  for (std::size_t i = 0; i < pattern_.size(); ++i) {
    if (lower_case(at[i]) != pattern_[i]) return false;
  }
  return true;
}

std::size_t TEXT_SCAN::first_in_slice(std::string_view text, std::size_t from,
                                      std::size_t starts_before) const {
  if (text.size() < pattern_.size()) return NOT_FOUND;
  starts_before = std::min(starts_before, text.size() - pattern_.size() + 1);
  if (from >= starts_before) return NOT_FOUND;
  const bool common = pattern_.size() >= SKIP_FROM && commonness(rare_[0]) >= RARE_BELOW;
  if (common) return common_search(text, from, starts_before);
  std::size_t places = 0;
  return byte_search(text, from, starts_before, places);
}

std::size_t TEXT_SCAN::common_search(std::string_view text, std::size_t from,
                                     std::size_t starts_before) const {
  for (std::size_t low = from; low < starts_before;) {
    const std::size_t high = std::min(starts_before, low + PROBE_WINDOW);
    std::size_t places = 0;
    const std::size_t found = byte_search(text, low, high, places);
    if (found != NOT_FOUND) return found;
    if (places * SKIP_BELOW > high - low) return skip_search(text, high, starts_before);
    low = high;
  }
  return NOT_FOUND;
}

std::size_t TEXT_SCAN::skip_search(std::string_view text, std::size_t from,
                                   std::size_t starts_before) const {
  const std::size_t last = pattern_.size() - 1;
  const char* const bytes = text.data();
  for (std::size_t at = from; at < starts_before;) {
    const char under = bytes[at + last];
    if ((under == pattern_[last] || (ignore_case_ && lower_case(under) == pattern_[last])) &&
        matches_at(bytes + at)) {
      return at;
    }
    at += skip_[static_cast<unsigned char>(under)];
  }
  return NOT_FOUND;
}

// The rare byte's other case is looked for only up to the next place of the first, so that no
// stretch is read twice for the same byte.
std::size_t TEXT_SCAN::byte_search(std::string_view text, std::size_t from,
                                   std::size_t starts_before, std::size_t& places) const {
  const char* const bytes = text.data() + rare_at_;
  const std::size_t end = starts_before;
  const auto find = [bytes](char byte, std::size_t low, std::size_t high) {
    const void* found = std::memchr(bytes + low, byte, high - low);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes) : high;
  };
  std::size_t next = find(rare_[0], from, end);
  for (std::size_t low = from; low < end;) {
    if (next < low) next = find(rare_[0], low, end);
    std::size_t at = next;
    if (rare_[1] != rare_[0]) at = find(rare_[1], low, next);
    if (at == end) return NOT_FOUND;
    ++places;
    if (matches_at(text.data() + at)) return at;
    low = at + 1;
  }
  return NOT_FOUND;
}

std::size_t TEXT_SCAN::last_in_slice(std::string_view text, std::size_t from,
                                     std::size_t starts_before) const {
  // Windows from the back, each searched forward for its last match: a byte search that reads
  // each window once, where the match closest to the end is found first.
  for (std::size_t high = starts_before; high > from;) {
    const std::size_t low = high - std::min(high - from, BACKWARD_WINDOW);
    std::size_t last = NOT_FOUND;
    for (std::size_t at = low; (at = first_in_slice(text, at, high)) != NOT_FOUND; ++at) {
      last = at;
    }
    if (last != NOT_FOUND) return last;
    high = low;
  }
  return NOT_FOUND;
}

std::size_t TEXT_SCAN::first_of_slices(std::size_t slices, unsigned threads,
                                       const std::function<std::size_t(std::size_t)>& search) {
  // Each thread takes the next slice in order until one holds a match; the match of the first
  // such slice is the one.
  std::vector<std::size_t> matches(slices, NOT_FOUND);
  std::atomic<std::size_t> next = 0;
  std::atomic<std::size_t> first_hit = slices;
  std::exception_ptr failure;
  std::atomic<bool> failed = false;
  const auto work = [&] {
    try {
      for (std::size_t k; (k = next++) < slices && k < first_hit;) {
        matches[k] = search(k);
        if (matches[k] == NOT_FOUND) continue;
        for (std::size_t hit = first_hit; k < hit && !first_hit.compare_exchange_weak(hit, k);) {
        }
      }
    } catch (...) {
      if (!failed.exchange(true)) failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    const std::size_t wanted = std::min<std::size_t>(std::max(threads, 1u), slices) - 1;
    try {
      helpers.reserve(wanted);
      for (std::size_t helper = 0; helper < wanted; ++helper) helpers.emplace_back(work);
    } catch (const std::system_error&) {
      // Threads that cannot be started leave their slices to the others.
    }
    work();
  }
  if (failure) std::rethrow_exception(failure);
  const std::size_t hit = first_hit;
  return hit < slices ? matches[hit] : NOT_FOUND;
}

std::size_t TEXT_SCAN::first_in(std::string_view text, std::size_t from, unsigned threads,
                                std::size_t slice) const {
  slice = std::max<std::size_t>(slice, 1);
  const std::size_t near = std::min(text.size(), from + slice);
  const std::size_t found = first_in_slice(text, from, near);
  if (found != NOT_FOUND || near == text.size()) return found;
  return first_of_slices((text.size() - near + slice - 1) / slice, threads, [&](std::size_t k) {
    const std::size_t low = near + k * slice;
    return first_in_slice(text, low, low + slice);
  });
}

std::size_t TEXT_SCAN::last_in(std::string_view text, unsigned threads, std::size_t slice) const {
  if (text.size() < pattern_.size()) return NOT_FOUND;
  slice = std::max<std::size_t>(slice, 1);
  const std::size_t starts = text.size() - pattern_.size() + 1;
  const std::size_t near = starts - std::min(starts, slice);
  const std::size_t found = last_in_slice(text, near, starts);
  if (found != NOT_FOUND || near == 0) return found;
  return first_of_slices((near + slice - 1) / slice, threads, [&](std::size_t k) {
    const std::size_t high = near - k * slice;
    return last_in_slice(text, high - std::min(high, slice), high);
  });
}

}  // namespace tazel
