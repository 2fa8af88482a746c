#include "buffer/row_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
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

ROW_STORE::ROW_STORE(const ROW_STORE& other) : segment_limit_(other.segment_limit_) {
  if (other.empty()) return;
  std::size_t bytes = 0;
  for (int32_t row = 0; row < other.size(); ++row) bytes += other.row_size(row);
  ensure_room(bytes);
  for (int32_t row = 0; row < other.size(); ++row) append_row(other[row]);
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
  index_ = std::move(other.index_);
  segments_ = std::exchange(other.segments_, {});
  side_ = std::exchange(other.side_, {});
  free_sides_ = std::exchange(other.free_sides_, {});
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
    if (is_side(removed)) free_side(removed);
  } else if (at > 0 && is_plain(at - 1) && is_side(removed)) {
    // The row above must now say where it ends: it takes the removed row's slot, so that
    // taking side rows out (an undo, the roll-back after memory ran out) needs no memory.
    detach_into(at - 1, removed);
  } else {
    // Only a plain row above needs a side row: taking a side row out never allocates.
    if (at > 0 && is_plain(at - 1)) reserve_side(1);
    detach_before(at);
    if (is_side(removed)) free_side(removed);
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
  side(held).held = true;
  ++held_sides_;
  index_.erase(at);
  shift_segments(at, -1);
  check_around(at);
  return held;
}

void ROW_STORE::put_back_row(int32_t at, uint32_t held) noexcept {
  // The index lost this entry when the row was taken, and never shrinks: there is room.
  side(held).held = false;
  --held_sides_;
  index_.insert(at, held);
  shift_segments(at, 1);
  check_around(at);
}

void ROW_STORE::release_row(uint32_t held) noexcept {
  // A handle from before the store was emptied names nothing any more.
  const uint32_t index = held & ~SIDE_TAG;
  if (held == NOT_HELD || index >= side_.size() || !side_[index].held) return;
  --held_sides_;
  free_side(held);
}

void ROW_STORE::insert_bytes(int32_t row, int32_t col, std::string_view bytes) {
  if (bytes.empty()) return;
  SIDE_ROW& side_row = prepare(row);
  const auto at = static_cast<std::size_t>(col);
  open_at(side_row, at);
  side_row.text.insert(at - side_row.head.length, bytes);
  check_around(row);
}

// Bytes between the range and the text are moved into the text first (or, in a row with no text,
// the range's two sides become its head and tail), so that the range is made of the head's end,
// part of the text and the tail's start; each of those then goes without a copy.
void ROW_STORE::erase_bytes(int32_t row, int32_t col, int32_t count) {
  if (count == 0) return;
  SIDE_ROW& side_row = prepare(row);
  VIEW& head = side_row.head;
  VIEW& tail = side_row.tail;
  GAP_TEXT& text = side_row.text;
  if (text.size() == 0) merge_views(side_row);
  const auto from = static_cast<std::size_t>(col);
  const std::size_t to = from + static_cast<std::size_t>(count);
  if (to < head.length) {
    if (text.size() == 0 && tail.length == 0) {
      tail = {head.segment, head.offset + to, head.length - to};
      head.length = to;
    } else {
      pull_head(side_row, to);
    }
  } else if (from > head.length + text.size()) {
    const std::size_t before = from - head.length - text.size();
    if (text.size() == 0 && head.length == 0) {
      head = {tail.segment, tail.offset, before};
      tail = {tail.segment, tail.offset + before, tail.length - before};
    } else {
      pull_tail(side_row, before);
    }
  }
  const std::size_t text_start = head.length;
  const std::size_t text_end = text_start + text.size();
  // The text keeps room for every byte that goes, so that putting them back needs no memory.
  const std::size_t in_text = std::min(to, text_end) - std::max(from, text_start);
  text.reserve(to - from - in_text);
  if (to > text_end) {
    const std::size_t gone = to - std::max(from, text_end);
    tail.offset += gone;
    tail.length -= gone;
  }
  if (from < text_start) head.length = from;
  const std::size_t text_from = std::clamp(from, text_start, text_end);
  const std::size_t text_to = std::clamp(to, text_start, text_end);
  if (text_to > text_from) text.erase(text_from - text_start, text_to - text_from);
  check_around(row);
}

