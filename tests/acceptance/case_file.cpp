#include "case_file.h"

#include <fstream>
#include <sstream>

#include "support/key_names.h"

namespace tazel::acceptance {

namespace {

// A quoted text of a case line, with the escapes of key scripts, read from the position on and
// moving it past the text; the caller says what is wrong.
std::optional<std::string> quoted_text(const std::string& line, std::size_t& position) {
  std::string reason;
  return unquote(line, position, reason);
}

std::string rest_after(const std::string& line, std::size_t from) {
  const std::size_t start = line.find_first_not_of(' ', from);
  return start == std::string::npos ? std::string() : line.substr(start);
}

bool read_size(const std::string& text, int& first, int& second) {
  char x = 0;
  std::istringstream in(text);
  return static_cast<bool>(in >> first >> x >> second) && x == 'x' && first > 0 && second > 0;
}

class PARSER {
 public:
  PARSER(const std::string& path, std::vector<std::string> text) : path_(path) {
    result_.name = path;
    result_.text = std::move(text);
  }

  std::optional<CASE_FILE> parse(std::string& error) {
    for (index_ = 0; index_ < result_.text.size() && error_.empty(); ++index_) {
      parse_line(result_.text[index_]);
    }
    if (error_.empty() && result_.rows == 0) fail("no \"screen COLSxROWS\" line");
    if (!error_.empty()) {
      error = error_;
      return std::nullopt;
    }
    return std::move(result_);
  }

 private:
  void fail(const std::string& what) {
    error_ = path_ + ":" + std::to_string(index_ + 1) + ": " + what;
  }

  void parse_line(const std::string& line) {
    if (line.empty() || line[0] == '#') return;
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    const std::string rest = rest_after(line, verb.size());
    if (verb == "screen") {
      if (!read_size(rest, result_.cols, result_.rows)) fail("expected screen COLSxROWS");
    } else if (verb == "file") {
      parse_file(rest);
    } else if (verb == "run") {
      parse_run(rest);
    } else if (verb == "legend") {
      parse_legend(rest);
    } else if (verb == "glyphs") {
      parse_glyphs(rest);
    } else if (verb == "keys") {
      STEP step;
      step.kind = STEP::KEYS;
      step.argument = rest;
      add(std::move(step));
    } else if (verb == "resize") {
      STEP step;
      step.kind = STEP::RESIZE;
      if (!read_size(rest, step.cols, step.rows)) fail("expected resize COLSxROWS");
      add(std::move(step));
    } else if (verb == "remove") {
      STEP step;
      step.kind = STEP::REMOVE;
      step.path = rest;
      if (rest.empty()) fail("expected remove NAME");
      add(std::move(step));
    } else if (verb == "setting") {
      std::string name;
      std::optional<std::variant<std::string, uint32_t>> value;
      if (!parse_setting(rest, name, value) || !value)
        return fail("expected setting \"NAME\" VALUE");
      result_.settings[name] = *value;
    } else if (verb == "compiler") {
      parse_compiler(rest);
    } else if (verb == "clipboard") {
      STEP step;
      step.kind = STEP::CLIPBOARD;
      std::size_t position = 0;
      step.argument = quoted_text(rest, position);
      if (!step.argument) return fail("expected clipboard \"TEXT\"");
      add(std::move(step));
    } else if (verb == "expect") {
      parse_expect(rest);
    } else {
      fail("unknown line \"" + verb + "\"");
    }
  }

  // A name as it stands up to the next blank, or in quotes when it holds blanks itself; the
  // position moves past it and the blanks after it.
  std::optional<std::string> name_at(const std::string& line, std::size_t& position) {
    std::optional<std::string> name;
    if (line[position] == '"') {
      name = quoted_text(line, position);
    } else {
      const std::size_t end = std::min(line.find(' ', position), line.size());
      name = line.substr(position, end - position);
      position = end;
    }
    position = std::min(line.find_first_not_of(' ', position), line.size());
    return name;
  }

  void parse_file(const std::string& rest) {
    std::size_t position = 0;
    const std::optional<std::string> name = name_at(rest, position);
    if (!name || position == rest.size()) return fail("expected file NAME \"CONTENTS\"");
    const std::optional<std::string> contents = quoted_text(rest, position);
    if (!contents) return fail("expected a quoted text");
    result_.files[*name] = *contents;
  }

  void parse_compiler(const std::string& rest) {
    std::size_t position = 0;
    const std::optional<std::string> extension =
        rest.empty() ? std::nullopt : name_at(rest, position);
    if (!extension || position == rest.size()) return fail("expected compiler EXT \"OUTPUT\"");
    const std::optional<std::string> output = quoted_text(rest, position);
    if (!output) return fail("expected a quoted output");
    result_.compilers[*extension] = *output;
  }

  void parse_run(const std::string& rest) {
    for (std::size_t position = 0; position < rest.size();) {
      const std::optional<std::string> name = name_at(rest, position);
      if (!name) return fail("expected run NAME ... with quotes around a name with blanks");
      result_.arguments.push_back(*name);
    }
  }

