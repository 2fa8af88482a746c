// A FILES_WORLD is a whole set of what file buffers work with, on a fake console, with a file
// system held in memory for the files a test reads and writes: one line gives a test a fresh
// editor.
#pragma once

#include <string>
#include <string_view>

#include "boxes/tests/prompt_world.h"
#include "files/file_list.h"
#include "files/tests/fake_file_system.h"

namespace tazel {

struct FILES_WORLD : PROMPT_WORLD {
  explicit FILES_WORLD(int rows = 25, int cols = 80) : PROMPT_WORLD(rows, cols) {}
  ~FILES_WORLD() { file_list.delete_all(); }

  std::string dir = native_folder("work");
  FAKE_FILE_SYSTEM file_system{native_syntax(), dir};
  POSITION_MEMORY position_memory;
  HISTORIES histories;
  STATUS_REQUEST status_request = STATUS_BANNER;
  FILE_CONTEXT files{prompts, file_system, file_list, position_memory, histories, status_request};
  FILE_LIST file_list;

  std::string path(std::string_view name) const {
    return dir + file_system.syntax().separator + std::string(name);
  }
  void write(std::string_view name, std::string_view bytes) {
    file_system.add_file(path(name), bytes);
  }
  // The file's bytes; empty when there is no such file.
  std::string read(std::string_view name) { return file_system.contents(path(name)).value_or(""); }
  EBUF& current() const { return file_list.current_file(); }
  // A buffer as the user would have it after opening the file.
  EBUF& open(std::string_view name) {
    open_file(files, path(name));
    return current();
  }
};

// Runs one command on a buffer as a key would.
inline int run(BUFFER& buffer, ACTION action, char ch = 0) {
  COMMAND command = key_command(action, ch);
  return buffer.handle(command, UNDO_MERGE::OWN_GROUP);
}

inline void type_text(BUFFER& buffer, std::string_view text) {
  for (char ch : text) run(buffer, INSERT_CHAR, ch);
}

}  // namespace tazel
