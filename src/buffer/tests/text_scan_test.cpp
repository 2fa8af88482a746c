#include "buffer/text_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "buffer/bytes.h"

namespace tazel {
namespace {

constexpr std::size_t NONE = std::string_view::npos;

// Where the first match starting at `from` or after lies, one position at a time.
std::size_t first_by_steps(std::string_view text, std::string_view pattern, bool ignore_case,
                           std::size_t from = 0) {
  for (std::size_t at = from; at + pattern.size() <= text.size(); ++at) {
    const std::string_view here = text.substr(at, pattern.size());
    if (ignore_case ? lower_case(here) == lower_case(pattern) : here == pattern) return at;
  }
  return NONE;
}

std::size_t last_by_steps(std::string_view text, std::string_view pattern, bool ignore_case) {
  std::size_t last = NONE;
  for (std::size_t at = 0; (at = first_by_steps(text, pattern, ignore_case, at)) != NONE; ++at) {
    last = at;
  }
  return last;
}

// Text in which the pattern's rarest byte is seldom or often, in stretches longer than the
// search tries that byte on at once, and the pattern where the way of searching changes.
TEST(text_scan, a_pattern_of_common_bytes_is_found_wherever_its_rarest_byte_is_seldom_or_often) {
  const std::string digits(10'000, '7');
  const std::string ells(9'000, 'l');  // the rarest byte of "needle", often
  const std::string prose = "a lovely little loaf of bread, well baked; ";
  std::string long_prose;
  while (long_prose.size() < 20'000) long_prose += prose;
  struct CASE {
    std::string_view what;
    std::string text;
  };
  const CASE cases[] = {
      {"after seldom places", digits + "needle" + digits},
      {"across where a window ends", std::string(4094, '7') + "NeEdLe" + digits},
      {"where a window starts", std::string(4096, '7') + "needle" + digits},
      {"after a few places among many seldom ones", digits + "l" + digits + "needle"},
      {"after the rare byte turned often", digits + ells + "needle" + digits},
      {"in prose", long_prose + "needle" + long_prose},
      {"nowhere", digits + ells + long_prose},
      {"twice", digits + "needle" + ells + "needle"},
  };
  for (const CASE& c : cases) {
    for (const bool ignore_case : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (ignore_case ? ", ignoring case" : ""));
      const TEXT_SCAN scan("needle", ignore_case);
      for (const unsigned threads : {1u, 3u}) {
        for (const std::size_t slice : {std::size_t{1000}, SCAN_SLICE}) {
          EXPECT_EQ(scan.first_in(c.text, 0, threads, slice),
                    first_by_steps(c.text, "needle", ignore_case));
          EXPECT_EQ(scan.first_in(c.text, 5, threads, slice),
                    first_by_steps(c.text, "needle", ignore_case, 5));
          EXPECT_EQ(scan.last_in(c.text, threads, slice),
                    last_by_steps(c.text, "needle", ignore_case));
        }
      }
    }
  }
}

}  // namespace
}  // namespace tazel
