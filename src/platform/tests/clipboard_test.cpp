#include <gtest/gtest.h>

#include "platform/fake/fake_clipboard.h"
#include "platform/tests/services_under_test.h"

#ifdef _WIN32
#include "platform/win32/win32_clipboard.h"
#else
#include <sys/stat.h>

#include "platform/posix/posix_clipboard.h"
#endif

namespace tazel::testing {
namespace {

#ifdef _WIN32

// Under wine the clipboard lives as long as the wineserver does, which covers this process.
std::unique_ptr<CLIPBOARD> make_system_clipboard() {
  return std::make_unique<WIN32_CLIPBOARD>();
}

#else

// The POSIX clipboard on a desktop whose helpers keep the text in a file of their own.
class DESKTOP_CLIPBOARD final : public CLIPBOARD {
 public:
  DESKTOP_CLIPBOARD() : clipboard_([](std::string_view) {}, with_helpers()) {}
  void put(std::string_view text) override { clipboard_.put(text); }
  std::optional<std::string> get() override { return clipboard_.get(); }

 private:
  CLIPBOARD_ENVIRONMENT with_helpers() {
    const std::filesystem::path bin = scratch_.path() / "bin";
    std::filesystem::create_directories(bin);
    const std::string store = scratch_ / "clipboard";
    for (const auto& [name, body] : {std::pair{"wl-copy", "cat > '" + store + "'"},
                                     std::pair{"wl-paste", "cat '" + store + "'"}}) {
      write_file(bin / name, "#!/bin/sh\n" + body + "\n");
      chmod((bin / name).c_str(), 0755);
    }
    return {bin.string(), "wayland-1", ""};
  }

  SCRATCH_FOLDER scratch_;
  POSIX_CLIPBOARD clipboard_;
};

std::unique_ptr<CLIPBOARD> make_system_clipboard() {
  return std::make_unique<DESKTOP_CLIPBOARD>();
}

#endif

// What every clipboard keeps to, the fake too.
using CLIPBOARD_MAKER = SERVICE_MAKER<CLIPBOARD>;

class ClipboardContract : public ::testing::TestWithParam<CLIPBOARD_MAKER> {};

std::unique_ptr<CLIPBOARD> make_fake_clipboard() {
  return std::make_unique<FAKE_CLIPBOARD>();
}

INSTANTIATE_TEST_SUITE_P(EveryClipboard, ClipboardContract,
                         ::testing::Values(CLIPBOARD_MAKER{"system", make_system_clipboard},
                                           CLIPBOARD_MAKER{"fake", make_fake_clipboard}),
                         SERVICE_NAME);

TEST_P(ClipboardContract, GivesBackWhatWasPutUpToItsFirstNul) {
  const std::unique_ptr<CLIPBOARD> clipboard = GetParam().make();
  const std::vector<std::string> texts = {"one row\r\nanother\r\n", "no line end", "x",
                                          every_byte_but_nul()};
  for (const std::string& text : texts) {
    clipboard->put(text);
    EXPECT_EQ(clipboard->get(), text);
  }
  clipboard->put(std::string("cut\0here", 8));
  EXPECT_EQ(clipboard->get(), "cut");
}

#ifndef _WIN32

namespace fs = std::filesystem;

// A stand-in for a desktop's clipboard helpers: shell scripts on a PATH of their own that keep
// the clipboard in a file.
class DesktopClipboardTest : public ::testing::Test {
 protected:
  void add_helper(const std::string& name, const std::string& body) {
    const fs::path bin = scratch_.path() / "bin";
    fs::create_directories(bin);
    write_file(bin / name, "#!/bin/sh\n" + body + "\n");
    chmod((bin / name).c_str(), 0755);
  }
  CLIPBOARD_ENVIRONMENT environment(std::string wayland, std::string display) const {
    return {scratch_ / "bin", std::move(wayland), std::move(display)};
  }
  std::string store() const { return scratch_ / "clipboard"; }
  std::string record() const { return scratch_ / "arguments"; }
  // A helper that keeps the text in the store and notes its arguments.
  std::string keeping(std::string_view direction) const {
    const std::string note = "echo \"$*\" >> '" + record() + "'\n";
    return direction == "in" ? note + "cat > '" + store() + "'" : note + "cat '" + store() + "'";
  }

