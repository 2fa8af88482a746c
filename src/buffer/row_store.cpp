#include "buffer/row_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "buffer/bytes.h"

namespace tazel {

namespace {

// Small enough for the one-row store of a prompt, doubled as rows are appended.
constexpr std::size_t MIN_SEGMENT = 4096;

template <typename T, typename DELETER>
void reallocate(std::unique_ptr<T[], DELETER>& memory, std::size_t count) {
  void* moved = std::realloc(memory.get(), count * sizeof(T));
  if (moved == nullptr) throw std::bad_alloc();
  (void)memory.release();
  memory.reset(static_cast<T*>(moved));
}

template <typename T>
void reserve_more(std::vector<T>& items, std::size_t more) {
  std::size_t needed = items.size() + more;
  if (needed > items.capacity()) items.reserve(std::max(needed, 2 * items.capacity()));
}

void copy_bytes(char* to, std::string_view from) {
  if (!from.empty()) std::memcpy(to, from.data(), from.size());
}

}  // namespace

// Each piece of the row in order, empty ones too, until `visit` says it has seen enough: the
// loop of the reads below, without the iterator's steps.
template <typename VISIT>
void ROW_STORE::visit_pieces(int32_t row, VISIT&& visit) const {
  const uint32_t start = entry(row);
  if (!is_side(start)) {
    visit(std::string_view(segments_[segment_of(row)].data + start, plain_end(row) - start));
    return;
  }
  for (uint32_t part = start; part != NO_PART; part = side(part).next) {
    const SIDE_ROW& bytes = side(part);
    for (std::string_view piece :
         {bytes_of(bytes.head), bytes.text.head(), bytes.text.tail(), bytes_of(bytes.tail)}) {
      if (!visit(piece)) return;
    }
  }
}

ROW_STORE::ROW_STORE(const ROW_STORE& other)
    : segment_limit_(other.segment_limit_), near_(other.near_) {
  if (other.empty()) return;
  std::size_t bytes = 0;
  for (int32_t row = 0; row < other.size(); ++row) bytes += other.row_size(row);
  ensure_room(bytes);
  // Read as the other store holds them: reading them whole would fold its rows' parts.
  std::string row_bytes;
  for (int32_t row = 0; row < other.size(); ++row) {
    row_bytes.resize(other.row_size(row));
    other.copy(row, 0, row_bytes);
    append_row(row_bytes);
  }
}

ROW_STORE& ROW_STORE::operator=(const ROW_STORE& other) {
  if (this != &other) {
    ROW_STORE copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void ROW_STORE::take(ROW_STORE& other) noexcept {
  segment_limit_ = other.segment_limit_;
  near_ = other.near_;
  index_ = std::move(other.index_);
  segments_ = std::exchange(other.segments_, {});
  side_ = std::exchange(other.side_, {});
  free_head_ = std::exchange(other.free_head_, NO_PART);
  free_count_ = std::exchange(other.free_count_, 0);
  held_ = std::exchange(other.held_, {});
  held_sides_ = std::exchange(other.held_sides_, 0);
  tail_end_ = std::exchange(other.tail_end_, 0);
}

void ROW_STORE::insert_row(int32_t at, std::string_view text) {
  if (at == size()) {
    ensure_room(text.size());
    reserve_side(2);
    SEGMENT& last = segments_.back();
    std::size_t start = last.used;
    copy_bytes(last.data + start, text);
    last.used += text.size();
    add_last_row(start, text.size());
  } else {
    SIDE_ROW row;
    row.text = GAP_TEXT(text);
    reserve_side(2);
    detach_before(at);
    index_.insert(at, add_side(std::move(row)));
    shift_segments(at, 1);
  }
  check_around(at);
}

void ROW_STORE::remove_row(int32_t at) {
  const uint32_t removed = entry(at);
  // A plain row that becomes the last one can end at tail_end_, if it lies in the last segment.
  if (at > 0 && at + 1 == size() && is_plain(at - 1) &&
      segment_of(at - 1) + 1 == segments_.size()) {
    tail_end_ = plain_end(at - 1);
    if (is_side(removed)) free_parts(removed);
  } else if (at > 0 && is_plain(at - 1) && is_side(removed)) {
    // The row above must now say where it ends: it takes the removed row's slot, so that
    // taking side rows out (an undo, the roll-back after memory ran out) needs no memory.
    detach_into(at - 1, removed);
  } else {
    // Only a plain row above needs a side row: taking a side row out never allocates.
    if (at > 0 && is_plain(at - 1)) reserve_side(1);
    detach_before(at);
    if (is_side(removed)) free_parts(removed);
  }
  index_.erase(at);
  shift_segments(at, -1);
  check_around(at);
}

uint32_t ROW_STORE::take_row(int32_t at) {
  // The row and the one above become side rows first, so that neither depends on where the
  // other starts: the taken row's bytes stay where they are, and putting it back is an entry.
  reserve_detach(at - 1, at);
  detach_before(at);
  detach(at);
  const uint32_t held = entry(at);
  set_held(held, true);
  ++held_sides_;
  index_.erase(at);
  shift_segments(at, -1);
  check_around(at);
  return held;
}

void ROW_STORE::put_back_row(int32_t at, uint32_t held) noexcept {
  // The index lost this entry when the row was taken, and never shrinks: there is room.
  set_held(held, false);
  --held_sides_;
  index_.insert(at, held);
  shift_segments(at, 1);
  check_around(at);
}

void ROW_STORE::release_row(uint32_t held) noexcept {
  // A handle from before the store was emptied names nothing any more.
  const uint32_t index = held & ~SIDE_TAG;
  if (held == NOT_HELD || index >= side_.size() || !is_held(held)) return;
  --held_sides_;
  free_parts(held);
}

void ROW_STORE::insert_bytes(int32_t row, int32_t col, std::string_view bytes) {
  if (bytes.empty()) return;
  const PLACE place = open_place(prepare(row), static_cast<std::size_t>(col), bytes.size());
  SIDE_ROW& part = side(place.part);
  open_at(part, place.col);
  part.text.insert(place.col - part.head.length, bytes);
  check_around(row);
}

namespace {}  // namespace

void ROW_STORE::take_front(VIEW& view, std::size_t& left) {
  const std::size_t taken = std::min<std::size_t>(view.length, left);
  view.offset += static_cast<uint32_t>(taken);
  view.length -= static_cast<uint32_t>(taken);
  left -= taken;
}

namespace {}  // namespace

// The range starts at a part's text, which the bytes between are moved into first (or which is
// cut there, far from them), so that the range is made of part of that text, the part's tail and
// the starts of the parts after it; each of those then goes without a copy.
void ROW_STORE::erase_bytes(int32_t row, int32_t col, int32_t count) {
  if (count == 0) return;
  std::size_t left = static_cast<std::size_t>(count);
  const PLACE place = open_place(prepare(row), static_cast<std::size_t>(col), left);
  SIDE_ROW& start = side(place.part);
  open_at(start, place.col);
  const std::size_t at = place.col - start.head.length;
  const std::size_t in_text = std::min(start.text.size() - at, left);
  // The text keeps room for every byte that goes, besides what it owes earlier erases, so that
  // putting them all back needs no memory. Bytes of the text leave their own room, so that an
  // erase of text alone, as undoing an insert is, needs none.
  if (left > in_text) start.text.reserve(start.text.owed() + left - in_text);
  start.text.erase(at, in_text);
  start.text.owe(left);
  left -= in_text;
  take_front(start.tail, left);
  for (uint32_t part = start.next; left > 0; part = side(part).next) {
    SIDE_ROW& next = side(part);
    take_front(next.head, left);
    const std::size_t from_text = std::min(next.text.size(), left);
    next.text.erase(0, from_text);
    left -= from_text;
    take_front(next.tail, left);
  }
  check_around(row);
}

void ROW_STORE::split_row(int32_t row, int32_t col, uint32_t held) {
  // The row above becomes a side row too, so that joining the two again needs no side row.
  reserve_detach(row - 1, row, held == NOT_HELD ? 1 : 0);
  detach_before(row);
  detach(row);
  const PLACE place = place_of(entry(row), static_cast<std::size_t>(col));
  SIDE_ROW& first = side(place.part);
  uint32_t rest_entry;
  if (place.col == first.size() && first.next != NO_PART) {
    // Between two parts, as a join left them: the chain is cut there.
    rest_entry = std::exchange(first.next, NO_PART);
    if (held != NOT_HELD) {
      --held_sides_;
      free_side(held);
    }
  } else {
    if (first.text.size() == 0) merge_views(first);
    const std::size_t at = place.col;
    const std::size_t head = first.head.length;
    const std::size_t text = first.text.size();
    // A held join kept a slot: its text goes to the side that has no text of its own, or takes
    // the bytes copied.
    GAP_TEXT fresh;
    GAP_TEXT& spare = held == NOT_HELD ? fresh : side(held).text;
    SIDE_ROW rest;
    // Where both would do (the text is empty and the split is at its place), the first row
    // keeps its text: room an undo put there stays with it.
    if (at <= head && !(text == 0 && at == head)) {
      rest.head = view_at(first.head.segment, first.head.offset + at, head - at);
      rest.text = std::move(first.text);
      rest.tail = std::exchange(first.tail, VIEW());
      first.text = std::move(spare);
      first.head.length = at;
    } else if (at >= head + text) {
      const std::size_t kept = at - head - text;
      rest.head = view_at(first.tail.segment, first.tail.offset + kept, first.tail.length - kept);
      rest.text = std::move(spare);
      first.tail.length = kept;
    } else {
      // The smaller side of the text is the one copied.
      const std::size_t split = at - head;
      if (split >= text - split) {
        first.text.cut_into(split, text, spare);
        rest.text = std::move(spare);
      } else {
        first.text.cut_into(0, split, spare);
        rest.text = std::exchange(first.text, std::move(spare));
      }
      rest.tail = std::exchange(first.tail, VIEW());
    }
    rest.next = std::exchange(first.next, NO_PART);
    if (held == NOT_HELD) {
      rest_entry = add_side(std::move(rest));
    } else {
      side(held) = std::move(rest);
      set_held(held, false);
      --held_sides_;
      rest_entry = held;
    }
  }
  index_.insert(row + 1, rest_entry);
  shift_segments(row + 1, 1);
  check_around(row);
  check_around(row + 1);
}

// The joined row is the chain of both: nothing is copied, and splitting where they met cuts the
// chain again.
uint32_t ROW_STORE::join(int32_t row, bool hold) {
  reserve_detach(row - 1, row + 1, hold ? 1 : 0);
  detach_before(row);
  detach(row);
  detach(row + 1);
  const uint32_t last = last_part(entry(row));
  side(last).next = entry(row + 1);
  absorb_next(last);
  index_.erase(row + 1);
  shift_segments(row + 1, -1);
  uint32_t held = NOT_HELD;
  if (hold) {
    held = add_side(SIDE_ROW());
    set_held(held, true);
    ++held_sides_;
  }
  check_around(row);
  return held;
}

void ROW_STORE::absorb_next(uint32_t part) {
  SIDE_ROW& first = side(part);
  const uint32_t next_part = first.next;
  SIDE_ROW& next = side(next_part);
  // A text of its own, even an empty one with room an undo may need, keeps the part.
  if (next.text.size() != 0 || next.text.room() != 0 || !views_meet(next)) return;
  merge_views(next);
  const VIEW stretch = next.tail.length > 0 ? next.tail : next.head;
  const bool text_less = first.text.size() == 0 && first.text.room() == 0;
  VIEW& end = first.tail.length == 0 && text_less ? first.head : first.tail;
  if (end.length == 0 && &end == &first.tail) {
    end = stretch;
  } else if (stretch.length > 0) {
    if (end.segment != stretch.segment || end.offset + end.length != stretch.offset) return;
    end.length += stretch.length;
  }
  first.next = next.next;
  free_side(next_part);
}

void ROW_STORE::set_byte(int32_t row, int32_t col, char byte) {
  // Loaded bytes belong to exactly one row, so they can be changed where they lie.
  uint32_t start = entry(row);
  auto at = static_cast<std::size_t>(col);
  if (!is_side(start)) {
    segments_[segment_of(row)].data[start + at] = byte;
    return;
  }
  uint32_t part = start;
  while (at >= side(part).size() && side(part).next != NO_PART) {
    at -= side(part).size();
    part = side(part).next;
  }
  SIDE_ROW& row_bytes = side(part);
  const std::size_t head = row_bytes.head.length;
  const std::size_t text = row_bytes.text.size();
  if (at < head) {
    segments_[row_bytes.head.segment].data[row_bytes.head.offset + at] = byte;
  } else if (at < head + text) {
    row_bytes.text.set(at - head, byte);
  } else {
    segments_[row_bytes.tail.segment].data[row_bytes.tail.offset + at - head - text] = byte;
  }
}

std::size_t ROW_STORE::compact() noexcept {
  // With few side rows among many rows, the scan of every row would cost more than the memory
  // it gives back.
  constexpr std::size_t ROWS_PER_SIDE_ROW = 64;
  if (held_sides_ > 0 || side_.empty() ||
      side_.size() * ROWS_PER_SIDE_ROW < static_cast<std::size_t>(size())) {
    return 0;
  }
  for (int32_t row = index_.first_marked(0, size()); row < size();
       row = index_.first_marked(row + 1, size())) {
    const uint32_t value = entry(row);
    if (!lies_as_loaded(row)) continue;
    const VIEW start = side(value).head;
    const std::size_t end = start.offset + row_size(row);
    if (row + 1 == size()) {
      tail_end_ = end;
    } else if (is_side(entry(row + 1)) && side(entry(row + 1)).head.length == 0) {
      // A next row that starts with none of its loaded bytes starts here.
      side(entry(row + 1)).head = view_at(start.segment, end, 0);
    }
    index_.set(row, static_cast<uint32_t>(start.offset));
    free_parts(value);
  }
  // The rows are plain again where they can be, so the index's blocks are narrow again there.
  const std::size_t index_freed = index_.shrink_pool();
  const std::size_t freed = free_count_ * sizeof(SIDE_ROW);
  try {
    pack_sides();
  } catch (const std::bad_alloc&) {
    return index_freed;  // the slots stay free for later edits
  }
  return index_freed + freed;
}

bool ROW_STORE::lies_as_loaded(int32_t row) const {
  const VIEW& start = side(entry(row)).head;
  if (start.segment != segment_of(row) || start.offset >= MAX_OFFSET) return false;
  std::size_t end = start.offset + row_size(row);
  if (row + 1 == size()) {
    if (start.segment + 1 != segments_.size()) return false;
  } else {
    const uint32_t next = entry(row + 1);
    if (is_side(next)) {
      const VIEW& next_start = side(next).head;
      const bool here = next_start.segment == start.segment && next_start.offset == end;
      if (!here && next_start.length > 0) return false;
    } else if (segment_of(row + 1) != start.segment || next != end) {
      return false;
    }
  }
  const SEGMENT& segment = segments_[start.segment];
  if (end > segment.used) return false;
  const char* loaded = segment.data + start.offset;
  bool same = true;
  visit_pieces(row, [&](std::string_view piece) {
    same = piece.empty() || std::memcmp(loaded, piece.data(), piece.size()) == 0;
    loaded += piece.size();
    return same;
  });
  return same;
}

void ROW_STORE::pack_sides() {
  if (free_count_ == 0) return;
  CHUNKED_TABLE<SIDE_ROW> kept;
  kept.reserve(side_.size() - free_count_);
  // Nothing below allocates: the rows' parts move into the new table.
  for (int32_t row = index_.first_marked(0, size()); row < size();
       row = index_.first_marked(row + 1, size())) {
    const uint32_t value = entry(row);
    index_.set(row, static_cast<uint32_t>(kept.size()) | SIDE_TAG);
    for (uint32_t part = value; part != NO_PART; part = side(part).next) {
      kept.push_back(std::move(side(part)));
      if (kept.back().next != NO_PART)
        kept.back().next = static_cast<uint32_t>(kept.size()) | SIDE_TAG;
    }
  }
  side_ = std::move(kept);
  free_head_ = NO_PART;
  free_count_ = 0;
}

void ROW_STORE::clear() {
  *this = ROW_STORE(segment_limit_, near_);
}

std::size_t ROW_STORE::row_size(int32_t row) const {
  const uint32_t start = entry(row);
  if (!is_side(start)) return plain_end(row) - start;
  std::size_t size = 0;
  for (uint32_t part = start; part != NO_PART; part = side(part).next) size += side(part).size();
  return size;
}

char ROW_STORE::byte_at(int32_t row, std::size_t col) const {
  char byte = 0;
  visit_pieces(row, [&](std::string_view piece) {
    if (col < piece.size()) {
      byte = piece[col];
      return false;
    }
    col -= piece.size();
    return true;
  });
  return byte;
}

std::size_t ROW_STORE::visible_size(int32_t row) const {
  std::size_t before = 0;
  std::size_t visible = 0;
  visit_pieces(row, [&](std::string_view piece) {
    const std::size_t kept = visible_part(piece).size();
    if (kept > 0) visible = before + kept;
    before += piece.size();
    return true;
  });
  return visible;
}

std::size_t ROW_STORE::copy(int32_t row, std::size_t from, std::span<char> to) const {
  std::size_t copied = 0;
  visit_pieces(row, [&](std::string_view piece) {
    if (from >= piece.size()) {
      from -= piece.size();
      return true;
    }
    const std::size_t count = std::min(piece.size() - from, to.size() - copied);
    copy_bytes(to.data() + copied, piece.substr(from, count));
    copied += count;
    from = 0;
    return copied < to.size();
  });
  return copied;
}

std::size_t ROW_STORE::first_not_of(int32_t row, std::string_view bytes) const {
  std::size_t before = 0;
  std::size_t found = std::string_view::npos;
  visit_pieces(row, [&](std::string_view piece) {
    const std::size_t at = piece.find_first_not_of(bytes);
    if (at != std::string_view::npos) found = before + at;
    before += piece.size();
    return found == std::string_view::npos;
  });
  return found;
}

ROW_STORE::RUN ROW_STORE::run_from(int32_t row, int32_t most) const {
  if (is_side(entry(row))) return {{}, row, row};
  const uint32_t segment = segment_of(row);
  const int32_t limit =
      std::min(segment + 1 < segments_.size() ? segments_[segment + 1].first_row : size(),
               static_cast<int32_t>(std::min<int64_t>(int64_t{row} + most, INT32_MAX)));
  return run_of(row, index_.first_marked(row, limit));
}

ROW_STORE::RUN ROW_STORE::run_to(int32_t row, int32_t most) const {
  if (is_side(entry(row))) return {{}, row + 1, row + 1};
  const uint32_t segment = segment_of(row);
  const int32_t limit =
      std::max({segment > 0 ? segments_[segment].first_row : 0, row + 1 - most, 0});
  return run_of(index_.unmarked_before(row + 1, limit), row + 1);
}

ROW_STORE::RUN ROW_STORE::run_of(int32_t begin, int32_t end) const {
  const char* const data = segments_[segment_of(begin)].data;
  const uint32_t start = entry(begin);
  return {{data + start, plain_end(end - 1) - start}, begin, end};
}

std::pair<int32_t, std::size_t> ROW_STORE::place_in_run(int32_t row, int32_t end,
                                                        std::size_t at) const {
  const std::size_t target = entry(row) + at;
  int32_t low = row;
  int32_t high = end - 1;
  while (low < high) {
    const int32_t middle = low + (high - low + 1) / 2;
    if (entry(middle) <= target) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return {low, target - entry(low)};
}

std::span<char> ROW_STORE::start_load(std::size_t bytes) {
  clear();
  start_segment(std::max<std::size_t>(bytes, 1));
  return {segments_.front().data, bytes};
}

std::span<char> ROW_STORE::grow_block(std::size_t bytes) {
  SEGMENT& block = segments_.front();
  grow_segment(block, bytes);
  return {block.data, bytes};
}

ROW_INDEX& ROW_STORE::load_index(std::size_t rows) {
  index_.load(rows);
  return index_;
}

void ROW_STORE::end_load(std::size_t bytes, int32_t rows, std::span<const int32_t> first_rows,
                         std::span<ROW_INDEX::LOAD_PART> parts) {
  if (rows == 0) {
    clear();
    return;
  }
  index_.end_load(rows, parts);
  segments_.front().used = bytes;
  tail_end_ = bytes;
  add_windows(bytes, first_rows);
  check_around(0);
  for (const SEGMENT& window : segments_) check_around(window.first_row);
  check_around(rows - 1);
}

void ROW_STORE::add_windows(std::size_t bytes, std::span<const int32_t> first_rows) {
  const std::size_t part = load_part_size();
  char* const block = segments_.front().data;
  const std::size_t capacity = segments_.front().capacity;
  for (std::size_t k = 1; k < first_rows.size(); ++k) {
    const int32_t after = k + 1 < first_rows.size() ? first_rows[k + 1] : size();
    if (first_rows[k] == after) continue;
    reserve_more(segments_, 1);
    SEGMENT window;
    window.data = block + k * part;
    window.used = bytes - k * part;
    window.capacity = capacity - k * part;
    window.first_row = first_rows[k];
    segments_.push_back(std::move(window));
  }
  // The last row of each window but the last ends where the next window's first row starts.
  reserve_side(segments_.size());
  for (std::size_t s = 0; s + 1 < segments_.size(); ++s) {
    const int32_t last = segments_[s + 1].first_row - 1;
    const std::size_t start = entry(last);
    const auto next_start =
        static_cast<std::size_t>(segments_[s + 1].data - segments_[s].data) + entry(last + 1);
    SIDE_ROW view;
    view.head = view_at(static_cast<uint32_t>(s), start, next_start - start);
    index_.set(last, add_side(std::move(view)));
  }
  tail_end_ = bytes - static_cast<std::size_t>(segments_.back().data - block);
}

std::string_view ROW_STORE::side_view(uint32_t tagged) const {
  const SIDE_ROW& row = side(tagged);
  if (row.next == NO_PART && row.text.size() == 0 && row.tail.length == 0) {
    return bytes_of(row.head);
  }
  fold(row);
  return row.text.whole();
}

// The other parts stay, empty, in the chain: a handle may name one. The first text takes their
// room too, so that what an undo puts back anywhere in the row fits without memory.
void ROW_STORE::fold(const SIDE_ROW& first) const {
  std::size_t outside = first.head.length + first.tail.length;
  std::size_t room = 0;
  std::size_t owed = 0;
  for (uint32_t part = first.next; part != NO_PART; part = side(part).next) {
    outside += side(part).size();
    room += side(part).text.room();
    owed += side(part).text.owed();
  }
  GAP_TEXT& text = first.text;
  // The copies take none of the room the first text owes, and it owes what the others did.
  text.reserve(text.owed() + outside + std::max(room, owed));
  if (first.head.length > 0) {
    text.insert(0, bytes_of(first.head));
    first.head.length = 0;
  }
  text.insert(text.size(), bytes_of(first.tail));
  first.tail = VIEW();
  for (uint32_t part = first.next; part != NO_PART; part = side(part).next) {
    const SIDE_ROW& next = side(part);
    text.insert(text.size(), bytes_of(next.head));
    text.insert(text.size(), next.text.head());
    text.insert(text.size(), next.text.tail());
    text.insert(text.size(), bytes_of(next.tail));
    next.head = VIEW();
    next.text.clear();
    next.tail = VIEW();
  }
  text.owe(owed);
}

uint32_t ROW_STORE::segment_of_many(int32_t row) const {
  auto after = std::upper_bound(segments_.begin() + 1, segments_.end(), row,
                                [](int32_t r, const SEGMENT& s) { return r < s.first_row; });
  return static_cast<uint32_t>(after - segments_.begin() - 1);
}

void ROW_STORE::reserve_detach(int32_t first, int32_t last, std::size_t more) {
  std::size_t plain = more;
  for (int32_t row = std::max(first, 0); row <= std::min(last, size() - 1); ++row) {
    if (is_plain(row)) ++plain;
  }
  reserve_side(plain);
}

void ROW_STORE::reserve_side(std::size_t count) {
  // Each side row can make its entry and the next one escapes; a held row, put back, too.
  index_.reserve(2 * (count + held_sides_));
  if (free_count_ >= count) return;
  reserve_slots(side_.size() + count - free_count_);
}

void ROW_STORE::reserve_slots(std::size_t count) {
  side_.reserve(count);
  if (held_.size() < side_.capacity()) held_.resize(side_.capacity());
}

uint32_t ROW_STORE::add_side(SIDE_ROW row) {
  if (free_head_ == NO_PART) {
    const auto index = static_cast<uint32_t>(side_.size());
    reserve_slots(side_.size() + 1);
    side_.push_back(std::move(row));
    return index | SIDE_TAG;
  }
  const uint32_t tagged = free_head_;
  free_head_ = side(tagged).next;
  --free_count_;
  side(tagged) = std::move(row);
  return tagged;
}

void ROW_STORE::free_side(uint32_t tagged) {
  side(tagged) = SIDE_ROW();
  set_held(tagged, false);
  side(tagged).next = std::exchange(free_head_, tagged);
  ++free_count_;
}

void ROW_STORE::free_parts(uint32_t first) {
  while (first != NO_PART) {
    const uint32_t next = side(first).next;
    free_side(first);
    first = next;
  }
}

void ROW_STORE::detach(int32_t row) {
  uint32_t start = entry(row);
  if (is_side(start)) return;
  index_.set(row, add_side(view_of(row)));
}

ROW_STORE::SIDE_ROW ROW_STORE::view_of(int32_t row) const {
  const uint32_t start = entry(row);
  SIDE_ROW view;
  view.head = view_at(segment_of(row), start, plain_end(row) - start);
  return view;
}

void ROW_STORE::detach_into(int32_t row, uint32_t slot) {
  free_parts(side(slot).next);
  side(slot) = view_of(row);
  index_.set(row, slot);
}

void ROW_STORE::shift_segments(int32_t from, int32_t by) {
  for (std::size_t s = 1; s < segments_.size(); ++s) {
    if (segments_[s].first_row > from) segments_[s].first_row += by;
  }
}

void ROW_STORE::add_last_row(std::size_t start, std::size_t length) {
  if (size() > 0 && is_plain(size() - 1) && tail_end_ != start) detach(size() - 1);
  if (start < segment_limit_) {
    index_.insert(size(), static_cast<uint32_t>(start));
    tail_end_ = start + length;
  } else {
    SIDE_ROW view;
    view.head = view_at(static_cast<uint32_t>(segments_.size() - 1), start, length);
    index_.insert(size(), add_side(std::move(view)));
  }
}

void ROW_STORE::ensure_room(std::size_t bytes) {
  if (!segments_.empty()) {
    SEGMENT& last = segments_.back();
    if (last.used + bytes <= last.capacity) return;
    // A segment grows while the rows appended to it still start below the offset limit; a row
    // too long for one segment grows where it is, and rows after it start the next segment.
    if (last.owned && last.used + bytes < segment_limit_) {
      grow_segment(last, std::max(std::min(2 * last.capacity, segment_limit_), last.used + bytes));
      return;
    }
  }
  start_segment(std::min(std::max(bytes, MIN_SEGMENT), std::max(segment_limit_, bytes)));
}

void ROW_STORE::grow_segment(SEGMENT& segment, std::size_t capacity) {
  reallocate(segment.owned, capacity);
  segment.data = segment.owned.get();
  segment.capacity = capacity;
}

void ROW_STORE::start_segment(std::size_t capacity) {
  reserve_side(1);
  reserve_more(segments_, 1);
  SEGMENT fresh;
  grow_segment(fresh, capacity);
  fresh.first_row = size();
  // The last row now has a next row in another segment.
  if (size() > 0) detach(size() - 1);
  segments_.push_back(std::move(fresh));
}

uint32_t ROW_STORE::prepare(int32_t row) {
  reserve_detach(row, row);
  detach(row);
  return entry(row);
}

ROW_STORE::PLACE ROW_STORE::place_of(uint32_t first, std::size_t col) const {
  uint32_t part = first;
  while (col > side(part).size() && side(part).next != NO_PART) {
    col -= side(part).size();
    part = side(part).next;
  }
  return {part, col};
}

uint32_t ROW_STORE::last_part(uint32_t first) const {
  while (side(first).next != NO_PART) first = side(first).next;
  return first;
}

std::size_t ROW_STORE::distance(const SIDE_ROW& part, std::size_t col) {
  // A part of views alone is cut where the text goes in.
  if (part.text.size() == 0 && views_meet(part)) return 0;
  const std::size_t start = part.head.length;
  const std::size_t end = start + part.text.size();
  return col < start ? start - col : col > end ? col - end : 0;
}

ROW_STORE::PLACE ROW_STORE::open_place(uint32_t first, std::size_t col, std::size_t bytes) {
  const PLACE located = place_of(first, col);
  // Every part the column touches: it can end one part and start the next, empty ones between.
  std::optional<PLACE> near;
  for (PLACE at = located;; at = {side(at.part).next, 0}) {
    const SIDE_ROW& part = side(at.part);
    const std::size_t away = distance(part, at.col);
    if (away == 0 && part.text.room() >= bytes) return at;
    if (!near && away <= near_) near = at;
    if (at.col < part.size() || part.next == NO_PART) break;
  }
  if (near) return *near;
  reserve_side(1);
  return cut_part(located);
}

ROW_STORE::PLACE ROW_STORE::cut_part(PLACE place) {
  SIDE_ROW rest;
  SIDE_ROW& part = side(place.part);
  const bool in_head = place.col < part.head.length;
  if (in_head) {
    rest.head =
        view_at(part.head.segment, part.head.offset + place.col, part.head.length - place.col);
    rest.text = std::move(part.text);
    rest.tail = std::exchange(part.tail, VIEW());
    part.text = GAP_TEXT();
    part.head.length = place.col;
  } else {
    const std::size_t kept = place.col - part.head.length - part.text.size();
    rest.head = view_at(part.tail.segment, part.tail.offset + kept, 0);
    rest.tail = view_at(part.tail.segment, part.tail.offset + kept, part.tail.length - kept);
    part.tail.length = kept;
  }
  rest.next = part.next;
  // The slot was reserved: the parts stay where they are.
  part.next = add_side(std::move(rest));
  return in_head ? place : PLACE{part.next, 0};
}

void ROW_STORE::open_at(SIDE_ROW& row, std::size_t col) {
  VIEW& head = row.head;
  VIEW& tail = row.tail;
  if (row.text.size() == 0) {
    merge_views(row);
    // A row of views alone is cut where the text goes in.
    if (tail.length == 0 && col < head.length) {
      tail = view_at(head.segment, head.offset + col, head.length - col);
      head.length = col;
      return;
    }
    if (head.length == 0 && col > 0 && col <= tail.length && views_meet(row)) {
      head = view_at(tail.segment, tail.offset, col);
      tail = view_at(tail.segment, tail.offset + col, tail.length - col);
      return;
    }
  }
  if (col < head.length) pull_head(row, col);
  if (col > head.length + row.text.size()) pull_tail(row, col - head.length - row.text.size());
}

void ROW_STORE::pull_head(SIDE_ROW& row, std::size_t from) {
  row.text.insert_copy(0, bytes_of(row.head).substr(from));
  row.head.length = from;
}

void ROW_STORE::pull_tail(SIDE_ROW& row, std::size_t count) {
  row.text.insert_copy(row.text.size(), bytes_of(row.tail).substr(0, count));
  row.tail.offset += count;
  row.tail.length -= count;
}

bool ROW_STORE::views_meet(const SIDE_ROW& row) {
  const VIEW& head = row.head;
  const VIEW& tail = row.tail;
  return tail.length == 0 ||
         (head.segment == tail.segment && head.offset + head.length == tail.offset);
}

void ROW_STORE::merge_views(SIDE_ROW& row) {
  if (row.tail.length == 0 || row.head.length == 0 || !views_meet(row)) return;
  row.head.length += row.tail.length;
  row.tail = VIEW();
}

std::optional<std::string_view> ROW_STORE::broken_invariant() const {
  return broken_invariant(0, size());
}

std::optional<std::string_view> ROW_STORE::broken_invariant(int32_t first, int32_t last) const {
  if (auto broken = index_.broken_invariant(first, last)) return broken;
  for (std::size_t s = 0; s < segments_.size(); ++s) {
    if (segments_[s].used > segments_[s].capacity) return "segment used past its capacity";
    if (s > 0 && segments_[s].first_row < segments_[s - 1].first_row) {
      return "segments out of row order";
    }
  }
  // Over the whole store every side slot is either free or a part of exactly one row, one named
  // by the index or held aside.
  bool whole = first <= 0 && last >= size();
  enum : char { UNUSED, FREE, NAMED };
  std::vector<char> sides(whole ? side_.size() : 0, UNUSED);
  std::size_t freed = 0;
  for (uint32_t slot = free_head_; slot != NO_PART; slot = side(slot).next, ++freed) {
    const std::size_t index = slot & ~SIDE_TAG;
    if (!is_side(slot) || index >= side_.size()) return "free side row out of range";
    if (freed > side_.size()) return "free side rows loop";
    if (whole && std::exchange(sides[index], FREE) != UNUSED) return "side row freed twice";
  }
  if (freed != free_count_) return "free side rows miscounted";
  const auto walk = [&](uint32_t part) -> std::optional<std::string_view> {
    // A chain longer than the slots loops.
    for (std::size_t steps = 0; part != NO_PART; ++steps, part = side(part).next) {
      const std::size_t index = part & ~SIDE_TAG;
      if (!is_side(part) || index >= side_.size()) return "side row out of range";
      if (steps > side_.size()) return "side row parts loop";
      if (whole && std::exchange(sides[index], NAMED) != UNUSED) {
        return "side row freed or named twice";
      }
      for (const VIEW& view : {side_[index].head, side_[index].tail}) {
        if (view.length > 0 &&
            (view.segment >= segments_.size() ||
             std::size_t{view.offset} + view.length > segments_[view.segment].used)) {
          return "view outside its segment";
        }
      }
    }
    return std::nullopt;
  };
  for (int32_t row = std::max(first, 0); row < std::min(last, size()); ++row) {
    uint32_t value = entry(row);
    if (is_side(value)) {
      if (const auto broken = walk(value)) return broken;
      continue;
    }
    if (segments_.empty()) return "plain row without a segment";
    uint32_t segment = segment_of(row);
    std::size_t end = plain_end(row);
    if (end < value || end > segments_[segment].used) return "plain row outside its segment";
    if (row + 1 == size()) {
      if (segment + 1 != segments_.size()) return "plain last row not in the last segment";
      continue;
    }
    uint32_t next = entry(row + 1);
    if (is_side(next) ? side(next).head.segment != segment : segment_of(row + 1) != segment) {
      return "plain row not followed by its neighbour in the same segment";
    }
  }
  if (!whole) return std::nullopt;
  std::size_t held = 0;
  for (std::size_t index = 0; index < side_.size(); ++index) {
    if (!is_held(static_cast<uint32_t>(index))) continue;
    ++held;
    if (sides[index] != UNUSED) return "held side row named or free";
    if (const auto broken = walk(static_cast<uint32_t>(index) | SIDE_TAG)) return broken;
  }
  if (held != held_sides_ || std::count(sides.begin(), sides.end(), UNUSED) != 0) {
    return "side row lost";
  }
  return std::nullopt;
}

void ROW_STORE::check_around([[maybe_unused]] int32_t row) const {
#ifndef NDEBUG
  // The check of a small store looks at all its side rows, which takes memory: where there is
  // none, the edit it follows still stands.
  std::optional<std::string_view> broken;
  try {
    broken = broken_invariant(row - 2, row + 2);
  } catch (const std::bad_alloc&) {
    return;  // the check needs memory that the edit it follows did not: it is skipped
  }
  if (broken) {
    std::fprintf(stderr, "row store: %.*s\n", static_cast<int>(broken->size()), broken->data());
    std::abort();
  }
#endif
}

}  // namespace tazel
