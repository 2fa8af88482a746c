#include "files/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/fake/fake_file_system.h"
#include "support/file_bytes.h"

namespace tazel {
namespace {

using ROWS = std::vector<std::string>;

// One LF after any number of CRs, or one CR alone.
bool is_terminator(std::string_view bytes) {
  if (bytes == "\r") return true;
  return !bytes.empty() && bytes.back() == '\n' &&
         bytes.find_first_not_of('\r') == bytes.size() - 1;
}

ROWS rows_of(const ROW_STORE& store) {
  ROWS rows;
  for (int32_t row = 0; row < store.size(); ++row) rows.emplace_back(store[row]);
  return rows;
}

struct LOADED {
  LOAD_RESULT result;
  ROWS rows;
  bool eof_mark;
  std::string eol;
  friend bool operator==(const LOADED&, const LOADED&) = default;
};

// Reading in slices, by `threads` threads, whatever the file's size.
LOAD_SIZES in_slices(std::size_t slice, std::size_t block, unsigned threads) {
  return {.block = block, .parallel_from = 0, .slice = slice, .threads = threads};
}

// Every way of reading a small file that must give the same rows: in order in blocks of any
// size, and in tiny slices and blocks, so that row ends fall on the edges of both, at every
// thread count from 1 to 8, given or taken from the processors.
std::vector<LOAD_SIZES> every_way_of_reading() {
  std::vector<LOAD_SIZES> ways;
  for (std::size_t block : {1, 2, 3, 4, 5, 7, 262144}) ways.push_back({.block = block});
  for (unsigned threads = 1; threads <= 8; ++threads) {
    for (std::size_t slice : {1, 2, 3, 5}) {
      for (std::size_t block : {1, 2, 3}) ways.push_back(in_slices(slice, block, threads));
    }
    // No count given: as many threads as the process may use processors.
    ways.push_back({.block = 2, .parallel_from = 0, .slice = 3, .processors = threads});
  }
  return ways;
}

std::string described(const LOAD_SIZES& sizes) {
  return "blocks of " + std::to_string(sizes.block) +
         (sizes.parallel_from != 0 ? std::string(" in order")
                                   : ", slices of " + std::to_string(sizes.slice) + " by " +
                                         std::to_string(sizes.threads) + " threads of " +
                                         std::to_string(sizes.processors) + " processors");
}

// Files in memory, under /files.
struct FILES {
  FAKE_FILE_SYSTEM system{POSIX_SYNTAX, "/files"};

