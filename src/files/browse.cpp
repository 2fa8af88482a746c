#include "files/browse.h"

#include <algorithm>

#include "boxes/list_box.h"
#include "buffer/bytes.h"
#include "files/paths.h"

namespace tazel {

namespace {

bool folded_less(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(lower_case(x)) < static_cast<unsigned char>(lower_case(y));
  });
}

}  // namespace

void sort_for_list(std::vector<std::string>& names, char separator) {
  const auto is_folder = [separator](const std::string& name) {
    return !name.empty() && name.back() == separator;
  };
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    if (is_folder(a) != is_folder(b)) return is_folder(a);
    return folded_less(a, b);
  });
}

BROWSE::BROWSE(FILE_CONTEXT& context, std::string_view prompt, RESIZE& parent)
    : EDIT_BOX(context, prompt), file_context_(context), parent_(parent) {}

int BROWSE::handle(COMMAND& command, UNDO_MERGE merge) {
  if (command.action != INSERT_CHAR || command.ch != '\t') return EDIT_BOX::handle(command, merge);
  ++depth_;
  complete();
  --depth_;
  return 0;
}

void BROWSE::complete() {
  FILE_SYSTEM& file_system = file_context_.file_system;
  const PATH_SYNTAX syntax = file_system.syntax();
  std::string typed = with_home_folder(
      file_system, rows.size() > cursor.row ? rows[cursor.row].substr(0, row_length(cursor.row))
                                            : std::string_view{});
  std::string prefix;
  // A folder typed with a "/" at its end (which Windows takes too) is listed as it stands.
  if (!typed.empty() && typed.back() != syntax.separator && typed.back() != '/' &&
      is_directory(file_system, typed)) {
    typed += syntax.separator;
    prefix = typed;
  } else {
    prefix = directory_prefix(syntax, typed);
  }
  std::vector<std::string> matches = file_system.list_directory(typed + "*");
  std::string answer(CANCELLED);
  const bool listed = matches.size() > 1 || depth_ > 1;
  if (matches.size() == 1 && depth_ == 1) answer = matches.front();
  if (listed) {
    sort_for_list(matches, syntax.separator);
    LIST_BOX box(file_context_, "select file to open", NAME_LIST_TEXT_COLOR, NAME_LIST_MARK_COLOR,
                 "");
    box.rows.append_row(std::string("..") + syntax.separator + eol);
    for (const std::string& match : matches) box.rows.append_row(match + eol);
    box.rows.append_row("");
    box.cursor.row = 1;
    const PICKED picked = box.pick();
    if (picked.index != -1) answer = visible_part(picked.text);
    parent_.on_resize(file_context_.screen.screen_rows, file_context_.screen.screen_cols);
    resize(file_context_.screen.screen_rows, file_context_.screen.screen_cols);
  }
  if (answer == CANCELLED) return;
  set_field(prefix + answer);
  if (!listed) return;
  if (is_directory(file_system, prefix + answer)) {
    ++depth_;
    complete();
    --depth_;
  } else {
    COMMAND enter = key_command(ENTER);
    EDIT_BOX::handle(enter, UNDO_MERGE::OWN_GROUP);
  }
}

void BROWSE::set_field(std::string_view text) {
  if (rows.empty()) rows.append_row("");
  const int32_t row = std::min(cursor.row, rows.size() - 1);
  const bool was_last = row + 1 == rows.size();
  rows.remove_row(row);
  rows.insert_row(row, std::string(text) + eol);
  if (was_last) rows.append_row("");
  cursor = {row, 0};
  for (const ACTION move : {HOME, END}) {
    COMMAND command = key_command(move);
    EDIT_BOX::handle(command, UNDO_MERGE::OWN_GROUP);
  }
  draw();
}

}  // namespace tazel
