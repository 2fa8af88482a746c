// Fuzzes the reading of stored settings: any bytes, taken as the POSIX settings file and as the
// text of every value, parse without fault, and what was read writes back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/settings_records.h"
#include "platform/posix/settings_file.h"

namespace {

using namespace tazel;

void check(bool holds) {
  if (!holds) std::abort();
}

void read_as_every_value(std::string_view text) {
  const std::vector<BOOKMARK_RECORD> bookmarks = parse_bookmarks(text);
  std::string written;
  for (const BOOKMARK_RECORD& b : bookmarks)
    written += bookmark_record(b.number, b.position, b.path);
  check(parse_bookmarks(written) == bookmarks);

  const std::vector<POSITION> positions = parse_recall(text);
  written.clear();
  for (const POSITION& p : positions) written += recall_record(p);
  const std::vector<POSITION> again = parse_recall(written);
  check(again.size() == positions.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    check(again[i].path == positions[i].path && again[i].cursor == positions[i].cursor &&
          again[i].origin == positions[i].origin);
  }

  const auto compilers = parse_compilers(text);
  written.clear();
  for (const auto& [extension, command] : compilers) written += compiler_record(extension, command);
  check(parse_compilers(written) == compilers);

  const std::vector<std::string> names = parse_names(text);
  RECORD_WRITER writer;
  for (const std::string& name : names) writer.add(name + '\n');
  check(writer.text().size() <= LONGEST_SETTING_TEXT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  read_as_every_value(input);
  if (const std::optional<SETTINGS_VALUES> values = parse_settings(input)) {
    check(parse_settings(format_settings(*values)) == values);
    for (const auto& [name, value] : *values) {
      if (const auto* text = std::get_if<std::string>(&value)) read_as_every_value(*text);
    }
  }
  return 0;
}
