// Runs one acceptance case: the whole editor on the fake console, the case's keys in, its
// screen, cursor, title, files and exit code checked, and files taken away between keys where
// the case says so. "--update" rewrites the expected screens, colours and cursors of the case
// file with what the editor showed, for review.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "app/command_line.h"
#include "app/settings_records.h"
#include "app/tazel.h"
#include "case_file.h"
#include "files/paths.h"
#include "native_services.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_console.h"
#include "support/file_bytes.h"
#include "support/key_names.h"

namespace tazel::acceptance {

namespace {

namespace fs = std::filesystem;

std::string shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    }
  }
  return out;
}

class RUN {
 public:
  RUN(CASE_FILE& test, bool update)
      : test_(test), update_(update), console_(test.rows, test.cols) {}

  // The case's files go into the folder, which the editor starts in; what stands around them
  // (the stand-in compilers, the temporary folder) into the tools folder.
  bool run(const fs::path& folder, const fs::path& tools) {
    for (const auto& [name, contents] : test_.files) {
      fs::create_directories((folder / name).parent_path());
      write_file(folder / name, contents);
    }
    temp_folder_ = tools / "tmp";
    fs::create_directories(temp_folder_);
    use_temp_folder(temp_folder_);
    set_up_compilers(tools);
    const auto services = make_native_services(folder / ".settings");
    settings_ = &services->settings();
    FILE_SYSTEM& file_system = services->files();
    folder_name_ = full_path(file_system, folder.string()) + file_system.syntax().separator;
    seed_settings();
    PLATFORM platform{console_, clipboard_, services->settings(), services->files(),
                      services->processes()};
    console_.set_idle_hook([this] { play_until_input(); });
    exit_code_ = run_tazel(platform, read_command_line(test_.arguments).files);
    ended_ = true;
    play_until_input();
    return failures_ == 0;
  }

  bool rewrote() const { return rewrote_; }

 private:
  // The stand-in compilers are the "compilers" setting, as if the user had set each.
  void set_up_compilers(const fs::path& tools) {
    if (test_.compilers.empty()) return;
    if (test_.settings.contains("compilers")) {
      return fail_case("a \"compilers\" setting and compiler lines cannot go together");
    }
    std::string records;
    for (const auto& [extension, output] : test_.compilers) {
      records += compiler_record(extension, write_stand_in_compiler(tools, extension, output));
    }
    test_.settings["compilers"] = records;
  }

  void seed_settings() {
    if (test_.settings.empty()) return;
    const std::unique_ptr<SETTINGS_KEY> key = settings_->open(SETTINGS_ACCESS::WRITABLE);
    if (!key) return fail_case("the settings cannot be written");
    for (const auto& [name, value] : test_.settings) {
      if (const auto* text = std::get_if<std::string>(&value)) {
        key->write_text(name, with_folder(*text));
      } else {
        key->write_number(name, std::get<uint32_t>(value));
      }
    }
  }

  // Checks expectations in order until the next step that gives the editor input.
  void play_until_input() {
    while (next_ < test_.steps.size()) {
      STEP& step = test_.steps[next_++];
      if (step.kind == STEP::KEYS || step.kind == STEP::RESIZE) {
        if (ended_) {
          fail(step, "the editor had already ended");
          continue;
        }
        give_input(step);
        return;
      }
      check(step);
    }
  }

  void give_input(const STEP& step) {
    if (step.kind == STEP::RESIZE) {
      console_.resize_window(step.rows, step.cols);
      return;
    }
    const KEY_SCRIPT keys = parse_key_sequence(*step.argument);
    if (!keys.ok()) fail(step, keys.error);
    console_.push_events(keys.events);
  }

