// The record formats of the settings kept between runs: texts of lines, each record ended by a
// line feed, numbers in decimal, fields apart by one blank. Reading stops at the first record
// that cannot be read whole and keeps the records before it; writing puts in only as many whole
// records as a stored value can hold, in the order they matter most.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/buffer.h"
#include "files/position_memory.h"
#include "platform/settings_store.h"

namespace tazel {

// The longest text that reads back: a stored value holds it and its closing NUL.
inline constexpr std::size_t LONGEST_SETTING_TEXT = SETTINGS_VALUE_LIMIT - 1;

struct BOOKMARK_RECORD {
  unsigned long number = 0;
  CORD position;
  std::string path;
  friend bool operator==(const BOOKMARK_RECORD&, const BOOKMARK_RECORD&) = default;
};

// "number row column path" records; a number of 10 or more is read but not a bookmark. A record
// without a path is passed over.
std::vector<BOOKMARK_RECORD> parse_bookmarks(std::string_view text);
// "cursor-row cursor-column top-row left-column path" records, newest first; a record without a
// path is passed over.
std::vector<POSITION> parse_recall(std::string_view text);
// Pairs of lines: an extension, then its compiler command line.
std::map<std::string, std::string> parse_compilers(std::string_view text);
// One name per line.
std::vector<std::string> parse_names(std::string_view text);

// Appends records in order while the text still fits in a stored value; the first that does
// not fit, and every later one, is left out.
class RECORD_WRITER {
 public:
  void add(std::string_view record);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool full_ = false;
};

std::string bookmark_record(std::size_t number, CORD position, std::string_view path);
std::string recall_record(const POSITION& position);
std::string compiler_record(std::string_view extension, std::string_view command);

}  // namespace tazel
