#include "shell/command_line_app.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "documents/document_open.h"
#include "documents/document_test_util.h"
#include "documents/global_preferences.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "platform/settings_store.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/builtin_table.h"
#include "script/parser.h"
#include "server/client_connection.h"
#include "server/loopback_peer_test_util.h"
#include "shell/default_font_name.h"
#include "shell/document_commands.h"
#include "shell/evaluate_command.h"
#include "shell/shell_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/session.h"
#include "storage/temp_folder.h"
#include "scriptide/windows/form_file.h"

namespace {

using shell_test::Contents;

// Every log line of a test, whole.
std::string* sLog = nullptr;
void RecordLine(bool isError, const char* text) {
  if (sLog) sLog->append(isError ? "[ERROR] " : "").append(text).append("\n");
}

// A run of the shell in-process: commands from a temporary file, replies into two more.
// The fixture's document (made by DocumentTest) is closed before each run starts. Each
// test has a settings folder of its own; the preferences object of its runs is dropped at
// its end.
class ShellRunTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    mSavedQuiet = QuietFlag;
    mSavedConfigHome = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    mLog.clear();
    sLog = &mLog;
    MessageCallback = RecordLine;
  }
  void TearDown() override {
    MessageCallback = nullptr;
    sLog = nullptr;
    QuietFlag = mSavedQuiet;
    if (gGlobalPrefs) gGlobalPrefs->Dispose();
    gGlobalPrefs = nullptr;
    setenv("XDG_CONFIG_HOME", mSavedConfigHome.c_str(), 1);
    DisposeParser();
    DocumentTest::TearDown();
  }

  // Runs the whole sequence of a windowless run with input as standard input; started
  // runs between IApplication and Startup.
  void RunShell(const std::string& input, const std::function<void()>& started = {}) {
    std::FILE* in = std::tmpfile();
    std::fputs(input.c_str(), in);
    std::rewind(in);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    options.QuietFlag = true;
    {
      CShellApp app(options, in, out, err);
      app.IApplication();
      if (started) started();
      app.Startup();
      app.Run();
      app.Shutdown();
    }
    mOut = Contents(out);
    mErr = Contents(err);
    for (std::FILE* file : {in, out, err}) std::fclose(file);
  }

  LaunchOptions options;
  std::string mOut;
  std::string mErr;
  std::string mLog;
  bool mSavedQuiet = false;
  std::string mSavedConfigHome;
};

// A preference value as the settings file holds it; "(none)" when missing.
std::string StoredPreference(const char* name) {
  CSettingsStore store(SettingsFilePath());
  if (store.Load() != 0 || !gGlobalPrefs) return "(load failed)";
  const SettingValue* value = store.GetValue(gGlobalPrefs->keyPath, name);
  return value ? value->bytes : "(none)";
}

std::string ReportFontPreference() {
  const PrefKeyInfo* font = FindPrefKey(MakeFourCharCode("rNam"));
  return PreferencesOf(*gGlobal).Text(std::size_t(font->offset), std::size_t(font->size));
}

TEST_F(ShellRunTest, PlainSessionAnswersEachCommand) {
  RunShell("version\nVersion\n\nversion extra words\n=2+3*4\nopen file=\"x\nquiet\nquit\nversion\n");
  EXPECT_EQ(mOut, "9.2.3\n9.2.3\n14\nOK\n");
  EXPECT_EQ(mErr, "[FAIL] Unknown command\n[FAIL] malformed command\n");
}

TEST_F(ShellRunTest, XMLSessionNamesEachCommandAndEndsTheDocument) {
  options.XMLReplyFlag = true;
  RunShell("version\nnosuch a=\"1\"\nopen x=\"1\" file=\"oops\n");
  EXPECT_EQ(mOut,
            "<?xml version=\"1.0\"?>\n<commandstream>\n"
            "\t<command name=\"version\">\n\t\t<status>OK</status>\n\t\t<result>9.2.3</result>\n\t</command>\n"
            "\t<command name=\"nosuch\">\n\t\t<status>Fail</status>\n\t\t<error>Unknown command</error>\n\t</command>\n"
            "\t<command name=\"file=&quot;oops\">\n\t\t<status>Fail</status>\n\t\t<error>malformed command</error>\n"
            "\t\t<diagnostic>unmatched param delimiter</diagnostic>\n\t</command>\n"
            "</commandstream>\n");
}

