// A TEST_WORLD is a whole editor, wired as the program wires it, on a FAKE_PLATFORM: one line
// gives a test a fresh editor, with ways to play the user and to look at what the user sees.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/editor.h"
#include "files/file_list.h"
#include "support/fake_platform.h"
#include "support/key_names.h"

namespace tazel {

struct TEST_WORLD : FAKE_PLATFORM {
  explicit TEST_WORLD(int rows = 25, int cols = 80, PATH_SYNTAX syntax = native_syntax(),
                      std::string current_folder = native_folder("work"))
      : FAKE_PLATFORM(rows, cols, syntax, std::move(current_folder)),
        dir(file_system.current_directory()) {
    status_line.lay_out(cols);
  }

  EDITOR editor{platform};
  // The parts of the editor as tests name them.
  SCREEN& screen = editor.screen;
  KEYBOARD& keyboard = editor.keyboard;
  COLORS& colors = editor.colors;
  STATUS_LINE& status_line = editor.status_line;
  CLIPBOARD_STATE& clipboard = editor.clipboard;
  BUFFER_CONTEXT& buffer_context = editor.buffer_context;
  HISTORIES& histories = editor.histories;
  WORKSPACE& workspace = editor.workspace;
  PROMPT_CONTEXT& prompts = workspace.file_context;
  FILE_CONTEXT& file_context = workspace.file_context;
  FILE_LIST& file_list = workspace.file_list;
  POSITION_MEMORY& position_memory = workspace.file_list.position_memory;
  STATUS_REQUEST& status_request = workspace.status_request;
  // The folder the editor starts in, where the files of a test go.
  std::string dir;

  // The user presses these keys next (key names, or text typed as it stands).
  void type(std::initializer_list<std::string_view> keys) {
    const KEY_SCRIPT script = parse_key_list(keys);
    ASSERT_TRUE(script.ok()) << script.error;
    console.push_events(script.events);
  }
  // When the keys run out, the test looks at the screen, then the user presses more keys.
  void when_keys_run_out(std::function<void()> look, std::initializer_list<std::string_view> keys) {
    const KEY_SCRIPT script = parse_key_list(keys);
    ASSERT_TRUE(script.ok()) << script.error;
    console.set_idle_hook([this, look, events = script.events, seen = false]() mutable {
      if (seen) return;
      seen = true;
      look();
      console.push_events(events);
    });
  }
  // Every command run from now on prints this output into its output file, as a compiler would.
  void compiler_prints(std::string output) {
    processes.on_run = [this, output = std::move(output)](const REDIRECTIONS& redirections) {
      if (redirections.output) file_system.add_file(*redirections.output, output);
    };
  }
  // The bottom row as the user sees it: the zero bytes that pad the status fields are blanks.
  std::string bottom_row() const {
    std::string row = console.row_text(console.rows() - 1);
    for (char& cell : row) {
      if (cell == '\0') cell = ' ';
    }
    return row;
  }
  const std::string& message() const { return status_line.status_message.text; }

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
    open_file(file_list, path(name));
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