void ROW_STORE::split_row(int32_t row, int32_t col, uint32_t held) {
  // The row above becomes a side row too, so that joining the two again needs no side row.
  reserve_detach(row - 1, row, held == NOT_HELD ? 1 : 0);
  detach_before(row);
  detach(row);
  SIDE_ROW& first = side(entry(row));
  if (first.text.size() == 0) merge_views(first);
  const auto at = static_cast<std::size_t>(col);
  const std::size_t head = first.head.length;
  const std::size_t text = first.text.size();
  // A held join kept the text it did not build in, with its room: it goes to the side that has
  // no text of its own, or takes the bytes copied.
  GAP_TEXT fresh;
  GAP_TEXT& spare = held == NOT_HELD ? fresh : side(held).text;
  SIDE_ROW rest;
  if (at <= head) {
    rest.head = {first.head.segment, first.head.offset + at, head - at};
    rest.text = std::move(first.text);
    rest.tail = std::exchange(first.tail, VIEW());
    first.text = std::move(spare);
    first.head.length = at;
  } else if (at >= head + text) {
    const std::size_t kept = at - head - text;
    rest.head = {first.tail.segment, first.tail.offset + kept, first.tail.length - kept};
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
  if (held == NOT_HELD) {
    index_.insert(row + 1, add_side(std::move(rest)));
  } else {
    side(held) = std::move(rest);
    --held_sides_;
    index_.insert(row + 1, held);
  }
  shift_segments(row + 1, 1);
  check_around(row);
  check_around(row + 1);
}

// The joined row is the pieces of both in order, views that lie side by side made one: a view
// first stays its head, a view last its tail, and whatever lies between goes into one text,
// built in the largest text among them that has room for the rest, so that joining what was
// split needs no memory.
uint32_t ROW_STORE::join(int32_t row, bool hold) {
  reserve_detach(row - 1, row + 1);
  detach_before(row);
  detach(row);
  detach(row + 1);
  const uint32_t second_entry = entry(row + 1);
  SIDE_ROW& first = side(entry(row));
  SIDE_ROW& second = side(second_entry);
  struct PIECE {
    VIEW view;
    GAP_TEXT* text = nullptr;
    std::size_t size() const { return text ? text->size() : view.length; }
  };
  std::array<PIECE, 6> pieces;
  std::size_t count = 0;
  for (SIDE_ROW* part : {&first, &second}) {
    for (PIECE piece : {PIECE{part->head}, PIECE{{}, &part->text}, PIECE{part->tail}}) {
      if (piece.size() == 0) continue;
      PIECE* last = count > 0 ? &pieces[count - 1] : nullptr;
      if (last && !piece.text && !last->text && last->view.segment == piece.view.segment &&
          last->view.offset + last->view.length == piece.view.offset) {
        last->view.length += piece.view.length;
      } else {
        pieces[count++] = piece;
      }
    }
  }
  SIDE_ROW joined;
  joined.head = {first.head.segment, first.head.offset, 0};
  std::size_t begin = 0;
  std::size_t end = count;
  if (begin < end && !pieces[begin].text) joined.head = pieces[begin++].view;
  if (begin < end && !pieces[end - 1].text) joined.tail = pieces[--end].view;
  std::size_t others = 0;
  for (std::size_t at = begin; at < end; ++at) others += pieces[at].size();
  // The base is the text with room for all the bytes between the views, else the larger; the
  // second when they are alike, so that a split where the rows met gives each its text back.
  GAP_TEXT* base = &second.text;
  GAP_TEXT* other = &first.text;
  const auto fits = [others](const GAP_TEXT* text) {
    return text->size() + text->room() >= others;
  };
  if (fits(other) != fits(base) ? fits(other) : other->size() > base->size()) {
    std::swap(base, other);
  }
  // The other text keeps its memory for the split of a held join, with room for the smaller side
  // of the built text around where the rows meet.
  if (hold) {
    const std::size_t size = row_size(row);
    if (size > joined.head.length && size - joined.head.length < others) {
      const std::size_t meeting = size - joined.head.length;
      const std::size_t needed = std::min(meeting, others - meeting);
      if (other->size() + other->room() < needed) other->reserve(needed - other->size());
    }
  }
  const std::size_t base_size = base->size();
  base->reserve(others - base_size);
  std::size_t placed = 0;
  for (std::size_t at = begin; at < end; ++at) {
    const PIECE& piece = pieces[at];
    if (piece.text == base) {
      placed += base_size;
      continue;
    }
    if (piece.text) {
      base->insert(placed, piece.text->head());
      base->insert(placed + piece.text->head().size(), piece.text->tail());
    } else {
      base->insert(placed, bytes_of(piece.view));
    }
    placed += piece.size();
  }
  joined.text = std::move(*base);
  GAP_TEXT kept = std::move(*other);
  first = std::move(joined);
  index_.erase(row + 1);
  shift_segments(row + 1, -1);
  if (hold) {
    kept.clear();
    side(second_entry) = SIDE_ROW();
    side(second_entry).text = std::move(kept);
    side(second_entry).held = true;
    ++held_sides_;
  } else {
    free_side(second_entry);
  }
  check_around(row);
  return hold ? second_entry : NOT_HELD;
}

void ROW_STORE::set_byte(int32_t row, int32_t col, char byte) {
  // Loaded bytes belong to exactly one row, so they can be changed where they lie.
  uint32_t start = entry(row);
  auto at = static_cast<std::size_t>(col);
  if (!is_side(start)) {
    segments_[segment_of(row)].data[start + at] = byte;
    return;
  }
  SIDE_ROW& row_bytes = side(start);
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

void ROW_STORE::clear() {
  *this = ROW_STORE(segment_limit_);
}

std::array<std::string_view, 4> ROW_STORE::pieces(int32_t row) const {
  const uint32_t start = entry(row);
  if (!is_side(start)) return {(*this)[row], {}, {}, {}};
  const SIDE_ROW& row_bytes = side(start);
  return {bytes_of(row_bytes.head), row_bytes.text.head(), row_bytes.text.tail(),
          bytes_of(row_bytes.tail)};
}

std::size_t ROW_STORE::row_size(int32_t row) const {
  std::size_t size = 0;
  for (std::string_view piece : pieces(row)) size += piece.size();
  return size;
}

char ROW_STORE::byte_at(int32_t row, std::size_t col) const {
  for (std::string_view piece : pieces(row)) {
    if (col < piece.size()) return piece[col];
    col -= piece.size();
  }
  return 0;
}

std::size_t ROW_STORE::visible_size(int32_t row) const {
  const std::array<std::string_view, 4> parts = pieces(row);
  std::size_t before = row_size(row);
  for (auto piece = parts.rbegin(); piece != parts.rend(); ++piece) {
    before -= piece->size();
    const std::size_t visible = visible_part(*piece).size();
    if (visible > 0) return before + visible;
  }
  return 0;
}

std::size_t ROW_STORE::copy(int32_t row, std::size_t from, std::span<char> to) const {
  std::size_t copied = 0;
  for (std::string_view piece : pieces(row)) {
    if (from >= piece.size()) {
      from -= piece.size();
      continue;
    }
    const std::size_t count = std::min(piece.size() - from, to.size() - copied);
    copy_bytes(to.data() + copied, piece.substr(from, count));
    copied += count;
    from = 0;
  }
  return copied;
}

std::size_t ROW_STORE::first_not_of(int32_t row, std::string_view bytes) const {
  std::size_t before = 0;
  for (std::string_view piece : pieces(row)) {
    const std::size_t at = piece.find_first_not_of(bytes);
    if (at != std::string_view::npos) return before + at;
    before += piece.size();
  }
  return std::string_view::npos;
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
    view.head = {static_cast<uint32_t>(s), start, next_start - start};
    index_.set(last, add_side(std::move(view)));
  }
  tail_end_ = bytes - static_cast<std::size_t>(segments_.back().data - block);
}

std::string_view ROW_STORE::side_view(uint32_t tagged) const {
  const SIDE_ROW& row = side(tagged);
  if (row.text.size() == 0 && row.tail.length == 0) return bytes_of(row.head);
  if (row.head.length > 0) {
    row.text.insert(0, bytes_of(row.head));
    row.head.length = 0;
  }
  if (row.tail.length > 0) {
    row.text.insert(row.text.size(), bytes_of(row.tail));
    row.tail = VIEW();
  }
  return row.text.whole();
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
  if (free_sides_.size() >= count) return;
  reserve_more(side_, count - free_sides_.size());
  // Freeing a side row must not allocate: it can happen in the middle of an edit.
  if (free_sides_.capacity() < side_.capacity()) free_sides_.reserve(side_.capacity());
}

uint32_t ROW_STORE::add_side(SIDE_ROW row) {
  uint32_t index;
  if (free_sides_.empty()) {
    index = static_cast<uint32_t>(side_.size());
    side_.push_back(std::move(row));
  } else {
    index = free_sides_.back();
    free_sides_.pop_back();
    side_[index] = std::move(row);
  }
  return index | SIDE_TAG;
}

void ROW_STORE::free_side(uint32_t tagged) {
  side(tagged) = SIDE_ROW();
  free_sides_.push_back(tagged & ~SIDE_TAG);
}

void ROW_STORE::detach(int32_t row) {
  uint32_t start = entry(row);
  if (is_side(start)) return;
  index_.set(row, add_side(view_of(row)));
}

ROW_STORE::SIDE_ROW ROW_STORE::view_of(int32_t row) const {
  const uint32_t start = entry(row);
  SIDE_ROW view;
  view.head = {segment_of(row), start, plain_end(row) - start};
  return view;
}

void ROW_STORE::detach_into(int32_t row, uint32_t slot) {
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
    view.head = {static_cast<uint32_t>(segments_.size() - 1), start, length};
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

ROW_STORE::SIDE_ROW& ROW_STORE::prepare(int32_t row) {
  reserve_detach(row - 1, row);
  detach_before(row);
  detach(row);
  return side(entry(row));
}

void ROW_STORE::open_at(SIDE_ROW& row, std::size_t col) {
  VIEW& head = row.head;
  VIEW& tail = row.tail;
  if (row.text.size() == 0) {
    merge_views(row);
    // A row of views alone is cut where the text goes in.
    if (tail.length == 0 && col < head.length) {
      tail = {head.segment, head.offset + col, head.length - col};
      head.length = col;
      return;
    }
    if (head.length == 0 && col > 0 && col <= tail.length) {
      head = {tail.segment, tail.offset, col};
      tail = {tail.segment, tail.offset + col, tail.length - col};
      return;
    }
  }
  if (col < head.length) pull_head(row, col);
  if (col > head.length + row.text.size()) pull_tail(row, col - head.length - row.text.size());
}

void ROW_STORE::pull_head(SIDE_ROW& row, std::size_t from) {
  row.text.insert(0, bytes_of(row.head).substr(from));
  row.head.length = from;
}

void ROW_STORE::pull_tail(SIDE_ROW& row, std::size_t count) {
  row.text.insert(row.text.size(), bytes_of(row.tail).substr(0, count));
  row.tail.offset += count;
  row.tail.length -= count;
}

void ROW_STORE::merge_views(SIDE_ROW& row) {
  VIEW& head = row.head;
  const VIEW& tail = row.tail;
  if (tail.length == 0 || head.length == 0 || head.segment != tail.segment ||
      head.offset + head.length != tail.offset) {
    return;
  }
  head.length += tail.length;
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
  // Over the whole store every side row is either free or named by exactly one row.
  bool whole = first <= 0 && last >= size();
  enum : char { UNUSED, FREE, NAMED };
  std::vector<char> sides(whole ? side_.size() : 0, UNUSED);
  for (uint32_t index : free_sides_) {
    if (index >= side_.size()) return "free side row out of range";
    if (whole && std::exchange(sides[index], FREE) != UNUSED) return "side row freed twice";
  }
  for (int32_t row = std::max(first, 0); row < std::min(last, size()); ++row) {
    uint32_t value = entry(row);
    if (is_side(value)) {
      std::size_t index = value & ~SIDE_TAG;
      if (index >= side_.size()) return "side row out of range";
      if (whole && std::exchange(sides[index], NAMED) != UNUSED) {
        return "side row freed or named twice";
      }
      for (const VIEW& view : {side_[index].head, side_[index].tail}) {
        if (view.length > 0 && (view.segment >= segments_.size() ||
                                view.offset + view.length > segments_[view.segment].used)) {
          return "view outside its segment";
        }
      }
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
  if (whole &&
      static_cast<std::size_t>(std::count(sides.begin(), sides.end(), UNUSED)) != held_sides_) {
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
