// The windowed program serves automation on a private session bus, driven as another
// program drives it, with gdbus: New makes a document as the automation New makes it, Open
// opens it, ImportText adds an account, Export and DoReport give it back, CalcPeriodOf and
// the version property answer, bad arguments answer their errors, and Close closes it.
// The session journal of the run dumps through the command-line shell, and the books check
// clean with its diagnose. The document lies in the Dropbox folder: it carries the in-use
// marker while open. On the sample, an account imported by automation goes again when the
// user reverts the session from File > Revert's Rollback Changes window.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_on_display_test_fixture.h"
#include "platform/testing/private_bus.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

// The answer of one call: whether gdbus succeeded, and what it wrote (errors included).
struct CallAnswer {
  bool ok = false;
  std::string text;
};

class AutomationOnBusTest : public ProgramOnDisplayTest {
 protected:
  void SetUp() override {
    ProgramOnDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!HaveTool("dbus-daemon") || !HaveTool("gdbus")) GTEST_SKIP() << "dbus-daemon or gdbus is not installed";
    ASSERT_TRUE(bus.Start()) << "the bus did not start";
  }
  void TearDown() override {
    bus.Stop();
    ProgramOnDisplayTest::TearDown();
  }

  // gdbus with its standard error taken with its output.
  CallAnswer Gdbus(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"gdbus", "call", "--session", "--dest", "Brantovale.Application",
                                  "--object-path", "/Brantovale/Application", "--timeout", "60"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "gdbus", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    CallAnswer answer;
    char chunk[4096];
    ssize_t got;
    while (spawned == 0 && (got = read(out[0], chunk, sizeof chunk)) > 0) answer.text.append(chunk, std::size_t(got));
    close(out[0]);
    int status = 0;
    answer.ok = spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return answer;
  }
  CallAnswer Call(const std::string& method, const std::string& arguments) {
    return Gdbus({"--method", "Brantovale.Application." + method, arguments});
  }

  CPrivateBus bus{"DBUS_SESSION_BUS_ADDRESS"};
};

