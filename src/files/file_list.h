// The FILE_LIST is every open file buffer in the order opened, the current one among them, and
// the same buffers in the order they were last made current.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "files/ebuf.h"
#include "files/file_context.h"

namespace tazel {

struct FILE_LIST {
  FILE_LIST() = default;
  FILE_LIST(const FILE_LIST&) = delete;
  FILE_LIST& operator=(const FILE_LIST&) = delete;

  std::vector<std::unique_ptr<EBUF>> buffers;
  // The position of the current file; valid whenever buffers is not empty.
  std::size_t current = 0;
  // Most recently made current first; the next current file when one is closed.
  std::vector<EBUF*> recent;

  bool empty() const { return buffers.empty(); }
  std::size_t size() const { return buffers.size(); }
  EBUF& current_file() const { return *buffers.at(current); }
  // The buffer's position, or size() when it is not in the list.
  std::size_t index_of(const EBUF& buffer) const;
  EBUF& append(std::unique_ptr<EBUF> buffer);
  // Deletes the buffer at that position; the file used before it becomes current.
  void close(std::size_t index);
  // Deletes every buffer, first to last.
  void delete_all();

 private:
  // Remembers where the buffer's cursor was for the next time its file opens, takes it off the
  // recent list and deletes it.
  void drop(std::unique_ptr<EBUF> buffer);
};

// Opens a file by the name the user gave; a file already open is only made current, never read
// again. False when it could not be read: it then stays open as a new, empty file of that name,
// or, when it opened but could not be read to its end, with the part that was read.
bool open_file(FILE_CONTEXT& context, std::string_view path);

// Whether a buffer open_file left new is so only because the user names a new file: nothing of
// that name is there (the one load result that leaves the buffer new with nothing unread) and
// its folder is.
bool is_new_file_as_asked(FILE_CONTEXT& context, const EBUF& buffer);

// Saves every changed file, asking names for unnamed ones. Stops at the first that could not be
// saved or named, makes it current and returns false.
bool save_all(FILE_CONTEXT& context);

// Asks for a new name for the buffer; false when none was given or another buffer has it.
bool change_output_name(EBUF& buffer);

// Saves the buffer, asking for a name first when it has none; false when it was not saved.
bool save_named(EBUF& buffer);

// How many open files have changes not saved.
std::size_t changed_files(const FILE_LIST& list);

}  // namespace tazel