TEST_F(ShellRunTest, EvaluatesDatesAndHexExpressionsWithThePerCommandOptions) {
  RunShell("evaluate expr=\"'2024-01-31'+1\" dateorder=\"ymd\"\nevaluate expr=\"\" expr_xx=\"322b332a34\"\n"
           "evaluate expr=\"'2024-01-31'+1\" dateorder=\"dmy\"\n");
  EXPECT_EQ(mOut, "2024/02/01\n14\n01/02/24\n");
  EXPECT_EQ(mErr, "");
}

TEST_F(ShellRunTest, QueuedCommandsRunInOrderThenTheRunEnds) {
  options.CommandQueue = {"=1+2", "version"};
  options.HeaderReplyFlag = true;
  RunShell("version\n");  // never read: the queue ends with "quit"
  EXPECT_EQ(mOut, "Status: OK\r\nContent-Length: 1\r\n\r\n3Status: OK\r\nContent-Length: 5\r\n\r\n9.2.3");
}

TEST_F(ShellRunTest, OpensAndClosesADocument) {
  NewClosed();
  options.VerboseLevel = 1;
  RunShell("open file=\"" + path + "\"\n=1\nopen file=\"" + path + "\"\nclose\nclose\nopen file=\"" + folder +
           "/missing.brantovale\"\nopen\n");
  EXPECT_EQ(mOut, "Open succeeded\n1\nOpen succeeded\nClose succeeded\nClose succeeded\n");
  EXPECT_EQ(mErr, "[FAIL] File not found\n[FAIL] 'file' parameter missing or empty\n");
  EXPECT_FALSE(LocalDocumentIsOpen());
}

TEST_F(ShellRunTest, StartupOpensTheFileArgumentAndTheEndClosesIt) {
  NewClosed();
  options.XMLReplyFlag = true;
  options.FileArguments = {path, "ignored.brantovale"};
  RunShell("=1\n");
  EXPECT_NE(mOut.find("<command name=\"open\">\n\t\t<status>OK</status>\n\t\t<result></result>"), std::string::npos)
      << mOut;
  EXPECT_FALSE(LocalDocumentIsOpen());
}

TEST_F(ShellRunTest, AFailedOpenWithExitOnFailEndsTheRun) {
  RunShell("open file=\"/nowhere/a.brantovale\" exit_on_fail=\"yes\"\nversion\n"
           "open file=\"/nowhere/a.brantovale\" exit_on_fail=\"true\"\nversion\n");
  EXPECT_EQ(mErr, "[FAIL] File not found\n[FAIL] File not found\n");
  EXPECT_EQ(mOut, "9.2.3\n");
}

// The diagnostic carries the connection's own failure: nothing listens on port 1.
TEST_F(ShellRunTest, URLsWithoutAServerFailWithTheReason) {
  options.HeaderReplyFlag = true;
  RunShell("open file=\"brantovale://anna:pw@127.0.0.1:1/?doc=Books\" nice=\"500\"\nreconnect\n");
  EXPECT_EQ(mOut, "Status: Fail\r\nError: The server is not responding. Either there is no server running at the "
                  "address/port specified, or a FIREWALL may be blocking network traffic to this port.\r\n"
                  "Diagnostic: Connecting to the database failed (" + std::to_string(ECONNREFUSED) + ")\r\n\r\n"
                  "Status: Fail\r\nError: Connection Invalid\r\n\r\n");
}

// "reconnect" tests the server link with a keep-alive: valid while the server answers;
// a link that drops with no way to reconnect is closed, the URL opened again (nothing
// listens there) and the link reported invalid.
TEST_F(ShellRunTest, ReconnectTestsTheServerLink) {
  wire_test::LoopbackPeer peer([](const wire_test::PeerRequest&) { return std::string(); });
  auto* connection = new CClientConnection();
  connection->Connect("127.0.0.1", peer.port, false, 5, 5, false);
  InstallServerConnection(connection);
  EXPECT_TRUE(ServerClientMode);
  options.HeaderReplyFlag = true;
  peer.dropAtRequest = 2;
  RunShell("reconnect url=\"brantovale://127.0.0.1:1/?doc=Books\"\nreconnect url=\"brantovale://127.0.0.1:1/?doc=Books\"\n");
  EXPECT_EQ(mOut, "Status: OK\r\nContent-Length: 16\r\n\r\nConnection Valid"
                  "Status: Fail\r\nError: Connection Invalid\r\nDiagnostic: Connection failed\r\n\r\n");
  EXPECT_EQ(gServerConnection, nullptr);
  EXPECT_FALSE(ServerClientMode);
  const auto requests = peer.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Get("op_code"), "999");
  EXPECT_EQ(requests[0].Get("#idle"), "1");
}

