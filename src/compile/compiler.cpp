#include "compile/compiler.h"

#include <algorithm>

#include "boxes/edit_box.h"
#include "files/in_folder.h"
#include "files/paths.h"

namespace tazel {

HISTORY compiler_history(const COMPILERS& compilers, std::string_view extension) {
  HISTORY offered;
  for (const auto& [key, command] : compilers) {
    if (!command.empty()) offered.push_back(command);
  }
  std::sort(offered.begin(), offered.end());
  offered.erase(std::unique(offered.begin(), offered.end()), offered.end());
  const auto own = compilers.find(std::string(extension));
  if (own != compilers.end() && !own->second.empty()) {
    const auto at = std::find(offered.begin(), offered.end(), own->second);
    std::rotate(offered.begin(), at, at + 1);
  }
  return offered;
}

bool compile_file(COMPILE& box, PROCESSES& processes, const COMPILERS& compilers) {
  FILE_SYSTEM& file_system = box.file_system;
  STATUS_LINE& status_line = box.prompt_context.status_line;
  const auto found = compilers.find(extension_of(file_system.syntax(), box.source));
  if (found == compilers.end() || found->second.empty()) {
    status_line.post_message("press ctrl-f10 to set a compiler command line");
    return false;
  }
  if (box.name.empty()) {
    status_line.post_message("could not access temp file", MESSAGE_KIND::FAILURE);
    return false;
  }
  // The console stays the editor's while the compiler runs, "compiling..." shown: the compiler
  // reads the empty input and writes into the temporary file, so it has no use for the terminal,
  // and handing the terminal over as the shell does would show the user's own screen for the
  // time of every compile. Keys pressed meanwhile wait for the editor, as during any slow step.
  CURSOR_SAVE cursor_save(box.prompt_context.screen);
  show_progress(box.prompt_context, "compiling...");
  // The compiler finds the file by its bare name in its own folder; the name is quoted so that
  // none of its bytes can change the command.
  // The bare name is compiled in the file's folder; in any other it may name another file.
  IN_FOLDER in_folder(file_system, directory_of(file_system, box.source));
  const std::optional<std::string> quoted = processes.quote(file_part(file_system, box.source));
  if (in_folder.entered() && !quoted) {
    status_line.post_message("cannot pass this file name to the compiler", MESSAGE_KIND::FAILURE);
    return false;
  }
  if (!in_folder.entered() ||
      !processes.run_command(
          found->second + " " + *quoted,
          {.output = box.name, .input = processes.null_device(), .errors = box.name})) {
    status_line.post_message("could not run compiler", MESSAGE_KIND::FAILURE);
    return false;
  }
  if (!box.load_output()) {
    status_line.post_message("could not access temp file", MESSAGE_KIND::FAILURE);
    return false;
  }
  status_line.post_message("");
  return true;
}

}  // namespace tazel