  void parse_glyphs(const std::string& rest) {
    std::istringstream entries(rest);
    for (std::string entry; entries >> entry;) {
      const std::size_t equals = entry.rfind('=');
      if (equals == 0 || equals == std::string::npos || equals + 1 == entry.size()) {
        return fail("expected glyphs TEXT=HEX ...");
      }
      const auto byte =
          static_cast<unsigned char>(std::stoul(entry.substr(equals + 1), nullptr, 16));
      result_.glyphs[byte] = entry.substr(0, equals);
    }
  }

  // A quoted value name, then a quoted text or a decimal number; the value may be missing.
  bool parse_setting(const std::string& rest, std::string& name,
                     std::optional<std::variant<std::string, uint32_t>>& value) {
    std::size_t position = 0;
    const std::optional<std::string> quoted_name = quoted_text(rest, position);
    if (!quoted_name) return false;
    name = *quoted_name;
    const std::string after = rest_after(rest, position);
    if (after.empty()) return true;
    if (after[0] == '"') {
      std::size_t start = 0;
      const std::optional<std::string> text = quoted_text(after, start);
      if (text) value = *text;
      return text.has_value();
    }
    std::istringstream number(after);
    uint32_t parsed = 0;
    if (!(number >> parsed)) return false;
    value = parsed;
    return true;
  }

  void parse_legend(const std::string& rest) {
    std::istringstream entries(rest);
    for (std::string entry; entries >> entry;) {
      if (entry.size() < 3 || entry[1] != '=') return fail("expected legend L=HEX ...");
      result_.legend[entry[0]] = static_cast<unsigned>(std::stoul(entry.substr(2), nullptr, 16));
    }
  }

  void parse_expect(const std::string& rest) {
    std::istringstream words(rest);
    std::string what;
    words >> what;
    const std::string argument = rest_after(rest, what.size());
    STEP step;
    if (what == "screen" || what == "colors") {
      step.kind = what == "screen" ? STEP::EXPECT_SCREEN : STEP::EXPECT_COLORS;
      read_framed_rows(step);
    } else if (what == "cursor") {
      step.kind = STEP::EXPECT_CURSOR;
      std::istringstream numbers(argument);
      if (!(numbers >> step.rows >> step.cols)) return fail("expected cursor ROW COL");
    } else if (what == "title") {
      step.kind = STEP::EXPECT_TITLE;
      std::size_t position = 0;
      step.argument = quoted_text(argument, position);
      if (!step.argument) return fail("expected a quoted title");
    } else if (what == "file") {
      parse_expect_file(argument, false, step);
    } else if (what == "no" && argument.starts_with("file ")) {
      parse_expect_file(rest_after(argument, 4), true, step);
    } else if (what == "setting" || (what == "no" && argument.starts_with("setting "))) {
      step.kind = STEP::EXPECT_SETTING;
      const bool absent = what == "no";
      if (!parse_setting(absent ? rest_after(argument, 7) : argument, step.path, step.value) ||
          absent == step.value.has_value()) {
        return fail("expected setting \"NAME\" VALUE or no setting \"NAME\"");
      }
    } else if (what == "clipboard") {
      step.kind = STEP::EXPECT_CLIPBOARD;
      std::size_t position = 0;
      step.argument = quoted_text(argument, position);
      if (!step.argument) return fail("expected clipboard \"TEXT\"");
    } else if (what == "temp" && argument.starts_with("files ")) {
      step.kind = STEP::EXPECT_TEMP_FILES;
      std::istringstream count(rest_after(argument, 5));
      if (!(count >> step.rows) || step.rows < 0) return fail("expected temp files COUNT");
    } else if (what == "exit") {
      step.kind = STEP::EXPECT_EXIT;
      step.rows = std::atoi(argument.c_str());
    } else {
      return fail("unknown expectation \"" + what + "\"");
    }
    add(std::move(step));
  }

  void parse_expect_file(const std::string& argument, bool absent, STEP& step) {
    step.kind = STEP::EXPECT_FILE;
    const std::size_t blank = argument.find(' ');
    step.path = argument.substr(0, blank);
    if (absent) return;
    std::size_t position = blank == std::string::npos ? argument.size() : blank + 1;
    step.argument = quoted_text(argument, position);
    if (!step.argument) fail("expected file NAME \"CONTENTS\" or no file NAME");
  }

  // The rows after an expect line, each framed by '|', up to the first line that is not.
  void read_framed_rows(STEP& step) {
    step.first_line = static_cast<int>(index_ + 1);
    while (index_ + 1 < result_.text.size()) {
      const std::string& next = result_.text[index_ + 1];
      if (next.size() < 2 || next.front() != '|' || next.back() != '|') break;
      step.lines.push_back(next.substr(1, next.size() - 2));
      ++index_;
    }
    step.line_count = static_cast<int>(step.lines.size());
  }

  void add(STEP step) {
    if (step.line == 0) step.line = static_cast<int>(index_ + 1);
    result_.steps.push_back(std::move(step));
  }

  std::string path_;
  CASE_FILE result_;
  std::size_t index_ = 0;
  std::string error_;
};

}  // namespace

std::optional<CASE_FILE> read_case_file(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return std::nullopt;
  }
  std::vector<std::string> text;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    text.push_back(line);
  }
  return PARSER(path, std::move(text)).parse(error);
}

}  // namespace tazel::acceptance
