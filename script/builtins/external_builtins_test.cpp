#include "script/builtins/external_builtins.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/external_process.h"
#include "script/builtins/sandbox_test_util.h"
#include "script/compiler/compiler_test_util.h"
#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;
using sandbox_test::SandboxFolders;
using sandbox_test::TextValue;

// A program that prints each of its arguments between "<" and ">", and then "err" on its
// standard error.
constexpr char kEchoProgram[] = "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>' \"$a\"; done\necho err >&2\n";

void WriteProgram(const std::string& path, const std::string& text) {
  WriteTextFile(path, text);
  ::chmod(path.c_str(), 0755);
}

class ExternalTest : public script_test::ScriptTest {
 protected:
  std::string Run(const std::string& call, script_test::Arguments arguments = {}) {
    DisposeScript();
    NewScript();
    const std::string error = Compile("on main(a, b, c)\n return " + call + "\nend\n");
    if (!error.empty()) return "compile: " + error;
    while (arguments.size() < 3) arguments.push_back(TextValue(""));
    return Call("main", std::move(arguments));
  }
  void SetUp() override {
    ScriptTest::SetUp();
    fs::create_directories(f.data + "/Externals");
    WriteProgram(f.data + "/Externals/echo", kEchoProgram);
  }
  SandboxFolders f;
};

TEST_F(ExternalTest, RunsTheProgramWithItsParametersUntouchedAndReturnsItsOutput) {
  // Quotes, blanks and shell words reach the program as they are, never a shell.
  EXPECT_EQ(Run("External(\"echo\", a, b, c)", {TextValue("a b"), TextValue("x\"y"), TextValue("$(touch pwned); rm")}),
            "<a b><x\"y><$(touch pwned); rm>err\n");
  EXPECT_FALSE(fs::exists("/pwned"));
  EXPECT_EQ(Run("External(\"echo\")"), "err\n");
  WriteProgram(f.data + "/Externals/quiet", "#!/bin/sh\nexit 3\n");
  EXPECT_EQ(Run("External(\"quiet\")"), "");
}

TEST_F(ExternalTest, CommandsOutsideTheFolderAndOtherFilesAreRefused) {
  WriteTextFile(f.data + "/Externals/notes.txt", "text");
  WriteProgram(f.data + "/Externals/report.bat", "@echo off\n");
  struct Case {
    const char* command;
    const char* shown;
  } cases[] = {
      {"..\\\\evil.exe", "error 24"}, {"sub/tool", "error 24"}, {"C:\\\\tool.exe", "error 24"},
      {"../echo", "error 24"},        {"missing", "error 49"},  {"notes.txt", "error 50"},
      {"report.bat", "error 50"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run("External(\"" + std::string(c.command) + "\")"), c.shown) << c.command;
  EXPECT_EQ(Run("External()"), "error 6");
  // Without the folder nothing runs; neither where files are barred.
  fs::remove_all(f.data + "/Externals");
  EXPECT_EQ(Run("External(\"echo\")"), "error 49");
  WriteProgram(f.data + "/Externals/echo", kEchoProgram);
  mCompiler->mNoFileAccess = true;
  EXPECT_EQ(Call("main", {TextValue(""), TextValue(""), TextValue("")}), "error 24");
}

TEST_F(ExternalTest, SecureCopyTakesOnlyTheOptionsThatCopyFiles) {
  struct Case {
    std::vector<std::string> given;
    bool allowed;
    std::vector<std::string> passed;
  } cases[] = {
      {{}, true, {}},
      {{"a.txt", "host:b.txt"}, true, {"--", "a.txt", "host:b.txt"}},
      {{"-P", "2222", "-r", "-i", "key", "d", "h:d"}, true, {"-P", "2222", "-r", "-i", "key", "--", "d", "h:d"}},
      {{"-P2222", "-q", "--", "-odd", "h:x"}, true, {"-P2222", "-q", "--", "-odd", "h:x"}},
      {{"-oProxyCommand=sh -c x", "a", "h:b"}, false, {}},
      {{"-S", "/tmp/prog", "a", "h:b"}, false, {}},
      {{"-F", "config", "a", "h:b"}, false, {}},
      {{"-P"}, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> passed;
    std::string refused;
    EXPECT_EQ(SecureCopyArguments(c.given, passed, refused), c.allowed) << refused;
    if (c.allowed) EXPECT_EQ(passed, c.passed);
  }
  // SCP runs the client with those arguments.
  const std::string saved = gSecureCopyProgram;
  gSecureCopyProgram = f.data + "/Externals/echo";
  EXPECT_EQ(Run("SCP(\"-p\", a, b)", {TextValue("x y"), TextValue("h:z")}), "<-p><--><x y><h:z>err\n");
  EXPECT_EQ(Run("SCP(\"-oProxyCommand=touch pwned\", a)", {TextValue("h:z")}), "error 24");
  gSecureCopyProgram = f.data + "/no-scp";
  EXPECT_EQ(Run("SCP()"), "error 24");
  gSecureCopyProgram = saved;
}

TEST(ExternalProcess, AProgramThatCannotStartGivesNoOutput) {
  const ProcessOutput run = RunProcessCaptureOutput({"/no/such/program"});
  EXPECT_FALSE(run.started);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(RunProcessCaptureOutput({"/bin/sh", "-c", "pwd; cat"}, "/").output, "/\n");  // empty input
}

}  // namespace
