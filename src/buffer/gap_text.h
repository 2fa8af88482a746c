// A GAP_TEXT is the bytes of an edited row with a gap where it was last changed, so that edits
// near each other move only the bytes between them, never the rest of a long row. Its room never
// shrinks: an undo puts back bytes that an edit took out, in the room they left, so that taking
// edits back needs no memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tazel {

class GAP_TEXT {
 public:
  GAP_TEXT() = default;
  // The text with room for `room` more bytes.
  explicit GAP_TEXT(std::string_view text, std::size_t room = 0);

  std::size_t size() const { return bytes_.size() - gap_size_; }
  // How many bytes can go in without allocating.
  std::size_t room() const { return gap_size_; }
  // The bytes before and after the gap.
  std::string_view head() const { return {bytes_.data(), gap_at_}; }
  std::string_view tail() const {
    return {bytes_.data() + gap_at_ + gap_size_, bytes_.size() - gap_at_ - gap_size_};
  }
  char at(std::size_t index) const { return bytes_[index < gap_at_ ? index : index + gap_size_]; }
  // All the bytes in one piece, valid until the next change. The gap moves to the nearer end,
  // so that a read between edits near the start or the end of a long row moves few bytes.
  std::string_view whole() const;

  // Growing keeps the room there was besides the bytes that go in.
  void insert(std::size_t at, std::string_view text);
  // Inserts bytes copied in from where the row's bytes lie elsewhere, which no undo takes out
  // again: they never take the room owed to undo, so that taking erases back needs no memory.
  void insert_copy(std::size_t at, std::string_view text);
  // Room owed to undo: how many bytes taking back the erases made in this text may put in.
  std::size_t owed() const { return owed_; }
  // Notes `count` more bytes owed; the room for them must be there (reserve).
  void owe(std::size_t count) noexcept { owed_ += static_cast<uint32_t>(count); }
  void erase(std::size_t at, std::size_t count) noexcept;
  // Every byte goes; the room stays.
  void clear() noexcept { erase(0, size()); }
  // Makes room for `more` bytes, so that inserting up to that many allocates nothing.
  void reserve(std::size_t more) { widen_gap(gap_at_, more); }
  // Takes the bytes from `from` to `to` out into `into`, which they replace: costs their copy
  // and the gap's move there, never the rest of a long text, and no memory when `into` has room
  // for them. Nothing changes when memory runs out.
  void cut_into(std::size_t from, std::size_t to, GAP_TEXT& into);
  void set(std::size_t at, char byte) { bytes_[at < gap_at_ ? at : at + gap_size_] = byte; }

 private:
  void move_gap(std::size_t to) const;
  // Makes the gap at least `more` bytes wide, and puts it at `at`.
  void widen_gap(std::size_t at, std::size_t more);

  // The head, the gap, the tail. Reading the whole text moves the gap, not the bytes' order.
  // A text holds at most 4 GiB with its gap (a row is shorter than 2 GiB), so that one of a
  // short edited row is small.
  mutable std::string bytes_;
  mutable uint32_t gap_at_ = 0;
  uint32_t gap_size_ = 0;
  uint32_t owed_ = 0;
};

}  // namespace tazel
