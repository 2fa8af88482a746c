// The four compiler commands as the workspace carries them out: setting the command line for
// the current file's extension, compiling the current file, the next error, and the output.
#pragma once

#include <memory>

#include "buffer/command.h"
#include "compile/compile_box.h"
#include "compile/compiler.h"
#include "files/file_list.h"
#include "platform/processes.h"

namespace tazel {

// What the compiler commands work with: the open files, the processes that run the compiler,
// the command lines, and the compile box of the last successful compile (none before one).
struct COMPILING {
  FILE_LIST& file_list;
  PROCESSES& processes;
  COMPILERS& compilers;
  std::unique_ptr<COMPILE>& compile_box;
};

// COMPILER_COMMAND: asks "compiler: " (unless replaying, when text1 holds the recorded answer),
// writes the answer into text1 and stores it for the current file's extension.
void set_compiler_command(const COMPILING& compiling, COMMAND& command, COMMAND_SOURCE source);

// COMPILE_FILE: saves every changed file, compiles the current one in a new compile box that
// replaces the old, and goes to its first error. A compile that fails leaves no compile box.
void compile_current_file(const COMPILING& compiling);

// NEXT_ERROR: the next error after the one last shown.
void show_next_error(const COMPILING& compiling);

// COMPILER_OUTPUT: the compile box, to pick an error from.
void show_compiler_output(const COMPILING& compiling);

}  // namespace tazel
