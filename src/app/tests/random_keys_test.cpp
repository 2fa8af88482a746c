// Long random runs of keystrokes through the whole editor, prompts and questions included: the
// editor neither fails nor reports an internal error, and ends normally when input ends.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/tazel.h"
#include "console/key_map.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_console.h"
#include "platform/fake/fake_file_system.h"
#include "support/fake_platform.h"
#include "support/key_names.h"

namespace tazel {
namespace {

// Every bound key but the one that quits, every byte that can be typed into a file name
// without naming another folder, and text that a terminal delivers whole.
std::vector<std::vector<INPUT_EVENT>> key_pool() {
  std::vector<std::vector<INPUT_EVENT>> pool;
  for (const KEY_BINDING& binding : key_map()) {
    if (binding.action == EXIT) continue;
    if (auto events = key_name_events(key_name(binding.key))) pool.push_back(*events);
  }
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '/' || byte == '\\' || byte == ':') continue;
    pool.push_back(typed_text_events(std::string(1, static_cast<char>(byte))));
  }
  for (const char* text : {"\xc3\xa9", "\xe6\x97\xa5", "\xf0\x9f\x98\x80"}) {
    pool.push_back({TEXT_EVENT{.bytes = text}});
  }
  for (const char* text : {"x", "\x1b", "\r", "one\rtwo\n  three\r\n", "\xff\xc3\r\r\n"}) {
    pool.push_back({TEXT_EVENT{.bytes = text, .pasted = true}});
  }
  return pool;
}

TEST(RandomKeys, NoRunOfKeysBreaksTheEditor) {
  const auto pool = key_pool();
  const std::string folder = native_folder("random");
  const char separator = native_syntax().separator;
  const std::vector<START_FILE> names{{folder + separator + "a.txt"},
                                      {folder + separator + "b.txt"}};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    FAKE_PLATFORM fake(6, 30, native_syntax(), folder);
    fake.file_system.add_file(names[0].name, "one\r\ntwo\n\tthree\rfour");
    FAKE_CONSOLE& console = fake.console;
    // Every other run as a UTF-8 terminal, which edits a character's bytes as one.
    console.set_text_is_utf8(seed % 2 == 0);
    PLATFORM& platform = fake.platform;
    std::mt19937 random(seed);
    int keys_left = 3000;
    bool internal_error = false;
    console.set_idle_hook([&] {
      internal_error =
          internal_error || console.row_text(console.rows() - 1).starts_with("internal");
      if (keys_left-- <= 0) return;
      if (random() % 200 == 0) {
        console.resize_window(3 + static_cast<int>(random() % 8),
                              10 + static_cast<int>(random() % 40));
        return;
      }
      console.push_events(pool[random() % pool.size()]);
    });
    EXPECT_EQ(run_tazel(platform, names), 0);
    EXPECT_FALSE(internal_error);
    EXPECT_LT(keys_left, 0) << "the editor stopped reading keys early";
  }
}

}  // namespace
}  // namespace tazel
