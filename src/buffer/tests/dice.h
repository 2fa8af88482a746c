// DICE is the random source of the randomised buffer tests: the raw engine is the same on every
// platform and its numbers are mapped by hand, so that a seed replays identically everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>

namespace tazel {

class DICE {
 public:
  explicit DICE(uint32_t seed) : engine(seed) {}
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(engine() % n); }
  bool one_in(uint32_t n) { return below(n) == 0; }
  template <typename T, std::size_t N>
  const T& pick(const T (&choices)[N]) {
    return choices[below(N)];
  }

 private:
  std::mt19937 engine;
};

// The seeds a randomised test runs: the one TAZEL_SEED names, to replay a failure, else 1 up to
// `last`.
struct SEEDS {
  uint32_t first;
  uint32_t last;
};
inline SEEDS seeds_up_to(uint32_t last) {
  if (const char* seed = std::getenv("TAZEL_SEED")) {
    const auto one = static_cast<uint32_t>(std::strtoul(seed, nullptr, 10));
    return {one, one};
  }
  return {1, last};
}

}  // namespace tazel
