#include "files/ebuf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boxes/edit_box.h"
#include "support/test_world.h"

namespace tazel {
namespace {

struct TITLE_CASE {
  std::string name;
  int changes;
  bool is_new;
  std::string short_title;
  std::string full_title;
};

void check_titles(FILE_CONTEXT& files, const std::vector<TITLE_CASE>& cases) {
  for (const TITLE_CASE& c : cases) {
    SCOPED_TRACE(c.name);
    EBUF buffer(files, c.name);
    buffer.changes = c.changes;
    buffer.is_new = c.is_new;
    EXPECT_EQ(file_title(buffer, TITLE_NAME::FILE_PART), c.short_title);
    EXPECT_EQ(file_title(buffer, TITLE_NAME::WHOLE_PATH), c.full_title);
  }
}

TEST(FILE_TITLE, ShowsTheNameTheChangeAndWhetherTheFileIsNew) {
  TEST_WORLD world(25, 80, WINDOWS_SYNTAX, "C:\\Work");
  check_titles(world.file_context,
               {
                   {"c:\\Work\\a.c", 0, false, "a.c", "c:\\Work\\a.c"},
                   {"c:\\Work\\a.c", 2, false, "a.c*", "c:\\Work\\a.c*"},
                   {"c:\\Work\\a.c", 0, true, "a.c (new)", "c:\\Work\\a.c (new)"},
                   {"c:\\Work\\a.c", 1, true, "a.c* (new)", "c:\\Work\\a.c* (new)"},
                   {"", 0, true, "new file", "new file"},
                   {"", 3, true, "new file*", "new file*"},
                   {"c:\\Work", 0, true, "new file", "new file"},
                   {"c:\\Users\\u\\My Documents\\x\\My Documents\\b.txt", 0, false, "b.txt",
                    "x\\My Documents\\b.txt"},
                   {"c:\\My Documents", 0, false, "My Documents", "c:\\My Documents"},
                   {"c:\\u\\My Documents\\", 0, false, "new file", "new file"},
               });
}

TEST(FILE_TITLE, CutsMyDocumentsWithThePosixSeparator) {
  TEST_WORLD world(25, 80, POSIX_SYNTAX, "/home/u");
  check_titles(world.file_context,
               {
                   {"/home/u/My Documents/a/b.txt", 0, false, "b.txt", "a/b.txt"},
                   {"/home/u/My Documents\\b.txt", 0, false, "My Documents\\b.txt",
                    "/home/u/My Documents\\b.txt"},
               });
}

TEST(LOCATION_TEXT, ShowsTheLineInFourColumnsAndTheColumn) {
  EXPECT_EQ(location_text(0, 0), " line: 1    col: 1");
  EXPECT_EQ(location_text(11, 4), " line: 12   col: 5");
  EXPECT_EQ(location_text(12344, 99999999), " line: 12345 col: 100000000");
}

TEST(EBUF, PlacingTheCursorShowsItsLocation) {
  TEST_WORLD world;
  world.write("a.txt", "abc\ndef\n");
  EBUF& buffer = world.open("a.txt");
  buffer.resize(25, 80);
  run(buffer, DOWN);
  run(buffer, RIGHT);
  EXPECT_EQ(world.status_line.status_location.text, location_text(1, 1));
  EXPECT_EQ(world.bottom_row().substr(55), " line: 2    col: 2       ");
  EXPECT_EQ((CURSOR_STATE{1, 1, 25}), world.console.cursor());
}

TEST(EBUF, ResizeTakesTheColoursFromTheConsoleAndRedrawsTheCurrentFile) {
  TEST_WORLD world(10, 40);
  world.write("a.txt", "first row\n");
  world.write("b.txt", "other\n");
  EBUF& a = world.open("a.txt");
  EBUF& b = world.open("b.txt");
  world.file_list.set_current(0);
  world.screen.screen_attr = 0x70;
  world.screen.screen_rows = 12;
  world.screen.screen_cols = 50;
  world.console.resize_window(12, 50);
  world.screen.resize_all();

  EXPECT_EQ(world.colors.text, 0x70u);
  EXPECT_EQ(world.colors.message, 0x7Eu);
  for (EBUF* buffer : {&a, &b}) {
    EXPECT_EQ(buffer->height, 11);
    EXPECT_EQ(buffer->width, 50);
    EXPECT_EQ(buffer->text_color, 0x70u);
    EXPECT_EQ(buffer->mark_color, mark_color_for(0x70));
  }
  // b is resized after a: had it drawn too, its text would stand at the top.
  EXPECT_EQ(world.console.row_text(0), "first row" + std::string(41, ' '))
      << "only the current file is drawn";
  EXPECT_EQ(world.console.cell(0, 0).attribute, 0x70);
  EXPECT_EQ(world.status_line.status_message.width, 25);
  EXPECT_EQ(world.bottom_row().substr(25), " line: 1    col: 1       ");
}

TEST(EBUF, AClosedBufferLeavesTheRecentList) {
  TEST_WORLD world;
  world.write("a.txt", "a");
  world.write("b.txt", "b");
  world.file_list.show(world.open("a.txt"));
  EBUF& b = world.open("b.txt");
  world.file_list.show(b);
  world.file_list.close(0);
  EXPECT_EQ(world.file_list.recent, std::vector<EBUF*>{&b});
}

TEST(SAVE_BUFFER, WritesTheRowsAndEndsTheUndoHistory) {
  TEST_WORLD world;
  world.write("a.txt", "one\r\ntwo\nthree\x1A");
  EBUF& buffer = world.open("new.txt");
  EXPECT_TRUE(buffer.is_new);
  buffer.name = world.path("a.txt");
  type_text(buffer, "x");
  ASSERT_FALSE(buffer.undo_stack.empty());

  world.type({"y"});  // the new name belongs to a file the buffer has not seen
  EXPECT_TRUE(save_buffer(world.file_list, buffer));
  EXPECT_EQ(world.read("a.txt"), "x");
  EXPECT_EQ(buffer.changes, 0);
  EXPECT_FALSE(buffer.is_new);
  EXPECT_TRUE(buffer.undo_stack.empty());
  EXPECT_EQ(world.message(), "save successful");
  EXPECT_EQ(world.status_line.status_message.color, world.colors.message);
  EXPECT_EQ(file_title(buffer, TITLE_NAME::FILE_PART), "a.txt");
}

TEST(SAVE_BUFFER, AFailedSaveKeepsTheBufferChanged) {
  TEST_WORLD world;
  world.write("a.txt", "a\n");
  EBUF& buffer = world.open("a.txt");
  type_text(buffer, "x");
  world.file_system.unwritable.insert(buffer.name);
  EXPECT_FALSE(save_buffer(world.file_list, buffer));
  EXPECT_EQ(world.message(), "save failed");
  EXPECT_EQ(world.status_line.status_message.color, world.colors.error);
  EXPECT_EQ(buffer.changes, 1);
  EXPECT_FALSE(buffer.undo_stack.empty());
  EXPECT_EQ(world.read("a.txt"), "a\n");
}

// A file written where it lies (one of several hard links): no room fails before it is touched;
// a write failing later leaves it incomplete, and the message says so.
TEST(SAVE_BUFFER, AFailedSaveInPlaceSaysWhetherTheFileOnDiskIsIncomplete) {
  TEST_WORLD world;
  world.write("a.txt", std::string(5000, 'a'));
  EBUF& buffer = world.open("a.txt");
  type_text(buffer, "xxx");
  world.file_system.written_in_place.insert(buffer.name);
  world.file_system.failing_reserve = true;
  EXPECT_FALSE(save_buffer(world.file_list, buffer));
  EXPECT_EQ(world.message(), "save failed");
  EXPECT_EQ(world.read("a.txt"), std::string(5000, 'a'));

  world.file_system.failing_reserve = false;
  world.file_system.failing_write = 1;
  EXPECT_FALSE(save_buffer(world.file_list, buffer));
  EXPECT_EQ(world.message(), "save failed, the file on disk is incomplete");
  EXPECT_EQ(world.status_line.status_message.color, world.colors.error);
  EXPECT_EQ(buffer.changes, 3);

  // The half-written file is the editor's own: the next save asks nothing.
  world.file_system.failing_write.reset();
  EXPECT_TRUE(save_buffer(world.file_list, buffer));
  EXPECT_EQ(world.read("a.txt"), "xxx" + std::string(5000, 'a'));
}

TEST(SAVE_BUFFER, AFileReadInPartIsSavedOnlyUnderAnotherName) {
  TEST_WORLD world;
  world.write("a.txt", "the part that was read\n");
  EBUF& buffer = world.open("a.txt");
  buffer.unread_file = buffer.name;
  type_text(buffer, "x");

  EXPECT_FALSE(save_with_progress(world.file_list, buffer));
  EXPECT_EQ(world.message(), "file was not read in full, save it under another name");
  EXPECT_EQ(world.status_line.status_message.color, world.colors.error);
  EXPECT_EQ(world.read("a.txt"), "the part that was read\n");

  world.type({"Enter"});
  EXPECT_TRUE(change_output_name(world.file_list, buffer)) << "the same name again";
  EXPECT_FALSE(save_buffer(world.file_list, buffer));

  world.type({"b.txt", "Enter"});
  EXPECT_TRUE(change_output_name(world.file_list, buffer));
  EXPECT_TRUE(save_buffer(world.file_list, buffer));
  EXPECT_EQ(world.read("b.txt"), "xthe part that was read\n");
  EXPECT_EQ(world.read("a.txt"), "the part that was read\n");

  // Named back, the file on disk is still more than the rows hold.
  world.type({world.path("a.txt"), "Enter"});
  EXPECT_TRUE(change_output_name(world.file_list, buffer));
  EXPECT_FALSE(save_buffer(world.file_list, buffer));
  EXPECT_EQ(world.read("a.txt"), "the part that was read\n");
}

TEST(EBUF, AFileThatOpensButCannotBeReadToItsEndIsReportedAndKeptFromSaving) {
  TEST_WORLD world;
  world.write("a.txt", "on a bad disk\n");
  world.file_system.fault_reads(world.path("a.txt"), 3, READ_FAULT::FAILS);
  EXPECT_FALSE(open_file(world.file_list, world.path("a.txt")));
  EBUF& buffer = world.current();
  EXPECT_EQ(buffer.unread_file, buffer.name);
  EXPECT_FALSE(buffer.is_new);
  EXPECT_EQ(world.message(), "file could not be read to its end");
  EXPECT_EQ(world.status_line.status_message.color, world.colors.error);
  type_text(buffer, "x");
  EXPECT_FALSE(save_buffer(world.file_list, buffer));
  EXPECT_EQ(world.read("a.txt"), "on a bad disk\n");
}

// A missing name is a new file to make; a name that is there but gave nothing to edit (here a
// folder; likewise no permission, a pipe, or no memory left) must not be saved over.
TEST(EBUF, ANameThatIsThereButCouldNotBeOpenedIsKeptFromSaving) {
  TEST_WORLD world;
  world.file_system.add_directory(world.path("folder"));
  EXPECT_FALSE(open_file(world.file_list, world.path("folder")));
  EBUF& folder = world.current();
  EXPECT_TRUE(folder.is_new);
  EXPECT_EQ(folder.unread_file, folder.name);
  type_text(folder, "x");
  EXPECT_FALSE(save_buffer(world.file_list, folder));
  EXPECT_EQ(world.message(), "file was not read in full, save it under another name");
  EXPECT_TRUE(world.file_system.is_directory(world.path("folder")));

  EXPECT_FALSE(open_file(world.file_list, world.path("missing.txt")));
  EBUF& missing = world.current();
  EXPECT_TRUE(missing.is_new);
  EXPECT_EQ(missing.unread_file, "");
  type_text(missing, "x");
  EXPECT_TRUE(save_buffer(world.file_list, missing));
}

TEST(SAVE_WITH_PROGRESS, ShowsSavingAndPutsTheCursorBack) {
  TEST_WORLD world;
  world.write("a.txt", "a\n");
  EBUF& buffer = world.open("a.txt");
  buffer.resize(25, 80);
  type_text(buffer, "x");
  const CURSOR_STATE before = world.console.cursor();
  std::string shown;
  world.file_system.on_commit = [&] { shown = world.bottom_row(); };
  EXPECT_TRUE(save_with_progress(world.file_list, buffer));
  EXPECT_EQ(shown.substr(0, 9), "saving...");
  EXPECT_EQ(world.console.cursor(), before);
}

}  // namespace
}  // namespace tazel