TEST_F(ShellRunTest, AWindowLayoutIsLoggedNotOpened) {
  DesignerHeader header;
  header.form.name = "F_X";
  header.form.title = "X";
  std::vector<CTemplate> items(1);
  items[0].kind = 1;
  items[0].itemID = "B_OK";
  const std::string layout = folder + "/x.form";
  std::ofstream(layout, std::ios::binary) << WriteFormFile(header, items);
  std::ofstream(folder + "/bad.form", std::ios::binary) << "junk";
  options.VerboseLevel = 1;
  RunShell("open file=\"" + layout + "\"\nopen file=\"" + folder + "/bad.form\"\n");
  EXPECT_EQ(mOut, "Window layout logged\n");
  EXPECT_EQ(mErr, "[FAIL] not a window layout\n");
  EXPECT_NE(mLog.find("{ ID: F_X, title: X, bounds: 0 0 0 0 }"), std::string::npos) << mLog;
  EXPECT_NE(mLog.find("{ Form: F_X, Item: 1, Kind: OKBUTTON_KIND"), std::string::npos) << mLog;
  EXPECT_FALSE(LocalDocumentIsOpen());
}

TEST_F(ShellRunTest, PasswordsNeverReachTheLog) {
  NewClosed();
  options.VerboseLevel = 1;
  options.DebugFlag = true;
  options.hasLoginText = true;
  options.LoginText = "anna:cmdline-secret";
  options.FileArguments = {path};
  RunShell("open file=\"" + path + "\" login=\"anna:login-secret\"\nopen file=\"" + path +
           "\" user=\"anna\" pass=\"pass-secret\"\nopen file=\"brantovale://anna:url-secret@h/\" "
           "docpass=\"doc-secret\"\n");
  ASSERT_NE(mLog.find("Cmd: open"), std::string::npos) << mLog;
  for (const char* secret : {"cmdline-secret", "login-secret", "pass-secret", "url-secret", "doc-secret"}) {
    EXPECT_EQ(mLog.find(secret), std::string::npos) << secret << " in\n" << mLog;
    EXPECT_EQ(mErr.find(secret), std::string::npos) << secret;
  }
}

// "lock" answers once the file is held (a client then sends the key), and answers a file
// it cannot hold with a failure, in every form.
TEST_F(ShellRunTest, LockHoldsAFileUntilAKeyArrives) {
  const std::string held = folder + "/held.txt";
  std::fclose(std::fopen(held.c_str(), "w"));
  const std::string input = "lock file=\"" + held + "\"\nk\nlock file=\"" + folder + "/none\"\nversion\n";
  options.XMLReplyFlag = true;
  RunShell(input);
  EXPECT_NE(mLog.find("Holding " + held + " open\nPress a key to close\n"), std::string::npos) << mLog;
  EXPECT_NE(mLog.find("Got error 2 opening " + folder + "/none\n"), std::string::npos) << mLog;
  EXPECT_NE(mOut.find("\t<command name=\"lock\">\n\t\t<status>OK</status>\n"), std::string::npos) << mOut;
  EXPECT_NE(mOut.find("\t<command name=\"lock\">\n\t\t<status>Fail</status>\n\t\t<error>Lock failed</error>\n"),
            std::string::npos) << mOut;
  EXPECT_NE(mOut.find("<result>9.2.3</result>"), std::string::npos);

  options.XMLReplyFlag = false;
  options.HeaderReplyFlag = true;
  RunShell(input);
  EXPECT_EQ(mOut, "Status: OK\r\n\r\nStatus: Fail\r\nError: Lock failed\r\n\r\nStatus: OK\r\nContent-Length: 5\r\n\r\n9.2.3");

  options.HeaderReplyFlag = false;
  RunShell(input);
  EXPECT_EQ(mOut, "9.2.3\n");
  EXPECT_EQ(mErr, "[FAIL] Lock failed\n");
}

