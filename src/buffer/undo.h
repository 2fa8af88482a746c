// An UNDO record is one change to a buffer: its constructor makes the change and remembers how
// to take it back, and undo takes it back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "buffer/buffer.h"

namespace tazel {

class UNDO {
 public:
  UNDO() = default;
  UNDO(const UNDO&) = delete;
  UNDO& operator=(const UNDO&) = delete;
  virtual ~UNDO() = default;
  virtual void undo() = 0;
};

// Inserts a row at any index; past the end it first terminates the last row and fills the gap
// with empty terminated rows.
class INSERT_ROW final : public UNDO {
 public:
  INSERT_ROW(BUFFER& buffer, int32_t row, std::string_view text);
  void undo() override;

 private:
  BUFFER& buffer;
  int32_t row;
  int32_t count;
};

// Holds the row it takes out aside in the row store, so that its undo needs no memory.
class DELETE_ROW final : public UNDO {
 public:
  DELETE_ROW(BUFFER& buffer, int32_t row);
  ~DELETE_ROW() override;
  void undo() override;

 private:
  BUFFER& buffer;
  int32_t row;
  uint32_t held = 0;
  bool taken = false;
  // The terminator taken from the row that became the last one.
  std::string cut;
};

// Inserts bytes into a row, creating the row and filling virtual space with spaces first.
class INSERT_COLS final : public UNDO {
 public:
  INSERT_COLS(BUFFER& buffer, std::string_view text, int32_t row, int32_t col);
  void undo() override;

 private:
  BUFFER& buffer;
  int32_t row;
  int32_t col;
  int32_t len;
  std::unique_ptr<INSERT_ROW> made_row;
  // An empty row added because the insertion gave the last row a line end.
  bool sealed = false;
};

class DELETE_COLS final : public UNDO {
 public:
  DELETE_COLS(BUFFER& buffer, int32_t row, int32_t col, int32_t count);
  void undo() override;

 private:
  BUFFER& buffer;
  int32_t row;
  int32_t col;
  int32_t len = 0;
  std::string text;
  // An empty row added because the deletion bared a line end at the end of the last row.
  bool sealed = false;
};

// Splits a row at a column: its bytes from there on, line end included, become the next row.
// Neither it nor its undo copies the bytes of a long row.
class SPLIT_ROW final : public UNDO {
 public:
  SPLIT_ROW(BUFFER& buffer, int32_t row, int32_t col);
  void undo() override;

 private:
  BUFFER& buffer;
  int32_t row;
};

// Appends the next row to a row that has no line end, at a column that may lie in virtual space
// (filled with spaces first), and takes the next row out; the undo splits them there again,
// in what the row store held aside for it, so that it needs no memory.
class JOIN_ROWS final : public UNDO {
 public:
  JOIN_ROWS(BUFFER& buffer, int32_t row, int32_t col);
  ~JOIN_ROWS() override;
  void undo() override;

 private:
  BUFFER& buffer;
  int32_t row;
  int32_t col;
  int32_t filler = 0;
  uint32_t held = ROW_STORE::NOT_HELD;
};

// Overwrites one byte, first adding a space when the column is in virtual space.
class SET_CHAR final : public UNDO {
 public:
  SET_CHAR(BUFFER& buffer, char byte, int32_t row, int32_t col);
  void undo() override;

 private:
  BUFFER& buffer;
  int32_t row;
  int32_t col;
  char old = 0;
  std::unique_ptr<INSERT_COLS> filler;
  bool sealed = false;
};

// The occurrences one replace command replaced one after another, as one record: for each only
// where it was and where the bytes it held are kept, bytes equal to the previous occurrence's
// (as they are unless case is ignored) kept once. A replacement of a million occurrences so
// costs its undo a few bytes each rather than two heap records, and the memory goes back to the
// system once it is undone.
class REPLACEMENTS final : public UNDO {
 public:
  REPLACEMENTS(BUFFER& buffer, int32_t pattern_length, std::string_view replacement);
  ~REPLACEMENTS() override;
  // Whether the occurrence at (row, col) is one that deleting it and inserting the replacement
  // change alone: in a row that is not the last (no empty last row is added), whose visible text
  // still reaches col once it is deleted (no filler spaces go in before the replacement).
  // Others are recorded as DELETE_COLS and INSERT_COLS.
  static bool takes(const BUFFER& buffer, int32_t row, int32_t col, int32_t pattern_length);
  // Replaces an occurrence it takes, whole or, when memory runs out, not at all.
  void replace(int32_t row, int32_t col);
  void undo() override;

 private:
  // 12 bytes: a replacement of millions keeps one for each.
  struct PLACE {
    int32_t row;
    int32_t col;
    // Where the bytes it held start in old_bytes, which stays below 4 GiB.
    uint32_t held;
  };
  // Blocks hold 4 places, then twice as many as the block before, up to 4096: a record of one
  // replacement (as each answer y makes) stays small, one of millions grows without copying
  // what it holds.
  static std::size_t block_size(std::size_t block);
  // Room for one more place and the bytes it held, so that nothing a replacement made is lost
  // on the way into the record.
  void make_room();
  // Keeps the bytes of the occurrence at (row, col); where they start in old_bytes.
  uint32_t keep_old_bytes(int32_t row, int32_t col);
  void take_back(const PLACE& place);

  BUFFER& buffer;
  int32_t old_length;
  std::string replacement;
  std::vector<std::unique_ptr<PLACE[]>> blocks;
  // How many places the last block holds.
  std::size_t in_last = 0;
  std::string old_bytes;
};

// Restores one member of a buffer (cursor, origin, anchor or mark kind) to a saved value.
template <typename T>
class UNDO_VAL final : public UNDO {
 public:
  UNDO_VAL(T& target, T saved) : target(target), saved(saved) {}
  void undo() override { target = saved; }

 private:
  T& target;
  T saved;
};

// Makes a record (which performs its change) and appends it to the group.
template <typename RECORD, typename... ARGS>
RECORD& record(UNDO_GROUP& group, ARGS&&... args) {
  // Room first, so that a record whose change is made is never lost on the way into the group.
  if (group.size() == group.capacity()) group.reserve(group.capacity() * 2 + 4);
  auto made = std::make_unique<RECORD>(std::forward<ARGS>(args)...);
  RECORD& kept = *made;
  group.push_back(std::move(made));
  return kept;
}

}  // namespace tazel
