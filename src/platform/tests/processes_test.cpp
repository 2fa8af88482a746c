#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "platform/fake/fake_processes.h"
#include "platform/tests/services_under_test.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#endif

namespace tazel::testing {
namespace {

namespace fs = std::filesystem;

// The second processes that the tests below start: they print or read as a compiler would.
constexpr const char* PRINTS_TO_BOTH = "Child.PrintsToOutputAndErrors";
constexpr const char* PRINTS_ERRORS_ONLY = "Child.PrintsToErrorsOnly";
constexpr const char* READS_INPUT = "Child.ReadsItsInputToTheEnd";

TEST(Child, PrintsToOutputAndErrors) {
  if (!in_child_role(PRINTS_TO_BOTH)) GTEST_SKIP() << "runs as the second process of another test";
  std::cout << "[to output]" << std::endl;
  std::cerr << "[to errors]" << std::endl;
}

TEST(Child, PrintsToErrorsOnly) {
  if (!in_child_role(PRINTS_ERRORS_ONLY))
    GTEST_SKIP() << "runs as the second process of another test";
  std::cerr << "[to errors]" << std::endl;
}

TEST(Child, ReadsItsInputToTheEnd) {
  if (!in_child_role(READS_INPUT)) GTEST_SKIP() << "runs as the second process of another test";
  std::size_t count = 0;
  while (std::getchar() != EOF) ++count;
  std::cerr << "[read " << count << " bytes]" << std::endl;
}

// Narrowed to its first processor, the process says it may use one; widened again, as many as
// before.
TEST(Processors, FollowTheProcessAffinity) {
  const std::unique_ptr<PROCESSES> processes = make_processes();
  const unsigned before = processes->usable_processors();
  ASSERT_GE(before, 1u);
#ifdef _WIN32
  DWORD_PTR mask = 0, system = 0;
  ASSERT_NE(GetProcessAffinityMask(GetCurrentProcess(), &mask, &system), 0);
  const DWORD_PTR first = mask & (~mask + 1);
  ASSERT_NE(SetProcessAffinityMask(GetCurrentProcess(), first), 0);
  EXPECT_EQ(processes->usable_processors(), 1u);
  ASSERT_NE(SetProcessAffinityMask(GetCurrentProcess(), mask), 0);
#else
  cpu_set_t mask;
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  cpu_set_t first;
  CPU_ZERO(&first);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &mask)) ++cpu;
  CPU_SET(cpu, &first);
  ASSERT_EQ(sched_setaffinity(0, sizeof first, &first), 0);
  EXPECT_EQ(processes->usable_processors(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
#endif
  EXPECT_EQ(processes->usable_processors(), before);
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Blocks freed between blocks still in use stay with the GNU allocator, resident, until it is
// asked to hand them back.
TEST(FreeMemory, GoesBackToTheSystemWhenAsked) {
  const auto resident = [] {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long pages = 0;
    statm >> size >> pages;
    return pages * sysconf(_SC_PAGESIZE);
  };
  constexpr int BLOCKS = 1024;
  constexpr std::size_t BLOCK = 64 << 10;
  std::vector<std::unique_ptr<char[]>> freed;
  std::vector<std::unique_ptr<char[]>> kept;
  for (int i = 0; i < BLOCKS; ++i) {
    freed.push_back(std::make_unique<char[]>(BLOCK));  // zeroed, so resident
    kept.push_back(std::make_unique<char[]>(16));
  }
  freed.clear();
  const long before = resident();
  make_processes()->give_back_free_memory();
  EXPECT_LT(resident(), before - static_cast<long>(BLOCKS * BLOCK / 2));
}
#endif

// Commands run in a scratch folder that is the current directory during the test.
class ProcessesTest : public ::testing::Test {
 protected:
  explicit ProcessesTest(std::unique_ptr<PROCESSES> processes = make_processes())
      : processes_(std::move(processes)), files_(make_file_system()) {
    old_directory_ = files_->current_directory();
    EXPECT_TRUE(files_->change_directory(scratch_.path().string()));
  }
  ~ProcessesTest() override { files_->change_directory(old_directory_); }
  std::string quoted(std::string_view name) const { return processes_->quote(name).value(); }

  SCRATCH_FOLDER scratch_;
  std::unique_ptr<PROCESSES> processes_;
  std::unique_ptr<FILE_SYSTEM> files_;
  std::string old_directory_;
};

// What every command processor keeps to, the fake too, which stands for the POSIX one.
using PROCESSES_MAKER = SERVICE_MAKER<PROCESSES>;

class ProcessesContract : public ProcessesTest,
                          public ::testing::WithParamInterface<PROCESSES_MAKER> {
 protected:
  ProcessesContract() : ProcessesTest(GetParam().make()) {}
  bool windows() const { return processes_->null_device() == "nul"; }
};

std::unique_ptr<PROCESSES> make_fake_processes() {
  return std::make_unique<FAKE_PROCESSES>();
}

INSTANTIATE_TEST_SUITE_P(EveryCommandProcessor, ProcessesContract,
                         ::testing::Values(PROCESSES_MAKER{"system", make_processes},
                                           PROCESSES_MAKER{"fake", make_fake_processes}),
                         SERVICE_NAME);

TEST_P(ProcessesContract, RedirectionsFollowTheCommandInTheirOrder) {
  const std::string in = quoted("in"), out = quoted("out"), err = quoted("err");
  struct CASE {
    REDIRECTIONS redirections;
    std::string line;
  };
  const std::vector<CASE> cases = {
      {{}, "cc x"},
      {{.output = "out", .input = "in", .errors = "out"}, "cc x <" + in + " >" + out + " 2>&1"},
      {{.output = "out", .errors = "err"}, "cc x >" + out + " 2>" + err},
      {{.errors = "err"}, "cc x 2>" + err},
      {{.input = "in"}, "cc x <" + in},
  };
  for (const CASE& c : cases) {
    EXPECT_EQ(redirected_command(*processes_, "cc x", c.redirections), c.line);
  }
}

TEST_P(ProcessesContract, QuotingOfThisSystem) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases =
      windows() ? std::vector<std::pair<std::string, std::optional<std::string>>>{
                    {"a.c", "\"a.c\""},
                    {"C:\\my files\\a&b;c.c", "\"C:\\my files\\a&b;c.c\""},
                    {"wow! (2)^.c", "\"wow! (2)^.c\""},
                    {"100%.c", std::nullopt},
                    {"C:\\folder\\", "\"C:\\folder\\\\\""},
                    {"say \"hi\"", std::nullopt},
                    {"line\nfeed", std::nullopt},
                }
              : std::vector<std::pair<std::string, std::optional<std::string>>>{
                    {"a.c", "'a.c'"},
                    {"it's", "'it'\\''s'"},
                    {"-rf", "'./-rf'"},
                    {"/tmp/-x", "'/tmp/-x'"},
                    {std::string("a\0b", 3), std::nullopt},
                };
  for (const auto& [name, quoted] : cases) EXPECT_EQ(processes_->quote(name), quoted) << name;
}

TEST_F(ProcessesTest, OutputAndErrorsGoIntoOneFile) {
  const std::string log = scratch_ / "log";
  ASSERT_TRUE(run_as_child(*processes_, PRINTS_TO_BOTH,
                           {.output = log, .input = processes_->null_device(), .errors = log}));
  const std::string captured = read_file(log);
  EXPECT_NE(captured.find("[to output]"), std::string::npos) << captured;
  EXPECT_NE(captured.find("[to errors]"), std::string::npos) << captured;
}

TEST_F(ProcessesTest, ProgramPrintingOnlyErrorsIsCaptured) {
  const std::string log = scratch_ / "log";
  ASSERT_TRUE(run_as_child(*processes_, PRINTS_ERRORS_ONLY,
                           {.output = log, .input = processes_->null_device(), .errors = log}));
  EXPECT_NE(read_file(log).find("[to errors]"), std::string::npos) << read_file(log);
}

TEST_F(ProcessesTest, ErrorsIntoAFileOfTheirOwn) {
  const std::string out = scratch_ / "out", err = scratch_ / "err";
  ASSERT_TRUE(run_as_child(*processes_, PRINTS_TO_BOTH, {.output = out, .errors = err}));
  EXPECT_EQ(read_file(err).find("[to output]"), std::string::npos);
  EXPECT_NE(read_file(err).find("[to errors]"), std::string::npos);
  EXPECT_NE(read_file(out).find("[to output]"), std::string::npos);
}

TEST_F(ProcessesTest, EmptyInputEndsAtOnce) {
  const std::string log = scratch_ / "log";
  ASSERT_TRUE(run_as_child(*processes_, READS_INPUT,
                           {.output = log, .input = processes_->null_device(), .errors = log}));
  EXPECT_NE(read_file(log).find("[read 0 bytes]"), std::string::npos) << read_file(log);
}

// Names that would change a command line if they were not quoted, as this system allows them.
std::vector<std::string> hostile_names() {
  return WINDOWS ? std::vector<std::string>{"with blanks.txt", "semi;colon & amp.txt",
                                            "caret^ (paren) wow!.txt", "it's $HOME `x`.txt"}
                 : std::vector<std::string>{"with blanks.txt",     "semi;colon & amp.txt",
                                            "it's \"quoted\".txt", "$HOME $(touch made).txt",
                                            "`touch made`.txt",    "line\nfeed.txt",
                                            "back\\slash\\'.txt",  "-dash.txt"};
}

TEST_F(ProcessesTest, FileNamesCannotChangeTheCommand) {
  // Every name must come out as one file of exactly that name, and nothing else may happen.
  for (const std::string& name : hostile_names()) {
    SCOPED_TRACE(name);
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch_.path())) {
      fs::remove_all(entry.path());
    }
    ASSERT_TRUE(processes_->run_command("echo printed", {.output = name}));
    ASSERT_TRUE(fs::exists(scratch_.path() / name));
    EXPECT_EQ(read_file(scratch_.path() / name).substr(0, 7), "printed");
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator()), 1);
  }
}