TEST_F(ShellRunTest, HelpWritesTheManualPageWithoutAReply) {
  options.XMLReplyFlag = true;
  RunShell("help\n");
  EXPECT_EQ(mOut.rfind("NAME\n    brantovale", 0), 0u) << mOut.substr(0, 80);
  EXPECT_NE(mOut.find("\nCOMMANDS\n"), std::string::npos);
  EXPECT_EQ(mOut, ManualPageText()) << "no reply, and so no XML, follows the page";
}

TEST_F(ShellRunTest, FirstUseMakesTheDataFolderDocumentOnce) {
  options.firstUseDocument = true;
  options.VerboseLevel = 1;
  RunShell("=2+3*4\n");
  EXPECT_EQ(mOut, "Open succeeded\n14\n") << mErr;
  const std::string made = ProgramDataFolder() + "Brantovale.brantovale";
  ASSERT_TRUE(std::filesystem::exists(made));
  const auto written = std::filesystem::last_write_time(made);
  RunShell("version\n");
  EXPECT_EQ(mOut, "Open succeeded\n9.2.3\n") << mErr;
  EXPECT_GE(std::filesystem::last_write_time(made), written);
}

TEST_F(ShellRunTest, PreferencesAreLoadedAtTheStartAndSavedAfterTheLoop) {
  const PrefKeyInfo* font = FindPrefKey(MakeFourCharCode("rNam"));
  ASSERT_NE(font, nullptr);
  std::string& lastURL = PreferencesOf(*gGlobal).StringAt(kPrefLastURLOffset);
  // A first run: no settings file, every preference at its default. The input ends
  // without "quit".
  RunShell("version\n", [&] {
    EXPECT_EQ(ReportFontPreference(), "Verdana");
    EXPECT_EQ(PStrToString(DefaultFontName), "Verdana");
    PreferencesOf(*gGlobal).SetText(std::size_t(font->offset), std::size_t(font->size), "DejaVu Sans");
    lastURL = "brantovale://host/?doc=Books";
  });
  struct stat status = {};
  ASSERT_EQ(stat(SettingsFilePath().c_str(), &status), 0) << mLog;
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(StoredPreference("reportFont"), "DejaVu Sans");
  EXPECT_EQ(StoredPreference("lastURL"), "brantovale://host/?doc=Books");

  // The next run reads them: the font names the default font; the URL is forgotten.
  PreferencesOf(*gGlobal).SetText(std::size_t(font->offset), std::size_t(font->size), "");
  RunShell("quit\n", [&] {
    EXPECT_EQ(PStrToString(DefaultFontName), "DejaVu Sans");
    EXPECT_EQ(lastURL, "");
  });
  EXPECT_EQ(StoredPreference("reportFont"), "DejaVu Sans");
  EXPECT_EQ(StoredPreference("lastURL"), "");
}

// "dumpsession" writes a journal out against an empty document of its own, left open, and
// answers the number of database transactions; a journal it cannot read is a failure.
TEST_F(ShellRunTest, DumpSessionWritesAJournalOutAndCountsItsTransactions) {
  New();
  CRecord* record = TableRecord(kTransactionTable);
  for (int i = 0; i < 3; ++i) {
    StSessionTransaction transaction(kTransPostTransactions);
    record->Clear();
    ASSERT_EQ(record->Write(), noErr);
  }
  const std::string journal = folder + "/copy.sess";
  std::filesystem::copy_file(gSession->GetPath(), journal);
  ASSERT_TRUE(CloseDocument(false));
  // A scratch document an earlier run saved is replaced, not kept beside a recovered copy.
  const std::string dummy = PrivateTempFolder() + "dummy_bv_db";
  WriteTextFile(dummy + ".brantovale", "an earlier run's");

  RunShell("dumpsession session=\"" + journal + "\" output=\"" + folder + "/dump.xml\"\n" +
           "dumpsession session=\"" + folder + "/none.sess\" output=\"" + folder + "/none.xml\"\n");
  EXPECT_EQ(mOut, "3 database transactios dumped\n") << mErr;
  EXPECT_EQ(mErr, "[FAIL] Error -43 accessing session file\n");
  // The dummy was left open and saved at the end of the run, under the document extension.
  EXPECT_NE(ReadTextFile(dummy + ".brantovale"), "an earlier run's");
  EXPECT_FALSE(std::filesystem::exists(PrivateTempFolder() + "dummy_bv_db RECOVERED.brantovale"));
  const std::string xml = ReadTextFile(folder + "/dump.xml");
  EXPECT_NE(xml.find("<Transaction "), std::string::npos) << xml.substr(0, 400);
  EXPECT_NE(ReadTextFile(folder + "/session.text").find("Add Transaction"), std::string::npos);
}

