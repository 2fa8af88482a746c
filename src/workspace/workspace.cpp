#include "workspace/workspace.h"

#include <stdexcept>
#include <string>

#include "boxes/help_box.h"
#include "boxes/list_box.h"
#include "compile/compile_commands.h"
#include "workspace/workspace_commands.h"

namespace tazel {

WORKSPACE::WORKSPACE(const PROMPT_CONTEXT& prompts, HISTORIES& histories, PLATFORM& platform)
    : processes(platform.processes),
      console(platform.console),
      file_context{prompts, platform.file_system, histories, status_request,
                   [&settings = platform.settings](MISSING_FOLDER missing) {
                     return settings.own_folder(missing);
                   }},
      file_list(file_context) {}

WORKSPACE::~WORKSPACE() = default;

namespace {

void write_file(WORKSPACE& workspace, COMMAND_SOURCE source) {
  EBUF& file = current_file(workspace);
  if (file.changes == 0) {
    workspace.file_context.status_line.post_message("file has not been changed");
    return;
  }
  // A replayed step asks no name: the recording had none to give.
  if (file.name.empty() && source == COMMAND_SOURCE::PLAYBACK) return;
  save_named(workspace.file_list, file);
}

// The answer goes into text1, so that a recorded run can name the file the same way.
void output_filename(WORKSPACE& workspace, COMMAND& command, COMMAND_SOURCE source) {
  EBUF& file = current_file(workspace);
  if (source == COMMAND_SOURCE::TYPED && change_output_name(workspace.file_list, file)) {
    command.text1 = file.name;
  }
}

// Next or previous in list order, wrapping around at either end.
void switch_file(WORKSPACE& workspace, STEP step) {
  FILE_LIST& list = workspace.file_list;
  const std::size_t count = list.size();
  const std::size_t current = list.current_index();
  list.set_current(step == STEP::FORWARD ? (current + 1) % count : (current + count - 1) % count);
  if (count == 1) {
    workspace.file_context.status_line.post_message("no other file to switch to");
  } else {
    workspace.status_request = STATUS_PATH;
  }
  list.show(list.current_file());
}

// The help, over the current file, until it is closed; then the file shows again.
void show_help(WORKSPACE& workspace) {
  HELP_BOX box(workspace.file_context);
  box.pick();
  workspace.file_list.show(current_file(workspace));
}

// Every open file by its full title, in list order, the current one highlighted; the one
// picked becomes current.
void pick_file(WORKSPACE& workspace) {
  FILE_LIST& list = workspace.file_list;
  LIST_BOX box(workspace.file_context, "switch to file", NAME_LIST_TEXT_COLOR, NAME_LIST_MARK_COLOR,
               "");
  for (const auto& file : list.buffers) {
    box.rows.append_row(file_title(*file, TITLE_NAME::WHOLE_PATH) + "\r\n");
  }
  box.rows.append_row("");
  box.cursor.row = static_cast<int32_t>(list.current_index());
  const PICKED picked = box.pick();
  if (picked.index != -1) {
    list.set_current(static_cast<std::size_t>(picked.index));
    workspace.status_request = STATUS_PATH;
  }
  list.show(list.current_file());
}

// Commands that every open file carries out for itself, so that all of them switch together.
int to_every_file(WORKSPACE& workspace, COMMAND& command, COMMAND_SOURCE source) {
  for (const auto& file : workspace.file_list.buffers) file->handle(command, merged_if(source));
  return 0;
}

COMPILING compiling(WORKSPACE& workspace) {
  return {workspace.file_list, workspace.processes, workspace.compilers, workspace.compile_box};
}

bool is_in(ACTION action, ACTION first, ACTION last) {
  return action >= first && action <= last;
}

// Carries out a command the action table gives to the workspace. A code given to it that no case
// here handles throws, so that it shows as an internal error instead of doing nothing.
void run_in_workspace(WORKSPACE& workspace, COMMAND& command, COMMAND_SOURCE source) {
  switch (command.action) {
    case WRITE_FILE:
      write_file(workspace, source);
      return;
    case OUTPUT_FILENAME:
      output_filename(workspace, command, source);
      return;
    case NEXT_FILE:
      switch_file(workspace, STEP::FORWARD);
      return;
    case PREVIOUS_FILE:
      switch_file(workspace, STEP::BACK);
      return;
    case SWITCH_FILE:
      pick_file(workspace);
      return;
    case HELP:
      show_help(workspace);
      return;
    case SHOW_PATH:
      workspace.status_request = STATUS_PATH;
      return;
    case VERSION:
      workspace.status_request = STATUS_BANNER;
      return;
    case CLOSE_FILE:
      close_file(workspace);
      return;
    case EDIT_FILE:
      edit_file(workspace, command, source);
      return;
    case SHELL:
      run_shell(workspace);
      return;
    case COMPILER_COMMAND:
      set_compiler_command(compiling(workspace), command, source);
      return;
    case COMPILE_FILE:
      compile_current_file(compiling(workspace));
      return;
    case NEXT_ERROR:
      show_next_error(compiling(workspace));
      return;
    case COMPILER_OUTPUT:
      show_compiler_output(compiling(workspace));
      return;
    default:
      break;
  }
  if (is_in(command.action, SET_BOOKMARK_0, SET_BOOKMARK_9)) {
    set_bookmark(workspace, command.action - SET_BOOKMARK_0);
    return;
  }
  if (is_in(command.action, GOTO_BOOKMARK_0, GOTO_BOOKMARK_9)) {
    goto_bookmark(workspace, command.action - GOTO_BOOKMARK_0, command, source);
    return;
  }
  throw std::logic_error(std::string(action_name(command.action)) + " has no workspace command");
}

}  // namespace

int run_workspace_command(WORKSPACE& workspace, COMMAND& command, COMMAND_SOURCE source) {
  switch (action_owner(command.action)) {
    case OWNER::WORKSPACE:
      run_in_workspace(workspace, command, source);
      return 0;
    case OWNER::EVERY_FILE:
      return to_every_file(workspace, command, source);
    case OWNER::MAIN_LOOP:
    case OWNER::MACRO:
    case OWNER::BUFFER:
    case OWNER::NOBODY:
      break;
  }
  return current_file(workspace).handle(command, merged_if(source));
}

}  // namespace tazel