// As a compile names the file it compiles: quoted after the command, the name reaches the
// program as one argument, exactly that file, and nothing else runs.
TEST_F(ProcessesTest, AQuotedNameAfterTheCommandIsThatOneFile) {
  const std::string print = WINDOWS ? "type" : "cat";
  for (const std::string& name : hostile_names()) {
    SCOPED_TRACE(name);
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch_.path())) {
      fs::remove_all(entry.path());
    }
    write_file(scratch_.path() / name, "inside " + name);
    ASSERT_TRUE(processes_->run_command(print + " " + quoted(name), {.output = "out"}));
    EXPECT_EQ(read_file(scratch_.path() / "out"), "inside " + name);
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator()), 2);
  }
}

TEST_F(ProcessesTest, CommandRunsInTheCurrentDirectory) {
  fs::create_directory(scratch_.path() / "sub");
  ASSERT_TRUE(files_->change_directory("sub"));
  ASSERT_TRUE(processes_->run_command("echo here", {.output = "out.txt"}));
  EXPECT_TRUE(fs::exists(scratch_.path() / "sub" / "out.txt"));
}

// A line of several commands writes all their output into the file, none to the console.
TEST_F(ProcessesTest, TheRedirectionsHoldForEveryCommandOfTheLine) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases =
      WINDOWS ? std::vector<std::pair<std::string, std::vector<std::string>>>{
                    {"echo first & echo second", {"first", "second"}},
                }
              : std::vector<std::pair<std::string, std::vector<std::string>>>{
                    {"echo first; echo second", {"first", "second"}},
                    {"echo first && echo second >&2", {"first", "second"}},
                    {"echo first # a comment", {"first"}},
                    {"echo first &", {"first"}},
                };
  const std::string log = scratch_ / "log";
  for (const auto& [command, printed] : cases) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(processes_->run_command(
        command, {.output = log, .input = processes_->null_device(), .errors = log}));
    // A command left running in the background may still be writing.
    for (int tries = 0; tries < 200 && read_file(log).find(printed.back()) == std::string::npos;
         ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string captured = read_file(log);
    for (const std::string& text : printed) {
      EXPECT_NE(captured.find(text), std::string::npos) << captured;
    }
  }
}

