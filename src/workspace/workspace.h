// The WORKSPACE is the set of open files as the user works with it. It owns the list of open
// files, what every file shares (the file context), the request for the next status refresh,
// and the state the workspace commands keep between commands (bookmarks, the keystroke macro,
// the compiler command lines, the compile box of the last compile); it reaches the platform
// services those commands use. Its handler carries out the commands that act on the set of
// open files and the status line, and hands every other command to the current file's handle.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "buffer/buffer.h"
#include "buffer/command.h"
#include "compile/compiler.h"
#include "files/file_context.h"
#include "files/file_list.h"
#include "platform/platform.h"

namespace tazel {

// A place in a file, kept by name so that it outlives the file's buffer; unset while the name
// is empty.
struct BOOKMARK {
  std::string file_name;
  CORD position;
};

inline constexpr std::size_t BOOKMARK_COUNT = 10;

struct WORKSPACE {
  // The prompts and the histories are the editor's, shared with the main loop.
  WORKSPACE(const PROMPT_CONTEXT& prompts, HISTORIES& histories, PLATFORM& platform);
  WORKSPACE(const WORKSPACE&) = delete;
  WORKSPACE& operator=(const WORKSPACE&) = delete;
  // Deletes the compile box, and with it the temporary file of its output, then the files.
  ~WORKSPACE();

  PROCESSES& processes;
  // Handed to the shell while it runs.
  CONSOLE& console;

  // Built in this order and deleted the other way: the file context names the status request,
  // the buffers of the file list and the compile box name the file context.
  //
  // Set by any command that changes what the status line should say next; the main loop
  // carries it out and clears it. The first refresh shows the banner.
  STATUS_REQUEST status_request = STATUS_BANNER;
  FILE_CONTEXT file_context;
  FILE_LIST file_list;
  std::array<BOOKMARK, BOOKMARK_COUNT> bookmarks{};
  // The recorded commands, each with the answers its prompts received.
  std::vector<COMMAND> macro;
  bool recording = false;
  COMPILERS compilers;
  // The output of the last successful compile; none before one, or after one that failed.
  std::unique_ptr<COMPILE> compile_box;
};

// The commands of the main loop, with the answers of their prompts in text1 and text2 ("\033"
// when none) and the replace question's answer. Nothing the recording already answered is asked
// again during a PLAYBACK. Returns what handle returned.
int run_workspace_command(WORKSPACE& workspace, COMMAND& command, COMMAND_SOURCE source);

// Where every command of the main loop enters the workspace.
int record_command(WORKSPACE& workspace, COMMAND& command);

}  // namespace tazel