  SCRATCH_FOLDER scratch_;
  std::vector<std::string> terminal_;
  POSIX_CLIPBOARD::TERMINAL_WRITER writer() {
    return [this](std::string_view bytes) { terminal_.emplace_back(bytes); };
  }
};

TEST_F(DesktopClipboardTest, HelpersCarryTheBytesWithPosixLineEnds) {
  struct CASE {
    const char* desktop;
    std::vector<std::pair<std::string, std::string> > helpers;  // name, direction
    std::string wayland, display;
    std::string copy_arguments, paste_arguments;
  };
  const std::vector<CASE> cases = {
      {"wayland",
       {{"wl-copy", "in"}, {"wl-paste", "out"}},
       "wayland-1",
       "",
       "--type text/plain;charset=utf-8",
       "--no-newline --type text"},
      {"xclip",
       {{"xclip", "both"}},
       "",
       ":0",
       "-selection clipboard -in",
       "-selection clipboard -out"},
      {"xsel", {{"xsel", "both"}}, "", ":0", "--clipboard --input", "--clipboard --output"},
      {"x11 helpers preferred to an unusable wayland",
       {{"xclip", "both"}},
       "wayland-1",
       ":0",
       "-selection clipboard -in",
       "-selection clipboard -out"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.desktop);
    fs::remove_all(scratch_.path() / "bin");
    fs::remove(record());
    for (const auto& [name, direction] : c.helpers) {
      add_helper(name, direction == "both" ? "case \"$*\" in *-in*) " + keeping("in") + ";; *) " +
                                                 keeping("out") + ";; esac"
                                           : keeping(direction));
    }
    POSIX_CLIPBOARD clipboard(writer(), environment(c.wayland, c.display));
    clipboard.put("caf\xc3\xa9 \x82\xc4\r\nrow\r\n");
    EXPECT_EQ(read_file(store()), "caf\xc3\xa9 \x82\xc4\nrow\n");
    write_file(store(), "na\xc3\xafve \xe2\x82\xac\r\nrow\n");
    EXPECT_EQ(clipboard.get(), "na\xc3\xafve \xe2\x82\xac\r\nrow\n");
    EXPECT_EQ(read_file(record()), c.copy_arguments + "\n" + c.paste_arguments + "\n");
    EXPECT_TRUE(terminal_.empty());
  }
}

// The editor's rows end in CR LF on its clipboard: they come back so while the desktop holds
// what the editor put there, so that lines and columns paste back as they were copied.
TEST_F(DesktopClipboardTest, ACopyComesBackAsItWentWhileTheDesktopHoldsIt) {
  add_helper("wl-copy", keeping("in"));
  add_helper("wl-paste", keeping("out"));
  POSIX_CLIPBOARD clipboard(writer(), environment("wayland-1", ""));
  clipboard.put("one\r\ntwo\r\n");
  EXPECT_EQ(read_file(store()), "one\ntwo\n");
  EXPECT_EQ(clipboard.get(), "one\r\ntwo\r\n");
  write_file(store(), "one\ntwo\n\n");  // another program copied
  EXPECT_EQ(clipboard.get(), "one\ntwo\n\n");
}

TEST_F(DesktopClipboardTest, WithoutHelpersCopyingGoesToTheTerminalAndPastingFindsNothing) {
  const std::vector<std::pair<std::string, CLIPBOARD_ENVIRONMENT> > cases = {
      {"no desktop", environment("", "")},
      {"desktop without helpers", environment("wayland-1", ":0")},
  };
  add_helper("wl-copy", keeping("in"));  // wl-paste is missing: Wayland is unusable
  for (const auto& [what, setting] : cases) {
    SCOPED_TRACE(what);
    terminal_.clear();
    POSIX_CLIPBOARD clipboard(writer(), setting);
    clipboard.put("hi\x82\r\n");
    EXPECT_EQ(terminal_, std::vector<std::string>{"\x1b]52;c;aGmCCg==\x1b\\"});
    EXPECT_EQ(clipboard.get(), std::nullopt);
  }
  EXPECT_FALSE(fs::exists(store()));
}

TEST_F(DesktopClipboardTest, FailingOrStuckHelpersGiveNothing) {
  const std::vector<std::pair<const char*, std::string> > cases = {
      {"empty clipboard", "echo 'Nothing is copied' >&2; exit 1"},
      {"never ends", "exec sleep 60"},
      {"killed", "kill -9 $$"},
  };
  for (const auto& [what, paste] : cases) {
    SCOPED_TRACE(what);
    add_helper("wl-copy", "exit 0");  // does not even read its input
    add_helper("wl-paste", paste);
    POSIX_CLIPBOARD clipboard(writer(), environment("wayland-1", ""));
    clipboard.put(std::string(1 << 20, 'x'));
    EXPECT_EQ(clipboard.get(), std::nullopt);
  }
}

TEST(ClipboardText, DesktopTextHasPosixLineEndsAndTheSameBytes) {
  const std::vector<std::tuple<const char*, std::string, std::string> > cases = {
      {"CR LF becomes LF", "a\r\nb\r\n", "a\nb\n"},
      {"other line ends stay", "a\nb\rc\n\rd\r", "a\nb\rc\n\rd\r"},
      {"a run of CRs keeps all but the one before LF", "a\r\r\n", "a\r\n"},
      {"bytes are not translated", "caf\xc3\xa9 \x82\xc4\xff\x1b", "caf\xc3\xa9 \x82\xc4\xff\x1b"},
      {"up to the first NUL", std::string("ab\0c", 4), "ab"},
  };
  for (const auto& [what, text, desktop] : cases) EXPECT_EQ(desktop_text(text), desktop) << what;
}

TEST(ClipboardText, TerminalSequenceCarriesBase64OfTheBytes) {
  const std::vector<std::pair<std::string, std::string> > cases = {
      {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
      {"foo", "Zm9v"}, {"\xc3\xa9", "w6k="}, {"\x82", "gg=="}};
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(osc52_copy(text), "\x1b]52;c;" + encoded + "\x1b\\");
  }
  EXPECT_TRUE(osc52_copy(std::string(OSC52_TEXT_LIMIT, 'a')));
  EXPECT_FALSE(osc52_copy(std::string(OSC52_TEXT_LIMIT + 1, 'a')));
}

#endif

}  // namespace
}  // namespace tazel::testing
