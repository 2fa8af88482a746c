// The manual page's KEYS section against the key map: every bound key is named there once, and
// nothing else is, so that the two cannot drift apart.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/key_map.h"
#include "support/key_names.h"

namespace tazel {
namespace {

std::vector<std::string> page_lines() {
  std::ifstream page(TAZEL_MAN_PAGE);
  std::vector<std::string> lines;
  for (std::string line; std::getline(page, line);) lines.push_back(line);
  return lines;
}

// The text between the separators, each piece once.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    pieces.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return pieces;
    start = end + separator.size();
  }
}

// "Ctrl+0 to Ctrl+9" is the ten keys from Ctrl+0 to Ctrl+9; any other item is one key.
std::vector<std::string> keys_of(const std::string& item) {
  const std::vector<std::string> ends = split(item, " to ");
  if (ends.size() == 1) return ends;
  const std::string& first = ends[0];
  const std::string& last = ends[1];
  const std::string prefix = first.substr(0, first.size() - 1);
  EXPECT_EQ(prefix, last.substr(0, last.size() - 1)) << item;
  std::vector<std::string> keys;
  for (char digit = first.back(); digit <= last.back(); ++digit) keys.push_back(prefix + digit);
  return keys;
}

// The key names of the KEYS section, with how often each is named: every entry is .TP, then
// .B "KEY, KEY, ..." (a minus written \-), then its meaning.
std::map<std::string, int> keys_named_in_page() {
  const std::vector<std::string> lines = page_lines();
  std::map<std::string, int> named;
  bool in_keys = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(".SH ")) in_keys = lines[i] == ".SH KEYS";
    if (!in_keys || lines[i] != ".TP" || i + 1 == lines.size()) continue;
    std::string entry = lines[i + 1];
    EXPECT_TRUE(entry.starts_with(".B \"") && entry.ends_with("\"")) << entry;
    if (entry.size() < 5) continue;
    entry = entry.substr(4, entry.size() - 5);
    for (std::size_t at; (at = entry.find("\\-")) != std::string::npos;) entry.erase(at, 1);
    for (const std::string& item : split(entry, ", ")) {
      for (const std::string& key : keys_of(item)) ++named[key];
    }
  }
  return named;
}

TEST(ManPage, NamesEveryKeyOfTheKeyMapOnceAndNoOther) {
  const std::map<std::string, int> named = keys_named_in_page();
  ASSERT_FALSE(named.empty()) << "no KEYS section in " << TAZEL_MAN_PAGE;
  std::set<std::string> bound;
  for (const KEY_BINDING& binding : key_map()) bound.insert(key_name(binding.key));
  for (const std::string& key : bound) {
    EXPECT_TRUE(named.contains(key)) << key << " is bound but not in the manual page";
  }
  for (const auto& [key, count] : named) {
    EXPECT_TRUE(bound.contains(key)) << key << " is in the manual page but not bound";
    EXPECT_EQ(count, 1) << key << " is in the manual page " << count << " times";
  }
}

}  // namespace
}  // namespace tazel