TEST_P(ProcessesContract, FailingCommandStillCountsAsRun) {
  EXPECT_TRUE(processes_->run_command("exit 3", {}));
  EXPECT_TRUE(
      processes_->run_command("no-such-program-anywhere", {.output = "out", .errors = "out"}));
}

TEST_P(ProcessesContract, UnquotableNamesRunNothing) {
  const std::string name = windows() ? "a%PATH%b" : std::string("a\0b", 3);
  EXPECT_FALSE(processes_->run_command("echo x", {.output = name}));
  EXPECT_FALSE(processes_->run_command("echo x", {.input = name}));
  EXPECT_FALSE(processes_->run_command("echo x", {.output = "out", .errors = name}));
  EXPECT_TRUE(fs::is_empty(scratch_.path()));
}

#ifdef _WIN32

TEST_F(ProcessesTest, CommandProcessorFromThePathWhenComspecFails) {
  const std::optional<std::string> comspec = environment("COMSPEC");
  ASSERT_TRUE(comspec.has_value());
  const std::string system_folder = fs::path(*comspec).parent_path().string();
  for (const std::optional<std::string>& bad :
       {std::optional<std::string>{}, std::optional<std::string>{"C:\\missing\\cmd.exe"}}) {
    const ENVIRONMENT_SETTING broken("COMSPEC", bad);
    const ENVIRONMENT_SETTING path("PATH", "C:\\missing;" + system_folder);
    fs::remove(scratch_.path() / "out");
    EXPECT_TRUE(processes_->run_command("echo x", {.output = "out"}));
    EXPECT_TRUE(fs::exists(scratch_.path() / "out"));
  }
  const ENVIRONMENT_SETTING broken("COMSPEC", "C:\\missing\\cmd.exe");
  const ENVIRONMENT_SETTING path("PATH", "C:\\missing");
  EXPECT_FALSE(processes_->run_command("echo x", {.output = "out2"}));
}