  std::string write(std::string_view name, std::string_view bytes) {
    std::string path = "/files/" + std::string(name);
    system.add_file(path, bytes);
    return path;
  }
  // Small segment limits make rows cross the parts of a loaded block.
  LOADED load(std::string_view path, LOAD_SIZES sizes = {},
              std::size_t segment_limit = std::size_t{1} << 31) {
    ROW_STORE rows(segment_limit);
    rows.append_row("left over from before\n");
    bool eof_mark = true;
    std::string eol = "?";
    LOAD_RESULT result = load_file(system, path, rows, eof_mark, eol, sizes);
    EXPECT_EQ(rows.broken_invariant(), std::nullopt);
    return {result, rows_of(rows), eof_mark, eol};
  }
  LOADED load_bytes(std::string_view bytes, LOAD_SIZES sizes = {}) {
    return load(write("file", bytes), sizes);
  }
};

struct ROW_CASE {
  std::string bytes;
  ROWS rows;
  std::string eol = "\r\n";
  bool eof_mark = false;
};

const ROW_CASE ROW_CASES[] = {
    {"xyz", {"xyz"}},
    {"xyz\n", {"xyz\n", ""}, "\n"},
    {"x\r\ny\nz\r", {"x\r\n", "y\n", "z\r", ""}},
    {"a\r\r\nb", {"a\r\r\n", "b"}, "\r\r\n"},
    {"a\r\r\rb", {"a\r", "\r", "\r", "b"}, "\r"},
    {"a\r\r", {"a\r", "\r", ""}, "\r"},
    {"a\r\r\r\n", {"a\r\r\r\n", ""}, "\r\r\r\n"},
    {"\n\n", {"\n", "\n", ""}, "\n"},
    {"\r", {"\r", ""}, "\r"},
    {"\r\n", {"\r\n", ""}},
    {"first\nsecond\r\n", {"first\n", "second\r\n", ""}, "\n"},
    {"abc\r\ndef", {"abc\r\n", "def"}},
    {"ab\rcd\r\ref\r\r\ngh", {"ab\r", "cd\r", "\r", "ef\r\r\n", "gh"}, "\r"},
    {"xyz\x1a", {"xyz"}, "\r\n", true},
    {"xyz\r\n\x1a", {"xyz\r\n", ""}, "\r\n", true},
    {"xyz\r\x1a", {"xyz\r", ""}, "\r", true},
    {"\x1a", {""}, "\r\n", true},
    {"\x1a\x1a", {"\x1a"}, "\r\n", true},
    {"a\x1a\nb", {"a\x1a\n", "b"}, "\n"},
    {std::string("\0\r\n\xff\x80", 5), {std::string("\0\r\n", 3), "\xff\x80"}},
};

// Every case in every way of reading, so that each row end falls on a block and a slice edge
// somewhere (a CR LF split between two blocks or slices among them).
TEST(load_file, cuts_rows_at_every_kind_of_line_end) {
  FILES files;
  const std::vector<LOAD_SIZES> ways = every_way_of_reading();
  for (const ROW_CASE& row_case : ROW_CASES) {
    std::string path = files.write("case", row_case.bytes);
    for (const LOAD_SIZES& way : ways) {
      SCOPED_TRACE(testing::PrintToString(row_case.bytes) + " in " + described(way));
      LOADED loaded = files.load(path, way);
      EXPECT_EQ(loaded.result, LOAD_RESULT::LOADED);
      EXPECT_EQ(loaded.rows, row_case.rows);
      EXPECT_EQ(loaded.eol, row_case.eol);
      EXPECT_EQ(loaded.eof_mark, row_case.eof_mark);
    }
  }
}

TEST(load_file, joins_a_cr_lf_split_by_the_real_block_size) {
  std::string first(LOAD_BLOCK_SIZE - 1, 'x');
  LOADED loaded = FILES().load_bytes(first + "\r\n" + "y");
  EXPECT_EQ(loaded.rows, (ROWS{first + "\r\n", "y"}));
}

TEST(load_file, keeps_a_row_longer_than_many_blocks_and_slices_whole) {
  std::string row(3 * LOAD_BLOCK_SIZE + 17, 'r');
  for (const LOAD_SIZES& way :
       {LOAD_SIZES{.block = 1000}, LOAD_SIZES{}, in_slices(100'000, 1000, 4),
        in_slices(LOAD_BLOCK_SIZE, LOAD_BLOCK_SIZE, 3)}) {
    SCOPED_TRACE(described(way));
    LOADED loaded = FILES().load_bytes("a\n" + row + "\r\r\nz", way);
    EXPECT_EQ(loaded.rows, (ROWS{"a\n", row + "\r\r\n", "z"}));
  }
}

// Random files of the bytes that matter, read in slices of random sizes by 1 to 8 threads, into
// stores whose parts are small, give what reading them in order gives; every fifth file is long,
// with slices that hold whole blocks of the index and rows longer than its steps reach.
TEST(load_file, reading_in_slices_gives_the_rows_of_reading_in_order) {
  std::mt19937 random(7);
  const auto below = [&](std::size_t limit) {
    return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random);
  };
  FILES files;
  for (int round = 0; round < 600; ++round) {
    const bool long_file = round % 5 == 0;
    std::string bytes(below(long_file ? 6000 : 400), 'a');
    // Long runs of one byte now and then: CRs across many slices.
    const std::string_view alphabet = round % 3 == 0 ? "\r\r\r\r\n" : "ab\r\n\x1a";
    for (char& byte : bytes) byte = alphabet[below(alphabet.size())];
    if (long_file) {
      for (int row = 0; row < 3 && !bytes.empty(); ++row) {
        bytes.replace(below(bytes.size()), 0, std::string(250 + below(20), 'x'));
      }
    }
    if (!bytes.empty() && below(4) == 0) bytes.back() = '\x1a';
    const std::string path = files.write("random", bytes);
    const LOAD_SIZES way = in_slices(1 + below(long_file ? 900 : 60), 1 + below(20), 1 + below(8));
    const std::size_t segment_limit = round % 2 == 0 ? std::size_t{1} << 31 : 1 + below(50);
    SCOPED_TRACE("round " + std::to_string(round) + ", " + described(way) + ", parts of " +
                 std::to_string(segment_limit));
    const LOADED expected = files.load(path, {.block = 1 + below(20)});
    ASSERT_EQ(files.load(path, way, segment_limit), expected);
    ASSERT_EQ(files.load(path, {}, segment_limit), expected);
  }
}

// The rows of bytes by the rules, one byte at a time: a row ends after an LF, and after each CR
// of a run of CRs that no LF follows.
ROWS rows_by_the_rules(std::string_view bytes) {
  ROWS rows;
  std::size_t start = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n') {
      rows.emplace_back(bytes.substr(start, at + 1 - start));
      start = at + 1;
    } else if (bytes[at] == '\r') {
      const std::size_t run_end = std::min(bytes.find_first_not_of('\r', at), bytes.size());
      if (run_end < bytes.size() && bytes[run_end] == '\n') {
        at = run_end - 1;
        continue;
      }
      for (; at < run_end; ++at) {
        rows.emplace_back(bytes.substr(start, at + 1 - start));
        start = at + 1;
      }
      --at;
    }
  }
  if (!bytes.empty()) rows.emplace_back(bytes.substr(start));
  return rows;
}