TEST_F(AutomationOnBusTest, AnotherProgramMakesOpensFillsReadsAndClosesADocument) {
  // The home folder is this computer's Dropbox folder: the open document gets its marker.
  fs::create_directories(home + "/.dropbox");
  std::ofstream(home + "/.dropbox/info.json") << R"({"personal": {"path": ")" + home + R"(", "host": 77}})";
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home)};
  ASSERT_GT(program.pid, 0);
  ASSERT_NE(WaitForWindow("Brantovale Zint"), 0u) << "the program did not start";
  CallAnswer answer;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    answer = Gdbus({"--method", "org.freedesktop.DBus.Properties.Get", "Brantovale.Application", "version"});
    return answer.ok;
  })) << answer.text;
  EXPECT_EQ(answer.text, "(<'9.2.3'>,)\n");
  answer = Call("GetIDsOfNames", "getfield");
  EXPECT_EQ(answer.text, "(11,)\n");

  // New: an absolute path, the balance date and the date to open periods up to.
  const std::string books = home + "/Automated.brantovale";
  answer = Call("New", "[<'" + books + "'>, <(uint16 7, <46112.0>)>, <(uint16 7, <46203.0>)>]");
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text, "(@av [],)\n");
  ASSERT_TRUE(fs::exists(books));
  // New over a file that is not a document, or at a relative path, is refused.
  const std::string profile = WriteOracleInput(".profile", "keep me\n");
  answer = Call("New", "[<'" + profile + "'>, <''>, <''>]");
  EXPECT_NE(answer.text.find("Error.Exception: 9963 Failed to create"), std::string::npos) << answer.text;
  EXPECT_EQ(fs::file_size(profile), 8u);
  answer = Call("New", "[<'Relative.brantovale'>, <''>, <''>]");
  EXPECT_FALSE(answer.ok) << answer.text;

  answer = Call("Open", "[<'" + books + "'>]");
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_NE(WaitForWindow("Automated.brantovale - Brantovale Zint"), 0u);
  const std::string marker = books + " is in use.bvdropbox";
  EXPECT_TRUE(fs::exists(marker)) << "the windowed open writes the in-use marker";

  // An account through the accounts importer: the answer is its sequence number (VT_I4).
  answer = Call("ImportText",
                "[<'Code\\tDescription\\tType\\tGroup\\tTaxCode\\tCategory\\tPandL\\nAUTO9\\tAutomation Bank\\tCA\\t\\tZ\\t\\t\\n'>, "
                "<':/ACCOUNT'>]");
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text.rfind("([<", 0), 0u) << answer.text;
  EXPECT_EQ(answer.text.find("'"), std::string::npos) << "a sequence number, not text: " << answer.text;
  // Without return_seq the answer is VT_BOOL.
  answer = Call("ImportText", "[<'Code\\tDescription\\tType\\tGroup\\tTaxCode\\tCategory\\tPandL\\nAUTO8\\tOther\\tCA\\t\\tZ\\t\\t\\n'>, "
                              "<'<?xml version=\"1.0\"?><args map=\":/ACCOUNT\"/>'>]");
  EXPECT_EQ(answer.text, "([<true>],)\n");

  answer = Call("Export", "[<'Account#Code,Description'>, <'Code = \"AUTO9\"'>, <''>]");
  EXPECT_EQ(answer.text, "([<'AUTO9\\tAutomation Bank\\r\\n'>],)\n");
  answer = Call("Export", "[<'Account.Code-'>, <''>, <''>]");
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_LT(answer.text.find("AUTO9"), answer.text.find("AUTO8")) << "sorted by code, descending";
  answer = Call("DoReport", "[<'Trial Balance'>, <(uint16 7, <46112.0>)>, <(uint16 7, <46203.0>)>, <4>, <''>, <0>]");
  ASSERT_TRUE(answer.ok) << answer.text;
  // The report's text comes back; the new account, with nothing posted, is left out under the
  // standard report's Omit Zero Balances.
  EXPECT_NE(answer.text.find("Trial Balance "), std::string::npos) << answer.text;
  EXPECT_EQ(answer.text.find("AUTO9"), std::string::npos) << answer.text;

  // Values convert: a date in the current period is 0 periods away; an integer comes back
  // as text from Evaluate.
  answer = Call("Evaluate", "[<'Str(DateToPeriod(Today()))'>]");
  answer = Call("CalcPeriodOf", "[<(uint16 7, <46203.0>)>]");
  EXPECT_EQ(answer.text.rfind("([<int16 ", 0), 0u) << answer.text;
  answer = Call("Evaluate", "[<'20 + 22'>]");
  EXPECT_EQ(answer.text, "([<'42'>],)\n");

  // Bad arguments answer their errors.
  answer = Call("Open", "[]");
  EXPECT_NE(answer.text.find("Brantovale.Application.Error.BadParamCount: 14"), std::string::npos) << answer.text;
  answer = Call("GetField", "[<7>, <'x'>]");
  EXPECT_NE(answer.text.find("Error.Exception: 10512 Window reference is not valid"), std::string::npos) << answer.text;
  answer = Call("ImportText", "[<'not xml'>, <'XML'>]");
  EXPECT_NE(answer.text.find("Error.Exception: 10517 No import map or data not xml"), std::string::npos) << answer.text;
  answer = Call("Export", "[<'NoSuchTable'>, <''>, <''>]");
  EXPECT_NE(answer.text.find("Error.Exception: 10502"), std::string::npos) << answer.text;
  answer = Call("Evaluate", "[<'1 +'>]");
  EXPECT_NE(answer.text.find("Error.Exception: 10009 "), std::string::npos) << answer.text;
  answer = Gdbus({"--method", "Brantovale.Application.Invoke", "24", "1", "[]"});
  EXPECT_NE(answer.text.find("Error.MemberNotFound"), std::string::npos) << answer.text;

  // The session journal of the open document, copied as it stands (the program holds the
  // journal itself), dumps through the shell.
  std::string journal;
  for (const auto& entry : fs::directory_iterator(home))
    if (entry.path().extension() == ".sess") journal = home + "/copy.sess", fs::copy_file(entry.path(), journal);
  ASSERT_FALSE(journal.empty()) << "no session journal beside the document";
  const std::string dump = home + "/dump.xml";
  const std::string dumped = Shell({"-e", "dumpsession session=\"" + journal + "\" output=\"" + dump + "\""});
  EXPECT_NE(dumped.find(" database transactios dumped"), std::string::npos) << dumped;
  EXPECT_TRUE(fs::exists(dump));

  answer = Call("Close", "[]");
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_NE(WaitForWindow("Brantovale Zint"), 0u);
  EXPECT_FALSE(fs::exists(marker)) << "the close deletes the in-use marker";
  answer = Call("CalcPeriodOf", "[<1.0>]");
  EXPECT_NE(answer.text.find("Error.Exception: 10506 No document is open"), std::string::npos) << answer.text;

  answer = Call("Quit", "[]");
  EXPECT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;

  const std::string report =
      Shell({"-e", "open file=\"" + books + "\"", "-e", "diagnose", "-e", "export table=\"Account\""});
  EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << report;
  EXPECT_EQ(report.find("Repaired"), std::string::npos) << report;
  EXPECT_NE(report.find("Automation Bank"), std::string::npos) << "the import was saved: " << report;
}

