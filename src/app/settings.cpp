#include "app/settings.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "app/settings_records.h"
#include "files/paths.h"

namespace tazel {

namespace {

// At most this many remembered positions are kept between runs, the newest.
constexpr std::size_t RECALLED_POSITIONS = 200;

// A prompt whose newest answer is kept, and the last text of a search command it becomes.
struct PROMPT_VALUE {
  std::string_view name;
  HISTORY HISTORIES::*history;
  std::string SEARCH_STATE::*last_text;
};
constexpr PROMPT_VALUE PROMPT_VALUES[] = {
    {"goto", &HISTORIES::goto_history, nullptr},
    {"find", &HISTORIES::search_history, &SEARCH_STATE::last_search},
    {"replace0", &HISTORIES::replace_history, &SEARCH_STATE::last_replace},
    {"replace1", &HISTORIES::replacement_history, &SEARCH_STATE::last_replacement},
};

// What a pattern on the command line names. On POSIX the shell has expanded the patterns it
// could; a name without wildcard characters is taken as it is, and a pattern left over (quoted,
// or matching nothing) is expanded here. On Windows every argument is looked up, so that a
// folder named alone opens nothing.
void add_matches(FILE_SYSTEM& file_system, const START_FILE& given,
                 std::vector<START_FILE>& names) {
  const std::string& argument = given.name;
  const PATH_SYNTAX syntax = file_system.syntax();
  if (!has_drive_letters(syntax) && argument.find_first_of("*?") == std::string::npos) {
    names.push_back(given);
    return;
  }
  const std::vector<std::string> matches = file_system.list_directory(argument);
  if (matches.empty()) {
    names.push_back(given);
    return;
  }
  // Windows takes "/" as a separator too: leaving it out of the prefix would open "b.txt" of
  // the current folder for the argument "gone/b.txt".
  const std::string prefix(directory_prefix(syntax, argument));
  for (const std::string& match : matches) {
    const std::string name = prefix + match;
    if (!is_directory(file_system, name)) names.push_back({name, given.line});
  }
}

void load_prompt_answers(SETTINGS_KEY* key, EDITOR& editor) {
  for (const PROMPT_VALUE& value : PROMPT_VALUES) {
    const std::optional<std::string> text = key ? key->read_text(value.name) : std::nullopt;
    if (text && !text->empty()) remember_answer(editor.histories.*value.history, *text);
    if (value.last_text) editor.search.*value.last_text = text.value_or("");
  }
}

void load_bookmarks(SETTINGS_KEY& key, WORKSPACE& workspace) {
  const std::optional<std::string> text = key.read_text("bookmarks");
  if (!text) return;
  for (BOOKMARK_RECORD& record : parse_bookmarks(*text)) {
    if (record.number >= BOOKMARK_COUNT) continue;
    workspace.bookmarks[record.number] = {std::move(record.path), record.position};
  }
}

void load_positions(SETTINGS_KEY& key, EDITOR& editor) {
  const std::optional<std::string> text = key.read_text("recall");
  if (!text) return;
  HISTORY& file_history = editor.histories.file_history;
  for (POSITION& record : parse_recall(*text)) {
    if (std::find(file_history.begin(), file_history.end(), record.path) == file_history.end()) {
      file_history.push_back(record.path);
    }
    editor.workspace.file_list.position_memory.records.push_back(std::move(record));
  }
}

std::vector<START_FILE> start_up_names(SETTINGS_KEY* key, FILE_SYSTEM& file_system,
                                       std::span<const START_FILE> arguments) {
  std::vector<START_FILE> names;
  if (!arguments.empty()) {
    for (const START_FILE& argument : arguments) {
      if (argument.standard_input) {
        names.push_back(argument);
      } else {
        add_matches(file_system, argument, names);
      }
    }
  } else if (key != nullptr) {
    if (const std::optional<std::string> text = key->read_text("command line")) {
      for (std::string& name : parse_names(*text)) names.push_back({std::move(name)});
    }
  }
  return names;
}

// Whether a prompt's answer, stored up to its first NUL, is short enough to be read back: a
// longer value would be dropped whole at the next start.
bool reads_back(std::string_view answer) {
  return answer.substr(0, answer.find('\0')).size() <= LONGEST_SETTING_TEXT;
}

// A record ends at a line feed, so a name holding one could not be read back; it is left out
// rather than read as two other names.
bool fits_a_record(std::string_view name) {
  return !name.empty() && name.find('\n') == std::string_view::npos;
}

// The open files from the current one on, in list order, wrapping round to the one before it;
// files never on disk and unnamed ones are left out.
std::string open_files_text(const FILE_LIST& list) {
  RECORD_WRITER writer;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const EBUF& file = *list.buffers[(list.current_index() + i) % list.size()];
    if (!file.is_new && fits_a_record(file.name)) writer.add(file.name + '\n');
  }
  return writer.text();
}

std::string bookmarks_text(const WORKSPACE& workspace) {
  RECORD_WRITER writer;
  for (std::size_t number = 0; number < BOOKMARK_COUNT; ++number) {
    const BOOKMARK& bookmark = workspace.bookmarks[number];
    if (fits_a_record(bookmark.file_name)) {
      writer.add(bookmark_record(number, bookmark.position, bookmark.file_name));
    }
  }
  return writer.text();
}

std::string positions_text(const POSITION_MEMORY& memory) {
  RECORD_WRITER writer;
  const std::size_t considered = std::min(memory.records.size(), RECALLED_POSITIONS);
  for (std::size_t i = 0; i < considered; ++i) {
    if (fits_a_record(memory.records[i].path)) writer.add(recall_record(memory.records[i]));
  }
  return writer.text();
}

std::string compilers_text(const WORKSPACE& workspace) {
  RECORD_WRITER writer;
  for (const auto& [extension, command] : workspace.compilers) {
    writer.add(compiler_record(extension, command));
  }
  return writer.text();
}

}  // namespace

