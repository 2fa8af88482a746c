// A CHUNKED_TABLE is a growing array of slots held in chunks of a fixed size. Growing adds a
// chunk and moves nothing, so that a table of millions of slots never has a second copy of
// itself alive while it grows, and a slot stays where it is for as long as the table holds it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tazel {

template <typename T, std::size_t CHUNK = 256>
class CHUNKED_TABLE {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return chunks_.size() * CHUNK; }

  T& operator[](std::size_t at) { return chunks_[at / CHUNK][at % CHUNK]; }
  const T& operator[](std::size_t at) const { return chunks_[at / CHUNK][at % CHUNK]; }
  T& back() { return (*this)[size_ - 1]; }

  // Room for `count` slots in all, so that adding up to that many allocates nothing.
  void reserve(std::size_t count) {
    const std::size_t chunks = (count + CHUNK - 1) / CHUNK;
    if (chunks <= chunks_.size()) return;
    // The list of chunks grows by doubling: growing it by the chunk it lacks, as often as a
    // chunk is added, would copy it each time and leave the old copies as holes between chunks.
    if (chunks > chunks_.capacity()) chunks_.reserve(std::max(chunks, 2 * chunks_.capacity()));
    while (chunks_.size() < chunks) chunks_.push_back(std::make_unique<T[]>(CHUNK));
  }
  void push_back(T value) {
    if (size_ == capacity()) reserve(size_ + 1);
    (*this)[size_++] = std::move(value);
  }
  // Every slot goes, and the memory with it.
  void clear() noexcept {
    chunks_.clear();
    chunks_.shrink_to_fit();
    size_ = 0;
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace tazel
