// The workspace commands through record_command, as the main loop gives them, on a whole editor
// held in memory.
#include "workspace/workspace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_world.h"

namespace tazel {
namespace {

struct WORLD : TEST_WORLD {
  WORLD() : TEST_WORLD(10, 60) {}

  int give(ACTION action, char ch = 0, std::string_view text1 = CANCELLED) {
    COMMAND command{action, ch, std::string(text1)};
    return record_command(workspace, command);
  }
  void give_text(std::string_view text) {
    for (char ch : text) give(INSERT_CHAR, ch);
  }
  // Opens the files in order; the last one is current.
  void open_all(std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
      write(name, std::string(name) + " text\n");
      open(name);
    }
  }
  std::string current_name() const { return current().name; }
};

TEST(Workspace, NextAndPreviousGoRoundTheListAndAskForThePath) {
  WORLD world;
  world.open_all({"first", "second", "third"});
  world.file_list.set_current(1);
  const std::vector<std::pair<ACTION, std::string>> steps = {
      {NEXT_FILE, "third"}, {NEXT_FILE, "first"}, {PREVIOUS_FILE, "third"}};
  for (const auto& [action, expected] : steps) {
    world.status_request = STATUS_NOTHING;
    world.give(action);
    EXPECT_EQ(world.current_name(), world.path(expected));
    EXPECT_EQ(world.status_request, STATUS_PATH);
  }
}

TEST(Workspace, NextWithOneFileSaysThereIsNoOther) {
  WORLD world;
  world.open_all({"only"});
  world.give(NEXT_FILE);
  EXPECT_EQ(world.message(), "no other file to switch to");
}

TEST(Workspace, ClosingMakesTheFileUsedBeforeCurrent) {
  WORLD world;
  world.open_all({"first", "second", "third"});
  for (std::size_t i : {2u, 0u, 1u}) {
    world.file_list.set_current(i);
    world.file_list.show(world.current());
  }
  world.give(CLOSE_FILE);
  EXPECT_EQ(world.file_list.size(), 2u);
  EXPECT_EQ(world.current_name(), world.path("first"));
  EXPECT_EQ(world.status_request, STATUS_PATH);
}

TEST(Workspace, TheOnlyFileCannotBeClosed) {
  WORLD world;
  world.open_all({"only"});
  world.give(CLOSE_FILE);
  EXPECT_EQ(world.file_list.size(), 1u);
  EXPECT_EQ(world.message(), "cannot close the only open file");
  EXPECT_EQ(world.status_line.status_message.color, world.colors.error);
}

TEST(Workspace, AChangedFileIsClosedOnlyAsTheAnswerSays) {
  struct CASE {
    std::string answer;
    bool closed;
    std::string on_disk;
  };
  for (const CASE& c : std::vector<CASE>{{"y", true, "xfirst text\n"},
                                         {"n", true, "first text\n"},
                                         {"q", false, "first text\n"},
                                         {"Escape", false, "first text\n"}}) {
    SCOPED_TRACE(c.answer);
    WORLD world;
    world.open_all({"first", "second"});
    world.file_list.set_current(0);
    world.give(INSERT_CHAR, 'x');
    world.type({c.answer});
    world.give(CLOSE_FILE);
    EXPECT_EQ(world.file_list.size(), c.closed ? 1u : 2u);
    EXPECT_EQ(world.current_name(), world.path(c.closed ? "second" : "first"));
    EXPECT_EQ(world.read("first"), c.on_disk);
  }
}

TEST(Workspace, ABookmarkTakesTheCursorBackFromAnotherFileAsOneUndoStep) {
  WORLD world;
  world.write("marked", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11 and more\n");
  world.open("marked");
  world.give(GOTO_LINE, 0, "12");
  world.give(RIGHT);
  world.give(RIGHT);
  world.give(SET_BOOKMARK_3);
  EXPECT_EQ(world.message(), "bookmark dropped");
  world.give(START_OF_FILE);
  world.give(SHIFT_RIGHT);
  world.open_all({"other"});

  world.give(GOTO_BOOKMARK_3);
  EBUF& marked = world.current();
  EXPECT_EQ(marked.name, world.path("marked"));
  EXPECT_EQ(marked.cursor, (CORD{11, 2}));
  EXPECT_EQ(marked.mark_mode, NO_MARK);
  EXPECT_EQ(world.status_request, STATUS_PATH);
  world.give(UNDO_CHANGE);
  EXPECT_EQ(marked.cursor, (CORD{0, 1})) << "back where it was, selection and all";
  EXPECT_EQ(marked.mark_mode, SHIFT_MARK);
}

TEST(Workspace, BookmarksThatLeadNowhereSaySo) {
  WORLD world;
  world.file_list.append(std::make_unique<EBUF>(world.file_context, ""));
  world.give(SET_BOOKMARK_1);
  world.give(GOTO_BOOKMARK_1);
  EXPECT_EQ(world.message(), "no such bookmark") << "an unnamed buffer's bookmark";
  world.give(GOTO_BOOKMARK_2);
  EXPECT_EQ(world.message(), "no such bookmark");
  world.workspace.bookmarks[4] = {world.path("missing.txt") + "/below", {3, 0}};
  world.file_system.add_file(world.path("missing.txt"), "");
  world.give(GOTO_BOOKMARK_4);
  EXPECT_EQ(world.message(), "could not open bookmarked file");
  EXPECT_EQ(world.status_line.status_message.color, world.colors.error);
}

TEST(Workspace, InsertAndCaseSwitchInEveryOpenFileButNotInOneOpenedLater) {
  WORLD world;
  world.open_all({"first", "second"});
  world.give(TOGGLE_INSERT);
  for (const auto& file : world.file_list.buffers) EXPECT_FALSE(file->insert_mode);
  world.open_all({"third"});
  EXPECT_TRUE(world.current().insert_mode);
}

TEST(Workspace, EditFileOpensTheNamedFileOrSaysWhyNot) {
  WORLD world;
  world.open_all({"first"});
  world.write("second", "2\n");
  world.type({world.path("second"), "Enter"});
  COMMAND edit = key_command(EDIT_FILE);
  record_command(world.workspace, edit);
  EXPECT_EQ(world.current_name(), world.path("second"));
  EXPECT_EQ(edit.text1, world.path("second")) << "the answer is kept for a recording";
  EXPECT_EQ(world.status_request, STATUS_PATH);

  world.type({"Backspace", "Enter"});  // the newest answer is offered selected
  world.give(EDIT_FILE);
  EXPECT_EQ(world.message(), "cancelled");
  world.type({"Escape"});
  world.give(EDIT_FILE);
  EXPECT_EQ(world.message(), "cancelled");

  world.file_system.add_directory(world.path("folder"));
  world.type({world.path("folder"), "Enter"});
  world.give(EDIT_FILE);
  EXPECT_EQ(world.message(), "could not open file");

  // A name not yet on disk, in a folder that is, is the new file asked for.
  world.status_request = STATUS_NOTHING;
  world.type({"Backspace", world.path("brand-new.txt"), "Enter"});
  world.give(EDIT_FILE);
  EXPECT_EQ(world.current_name(), world.path("brand-new.txt"));
  EXPECT_EQ(world.status_request, STATUS_PATH);
}

TEST(Workspace, TheShellRunsInTheFileFolderWithTheConsoleHandedToIt) {
  WORLD world;
  world.file_system.add_directory(world.path("sub"));
  world.write("sub/inner", "text\n");
  world.open("sub/inner");
  const std::string before = world.file_system.current_directory();
  std::string during;
  world.give(SHELL);
  EXPECT_EQ(world.processes.shells, 1);
  EXPECT_EQ(world.console.suspend_count(), 1);
  EXPECT_FALSE(world.console.suspended());
  EXPECT_EQ(world.console.written_text(), "type \"exit\" to return to tazel\n\n");
  EXPECT_EQ(world.file_system.current_directory(), before);
  EXPECT_TRUE(world.console.row_text(0).starts_with("text")) << "the file is drawn again";

  world.processes.can_run = false;
  world.give(SHELL);
  EXPECT_EQ(world.message(), "could not run the shell");
}

TEST(Workspace, AfterTheShellAFileChangedInItIsToldInsteadOfThePath) {
  WORLD world;
  world.write("a.txt", "one\n");
  world.open("a.txt");
  world.give(SHELL);
  EXPECT_EQ(world.status_request, STATUS_PATH);
  world.status_request = STATUS_NOTHING;
  world.processes.in_shell = [&world] { world.write("a.txt", "edited in the shell\n"); };
  world.give(SHELL);
  EXPECT_EQ(world.message(), "file changed on disk");
  EXPECT_EQ(world.status_request, STATUS_NOTHING);
}

TEST(Macros, TwoLettersAndEnterPlayBackAndGoWithOneUndo) {
  WORLD world;
  world.open_all({"file"});
  world.give(RECORD_MACRO);
  EXPECT_EQ(world.message(), "defining keystroke macro");
  world.give_text("ab");
  world.give(ENTER);
  world.give(RECORD_MACRO);
  EXPECT_EQ(world.message(), "keystroke macro defined");
  world.give(PLAY_MACRO);
  EXPECT_EQ(world.message(), "playback successful");
  EXPECT_EQ(std::string(world.current().rows[0]), "ab\n");
  EXPECT_EQ(std::string(world.current().rows[1]), "ab\n");
  world.give(UNDO_CHANGE);
  EXPECT_EQ(std::string(world.current().rows[1]), "file text\n");
}

TEST(Macros, ARecordedFileNameReplaysWithoutItsPrompt) {
  WORLD world;
  world.open_all({"first"});
  world.write("second", "2\n");
  world.give(RECORD_MACRO);
  world.type({world.path("second"), "Enter"});
  world.give(EDIT_FILE);
  world.give(RECORD_MACRO);
  world.give(PREVIOUS_FILE);
  world.histories.file_history.clear();
  world.give(PLAY_MACRO);
  EXPECT_EQ(world.current_name(), world.path("second"));
  EXPECT_EQ(world.console.pending_events(), 0u);
}

TEST(Macros, ARecordedSearchReplaysItsPatternWhateverTheHistoryHoldsNow) {
  WORLD world;
  world.write("file", "one two one two\n");
  world.open("file");
  world.give(RECORD_MACRO);
  world.give(SEARCH, 0, "two");
  world.give(RECORD_MACRO);
  world.give(START_OF_FILE);
  world.histories.search_history = {"one"};
  world.give(PLAY_MACRO);
  EXPECT_EQ(world.current().cursor, (CORD{0, 4}));
  EXPECT_EQ(world.console.pending_events(), 0u) << "no prompt was asked";
}

TEST(Macros, AReplaceAnsweredYesThenNoReplaysWithoutTheQuestion) {
  WORLD world;
  world.write("file", "aa aa aa\n");
  world.open("file");
  world.give(RECORD_MACRO);
  world.type({"y"});
  COMMAND first{REPLACE, 0, "aa", "b"};
  record_command(world.workspace, first);
  world.type({"n"});
  COMMAND second{REPLACE, 0, "aa", "b"};
  record_command(world.workspace, second);
  world.give(RECORD_MACRO);
  EXPECT_EQ(std::string(world.current().rows[0]), "b aa aa\n");
  world.give(PLAY_MACRO);
  EXPECT_EQ(std::string(world.current().rows[0]), "b aa b\n") << "y on the third, n on none";
  EXPECT_EQ(world.console.pending_events(), 0u);
}

TEST(Macros, UndoWhileRecordingTakesTheLastStepBack) {
  WORLD world;
  world.open_all({"file"});
  world.give(RECORD_MACRO);
  world.give_text("xy");
  world.give(UNDO_CHANGE);
  world.give(RECORD_MACRO);
  ASSERT_EQ(world.workspace.macro.size(), 1u);
  EXPECT_EQ(world.workspace.macro[0].ch, 'x');
}

TEST(Macros, TheStateTableOfRecordAndPlay) {
  WORLD world;
  world.open_all({"file"});
  world.give(PLAY_MACRO);
  EXPECT_EQ(world.message(), "nothing to play back");
  world.give(RECORD_MACRO);
  world.give_text("a");
  world.give(PLAY_MACRO);
  EXPECT_EQ(world.message(), "cannot play macro while recording it");
  EXPECT_TRUE(world.workspace.recording);
  world.give(RECORD_MACRO);
  world.type({"n"});
  world.give(RECORD_MACRO);
  EXPECT_FALSE(world.workspace.recording) << "n keeps the old macro";
  ASSERT_EQ(world.workspace.macro.size(), 1u);
  world.type({"y"});
  world.give(RECORD_MACRO);
  EXPECT_TRUE(world.workspace.recording);
  EXPECT_TRUE(world.workspace.macro.empty());
}

// The first row and the Shift selection as the user sees them.
std::string seen(const EBUF& file) {
  std::string shown(file.rows[0]);
  if (file.mark_mode != SHIFT_MARK) return shown + " unselected";
  return shown + " selected " + std::to_string(file.cursor.col) + "-" +
         std::to_string(file.anchor.col);
}

TEST(Macros, OneUndoTakesBackAPlaybackWithTheSelectionItsLastStepLeft) {
  struct CASE {
    std::string_view what;
    std::string_view text;
    std::vector<COMMAND> steps;
    // After the playback, then after one and two undos.
    std::string_view played;
    std::string_view undone_once;
    std::string_view undone_twice;
  };
  const CASE cases[] = {
      {"ending in a Shift selection",
       "abc def\n",
       {key_command(INSERT_CHAR, 'x'), key_command(SHIFT_RIGHT), key_command(SHIFT_RIGHT)},
       "xabxc def\n selected 6-4",
       "xabc def\n unselected",
       // The end of the recording dropped the selection it had made.
       "xabc def\n selected 3-1"},
      {"ending in a search",
       "one two one two\n",
       {key_command(INSERT_CHAR, '-'), COMMAND{SEARCH, 0, "two"}},
       "-one -two one two\n selected 6-9",
       "-one two one two\n unselected",
       "-one two one two\n selected 5-8"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    WORLD world;
    world.write("file", c.text);
    world.open("file");
    world.give(RECORD_MACRO);
    for (COMMAND step : c.steps) record_command(world.workspace, step);
    world.give(RECORD_MACRO);
    world.give(PLAY_MACRO);
    EXPECT_EQ(seen(world.current()), c.played);
    world.give(UNDO_CHANGE);
    EXPECT_EQ(seen(world.current()), c.undone_once);
    world.give(UNDO_CHANGE);
    EXPECT_EQ(seen(world.current()), c.undone_twice);
  }
}

TEST(Macros, PlaybackOpensAnUndoGroupInEveryFile) {
  WORLD world;
  world.open_all({"first", "second", "third"});
  for (const auto& file : world.file_list.buffers) {
    COMMAND typed = key_command(INSERT_CHAR, 'q');
    file->handle(typed, UNDO_MERGE::OWN_GROUP);
  }
  world.give(RECORD_MACRO);
  world.give_text("z");
  world.give(RECORD_MACRO);
  world.give(PLAY_MACRO);
  for (std::size_t i : {0u, 1u}) {
    const EBUF& untouched = *world.file_list.buffers[i];
    EXPECT_TRUE(untouched.undo_stack.back().empty()) << "a group of its own, still empty";
    EXPECT_EQ(untouched.undo_stack.size(), 2u);
  }
  EXPECT_EQ(std::string(world.current().rows[0]), "qzzthird text\n");
  world.give(UNDO_CHANGE);
  EXPECT_EQ(std::string(world.current().rows[0]), "qzthird text\n") << "the playback goes";
}

}  // namespace
}  // namespace tazel