TEST_F(AutomationOnBusTest, RevertingTheSessionDropsWhatAutomationImported) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  CallAnswer answer;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    answer = Gdbus({"--method", "org.freedesktop.DBus.Properties.Get", "Brantovale.Application", "version"});
    return answer.ok;
  })) << answer.text;
  answer = Call("ImportText",
                "[<'Code\\tDescription\\tType\\tGroup\\tTaxCode\\tCategory\\tPandL\\nROLL1\\tTo Be Reverted\\tCA\\t\\tZ\\t\\t\\n'>, "
                "<':/ACCOUNT'>]");
  ASSERT_TRUE(answer.ok) << answer.text;
  answer = Call("Export", "[<'Account#Code'>, <'Code = \"ROLL1\"'>, <''>]");
  ASSERT_EQ(answer.text, "([<'ROLL1\\r\\n'>],)\n");

  // File > Rollback (the eighth enabled item once the document is changed: New, Open, Open
  // Recent, Close, Save, Save a Copy As..., Save a Backup As..., then it), Revert All, and
  // Revert in the question.
  // A busy machine may map a window before it takes clicks and keys: each step is tried
  // again until what it brings shows.
  auto shows = [&](const std::string& title) {
    return Within(std::chrono::seconds(10), [&] { return FindByTitle(display, title) != 0; });
  };
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"});
    for (const char* key : {"Escape", "alt+f", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"})
      XdoTool({"key", "--clearmodifiers", key});
    return shows("Rollback Changes");
  })) << "the Rollback Changes window did not show";
  const Window rollback = FindByTitle(display, "Rollback Changes");
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    XdoTool({"mousemove", "--window", std::to_string(rollback), "57", "348", "click", "1"});
    return Within(std::chrono::seconds(3), [&] { return FindByTitle(display, "Brantovale") != 0; });
  })) << "the question did not show";
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    if (FindByTitle(display, "Brantovale")) XdoTool({"key", "--clearmodifiers", "Return"});
    answer = Call("Export", "[<'Account#Code'>, <'Code = \"ROLL1\"'>, <''>]");
    return answer.ok && answer.text == "([<''>],)\n";
  })) << "the imported account is still there: " << answer.text;

  answer = Call("Quit", "[]");
  EXPECT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;
  ExpectCleanDiagnose(data + "/Duvi Widgets Zint.brantovale");
}

}  // namespace