// Line ends are looked for a few bytes at a time among short rows and by other means among long
// ones: random files that go from stretches of short rows to long ones and back, ending in every
// kind of line end, give the rows of the rules however they are read.
TEST(load_file, short_and_long_rows_in_turn_give_the_rows_of_the_rules) {
  std::mt19937 random(11);
  const auto below = [&](std::size_t limit) {
    return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random);
  };
  const std::string_view ends[] = {"\n", "\n", "\n", "\r\n", "\r", "\r\r\n", "\r\r", ""};
  FILES files;
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    while (bytes.size() < 3000) {
      const std::size_t longest = below(2) == 0 ? 12 : 300;
      for (std::size_t row = 1 + below(30); row > 0; --row) {
        bytes.append(below(longest), 'a' + static_cast<char>(below(26)));
        bytes += ends[below(std::size(ends))];
      }
    }
    const std::string path = files.write("rows", bytes);
    const ROWS expected = rows_by_the_rules(bytes);
    for (const LOAD_SIZES& way :
         {LOAD_SIZES{}, LOAD_SIZES{.block = 1 + below(100)},
          in_slices(1 + below(1000), 1 + below(300), 1 + static_cast<unsigned>(below(4))),
          in_slices(LOAD_BLOCK_SIZE, LOAD_BLOCK_SIZE, 2)}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + described(way));
      ASSERT_EQ(files.load(path, way).rows, expected);
    }
  }
}

// Here a buffer holds rows of up to 4 bytes and up to 4 rows; the real limits are 2 GiB and
// 2^31 - 1 rows, the most its 32-bit columns and row numbers can count.
TEST(load_file, a_row_or_a_row_count_beyond_what_a_buffer_holds_is_too_large) {
  const struct {
    std::string bytes;
    bool fits;
  } cases[] = {
      {"abc\n", true},      {"abcd\n", false},    {"abcde", false},
      {"abc\r\r\n", false}, {"a\nb\nc\nd", true}, {"a\nb\nc\nd\n", false},
      {"\r\r\r", true},     {"\r\r\r\r", false},  {"ab\r\r", true},
  };
  FILES files;
  const std::vector<LOAD_SIZES> ways = every_way_of_reading();
  for (const auto& c : cases) {
    const std::string path = files.write("case", c.bytes);
    for (LOAD_SIZES way : ways) {
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " in " + described(way));
      way.row_bytes = 4;
      way.rows = 4;
      LOADED loaded = files.load(path, way);
      EXPECT_EQ(loaded.result, c.fits ? LOAD_RESULT::LOADED : LOAD_RESULT::TOO_LARGE);
      if (!c.fits) {
        EXPECT_EQ(loaded.rows, ROWS{}) << "the rows are empty again";
      }
    }
  }
  EXPECT_TRUE(read_in_part(LOAD_RESULT::TOO_LARGE)) << "so no save replaces the file";
}