  void check(STEP& step) {
    switch (step.kind) {
      case STEP::EXPECT_SCREEN:
        return check_rows(step, screen_rows());
      case STEP::EXPECT_COLORS:
        return check_rows(step, color_rows());
      case STEP::EXPECT_CURSOR: {
        const CURSOR_STATE cursor = console_.cursor();
        if (cursor.row != step.rows || cursor.col != step.cols) {
          fail(step, "cursor at " + std::to_string(cursor.row) + " " + std::to_string(cursor.col));
        }
        return;
      }
      case STEP::EXPECT_TITLE:
        if (console_.title() != *step.argument) fail(step, "title \"" + console_.title() + "\"");
        return;
      case STEP::EXPECT_FILE:
        return check_file(step);
      case STEP::EXPECT_EXIT:
        if (!ended_) return fail(step, "the editor is still running");
        if (exit_code_ != step.rows) fail(step, "exit code " + std::to_string(exit_code_));
        return;
      case STEP::CLIPBOARD:
        clipboard_.contents = *step.argument;
        return;
      case STEP::EXPECT_CLIPBOARD:
        if (clipboard_.contents != step.argument) {
          fail(step, "clipboard \"" + shown(clipboard_.contents.value_or("")) + "\"" +
                         (clipboard_.contents ? "" : " (none)"));
        }
        return;
      case STEP::EXPECT_SETTING:
        return check_setting(step);
      case STEP::EXPECT_TEMP_FILES: {
        const auto count = std::distance(fs::directory_iterator(temp_folder_), {});
        if (count != step.rows) fail(step, std::to_string(count) + " temp files");
        return;
      }
      case STEP::REMOVE: {
        std::error_code error;
        if (fs::remove_all(step.path, error) == 0 || error) fail(step, "nothing to remove");
        return;
      }
      case STEP::KEYS:
      case STEP::RESIZE:
        return;
    }
  }

  void check_file(const STEP& step) {
    const bool exists = fs::exists(step.path);
    if (!step.argument) {
      if (exists) fail(step, step.path + " exists");
      return;
    }
    if (!exists) return fail(step, step.path + " does not exist");
    const std::string contents = read_file(step.path);
    if (contents != *step.argument) fail(step, step.path + " holds \"" + shown(contents) + "\"");
  }

  // "{folder}" in a setting's text stands for the case's folder as the editor names it, with a
  // separator after it.
  std::string with_folder(std::string text) const {
    for (std::size_t at; (at = text.find("{folder}")) != std::string::npos;) {
      text.replace(at, 8, folder_name_);
    }
    return text;
  }

  void check_setting(const STEP& step) {
    const std::unique_ptr<SETTINGS_KEY> key = settings_->open(SETTINGS_ACCESS::READ_ONLY);
    std::optional<std::variant<std::string, uint32_t>> stored;
    // A number first: the registry reads any value as a text.
    if (key) {
      if (auto number = key->read_number(step.path)) {
        stored = *number;
      } else if (auto text = key->read_text(step.path)) {
        stored = *text;
      }
    }
    std::optional<std::variant<std::string, uint32_t>> expected = step.value;
    if (expected && std::holds_alternative<std::string>(*expected)) {
      expected = with_folder(std::get<std::string>(*expected));
    }
    if (stored == expected) return;
    if (!stored) return fail(step, "no setting \"" + step.path + "\"");
    if (const auto* text = std::get_if<std::string>(&*stored)) {
      return fail(step, "setting \"" + step.path + "\" holds \"" + shown(*text) + "\"");
    }
    fail(step,
         "setting \"" + step.path + "\" holds " + std::to_string(std::get<uint32_t>(*stored)));
  }

