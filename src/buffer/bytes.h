// Byte-level helpers shared by the buffer and the layers above it: line ends, saturation, joined
// clipboard pieces and the one case folding the editor knows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tazel {

inline bool is_line_end(char byte) {
  return byte == '\r' || byte == '\n';
}

// The row without its trailing CR and LF bytes. A plain loop: a row's terminator may be a run
// of millions of CRs, which a search for "not one of these bytes" walks far more slowly.
inline std::string_view visible_part(std::string_view row) {
  std::size_t end = row.size();
  while (end > 0 && is_line_end(row[end - 1])) --end;
  return row.substr(0, end);
}

inline bool has_line_end(std::string_view row) {
  return !row.empty() && is_line_end(row.back());
}

// A to Z become a to z and every other byte stays as it is, as lower-casing in the classic
// locale does whatever the console's code page: how searches, lists and names ignore case.
inline char lower_case(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

inline std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& byte : lower) byte = lower_case(byte);
  return lower;
}

inline int32_t saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

inline int32_t to_int32(std::size_t value) {
  return static_cast<int32_t>(value);
}

// The text cut after each line end (CR, LF, or CR LF together), each piece keeping its own.
inline std::vector<std::string> line_pieces(std::string_view text) {
  std::vector<std::string> pieces;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      end = text.size();
    } else {
      end += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    }
    pieces.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return pieces;
}

// The clipboard pieces as one text.
inline std::string joined(const std::vector<std::string>& pieces) {
  std::size_t size = 0;
  for (const std::string& piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string& piece : pieces) text += piece;
  return text;
}

}  // namespace tazel