TEST(load_file, an_empty_file_is_no_rows) {
  LOADED loaded = FILES().load_bytes("");
  EXPECT_EQ(loaded.result, LOAD_RESULT::LOADED);
  EXPECT_TRUE(opened(loaded.result));
  EXPECT_EQ(loaded.rows, ROWS{});
  EXPECT_EQ(loaded.eol, "\r\n");
  EXPECT_FALSE(loaded.eof_mark);
}

TEST(load_file, a_missing_file_is_not_found_and_leaves_no_rows) {
  LOADED loaded = FILES().load("/files/missing");
  EXPECT_EQ(loaded.result, LOAD_RESULT::NOT_FOUND);
  EXPECT_FALSE(opened(loaded.result));
  EXPECT_FALSE(read_in_part(loaded.result));
  EXPECT_EQ(loaded.rows, ROWS{});
  EXPECT_EQ(loaded.eol, "\r\n");
  EXPECT_FALSE(loaded.eof_mark);
}

// The file system tells what gives no text (a folder here; also a device, a pipe, or no
// permission).
TEST(load_file, a_name_that_gives_no_text_is_not_opened) {
  FILES files;
  files.system.add_directory("/files/folder");
  const LOAD_RESULT result = files.load("/files/folder").result;
  EXPECT_EQ(result, LOAD_RESULT::NOT_OPENED);
  EXPECT_TRUE(read_in_part(result)) << "something is there that the rows do not hold";
}

TEST(load_file, a_read_failure_after_opening_is_told_apart) {
  FILES files;
  const std::string path = files.write("bad", "first\nsecond\nthird\n");
  files.system.fault_reads(path, 10, READ_FAULT::FAILS);
  LOADED loaded = files.load(path, {.block = 4});
  EXPECT_EQ(loaded.result, LOAD_RESULT::READ_FAILED);
  EXPECT_TRUE(opened(loaded.result));
  EXPECT_TRUE(read_in_part(loaded.result));
  EXPECT_EQ(loaded.rows, (ROWS{"first\n", "se"})) << "the rows hold what was read";
}

