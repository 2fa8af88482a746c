// A keystroke macro played back is whole in every file: wherever memory runs out half-way
// through the playback, each file's rows, cursor, view, mark, change count and undo history are
// as before it. The Nth allocation of the playback fails, for every N it makes, alone or with
// every one after it (memory used up).
#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "support/failing_allocations.h"
#include "support/test_world.h"
#include "workspace/workspace.h"

namespace tazel {
namespace {

struct FILE_STATE {
  std::vector<std::string> rows;
  CORD cursor;
  CORD origin;
  CORD anchor;
  ACTION mark_mode;
  int32_t changes;
  // An empty group changes nothing to undo: only the others count.
  std::size_t undo_groups;
  bool operator==(const FILE_STATE&) const = default;
};

void PrintTo(const FILE_STATE& state, std::ostream* out) {
  *out << state.rows.size() << " rows, cursor " << state.cursor.row << "," << state.cursor.col
       << ", origin " << state.origin.row << "," << state.origin.col << ", anchor "
       << state.anchor.row << "," << state.anchor.col << ", mark " << state.mark_mode << ", "
       << state.changes << " changes, " << state.undo_groups << " undo groups";
}

std::vector<FILE_STATE> state_of(const FILE_LIST& list) {
  std::vector<FILE_STATE> states;
  for (const auto& file : list.buffers) {
    FILE_STATE state{{}, file->cursor, file->origin, file->anchor, file->mark_mode, file->changes,
                     0};
    for (int32_t row = 0; row < file->rows.size(); ++row) state.rows.emplace_back(file->rows[row]);
    for (const UNDO_GROUP& group : file->undo_stack) state.undo_groups += group.empty() ? 0 : 1;
    states.push_back(std::move(state));
  }
  return states;
}

std::string numbered_rows(std::string_view name, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(name) + " row " + std::to_string(i) + "\n";
  return text;
}

struct WORLD : TEST_WORLD {
  WORLD() : TEST_WORLD(10, 60) {
    for (const char* name : {"first", "second"}) {
      write(name, numbered_rows(name, 30));
      open(name);
    }
    file_list.set_current(0);
  }
  void give(ACTION action, char ch = 0) {
    COMMAND command{action, ch, std::string(CANCELLED)};
    record_command(workspace, command);
  }
};

// Typing, a line cut and a character cut in the first file, a paste and a cut in the second.
void record(WORLD& world) {
  world.give(RECORD_MACRO);
  for (const ACTION action :
       {INSERT_CHAR, INSERT_CHAR, ENTER, MARK_LINES, DOWN, DOWN, DOWN, CUT, NEXT_FILE, DOWN, PASTE,
        MARK, DOWN, DOWN, RIGHT, CUT, PREVIOUS_FILE}) {
    world.give(action, action == INSERT_CHAR ? 'x' : 0);
  }
  world.give(RECORD_MACRO);
}

TEST(PlaybackOutOfMemory, APlaybackThatRunsOutOfMemoryIsTakenBackInEveryFile) {
  for (const RUNNING_OUT running_out : {RUNNING_OUT::ONCE, RUNNING_OUT::FOR_GOOD}) {
    SCOPED_TRACE(running_out == RUNNING_OUT::ONCE ? "one failure" : "for good");
    for (long failing = 0;; ++failing) {
      WORLD world;
      record(world);
      const std::vector<FILE_STATE> before = state_of(world.file_list);
      fail_allocations(failing, running_out);
      bool ran_out = false;
      try {
        world.give(PLAY_MACRO);
      } catch (const std::bad_alloc&) {
        ran_out = true;
      }
      stop_failing_allocations();
      if (!ran_out) {
        EXPECT_GT(failing, 10) << "the playback allocates along the way";
        EXPECT_NE(state_of(world.file_list), before) << "the playback changes the files";
        break;
      }
      const std::vector<FILE_STATE> after = state_of(world.file_list);
      EXPECT_EQ(after, before) << "allocation " << failing << " failed";
      if (after != before) break;  // one failing allocation is enough to tell
    }
  }
}

}  // namespace
}  // namespace tazel
