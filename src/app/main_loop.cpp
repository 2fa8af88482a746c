#include "app/main_loop.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/tazel.h"
#include "boxes/edit_box.h"
#include "buffer/characters.h"
#include "files/disk_changes.h"
#include "workspace/workspace.h"

namespace tazel {

namespace {

class MAIN_LOOP {
 public:
  explicit MAIN_LOOP(EDITOR& editor) : editor(editor) {}

  void run() {
    while (!quit) {
      refresh_status();
      COMMAND command = read_command();
      const SCREEN_SIZE size = screen_size();
      ask_for_texts(command);
      carry_out(command);
      // A prompt puts the cursor back where it found it, which after a resize during the prompt
      // is a place on the old screen: the file draws itself and its cursor anew.
      if (screen_size() != size) current().draw();
    }
  }

 private:
  EBUF& current() { return editor.workspace.file_list.current_file(); }

  // When the window gains the focus while the editor waits for a command, says whether the
  // current file changed on disk meanwhile; the focus coming back during a prompt checks
  // nothing.
  COMMAND read_command() {
    KEYBOARD& keyboard = editor.keyboard;
    struct FOCUS_CHECK {
      KEYBOARD& keyboard;
      ~FOCUS_CHECK() { keyboard.on_focus_gained = nullptr; }
    } focus_check{keyboard};
    keyboard.on_focus_gained = [this] { notice_change_on_disk(current()); };
    return tazel::read_command(keyboard, editor.screen);
  }

  SCREEN_SIZE screen_size() const {
    return {.rows = editor.screen.screen_rows, .cols = editor.screen.screen_cols};
  }

  // Before each command: sets the window's title to the current file's and carries out the
  // workspace's status request (the banner, an error, the path), then clears it. Skipped when
  // nothing is requested and the current file is the same, with changes as before or still
  // none. Another current file is caught without a request too: a failed save at exit makes
  // that file current without asking for its path.
  void refresh_status() {
    STATUS_REQUEST& request = editor.workspace.status_request;
    const bool changed = current().changes != 0;
    if (request == STATUS_NOTHING && changed == (remembered_changes != 0) &&
        &current() == refreshed_file) {
      return;
    }
    refreshed_file = &current();
    editor.platform.console.set_title(file_title(current(), TITLE_NAME::FILE_PART) + " - " +
                                      std::string(PRODUCT));
    STATUS_LINE& status = editor.status_line;
    switch (request) {
      case STATUS_BANNER:
        status.post_message(VERSION_BANNER);
        break;
      case STATUS_INTERNAL_ERROR:
        status.post_message("internal error, please report this", MESSAGE_KIND::FAILURE);
        break;
      case STATUS_OUT_OF_MEMORY:
        status.post_message("out of memory", MESSAGE_KIND::FAILURE);
        break;
      case STATUS_PATH:
        show_path();
        break;
      case STATUS_NOTHING:
        // A path on show follows the file: its title, its change mark.
        if (status.status_message.shows_path) show_path();
        break;
      default:
        break;
    }
    request = STATUS_NOTHING;
    remembered_changes = current().changes;
  }

  void show_path() {
    editor.status_line.post_path(end_fitted(file_title(current(), TITLE_NAME::WHOLE_PATH),
                                            editor.status_line.status_message.width,
                                            editor.platform.console.text_is_utf8()));
  }

  std::string ask_line(std::string_view prompt, HISTORY& history) {
    EDIT_BOX box(editor.workspace.file_context, std::string(prompt));
    return prompt_line(box, history);
  }

  void ask_for_texts(COMMAND& command) {
    HISTORIES& histories = editor.histories;
    switch (command.action) {
      case SEARCH:
        command.text1 = ask_line("find: ", histories.search_history);
        break;
      case SEARCH_BACK:
        command.text1 = ask_line("find (up): ", histories.search_history);
        break;
      case REPLACE:
      case REPLACE_BACK:
        command.text1 = ask_line(command.action == REPLACE ? "find: " : "find (up): ",
                                 histories.replace_history);
        if (command.text1 != CANCELLED) {
          command.text2 = ask_line("replacement: ", histories.replacement_history);
        }
        break;
      case GOTO_LINE:
        command.text1 = ask_line("go to line: ", histories.goto_history);
        break;
      case EXIT:
        ask_before_exit();
        break;
      default:
        break;
    }
  }

  void carry_out(COMMAND& command) {
    const bool replacing = command.action == REPLACE || command.action == REPLACE_BACK;
    if (command.action == REPLACE_AGAIN ||
        (replacing && !command.text1.empty() && command.text1 != CANCELLED &&
         command.text2 != CANCELLED)) {
      replace_run(command);
    } else {
      record_command(editor.workspace, command);
    }
  }

  // One replace call per occurrence while the answers go on to the next one, then the count.
  void replace_run(COMMAND& command) {
    const REPLACE_STOP& stop = editor.search.replace_stop;
    int replaced = 0;
    int answered = 0;
    for (bool going_on = true; going_on;) {
      command.answer = 0;
      replaced += record_command(editor.workspace, command);
      const char answer = command.answer;
      if (answer == 'y' || answer == 'n' || answer == 'g' || answer == 'o') ++answered;
      going_on = (answer == 'y' || answer == 'n') && stop == REPLACE_STOP::NONE;
    }
    if (stop == REPLACE_STOP::LINE_TOO_LONG) return;
    if (answered == 0) {
      editor.status_line.post_message("pattern not found");
    } else {
      editor.status_line.post_message(std::to_string(replaced) + (replaced == 1
                                                                      ? " occurrence changed"
                                                                      : " occurrences changed"));
    }
  }

  void ask_before_exit() {
    const std::size_t changed = changed_files(editor.workspace.file_list);
    if (changed == 0) {
      quit = true;
      return;
    }
    EDIT_BOX box(editor.workspace.file_context, "save " + std::to_string(changed) + " changed " +
                                                    (changed == 1 ? "file" : "files") +
                                                    " before exit [yn]? ");
    const char reply = prompt_key(box);
    if (reply == 'n') quit = true;
    if (reply == 'y') quit = save_all(editor.workspace.file_list);
  }

  EDITOR& editor;
  bool quit = false;
  int32_t remembered_changes = 0;
  // The file the title was last set for; compared only, never followed.
  const EBUF* refreshed_file = nullptr;
};

}  // namespace

void main_loop(EDITOR& editor) {
  MAIN_LOOP(editor).run();
}

RUN_END run_main_loop(EDITOR& editor) {
  for (;;) {
    try {
      main_loop(editor);
      return RUN_END::QUIT;
    } catch (const INPUT_ENDED&) {
      return RUN_END::INPUT_ENDED;
    } catch (const std::bad_alloc&) {
      // Give up the editor's own memory hogs, keep every file's text, cursor and marks.
      editor.clipboard.pieces.clear();
      editor.clipboard.pieces.shrink_to_fit();
      for (const auto& file : editor.workspace.file_list.buffers) file->clear_undo();
      editor.workspace.status_request = STATUS_OUT_OF_MEMORY;
    } catch (...) {
      editor.workspace.status_request = STATUS_INTERNAL_ERROR;
    }
  }
}

bool no_unsaved_changes(const FILE_LIST& file_list) {
  return changed_files(file_list) == 0;
}

}  // namespace tazel