// A file cut short while it is read, read in order, holds what was read: it ends there now.
// Read in slices, a slice that ends early while later slices were read leaves a hole: the rows
// hold the file up to there, and the load failed.
TEST(load_file, a_file_that_ends_before_its_size_ends_there_or_fails) {
  const struct {
    READ_FAULT fault;
    uint64_t at;
    LOAD_SIZES way;
    LOAD_RESULT result;
    ROWS rows;
  } cases[] = {
      {READ_FAULT::ENDS, 8, {.block = 3}, LOAD_RESULT::LOADED, {"first\n", "se"}},
      {READ_FAULT::ENDS, 8, in_slices(5, 2, 3), LOAD_RESULT::READ_FAILED, {"first\n", "se"}},
      {READ_FAULT::ENDS, 12, in_slices(5, 2, 3), LOAD_RESULT::LOADED, {"first\n", "second"}},
      {READ_FAULT::FAILS, 8, in_slices(5, 2, 3), LOAD_RESULT::READ_FAILED, {"first\n", "s"}},
      {READ_FAULT::FAILS, 1, in_slices(5, 5, 2), LOAD_RESULT::READ_FAILED, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(described(c.way) + ", from " + std::to_string(c.at));
    FILES files;
    const std::string path = files.write("cut", "first\nsecond\n");
    files.system.fault_reads(path, c.at, c.fault);
    const LOADED loaded = files.load(path, c.way);
    EXPECT_EQ(loaded.result, c.result);
    EXPECT_EQ(loaded.rows, c.rows);
    EXPECT_EQ(read_in_part(loaded.result), c.result == LOAD_RESULT::READ_FAILED);
  }
}

// A file that grew after its size was taken is read to its end, in slices as in order.
TEST(load_file, a_file_longer_than_its_size_is_read_to_its_end) {
  for (const LOAD_SIZES& way : {LOAD_SIZES{.block = 4}, in_slices(3, 2, 4)}) {
    SCOPED_TRACE(described(way));
    FILES files;
    const std::string path = files.write("grown", "first\nsecond\nthird");
    files.system.fault_reads(path, 9, READ_FAULT::GREW);
    const LOADED loaded = files.load(path, way);
    EXPECT_EQ(loaded.result, LOAD_RESULT::LOADED);
    EXPECT_EQ(loaded.rows, (ROWS{"first\n", "second\n", "third"}));
  }
}

// A pipe: no size, read once in order; a read that reaches fails_at fails.
class PIPE_READER : public FILE_READER {
 public:
  PIPE_READER(std::string bytes, std::optional<std::size_t> fails_at)
      : bytes_(std::move(bytes)), fails_at_(fails_at) {}
  uint64_t size() const override { return 0; }
  std::optional<std::size_t> read_at(uint64_t offset, std::span<char> into) override {
    EXPECT_EQ(offset, next_) << "a pipe is read in order";
    if (fails_at_ && next_ + into.size() > *fails_at_) return std::nullopt;
    const std::size_t count = std::min(into.size(), bytes_.size() - next_);
    std::copy_n(bytes_.data() + next_, count, into.data());
    next_ += count;
    return count;
  }
  bool reads_side_by_side() const override { return false; }

 private:
  std::string bytes_;
  std::optional<std::size_t> fails_at_;
  std::size_t next_ = 0;
};

// A stream gives the rows a file of its bytes gives, in blocks and never in slices; a text without
// line ends of its own gets the one given for new files; a failing stream keeps what it gave.
TEST(load_stream, reads_a_pipe_in_order_as_a_file_is_read) {
  const struct {
    const char* what;
    std::string bytes;
    std::optional<std::size_t> fails_at;
    LOAD_RESULT result;
    ROWS rows;
    std::string eol;
  } cases[] = {
      {"rows", "piped\nsecond\r\n", {}, LOAD_RESULT::LOADED, {"piped\n", "second\r\n", ""}, "\n"},
      {"binary",
       std::string("\0\xff\r\n\x1a", 5),
       {},
       LOAD_RESULT::LOADED,
       {std::string("\0\xff\r\n", 4), ""},
       "\r\n"},
      {"no line end", "one row", {}, LOAD_RESULT::LOADED, {"one row"}, "\n"},
      {"nothing", "", {}, LOAD_RESULT::LOADED, {}, "\n"},
      {"a failing read", "first\nsecond\n", 9, LOAD_RESULT::READ_FAILED, {"first\n", "sec"}, "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PIPE_READER pipe(c.bytes, c.fails_at);
    const STREAM_TEXT text = load_stream(pipe, "\n", {.block = 4, .threads = 4});
    EXPECT_EQ(text.result, c.result);
    EXPECT_EQ(rows_of(text.rows), c.rows);
    EXPECT_EQ(text.eol, c.eol);
    EXPECT_EQ(text.eof_mark, c.bytes.ends_with('\x1a'));
  }
}

// Every fixture, in small and real blocks: rows hold exactly the file's bytes and keep the row
// rules.
TEST(load_file, fixtures_load_into_rows_that_join_to_the_file) {
  for (const auto& entry : std::filesystem::directory_iterator(TAZEL_TEST_DATA)) {
    if (entry.path().extension() == ".py") continue;
    std::string bytes = read_file(entry.path());
    FILES files;
    const std::string path = files.write("fixture", bytes);
    for (const LOAD_SIZES& way : {LOAD_SIZES{.block = 3}, LOAD_SIZES{}, in_slices(7, 3, 4)}) {
      SCOPED_TRACE(entry.path().filename().string() + " in " + described(way));
      LOADED loaded = files.load(path, way);
      ASSERT_EQ(loaded.result, LOAD_RESULT::LOADED);
      std::string joined;
      for (const std::string& row : loaded.rows) joined += row;
      if (loaded.eof_mark) joined += '\x1a';
      EXPECT_EQ(joined, bytes);
      for (std::size_t row = 0; row < loaded.rows.size(); ++row) {
        std::string_view text = loaded.rows[row];
        std::size_t end = text.find_first_of("\r\n");
        bool last = row + 1 == loaded.rows.size();
        EXPECT_EQ(end == std::string_view::npos, last) << "row " << row;
        if (end == std::string_view::npos) continue;
        EXPECT_TRUE(is_terminator(text.substr(end))) << "row " << row;
      }
    }
  }
}

}  // namespace
}  // namespace tazel
