#include "compile/compile_commands.h"

#include "boxes/edit_box.h"
#include "compile/next_error.h"
#include "files/disk_changes.h"
#include "files/paths.h"

namespace tazel {

namespace {

// Without a compile box there is no output to step through.
COMPILE* compile_box_or_hint(const COMPILING& compiling) {
  if (!compiling.compile_box) {
    compiling.file_list.file_context.status_line.post_message("press alt-f10 to compile");
  }
  return compiling.compile_box.get();
}

}  // namespace

void set_compiler_command(const COMPILING& compiling, COMMAND& command, COMMAND_SOURCE source) {
  FILE_CONTEXT& context = compiling.file_list.file_context;
  const std::string extension =
      extension_of(context.file_system.syntax(), compiling.file_list.current_file().name);
  if (source == COMMAND_SOURCE::TYPED) {
    HISTORY offered = compiler_history(compiling.compilers, extension);
    EDIT_BOX box(context, "compiler: ");
    command.text1 = prompt_line(box, offered);
  }
  if (command.text1 != CANCELLED) compiling.compilers[extension] = command.text1;
}

void compile_current_file(const COMPILING& compiling) {
  FILE_LIST& list = compiling.file_list;
  FILE_CONTEXT& context = list.file_context;
  compiling.compile_box.reset();
  if (!save_all(list)) return;
  // Naming an unnamed file during the save asked for its path; the compile's own message (that
  // no command is set, say) must stand instead.
  context.status_request = STATUS_NOTHING;
  // Made once every file is saved, so that a new file named by the save is the one compiled.
  auto box = std::make_unique<COMPILE>(context, context.file_system, list.current_file().name);
  if (!compile_file(*box, compiling.processes, compiling.compilers)) return;
  compiling.compile_box = std::move(box);
  EBUF& compiled = list.current_file();
  next_error(*compiling.compile_box, list, 0);
  // A compiler may rewrite the file it compiles; that notice comes last, so that it stays.
  notice_change_on_disk(compiled);
}

void show_next_error(const COMPILING& compiling) {
  if (COMPILE* box = compile_box_or_hint(compiling)) {
    next_error(*box, compiling.file_list, box->cursor.row + 1);
  }
}

void show_compiler_output(const COMPILING& compiling) {
  if (COMPILE* box = compile_box_or_hint(compiling))
    next_error(*box, compiling.file_list, SHOW_OUTPUT);
}

}  // namespace tazel
