// The FILE_LIST is every open file buffer in the order opened, the current one among them, the
// same buffers in the order they were last shown, and where the cursor was in the files edited
// recently. It owns its buffers; a buffer knows nothing of the list, which tells it whether it
// is the current file.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "files/ebuf.h"
#include "files/file_context.h"
#include "files/position_memory.h"

namespace tazel {

struct FILE_LIST {
  explicit FILE_LIST(FILE_CONTEXT& context) : file_context(context) {}
  FILE_LIST(const FILE_LIST&) = delete;
  FILE_LIST& operator=(const FILE_LIST&) = delete;

  // What the buffers of the list are made with.
  FILE_CONTEXT& file_context;
  std::vector<std::unique_ptr<EBUF>> buffers;
  // Most recently shown first; the next current file when one is closed.
  std::vector<EBUF*> recent;
  // Where the cursor and the view were in files edited before, so that a file opened again
  // shows where it was left.
  POSITION_MEMORY position_memory;

  bool empty() const { return buffers.empty(); }
  std::size_t size() const { return buffers.size(); }
  // The position of the current file; valid whenever buffers is not empty.
  std::size_t current_index() const { return current; }
  EBUF& current_file() const { return *buffers.at(current); }
  // Makes the buffer at that position the current file, the only one that draws on the screen.
  void set_current(std::size_t index);
  // Moves the buffer to the front of the recent list and draws it: what every command that may
  // have changed the current file ends with.
  void show(EBUF& buffer);
  // The buffer's position, or size() when it is not in the list.
  std::size_t index_of(const EBUF& buffer) const;
  // Adds the buffer at the end; the first buffer of an empty list becomes current.
  EBUF& append(std::unique_ptr<EBUF> buffer);
  // Deletes the buffer at that position; the file shown before it becomes current.
  void close(std::size_t index);
  // Deletes every buffer, first to last.
  void delete_all();
  // Stores the buffer's cursor and view in the position memory; a file never on disk leaves
  // none.
  void remember_position(const EBUF& buffer);

 private:
  // Tells every buffer whether it is the current one now.
  void mark_current();
  // Remembers where the buffer's cursor was for the next time its file opens, takes it off the
  // recent list and deletes it.
  void drop(std::unique_ptr<EBUF> buffer);

  std::size_t current = 0;
};

// Opens a file by the name the user gave and makes it current; a file already open is only made
// current, never read again. A file opened anew shows the cursor and view remembered for it,
// when that row still exists. False when it could not be read: it then stays open as a new,
// empty file of that name, or, when it opened but could not be read to its end, with the part
// that was read.
bool open_file(FILE_LIST& list, std::string_view path);

// Whether a buffer open_file left new is so only because the user names a new file: nothing of
// that name is there (the one load result that leaves the buffer new with nothing unread) and
// its folder is.
bool is_new_file_as_asked(const EBUF& buffer);

// Writes the buffer to its file; on success it is unchanged and its undo history is gone. Asks
// first when the save would write over a file that changed on disk or another file, with that
// buffer made the current file of the list.
bool save_buffer(FILE_LIST& list, EBUF& buffer);

// save_buffer with "saving..." on the bottom line while the file is written.
bool save_with_progress(FILE_LIST& list, EBUF& buffer);

// Saves the buffer, asking for a name first when it has none; false when it was not saved. What
// every command that saves a file calls.
bool save_named(FILE_LIST& list, EBUF& buffer);

// Saves every changed file, asking names for unnamed ones. Stops at the first that could not be
// saved or named, makes it current and returns false.
bool save_all(FILE_LIST& list);

// Asks for a new name for the buffer; false when none was given or another buffer of the list
// has it.
bool change_output_name(FILE_LIST& list, EBUF& buffer);

// How many open files have changes not saved.
std::size_t changed_files(const FILE_LIST& list);

}  // namespace tazel