  std::vector<std::string> screen_rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < console_.rows(); ++row) {
      std::string text;
      for (const char byte : console_.row_text(row)) {
        const auto glyph = test_.glyphs.find(static_cast<unsigned char>(byte));
        // A console shows a zero byte as a blank cell.
        if (glyph != test_.glyphs.end()) {
          text += glyph->second;
        } else {
          text += byte == '\0' ? ' ' : byte;
        }
      }
      rows.push_back(std::move(text));
    }
    return rows;
  }

  std::vector<std::string> color_rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < console_.rows(); ++row) {
      std::string letters;
      for (uint16_t attribute : console_.row_attributes(row)) letters += letter_for(attribute);
      rows.push_back(letters);
    }
    return rows;
  }

  char letter_for(uint16_t attribute) const {
    for (const auto& [letter, value] : test_.legend) {
      if (value == attribute) return letter;
    }
    return '?';
  }

  void check_rows(STEP& step, const std::vector<std::string>& actual) {
    if (step.lines == actual) return;
    if (update_) {
      update(step, actual);
      return;
    }
    std::ostringstream diff;
    diff << (step.lines.empty() ? "no expectation written; the screen is" : "differs:");
    for (std::size_t i = 0; i < std::max(actual.size(), step.lines.size()); ++i) {
      const std::string want = i < step.lines.size() ? step.lines[i] : "";
      const std::string got = i < actual.size() ? actual[i] : "";
      diff << "\n  " << (want == got ? " " : "!") << " |" << shown(got) << "|";
      if (want != got && !step.lines.empty()) diff << "   expected |" << shown(want) << "|";
    }
    fail(step, diff.str());
  }

  void update(STEP& step, const std::vector<std::string>& actual) {
    std::vector<std::string> framed;
    for (const std::string& row : actual) framed.push_back("|" + row + "|");
    auto& text = test_.text;
    text.erase(text.begin() + step.first_line, text.begin() + step.first_line + step.line_count);
    text.insert(text.begin() + step.first_line, framed.begin(), framed.end());
    const int shift = static_cast<int>(framed.size()) - step.line_count;
    for (STEP& later : test_.steps) {
      if (later.first_line > step.first_line) later.first_line += shift;
    }
    step.line_count = static_cast<int>(framed.size());
    step.lines = actual;
    rewrote_ = true;
  }

  void fail(const STEP& step, const std::string& what) {
    ++failures_;
    std::cerr << test_.name << ":" << step.line << ": " << what << "\n";
  }
  void fail_case(const std::string& what) {
    ++failures_;
    std::cerr << test_.name << ": " << what << "\n";
  }

  CASE_FILE& test_;
  bool update_;
  FAKE_CONSOLE console_;
  FAKE_CLIPBOARD clipboard_;
  SETTINGS_STORE* settings_ = nullptr;
  std::string folder_name_;
  fs::path temp_folder_;
  std::size_t next_ = 0;
  bool ended_ = false;
  int exit_code_ = -1;
  int failures_ = 0;
  bool rewrote_ = false;
};

fs::path fresh_folder(const fs::path& base) {
  std::random_device random;
  for (;;) {
    const fs::path folder = base / ("tazel-case-" + std::to_string(random()));
    if (fs::create_directory(folder)) return folder;
  }
}

// base is where the case folders go: the temporary folder of the system, as found at the start,
// since each case has its editor use a temporary folder of its own.
int run_case(const std::string& path, bool update, const fs::path& base) {
  std::string error;
  std::optional<CASE_FILE> test = read_case_file(path, error);
  if (!test) {
    std::cerr << error << "\n";
    return 2;
  }
  const fs::path case_path = fs::absolute(path);
  const fs::path folder = fresh_folder(base);
  const fs::path tools = folder.string() + "-tools";
  const fs::path started_in = fs::current_path();
  fs::current_path(folder);
  RUN run(*test, update);
  const bool passed = run.run(folder, tools);
  fs::current_path(started_in);
  fs::remove_all(folder);
  fs::remove_all(tools);
  if (run.rewrote()) {
    std::ofstream out(case_path, std::ios::binary);
    for (const std::string& line : test->text) out << line << "\n";
    std::cerr << path << ": expectations rewritten; review the change\n";
  }
  return passed ? 0 : 1;
}

}  // namespace

}  // namespace tazel::acceptance

int main(int argc, char** argv) {
  bool update = false;
  std::vector<std::string> cases;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--update") {
      update = true;
    } else {
      cases.push_back(arg);
    }
  }
  if (cases.empty()) {
    std::cerr << "usage: acceptance_runner [--update] CASE...\n";
    return 2;
  }
  int worst = 0;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (const std::string& path : cases) {
    worst = std::max(worst, tazel::acceptance::run_case(path, update, base));
  }
  return worst;
}
