#include "buffer/gap_text.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace tazel {

namespace {

// An eighth of the size, at least a few bytes: the text of a short edit, and the room to take it
// back, fit in the string itself without a block of its own.
std::size_t spare_for(std::size_t size) {
  return std::max<std::size_t>(size / 8, 8);
}

}  // namespace

GAP_TEXT::GAP_TEXT(std::string_view text, std::size_t room) {
  if (text.size() + room > UINT32_MAX) throw std::bad_alloc();
  bytes_.reserve(text.size() + room);
  bytes_.assign(text);
  bytes_.resize(text.size() + room);
  gap_at_ = static_cast<uint32_t>(text.size());
  gap_size_ = static_cast<uint32_t>(room);
}

std::string_view GAP_TEXT::whole() const {
  const std::size_t length = size();
  if (gap_at_ != length && gap_at_ != 0) move_gap(gap_at_ <= length - gap_at_ ? 0 : length);
  return gap_at_ == 0 ? std::string_view(bytes_.data() + gap_size_, length)
                      : std::string_view(bytes_.data(), length);
}

void GAP_TEXT::move_gap(std::size_t to) const {
  char* bytes = bytes_.data();
  if (gap_size_ == 0) {
    gap_at_ = static_cast<uint32_t>(to);
    return;
  }
  if (to < gap_at_) {
    std::memmove(bytes + to + gap_size_, bytes + to, gap_at_ - to);
  } else if (to > gap_at_) {
    std::memmove(bytes + gap_at_, bytes + gap_at_ + gap_size_, to - gap_at_);
  }
  gap_at_ = static_cast<uint32_t>(to);
}

void GAP_TEXT::widen_gap(std::size_t at, std::size_t more) {
  move_gap(at);
  if (more <= gap_size_) return;
  const std::size_t gap = more + std::max<std::size_t>(spare_for(size() + more), gap_size_);
  if (size() + gap > UINT32_MAX) throw std::bad_alloc();
  std::string grown;
  grown.reserve(size() + gap);
  grown.append(head());
  grown.append(gap, '\0');
  grown.append(tail());
  bytes_ = std::move(grown);
  gap_size_ = static_cast<uint32_t>(gap);
}

void GAP_TEXT::insert(std::size_t at, std::string_view text) {
  if (text.empty()) return;
  // Bytes of this text itself would move under the copy.
  if (std::less_equal<>()(bytes_.data(), text.data()) &&
      std::less<>()(text.data(), bytes_.data() + bytes_.size())) {
    const std::string copy(text);
    insert(at, copy);
    return;
  }
  widen_gap(at, text.size());
  std::memcpy(bytes_.data() + gap_at_, text.data(), text.size());
  gap_at_ += static_cast<uint32_t>(text.size());
  gap_size_ -= static_cast<uint32_t>(text.size());
}

void GAP_TEXT::insert_copy(std::size_t at, std::string_view text) {
  // Bytes of this text itself never come in as a copy: they lie in the row already.
  widen_gap(at, owed_ + text.size());
  insert(at, text);
}

void GAP_TEXT::erase(std::size_t at, std::size_t count) noexcept {
  move_gap(at);
  gap_size_ += static_cast<uint32_t>(count);
}

void GAP_TEXT::cut_into(std::size_t from, std::size_t to, GAP_TEXT& into) {
  move_gap(from);
  const std::string_view taken = tail().substr(0, to - from);
  if (into.bytes_.capacity() < taken.size()) {
    into = GAP_TEXT(taken, spare_for(taken.size()));
  } else {
    // Within its capacity the string keeps its memory.
    into.bytes_.assign(taken);
    into.bytes_.resize(into.bytes_.capacity());
    into.gap_at_ = static_cast<uint32_t>(taken.size());
    into.gap_size_ = static_cast<uint32_t>(into.bytes_.size() - taken.size());
  }
  gap_size_ += static_cast<uint32_t>(to - from);
}

}  // namespace tazel
