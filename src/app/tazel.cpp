#include "app/tazel.h"

#include <new>

#include "app/editor.h"
#include "app/main_loop.h"
#include "app/settings.h"

namespace tazel {

namespace {

// Opens the start-up files in order; those that cannot be read stay as new files of that name
// and are counted.
int open_start_up_files(EDITOR& editor, std::span<const std::string> file_names) {
  int failures = 0;
  for (const std::string& name : file_names) {
    if (!open_file(editor.files, name)) ++failures;
  }
  if (editor.file_list.empty()) {
    editor.file_list.append(std::make_unique<EBUF>(editor.files, std::string()));
  }
  return failures;
}

void report_failures(EDITOR& editor, int failures) {
  if (failures == 0) return;
  editor.status_line.post_message(std::to_string(failures) + (failures == 1 ? " file" : " files") +
                                  " could not be loaded");
  editor.status_request = STATUS_NOTHING;
}

int run(EDITOR& editor, std::span<const std::string> arguments) {
  const std::vector<std::string> file_names = load_settings(editor, arguments);
  const int failures = open_start_up_files(editor, file_names);
  editor.screen.clear_screen(editor.colors.text);
  editor.file_list.current = 0;
  editor.file_list.current_file().resize(editor.screen.screen_rows, editor.screen.screen_cols);
  report_failures(editor, failures);
  editor.platform.console.set_close_hook(
      [&editor] { return no_unsaved_changes(editor.file_list); });
  const RUN_END end = run_main_loop(editor);
  editor.platform.console.set_close_hook(nullptr);
  if (end == RUN_END::QUIT) save_settings(editor);
  editor.file_list.delete_all();
  return 0;
}

}  // namespace

int run_tazel(PLATFORM& platform, std::span<const std::string> arguments) {
  try {
    EDITOR editor(platform);
    return run(editor, arguments);
  } catch (const std::bad_alloc&) {
    platform.console.clear(DEFAULT_COLOR);
    return EXIT_INSUFFICIENT_MEMORY;
  }
}

}  // namespace tazel