// However the loop ends, the document is closed and the preferences are saved.
TEST_F(ShellRunTest, EveryEndOfTheLoopSavesThePreferences) {
  NewClosed();
  const std::string open = "open file=\"" + path + "\"\n";
  for (const std::string& input : {open + "version\n", open + "quit\nversion\n",
                                    open + "open file=\"/nowhere/a.brantovale\" exit_on_fail=\"true\"\n"}) {
    std::filesystem::remove(SettingsFilePath());
    RunShell(input);
    EXPECT_TRUE(std::filesystem::exists(SettingsFilePath())) << input;
    EXPECT_FALSE(LocalDocumentIsOpen()) << input;
  }
}

// A run with scripts sets up the plug-in folders and walks the Autoload folder's "Preload_"
// packages (a damaged one is refused with its error); a run without scripts does neither.
TEST_F(ShellRunTest, ScriptRunsSetUpThePlugInFoldersAndLoadTheStartUpPackages) {
  SetUpPlugInFolders();
  const std::filesystem::path autoload =
      std::filesystem::path(PlugInFolderSpec(PlugInFolder::StandardScripts).GetPathString()) / "Autoload";
  std::filesystem::create_directories(autoload);
  std::ofstream(autoload / "Preload_Broken.bvblob") << "not a package";
  for (const bool scripts : {false, true}) {
    ResetPlugInFolders();
    mLog.clear();
    options.HeadlessScriptsFlag = scripts;
    RunShell("");
    EXPECT_EQ(PlugInFolderSpec(PlugInFolder::StandardRoot).GetPathString().empty(), !scripts) << scripts;
    EXPECT_EQ(mLog.find("Preload_Broken.bvblob is not a script package") != std::string::npos, scripts) << mLog;
  }
  std::filesystem::remove_all(autoload);
}

// "convertpkg" refuses a missing file and another file type before the conversion runs;
// the conversion's failure is the reply.
TEST_F(ShellRunTest, ConvertPkgChecksItsSourceThenRepliesTheConversionsFailure) {
  std::ofstream(folder + "/p.bvblob") << "x";
  std::ofstream(folder + "/s.rororudu") << "x";
  RunShell("convertpkg src=\"" + folder + "/missing.bvblob\" dst=\"out\"\n" +  //
           "convertpkg src=\"" + folder + "/s.rororudu\" dst=\"out\"\n" +      //
           "convertpkg src=\"" + folder + "/p.bvblob\" dst=\"" + folder + "/out\"\n");
  const std::string refusals = "[FAIL] bad src path\n[FAIL] incorrect file type\n[FAIL] ";
  EXPECT_EQ(mErr.substr(0, refusals.size()), refusals);
  EXPECT_GT(mErr.size(), refusals.size() + 1) << mErr;
  EXPECT_EQ(mOut, "");
  EXPECT_FALSE(std::filesystem::exists(folder + "/out"));
}

// The value of each kind as the evaluate command writes it.
TEST(EvaluateForReplyTest, TurnsValuesIntoReplyText) {
  struct Case {
    const char* expression;
    bool success;
    const char* text;
  };
  const Case cases[] = {
      {"2+3*4", true, "14"},
      {"10/3", true, "3.33333333"},
      {"-1234567.5", true, "-1234567.5"},
      {"\"abc\"", true, "abc"},
      {"\"x\"+1", true, "x1"},
      {"", true, ""},
      {"2+", false, "Syntax error"},
      {"nosuch", false, "Unknown identifier nosuch"},
      {"Val(\"1+\")", false, "Error 1 in expression"},
  };
  InstallBuiltinFunctions();
  MakeParser();
  for (const Case& c : cases) {
    const EvaluationReply reply = EvaluateForReply(c.expression);
    EXPECT_EQ(reply.success, c.success) << c.expression;
    EXPECT_EQ(reply.text, c.text) << c.expression;
  }
  DisposeParser();
}

}  // namespace
