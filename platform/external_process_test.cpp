// External processes: output of both streams captured in order, a missing program, a child
// that reads its input, the runner started once, killed while it runs (its whole process
// group, no zombie left), destroyed while it runs; and launching by argument vector through
// xdg-open, with a stand-in xdg-open on PATH that records the arguments it gets.
#include "platform/external_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Waits (bounded) until the condition holds; whether it did.
template <class Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return condition();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool ProcessGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST(ExternalProcessTest, CapturesBothStreamsAndGivesAnEmptyInput) {
  struct Case {
    std::vector<std::string> argv;
    bool started;
    std::string output;
  };
  const Case cases[] = {
      {{"/bin/sh", "-c", "printf a; printf b >&2; printf c"}, true, "abc"},
      {{"/bin/sh", "-c", "echo only errors >&2"}, true, "only errors\n"},
      {{"/bin/sh", "-c", "cat; echo end"}, true, "end\n"},  // reads end of input at once
      {{"/no/such/program"}, false, ""},
      {{"sh", "-c", "echo not searched"}, false, ""},  // a bare name is not looked for on PATH
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    const ProcessOutput run = RunProcessCaptureOutput(c.argv);
    EXPECT_EQ(run.started, c.started);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST(ExternalProcessTest, TheRunnerStartsOnceAndHandsOverItsResult) {
  const std::string counter = (fs::temp_directory_path() / "runner_starts").string();
  fs::remove(counter);
  CExternalProcess runner({"/bin/sh", "-c", "echo x >> " + counter + "; echo done"});
  EXPECT_FALSE(runner.Done());
  EXPECT_TRUE(runner.Result().output.empty());
  runner.Start();
  runner.Start();
  ASSERT_TRUE(Eventually([&] { return runner.Start(); }));
  EXPECT_EQ(runner.Result().output, "done\n");
  EXPECT_EQ(ReadAll(counter), "x\n");
  EXPECT_FALSE(runner.Kill());  // nothing left to end
}

TEST(ExternalProcessTest, KillEndsTheWholeProcessGroupAndLeavesNoZombie) {
  const std::string pids = (fs::temp_directory_path() / "runner_pids").string();
  fs::remove(pids);
  // The shell and a grandchild it starts: both go.
  CExternalProcess runner({"/bin/sh", "-c", "sleep 100 & echo $$ $! > " + pids + "; wait"});
  runner.Start();
  ASSERT_TRUE(Eventually([&] { return ReadAll(pids).find(' ') != std::string::npos; }));
  std::istringstream read(ReadAll(pids));
  pid_t shell = 0, sleeper = 0;
  read >> shell >> sleeper;
  EXPECT_TRUE(runner.Kill());
  EXPECT_TRUE(runner.Done());
  EXPECT_TRUE(runner.Result().output.empty());
  EXPECT_TRUE(Eventually([&] { return ProcessGone(shell); })) << "the shell is still there (or a zombie)";
  // The grandchild is not our child: it is reaped by init once killed.
  EXPECT_TRUE(Eventually([&] { return ProcessGone(sleeper) || ReadAll("/proc/" + std::to_string(sleeper) + "/stat").find(") Z") != std::string::npos; }));
}

TEST(ExternalProcessTest, ARunnerDestroyedWhileItsProgramRunsKillsIt) {
  const std::string pids = (fs::temp_directory_path() / "runner_pid").string();
  fs::remove(pids);
  {
    CExternalProcess runner({"/bin/sh", "-c", "echo $$ > " + pids + "; exec sleep 100"});
    runner.Start();
    ASSERT_TRUE(Eventually([&] { return !ReadAll(pids).empty(); }));
  }
  const pid_t pid = std::atoi(ReadAll(pids).c_str());
  EXPECT_TRUE(Eventually([&] { return ProcessGone(pid); }));
}

// ---- Launching ----

class LaunchTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = (fs::temp_directory_path() / "launch_bin").string();
    fs::remove_all(folder);
    fs::create_directories(folder);
    record = folder + "/arguments";
    // Writes each argument on a line of its own, then renames the file into place.
    std::ofstream(folder + "/xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << record
                                        << ".part\nmv " << record << ".part " << record << "\n";
    fs::permissions(folder + "/xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(folder);
  }
  std::string Recorded() {
    Eventually([&] { return fs::exists(record); });
    return ReadAll(record);
  }

  std::string folder, record, savedPath;
};

TEST_F(LaunchTest, DocumentsGoToXdgOpenAsOneArgumentNeverThroughAShell) {
  const std::string marker = folder + "/ran";
  const std::string tricky = "/tmp/My Report; touch " + marker + " $(touch " + marker + ") \"q\".xls";
  ASSERT_TRUE(OpenWithDesktop(tricky));
  EXPECT_EQ(Recorded(), tricky + "\n");
  EXPECT_FALSE(fs::exists(marker));
  fs::remove(record);
  ASSERT_TRUE(OpenWithDesktop("-rf"));  // never an option of xdg-open
  EXPECT_EQ(Recorded(), "./-rf\n");
  EXPECT_FALSE(OpenWithDesktop(""));
}

TEST_F(LaunchTest, ProgramsStartWithTheirArgumentsAndAreNotWaitedFor) {
  ASSERT_TRUE(LaunchProgram({folder + "/xdg-open", "--multilaunch", "two words"}));
  EXPECT_EQ(Recorded(), "--multilaunch\ntwo words\n");
  EXPECT_FALSE(LaunchProgram({folder + "/missing"}));
  EXPECT_FALSE(LaunchProgram({}));
}

}  // namespace