// A project's folder may hold a program of that name: it is never the command processor.
TEST_F(ProcessesTest, NoCommandProcessorFromTheCurrentOrARelativeFolder) {
  const std::string system_folder = fs::path(environment("COMSPEC").value()).parent_path().string();
  write_file(scratch_.path() / "cmd.exe", "not a program");
  const ENVIRONMENT_SETTING no_comspec("COMSPEC", std::nullopt);
  const ENVIRONMENT_SETTING path("PATH", ".;" + system_folder);
  EXPECT_TRUE(processes_->run_command("echo x", {.output = "out"}));
  EXPECT_TRUE(fs::exists(scratch_.path() / "out"));
}

// What the first commands of a line print goes where the redirections send the last one's, not
// to the editor's own standard output (the console).
TEST_F(ProcessesTest, TheFirstCommandsOfALinePrintNothingOnTheConsole) {
  const std::string own = scratch_ / "own output";
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  const HANDLE file = CreateFileA(own.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, file);
  const bool ran = processes_->run_command(
      "echo first & echo second",
      {.output = "log", .input = processes_->null_device(), .errors = "log"});
  SetStdHandle(STD_OUTPUT_HANDLE, console);
  CloseHandle(file);
  ASSERT_TRUE(ran);
  EXPECT_EQ(read_file(own), "");
  EXPECT_NE(read_file(scratch_.path() / "log").find("second"), std::string::npos);
}

TEST_F(ProcessesTest, LineStartingWithAQuoteIsKeptWhole) {
  const std::string program = std::string(environment("COMSPEC").value());
  ASSERT_TRUE(processes_->run_command(quoted(program) + " /c echo inner", {.output = "out"}));
  EXPECT_EQ(read_file(scratch_.path() / "out").substr(0, 5), "inner");
}

#else

TEST_F(ProcessesTest, ShellIsTheUsersOwn) {
  const std::string shell = scratch_ / "my shell";
  write_file(shell, "#!/bin/sh\npwd > '" + (scratch_ / "ran") + "'\n");
  fs::permissions(shell, fs::perms::owner_all);
  const ENVIRONMENT_SETTING setting("SHELL", shell);
  ASSERT_TRUE(processes_->run_shell());
  EXPECT_EQ(read_file(scratch_.path() / "ran"), scratch_.path().string() + "\n");
}

TEST_F(ProcessesTest, CommandGetsDefaultSignalsWhateverTheEditorIgnores) {
  std::signal(SIGPIPE, SIG_IGN);
  ASSERT_TRUE(processes_->run_command("grep SigIgn /proc/self/status", {.output = "out"}));
  std::signal(SIGPIPE, SIG_DFL);
  const std::string line = read_file(scratch_.path() / "out");
  ASSERT_TRUE(line.starts_with("SigIgn:\t")) << line;
  const unsigned long long ignored = std::stoull(line.substr(8), nullptr, 16);
  for (int signal_number : {SIGPIPE, SIGINT, SIGQUIT}) {
    EXPECT_EQ(ignored >> (signal_number - 1) & 1, 0u) << "signal " << signal_number;
  }
}

#endif

}  // namespace
}  // namespace tazel::testing
