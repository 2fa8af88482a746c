// The command table against the chain that carries commands out: every code of the key map has
// one owner, reaches it, and asks for a text exactly when its row says so.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/tazel.h"
#include "console/key_map.h"
#include "support/fake_platform.h"
#include "support/key_names.h"
#include "support/test_world.h"
#include "workspace/workspace.h"

namespace tazel {
namespace {

// Each code of the key map once, with the first key bound to it.
std::vector<KEY_BINDING> codes_of_the_key_map() {
  std::vector<KEY_BINDING> codes;
  std::set<ACTION> seen;
  for (const KEY_BINDING& binding : key_map()) {
    if (seen.insert(binding.action).second) codes.push_back(binding);
  }
  return codes;
}

TEST(CommandTable, EveryCodeOfTheKeyMapHasAnOwnerAndItsName) {
  for (const KEY_BINDING& binding : codes_of_the_key_map()) {
    const ACTION_ROW& row = action_row(binding.action);
    EXPECT_EQ(row.action, binding.action);
    EXPECT_NE(row.owner, OWNER::NOBODY) << row.name;
    EXPECT_FALSE(row.name.empty()) << binding.action;
  }
  EXPECT_EQ(action_row(static_cast<ACTION>(ACTION_COUNT)).owner, OWNER::NOBODY);
}

// A code the table gives the workspace without the workspace's case would be reported as a
// fault; each runs here with two files open and every box it opens cancelled.
TEST(CommandTable, EveryCodeOfTheKeyMapReachesItsOwner) {
  for (const KEY_BINDING& binding : codes_of_the_key_map()) {
    SCOPED_TRACE(action_name(binding.action));
    TEST_WORLD world;
    world.write("a.txt", "one\ntwo\n");
    world.write("b.txt", "three\n");
    world.open("a.txt");
    world.open("b.txt");
    int idle = 0;
    world.console.set_idle_hook([&] {
      if (++idle < 10) world.type({"Escape"});
    });
    COMMAND command = key_command(binding.action, static_cast<char>(binding.key.ch));
    EXPECT_NO_THROW(record_command(world.workspace, command));
  }
}

// Whether the editor, given the key in the main loop, waits for an answer on the bottom line:
// the cursor is there while a prompt is open, and in the text otherwise.
bool asks_on_the_bottom_line(const KEY_BINDING& binding) {
  FAKE_PLATFORM platform(6, 40, native_syntax(), native_folder("work"));
  platform.file_system.add_file(
      native_folder("work") + platform.file_system.syntax().separator + "a.txt", "one\ntwo\n");
  const KEY_SCRIPT key = parse_key_list({key_name(binding.key)});
  EXPECT_TRUE(key.ok()) << key.error;
  platform.console.push_events(key.events);
  bool asked = false;
  int idle = 0;
  platform.console.set_idle_hook([&] {
    // The first wait after the key tells; then any box is left and the editor ends unsaved.
    if (++idle == 1) {
      asked = platform.console.cursor().row == platform.console.rows() - 1 &&
              platform.console.cursor().size > 0;
    }
    if (idle < 10) platform.console.push_events(parse_key_list({"Escape", "Alt+X", "n"}).events);
  });
  run_tazel(platform.platform, std::vector<START_FILE>{{"a.txt"}});
  return asked;
}

TEST(CommandTable, ExactlyTheCommandsThatAskForATextOpenAPrompt) {
  for (const KEY_BINDING& binding : codes_of_the_key_map()) {
    EXPECT_EQ(asks_on_the_bottom_line(binding), action_row(binding.action).prompt == ASKS)
        << action_name(binding.action) << " on " << key_name(binding.key);
  }
}

}  // namespace
}  // namespace tazel