std::vector<START_FILE> load_settings(EDITOR& editor, std::span<const START_FILE> arguments) {
  const std::unique_ptr<SETTINGS_KEY> key =
      editor.platform.settings.open(SETTINGS_ACCESS::READ_ONLY);
  load_prompt_answers(key.get(), editor);
  uint32_t color = DEFAULT_COLOR;
  if (key) color = key->read_number("color").value_or(DEFAULT_COLOR) & 0xFF;
  editor.colors = COLORS::derived_from(color);
  std::vector<START_FILE> names = start_up_names(key.get(), editor.platform.file_system, arguments);
  if (key) {
    load_bookmarks(*key, editor.workspace);
    load_positions(*key, editor);
    if (const std::optional<std::string> text = key->read_text("compilers")) {
      editor.workspace.compilers = parse_compilers(*text);
    }
  }
  return names;
}

void save_settings(EDITOR& editor) {
  const std::unique_ptr<SETTINGS_KEY> key =
      editor.platform.settings.open(SETTINGS_ACCESS::WRITABLE);
  if (!key) return;
  for (const PROMPT_VALUE& value : PROMPT_VALUES) {
    const HISTORY& history = editor.histories.*value.history;
    // The newest answer that reads back; one too long for a stored value is passed over.
    const auto newest = std::find_if(history.begin(), history.end(), reads_back);
    if (newest != history.end()) key->write_text(value.name, *newest);
  }
  key->write_number("color", editor.colors.text);
  FILE_LIST& list = editor.workspace.file_list;
  key->write_text("command line", open_files_text(list));
  key->write_text("bookmarks", bookmarks_text(editor.workspace));
  for (const auto& file : list.buffers) list.remember_position(*file);
  key->write_text("recall", positions_text(list.position_memory));
  key->write_text("compilers", compilers_text(editor.workspace));
}

}  // namespace tazel
