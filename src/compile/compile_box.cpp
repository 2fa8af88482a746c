#include "compile/compile_box.h"

#include <algorithm>

#include "buffer/bytes.h"
#include "files/paths.h"

namespace tazel {

namespace {

constexpr uint32_t OUTPUT_TEXT_COLOR = 0x4F;  // bright white on red
constexpr uint32_t OUTPUT_MARK_COLOR = 0x0F;  // bright white on black

}  // namespace

COMPILE::COMPILE(PROMPT_CONTEXT& context, FILE_SYSTEM& file_system, std::string source)
    : LIST_BOX(context, "compiler output", OUTPUT_TEXT_COLOR, OUTPUT_MARK_COLOR,
               file_system.temp_file_name()),
      file_system(file_system),
      source(std::move(source)) {}

COMPILE::~COMPILE() {
  if (!name.empty()) file_system.delete_file(name);
}

bool COMPILE::load_output() {
  if (!load()) return false;
  // A last line without a line end would be the list's closing empty row, which is never
  // picked: it gets the output's line end, and the empty row follows it.
  const int32_t last = rows.size() - 1;
  if (last >= 0 && !rows[last].empty()) rows.insert_bytes(last, row_length(last), eol);
  if (rows.empty() || !rows[rows.size() - 1].empty()) rows.append_row("");
  return true;
}

int COMPILE::handle(COMMAND& command, UNDO_MERGE merge) {
  if (command.action == ENTER && !accepted && !cancelled && cursor.row < rows.size() &&
      !parse_error_line(rows[cursor.row])) {
    return 0;
  }
  return LIST_BOX::handle(command, merge);
}

std::optional<ERROR_LOCATION> find_error(COMPILE& box, int32_t start) {
  const std::string compiled_name = file_part(box.file_system, box.source);
  for (int32_t row = std::max(start, 0); row < box.rows.size(); ++row) {
    if (std::optional<ERROR_LOCATION> error = parse_error_line(box.rows[row])) {
      box.error_seen = true;
      box.cursor.row = row;
      return error;
    }
    if (!is_noise(box.rows[row], row, compiled_name)) box.only_noise = false;
  }
  return std::nullopt;
}

std::string compiler_line(const COMPILE& box, int32_t row) {
  const auto ends_in_lone_cr = [&box](int32_t before) {
    const std::string_view text = box.rows[before];
    return text.substr(visible_part(text).size()) == "\r";
  };
  int32_t first = row;
  std::size_t bytes = 0;
  while (first > 0 && ends_in_lone_cr(first - 1) &&
         bytes + box.rows.row_size(first - 1) <= LONGEST_NAME) {
    --first;
    bytes += box.rows.row_size(first);
  }
  std::string line;
  for (int32_t part = first; part <= row; ++part) line += box.rows[part];
  return line;
}

}  // namespace tazel
