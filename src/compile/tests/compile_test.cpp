// The compiler commands through record_command, as the main loop gives them, on a whole editor
// held in memory whose command processor plays a compiler printing fixed output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/compile_box.h"
#include "compile/compiler.h"
#include "support/test_world.h"

namespace tazel {
namespace {

struct WORLD : TEST_WORLD {
  WORLD() : TEST_WORLD(12, 60) {}

  void give(ACTION action, std::string_view text1 = CANCELLED) {
    COMMAND command{action, 0, std::string(text1)};
    record_command(workspace, command);
  }
  // A name inside the test's folder, through folders.
  std::string in(std::initializer_list<std::string_view> parts) const {
    std::string name = dir;
    for (std::string_view part : parts) name.append(1, file_system.syntax().separator).append(part);
    return name;
  }
  EBUF& open_path(const std::string& name) {
    open_file(file_list, name);
    return current();
  }
  COMPILE* box() const { return workspace.compile_box.get(); }
  // The temporary files of compiler output still in the folder they are made in.
  std::vector<std::string> temp_files() { return file_system.list_directory(path("tazel*")); }
  bool says(std::string_view text, bool is_error) const {
    return message() == text &&
           status_line.status_message.color == (is_error ? colors.error : colors.message);
  }
};

std::string rows(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "row " + std::to_string(i) + " of the file\n";
  return text;
}

TEST(CompilerHistory, EveryCommandOnceInByteOrderWithTheFileOwnFirst) {
  const COMPILERS compilers = {
      {"asm", "nasm -f elf"}, {"c", "gcc -c"}, {"cpp", "g++ -c"}, {"h", "gcc -c"}, {"txt", ""}};
  EXPECT_EQ(compiler_history(compilers, "cpp"), (HISTORY{"g++ -c", "gcc -c", "nasm -f elf"}));
  EXPECT_EQ(compiler_history(compilers, "c"), (HISTORY{"gcc -c", "g++ -c", "nasm -f elf"}));
  EXPECT_EQ(compiler_history(compilers, "asm"), (HISTORY{"nasm -f elf", "g++ -c", "gcc -c"}));
  EXPECT_EQ(compiler_history(compilers, "inc"), (HISTORY{"g++ -c", "gcc -c", "nasm -f elf"}));
  EXPECT_EQ(compiler_history(compilers, "txt"), (HISTORY{"g++ -c", "gcc -c", "nasm -f elf"}));
  EXPECT_EQ(compiler_history({}, "c"), HISTORY{});
}

TEST(CompilerCommand, TheAnswerIsStoredForTheCurrentFileExtension) {
  WORLD world;
  world.write("Main.CPP", "int main;\n");
  world.open("Main.CPP");
  world.type({"Enter"});
  world.give(COMPILER_COMMAND);
  ASSERT_TRUE(world.workspace.compilers.contains("cpp"));
  EXPECT_EQ(world.workspace.compilers.at("cpp"), "");
  world.type({"g++ -c", "Enter"});
  world.give(COMPILER_COMMAND);
  EXPECT_EQ(world.workspace.compilers.at("cpp"), "g++ -c");
  world.type({"Escape"});
  world.give(COMPILER_COMMAND);
  EXPECT_EQ(world.workspace.compilers.at("cpp"), "g++ -c");
  EXPECT_EQ(world.message(), "cancelled");
  world.write("Makefile", "all:\n");
  world.open("Makefile");
  world.type({"make", "Enter"});
  world.give(COMPILER_COMMAND);
  EXPECT_EQ(world.workspace.compilers, (COMPILERS{{"", "make"}, {"cpp", "g++ -c"}}));
}

TEST(CompilerCommand, TheAnswerGoesIntoTheCommandAndAReplayUsesItWithoutAsking) {
  WORLD world;
  world.write("a.c", "x\n");
  world.open("a.c");
  world.workspace.recording = true;
  world.type({"cc -O2", "Enter"});
  world.give(COMPILER_COMMAND);
  ASSERT_EQ(world.workspace.macro.size(), 1u);
  EXPECT_EQ(world.workspace.macro[0].text1, "cc -O2");
  world.workspace.recording = false;
  world.workspace.compilers.clear();
  world.give(PLAY_MACRO);
  EXPECT_EQ(world.workspace.compilers, (COMPILERS{{"c", "cc -O2"}}));
}

TEST(CompilerCommand, TheOtherExtensionsCommandsAreOfferedButNotSet) {
  WORLD world;
  world.workspace.compilers["asm"] = "nasm -f elf";
  world.write("x.inc", "x\n");
  world.open("x.inc");
  std::string shown;
  world.when_keys_run_out([&] { shown = world.bottom_row(); }, {"Escape"});
  world.give(COMPILER_COMMAND);
  EXPECT_TRUE(shown.starts_with("compiler: nasm -f elf")) << shown;
  EXPECT_FALSE(world.workspace.compilers.contains("inc"));
}

TEST(CompileFile, SavesAndRunsTheCommandOnTheBareNameInTheFileFolder) {
  WORLD world;
  world.file_system.add_file(world.in({"src", "a.c"}), "int a;\n");
  world.workspace.compilers["c"] = "cc -Wall";
  EBUF& file = world.open_path(world.in({"src", "a.c"}));
  type_text(file, "x");
  std::string folder_while_running;
  std::string file_while_running;
  world.processes.on_run = [&](const REDIRECTIONS&) {
    folder_while_running = world.file_system.current_directory();
    file_while_running = world.file_system.contents(world.in({"src", "a.c"})).value_or("");
  };
  world.give(COMPILE_FILE);
  ASSERT_EQ(world.processes.commands.size(), 1u);
  const std::string temp = "'" + world.path("tazel1") + "'";
  EXPECT_EQ(world.processes.commands[0], "cc -Wall 'a.c' <'/dev/null' >" + temp + " 2>&1");
  EXPECT_EQ(folder_while_running, world.in({"src"}));
  EXPECT_EQ(file_while_running, "xint a;\n");
  EXPECT_EQ(world.file_system.current_directory(), world.dir);
  EXPECT_TRUE(world.says("no errors", false));
  EXPECT_NE(world.box(), nullptr);
}

TEST(CompileFile, TheFileExtensionChoosesTheCommand) {
  struct CASE {
    std::string file;
    std::string command;
  };
  for (const CASE& c :
       std::vector<CASE>{{"Main.CPP", "cpp"}, {"Makefile", "empty"}, {"notes.tar.GZ", "gz"}}) {
    WORLD world;
    world.workspace.compilers = {{"", "empty"}, {"cpp", "cpp"}, {"gz", "gz"}};
    world.write(c.file, "x\n");
    world.open(c.file);
    world.give(COMPILE_FILE);
    ASSERT_EQ(world.processes.commands.size(), 1u) << c.file;
    EXPECT_TRUE(world.processes.commands[0].starts_with(c.command + " '" + c.file + "' "))
        << world.processes.commands[0];
  }
}

// A failed compile deletes the box of the last one, and its own, with their temporary files.
TEST(CompileFile, AFailedCompileLeavesNoCompileBoxAndNoTemporaryFile) {
  struct CASE {
    std::string name;
    std::function<void(WORLD&)> arrange;
    std::string message;
    bool is_error;
  };
  const std::vector<CASE> cases = {
      {"no command", [](WORLD& w) { w.workspace.compilers.clear(); },
       "press ctrl-f10 to set a compiler command line", false},
      {"empty command", [](WORLD& w) { w.workspace.compilers["c"] = ""; },
       "press ctrl-f10 to set a compiler command line", false},
      {"no command processor", [](WORLD& w) { w.processes.can_run = false; },
       "could not run compiler", true},
      {"no output file",
       [](WORLD& w) {
         w.processes.on_run = [&w](const REDIRECTIONS& r) { w.file_system.delete_file(*r.output); };
       },
       "could not access temp file", true},
      {"no temporary file", [](WORLD& w) { w.file_system.can_make_temp_files = false; },
       "could not access temp file", true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    WORLD world;
    world.write("a.c", "int a;\n");
    world.open("a.c");
    world.workspace.compilers["c"] = "cc";
    world.give(COMPILE_FILE);
    ASSERT_NE(world.box(), nullptr);
    c.arrange(world);
    world.give(COMPILE_FILE);
    EXPECT_EQ(world.box(), nullptr);
    EXPECT_TRUE(world.says(c.message, c.is_error)) << world.message();
    EXPECT_EQ(world.temp_files(), std::vector<std::string>{});
    EXPECT_EQ(world.file_system.current_directory(), world.dir);
    world.give(NEXT_ERROR);
    EXPECT_TRUE(world.says("press alt-f10 to compile", false));
  }
}

TEST(CompileFile, AFileWhoseFolderIsGoneIsNotCompiledElsewhere) {
  WORLD world;
  world.file_system.add_directory(world.path("sub"));
  world.write("a.c", "the other a.c\n");
  world.file_system.add_file(world.in({"sub", "a.c"}), "int a;\n");
  world.open_path(world.in({"sub", "a.c"}));
  world.workspace.compilers["c"] = "cc";
  world.file_system.remove_tree(world.path("sub"));
  world.give(COMPILE_FILE);
  EXPECT_TRUE(world.processes.commands.empty()) << "a.c here is another file";
  EXPECT_TRUE(world.says("could not run compiler", true));
  EXPECT_EQ(world.box(), nullptr);
}

TEST(CompileFile, AFileThatCannotBeSavedStopsTheCompile) {
  WORLD world;
  world.write("a.c", "int a;\n");
  EBUF& file = world.open("a.c");
  world.workspace.compilers["c"] = "cc";
  world.give(COMPILE_FILE);
  type_text(file, "x");
  world.file_system.unwritable.insert(world.path("a.c"));
  world.give(COMPILE_FILE);
  EXPECT_EQ(world.processes.commands.size(), 1u);
  EXPECT_EQ(world.box(), nullptr);
  EXPECT_EQ(world.temp_files(), std::vector<std::string>{});
  EXPECT_EQ(file.changes, 1);
}

TEST(CompileFile, AnUnnamedFileNamedForTheCompileSaysWhyNothingCompiled) {
  WORLD world;
  world.file_list.append(std::make_unique<EBUF>(world.file_context, ""));
  type_text(world.current(), "text");
  world.type({world.path("notes.txt"), "Enter"});
  world.give(COMPILE_FILE);
  EXPECT_EQ(world.read("notes.txt"), "text");
  EXPECT_TRUE(world.says("press ctrl-f10 to set a compiler command line", false));
  EXPECT_EQ(world.status_request, STATUS_NOTHING) << "the path would replace the message";
}

TEST(CompileFile, EachCompileReplacesTheBoxAndItsTemporaryFile) {
  WORLD world;
  world.write("a.c", "int a;\n");
  world.open("a.c");
  world.workspace.compilers["c"] = "cc";
  world.compiler_prints("a.c(1) : error\n");
  world.give(COMPILE_FILE);
  EXPECT_EQ(world.temp_files(), std::vector<std::string>{"tazel1"});
  world.give(COMPILE_FILE);
  EXPECT_EQ(world.temp_files(), std::vector<std::string>{"tazel2"});
  world.workspace.compile_box.reset();
  EXPECT_EQ(world.temp_files(), std::vector<std::string>{});
}

TEST(NextError, StepsFromErrorToErrorAndThenSaysThereAreNoMore) {
  WORLD world;
  world.write("a.c", rows(6));
  world.open("a.c");
  world.workspace.compilers["c"] = "cc";
  world.compiler_prints("a.c\r\na.c(2) : error one\r\n\r\na.c(4,3) : error two\r\n");
  world.give(COMPILE_FILE);
  EXPECT_EQ(world.current().cursor, (CORD{1, 0}));
  EXPECT_TRUE(world.says("error one", true));
  world.give(NEXT_ERROR);
  EXPECT_EQ(world.current().cursor, (CORD{3, 2}));
  EXPECT_TRUE(world.says("error two", true));
  world.give(NEXT_ERROR);
  EXPECT_TRUE(world.says("no more errors", false));
  world.give(NEXT_ERROR);
  EXPECT_TRUE(world.says("no more errors", false));
}

TEST(CompileFile, AFileTheCompilerRewroteIsSaidToHaveChanged) {
  WORLD world;
  world.write("a.c", rows(6));
  world.open("a.c");
  world.workspace.compilers["c"] = "cc";
  world.processes.on_run = [&](const REDIRECTIONS& redirections) {
    world.file_system.add_file(*redirections.output, "a.c(2) : error one\r\n");
    world.file_system.add_file(world.path("a.c"), "rewritten by the compiler\n");
  };
  world.give(COMPILE_FILE);
  EXPECT_EQ(world.current().cursor, (CORD{1, 0})) << "at the first error";
  EXPECT_TRUE(world.says("file changed on disk", true));
}

TEST(NextError, OutputOfNothingButNoiseHasNoErrors) {
  for (const std::string output :
       {"", "Microsoft (R) Compiler\r\nCopyright (C)\r\n\r\na.c\r\n", "a.c"}) {
    WORLD world;
    world.write("a.c", rows(3));
    world.open("a.c");
    world.workspace.compilers["c"] = "cc";
    world.compiler_prints(output);
    world.give(COMPILE_FILE);
    EXPECT_TRUE(world.says("no errors", false)) << output;
    world.give(NEXT_ERROR);
    EXPECT_TRUE(world.says("no errors", false)) << output;
  }
}

TEST(NextError, TheErrorLineIsCentredWithTheRestOfItSelected) {
  WORLD world;
  world.write("a.c", rows(100));
  EBUF& file = world.open("a.c");
  world.workspace.compilers["c"] = "cc";
  world.compiler_prints("a.c:50:3: error: here\n");
  world.give(COMPILE_FILE);
  EXPECT_EQ(file.cursor, (CORD{49, 2}));
  EXPECT_EQ(file.origin.row, 49 - file.height / 2);
  EXPECT_NE(file.mark_mode, NO_MARK);
  EXPECT_EQ(file.anchor, (CORD{49, file.row_length(49)}));
  EXPECT_TRUE(world.says("error: here", true));
}

TEST(NextError, ANameInTheOutputIsTakenInTheCompiledFileFolder) {
  WORLD world;
  world.file_system.add_file(world.in({"src", "main.c"}), "#include \"defs.h\"\n");
  world.file_system.add_file(world.in({"src", "defs.h"}), rows(5));
  world.open_path(world.in({"src", "main.c"}));
  world.workspace.compilers["c"] = "cc";
  world.compiler_prints("defs.h(3) : error in the header\n");
  world.give(COMPILE_FILE);
  EXPECT_EQ(world.current().name, world.in({"src", "defs.h"}));
  EXPECT_EQ(world.current().cursor, (CORD{2, 0}));
  EXPECT_EQ(world.file_list.size(), 2u);
  EXPECT_EQ(world.file_system.current_directory(), world.dir);
}

TEST(NextError, AFileThatCannotBeOpenedIsSaid) {
  WORLD world;
  world.write("a.c", rows(3));
  world.open("a.c");
  world.workspace.compilers["c"] = "cc";
  world.compiler_prints("gone.h(1) : error\n");
  world.give(COMPILE_FILE);
  EXPECT_TRUE(world.says("could not open file containing an error", true));
  EXPECT_EQ(world.file_system.current_directory(), world.dir);
}

// What a compiler prints for a name is the name: one holding the text of an error form, or a
// CR (which cuts the output's rows but not the compiler's line), opens; one holding a line
// feed is cut in two by it, and its second half names no file.
TEST(NextError, ANameWithACrOrTheTextOfAnErrorFormOpensButOneWithALineFeedCannot) {
  const struct {
    std::string name;
    std::string error;
    bool opens;
  } cases[] = {
      {"a(2) b.c", "a(2) b.c:3:2: error: y\n", true},
      {"a  1  b.c", "a  1  b.c:3:2: error: y\n", true},
      {"m (line 1, file q) n.c", "m (line 1, file q) n.c:3:2: error: y\n", true},
      {"a\rb.c", "a\rb.c:3:2: error: y\n", true},
      {"x\r\ry.c", "x\r\ry.c:3:2: error: y\r\n", true},
      {"a\nb.c", "a\nb.c:3:2: error: y\n", false},
  };
  for (const auto& c : cases) {
    WORLD world;
    world.write("main.c", "int x;\n");
    world.write(c.name, rows(5));
    world.open("main.c");
    world.workspace.compilers["c"] = "cc";
    world.compiler_prints(c.error);
    world.give(COMPILE_FILE);
    if (c.opens) {
      EXPECT_EQ(world.current().name, world.path(c.name)) << c.name;
      EXPECT_EQ(world.current().cursor, (CORD{2, 1})) << c.name;
      EXPECT_TRUE(world.says("error: y", true)) << c.name;
    } else {
      EXPECT_TRUE(world.says("could not open file containing an error", true)) << c.name;
      for (const auto& file : world.file_list.buffers) EXPECT_NE(file->name, world.path(c.name));
    }
  }
}

TEST(NextError, WithoutACompileThereIsNothingToShow) {
  for (const ACTION action : {NEXT_ERROR, COMPILER_OUTPUT}) {
    WORLD world;
    world.give(action);
    EXPECT_TRUE(world.says("press alt-f10 to compile", false));
  }
}

TEST(CompileBox, OnlyAnErrorLineCanBePicked) {
  WORLD world;
  COMPILE box(world.prompts, world.file_system, world.path("a.c"));
  for (const char* row : {"linking\n", "a.c(2) : error\n", ""}) box.rows.append_row(row);
  COMMAND enter = key_command(ENTER);
  box.handle(enter, UNDO_MERGE::OWN_GROUP);
  EXPECT_FALSE(box.accepted);
  box.cursor.row = 1;
  box.handle(enter, UNDO_MERGE::OWN_GROUP);
  EXPECT_TRUE(box.accepted);
}

TEST(CompileBox, TheLastOutputLineIsAnItemToo) {
  WORLD world;
  for (const std::string output : {"one\ntwo", "one\ntwo\n"}) {
    COMPILE box(world.prompts, world.file_system, world.path("a.c"));
    world.file_system.add_file(box.name, output);
    ASSERT_TRUE(box.load_output());
    ASSERT_EQ(box.rows.size(), 3);
    EXPECT_EQ(box.rows[1], "two\n");
    EXPECT_EQ(box.rows[2], "");
  }
  COMPILE empty(world.prompts, world.file_system, world.path("a.c"));
  ASSERT_TRUE(empty.load_output());
  EXPECT_EQ(empty.rows.size(), 1);
}

TEST(FindError, ErrorsAndNoiseKeepTheOutputClean) {
  WORLD world;
  COMPILE box(world.prompts, world.file_system, world.path("a.c"));
  for (const char* row : {"a.c\r\n", "a.c(2) : e\r\n", "\r\n", "linking\r\n", ""}) {
    box.rows.append_row(row);
  }
  EXPECT_TRUE(find_error(box, 0).has_value());
  EXPECT_EQ(box.cursor.row, 1);
  EXPECT_TRUE(box.error_seen);
  EXPECT_TRUE(box.only_noise);
  box.rows.remove_row(3);
  EXPECT_FALSE(find_error(box, 2).has_value());
  EXPECT_TRUE(box.only_noise);
  box.rows.insert_row(3, "linking\r\n");
  EXPECT_FALSE(find_error(box, 2).has_value());
  EXPECT_FALSE(box.only_noise);
  EXPECT_EQ(box.cursor.row, 1);
}

}  // namespace
}  // namespace tazel
