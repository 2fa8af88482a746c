#include "app/tazel.h"

#include <new>

#include "app/editor.h"
#include "app/main_loop.h"
#include "app/settings.h"
#include "compile/compile_box.h"
#include "files/emergency_copies.h"

namespace tazel {

namespace {

void show_line(EBUF& file, const std::string& line) {
  COMMAND command = key_command(GOTO_LINE);
  command.text1 = line;
  file.handle(command, UNDO_MERGE::OWN_GROUP);
}

// The text read from the standard input, in an unnamed file of its own; false when it was not
// read in full (or not read at all).
bool open_standard_input(FILE_LIST& list, STREAM_TEXT* text) {
  EBUF& buffer = list.append(std::make_unique<EBUF>(list.file_context, std::string()));
  list.set_current(list.size() - 1);
  return text != nullptr && buffer.take_text(std::move(*text));
}

// Opens the start-up files in order, each shown at its line when one was given. Those that
// cannot be read stay as new files of that name and are counted, unless they are new files in
// a folder that exists.
int open_start_up_files(FILE_LIST& list, std::span<const START_FILE> files,
                        STREAM_TEXT* standard_input) {
  int failures = 0;
  for (const START_FILE& file : files) {
    if (file.standard_input) {
      if (!open_standard_input(list, standard_input)) ++failures;
    } else if (!open_file(list, file.name) && !is_new_file_as_asked(list.current_file())) {
      ++failures;
    }
    if (!file.line.empty()) show_line(list.current_file(), file.line);
  }
  if (list.empty()) list.append(std::make_unique<EBUF>(list.file_context, std::string()));
  return failures;
}

void report_failures(EDITOR& editor, int failures) {
  if (failures == 0) return;
  editor.status_line.post_message(std::to_string(failures) + (failures == 1 ? " file" : " files") +
                                  " could not be loaded");
  editor.workspace.status_request = STATUS_NOTHING;
}

// Says again, for the first open file that has one, that an earlier run left an emergency copy
// of it: its load said so, but later messages may stand over it and laying the status line out
// repaints a standing message in the text colour. A copy of lost work is the news that must
// stand at start.
void tell_of_emergency_copies(EDITOR& editor) {
  for (const std::unique_ptr<EBUF>& file : editor.workspace.file_list.buffers) {
    if (tell_of_emergency_copy(*file)) return;
  }
}

int run(EDITOR& editor, std::span<const START_FILE> arguments, STREAM_TEXT* standard_input,
        std::vector<std::string>& not_kept) {
  FILE_LIST& list = editor.workspace.file_list;
  const std::vector<START_FILE> files = load_settings(editor, arguments);
  const int failures = open_start_up_files(list, files, standard_input);
  editor.screen.clear_screen(editor.colors.text);
  list.set_current(0);
  list.current_file().resize(editor.screen.screen_rows, editor.screen.screen_cols);
  report_failures(editor, failures);
  tell_of_emergency_copies(editor);
  editor.platform.console.set_close_hook([&list] { return no_unsaved_changes(list); });
  const RUN_END end = run_main_loop(editor);
  if (end == RUN_END::QUIT) {
    save_settings(editor);
  } else {
    // The editor ends without the user's say-so (the terminal gone, a signal to end, the
    // window closed): the changed files are kept in copies beside them, and nothing else is
    // written, the settings neither.
    not_kept = keep_changed_buffers(list);
    editor.platform.console.changes_kept();
  }
  editor.platform.console.set_close_hook(nullptr);
  list.delete_all();
  // The last compile's output goes with its temporary file: no run leaves one behind.
  editor.workspace.compile_box.reset();
  return 0;
}

}  // namespace

int run_tazel(PLATFORM& platform, std::span<const START_FILE> arguments,
              STREAM_TEXT* standard_input) {
  std::vector<std::string> not_kept;
  return run_tazel(platform, arguments, standard_input, not_kept);
}

int run_tazel(PLATFORM& platform, std::span<const START_FILE> arguments,
              STREAM_TEXT* standard_input, std::vector<std::string>& not_kept) {
  try {
    EDITOR editor(platform);
    return run(editor, arguments, standard_input, not_kept);
  } catch (const std::bad_alloc&) {
    platform.console.clear(DEFAULT_COLOR);
    return EXIT_INSUFFICIENT_MEMORY;
  }
}

std::string lost_work_notice(const std::vector<std::string>& not_kept) {
  std::string notice;
  for (const std::string& name : not_kept) {
    notice += "tazel: no emergency copy could be written of ";
    notice += name.empty() ? std::string("the file without a name") : name;
    notice += "; its changes are lost\n";
  }
  return notice;
}

}  // namespace tazel
