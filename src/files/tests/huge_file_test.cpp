// A file of 10 GiB, past every 32-bit offset and several segments of the row store, on the
// system's own file system: it opens, edits at its start and its end, and saves byte for byte.
// The file is sparse where the system allows, and the test runs only where there is room for it
// on disk and in memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/loader.h"
#include "files/tests/native_file_system.h"
#include "files/writer.h"
#include "support/scratch_dir.h"

namespace tazel {
namespace {

constexpr uint64_t GIB = uint64_t{1} << 30;
constexpr uint64_t SIZE = 10 * GIB;

// Bytes placed over a file of zeros.
struct PIECE {
  uint64_t at;
  std::string bytes;
};

// A short first row, rows of zeros ending at each GiB, and a short last row.
std::vector<PIECE> file_pieces() {
  std::vector<PIECE> pieces{{0, "first line\n"}};
  for (uint64_t gib = 1; gib < 10; ++gib) pieces.push_back({gib * GIB - 1, "\n"});
  pieces.push_back({SIZE - 10, "\nlast line"});
  return pieces;
}

// The bytes of the file of those pieces, from `at` on, into bytes.
void fill(const std::vector<PIECE>& pieces, uint64_t at, std::string& bytes) {
  std::fill(bytes.begin(), bytes.end(), '\0');
  for (const PIECE& piece : pieces) {
    const uint64_t from = std::max(at, piece.at);
    const uint64_t to = std::min(at + bytes.size(), piece.at + piece.bytes.size());
    for (uint64_t byte = from; byte < to; ++byte) bytes[byte - at] = piece.bytes[byte - piece.at];
  }
}

// Free memory as Linux reports it (also to a Windows program under wine); none elsewhere.
std::optional<uint64_t> available_memory() {
  std::ifstream info("/proc/meminfo");
  std::string name;
  uint64_t kib = 0;
  while (info >> name >> kib) {
    if (name == "MemAvailable:") return kib * 1024;
    info.ignore(1 << 10, '\n');
  }
  return std::nullopt;
}

bool same_bytes(const std::string& path, const std::vector<PIECE>& pieces, uint64_t size) {
  if (std::filesystem::file_size(path) != size) return false;
  std::ifstream in(path, std::ios::binary);
  std::string read(16 << 20, '\0');
  std::string expected(read.size(), '\0');
  for (uint64_t at = 0; at < size; at += read.size()) {
    const auto count = static_cast<std::size_t>(std::min<uint64_t>(read.size(), size - at));
    read.resize(count);
    expected.resize(count);
    in.read(read.data(), static_cast<std::streamsize>(count));
    fill(pieces, at, expected);
    if (!in || read != expected) return false;
  }
  return true;
}

TEST(huge_file, ten_gib_opens_edits_at_both_ends_and_saves_byte_for_byte) {
  SCRATCH_DIR dir;
  const std::optional<uint64_t> memory = available_memory();
  if (!memory || *memory < SIZE + 2 * GIB) GTEST_SKIP() << "not enough free memory, or unknown";
  // The saved file is written in full beside the original.
  if (std::filesystem::space(dir.file("")).available < SIZE + 2 * GIB) {
    GTEST_SKIP() << "not enough free disk space";
  }
  const std::string path = dir.file("huge.txt");
  {
    std::ofstream out(path, std::ios::binary);
    for (const PIECE& piece : file_pieces()) {
      out.seekp(static_cast<std::streamoff>(piece.at));
      out.write(piece.bytes.data(), static_cast<std::streamsize>(piece.bytes.size()));
    }
    ASSERT_TRUE(out.good());
  }
  ASSERT_EQ(std::filesystem::file_size(path), SIZE);

  const std::unique_ptr<FILE_SYSTEM> files = native_file_system();
  ROW_STORE rows;
  bool eof_mark = false;
  std::string eol;
  ASSERT_EQ(load_file(*files, path, rows, eof_mark, eol), LOAD_RESULT::LOADED);
  ASSERT_EQ(rows.size(), 12);
  EXPECT_EQ(rows[0], "first line\n");
  EXPECT_EQ(rows.row_size(5), GIB);
  EXPECT_EQ(rows[11], "last line");
  EXPECT_EQ(eol, "\n");

  rows.insert_bytes(0, 0, "start: ");
  rows.insert_bytes(11, 9, ", end");
  ASSERT_EQ(save_file(*files, rows, path, eof_mark), SAVE_RESULT::SAVED);
  rows.clear();

  std::vector<PIECE> edited{{0, "start: first line\n"}};
  for (const PIECE& piece : file_pieces()) {
    if (piece.at > 0) edited.push_back({piece.at + 7, piece.bytes});
  }
  edited.back().bytes += ", end";
  EXPECT_TRUE(same_bytes(path, edited, SIZE + 12));
}

}  // namespace
}  // namespace tazel
