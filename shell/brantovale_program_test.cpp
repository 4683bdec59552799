// The built program driven as its clients drive it: through argv, pipes and exit codes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "accounting/order_test_util.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_test_util.h"
#include "documents/document_login.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/picture_test_util.h"
#include "forms/form_print_test_util.h"
#include "forms/list_item.h"
#include "output/pdf_test_util.h"
#include "foundation/app_flags.h"
#include "foundation/base64.h"
#include "foundation/compression.h"
#include "foundation/dates.h"
#include "foundation/memory.h"
#include "foundation/password_utils.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"
#include "platform/settings_store.h"
#include "platform/testing/run_tool.h"
#include "shell/document_users_test_util.h"
#include "shell/shell_test_util.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "reports/report_file.h"
#include "reports/run/report_signatures.h"
#include "script/builtins/book_document_test_util.h"
#include "script/compiler/stored_script.h"
#include "selection/selection_engine.h"
#include "server/selection_peer_test_util.h"
#include "server/server_document_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/shared_lock_file.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;

using shell_test::ProgramPath;

// A running program with its standard input and output on pipes (standard error on a
// file), ended by Finish.
class Child {
 public:
  explicit Child(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ProgramPath());
    int in[2];
    int out[2];
    // Close-on-exec, so that no other program started meanwhile holds this one's input
    // open (its end of file would never come) or its output (Finish would never end).
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    mErrPath = (fs::temp_directory_path() / ("stderr-" + std::to_string(sCount++))).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, mErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    mStarted = posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    mIn = in[1];
    mOut = out[0];
  }
  ~Child() {
    if (mIn >= 0) close(mIn);
    if (mOut >= 0) close(mOut);
  }

  bool Started() const { return mStarted; }
  void Interrupt() { kill(mPid, SIGINT); }
  void Send(const std::string& line) { ASSERT_EQ(write(mIn, line.data(), line.size()), ssize_t(line.size())); }
  // Reads until the output holds `bytes` more bytes, waiting at most 10 s in all: a reply
  // left in a buffer never arrives.
  std::string Receive(std::size_t bytes) {
    std::string got;
    for (int waited = 0; got.size() < bytes && waited < 100; ++waited) {
      pollfd ready = {mOut, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char chunk[4096];
      ssize_t n = read(mOut, chunk, std::min(sizeof chunk, bytes - got.size()));
      if (n <= 0) break;
      got.append(chunk, std::size_t(n));
    }
    return got;
  }
  // Closes standard input, reads what remains and returns the exit status. A program that
  // has not ended after two minutes is stopped with SIGABRT and answers -1 (with what it
  // wrote to standard error in the log), rather than holding the test run up.
  int Finish(std::string& rest) {
    close(mIn);
    mIn = -1;
    char chunk[4096];
    for (int waited = 0;;) {
      pollfd ready = {mOut, POLLIN, 0};
      const int polled = poll(&ready, 1, 1000);
      if (polled == 0) {
        if (++waited < 120) continue;
        kill(mPid, SIGABRT);
        ADD_FAILURE() << "the program did not end within two minutes; its errors:\n" << Errors();
        break;
      }
      if (polled < 0) break;
      const ssize_t n = read(mOut, chunk, sizeof chunk);
      if (n <= 0) break;
      rest.append(chunk, std::size_t(n));
    }
    int status = 0;
    waitpid(mPid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Errors() const {
    std::ifstream file(mErrPath, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

 private:
  static inline int sCount = 0;
  pid_t mPid = 0;
  bool mStarted = false;
  int mIn = -1;
  int mOut = -1;
  std::string mErrPath;
};

// Runs the program to its end with empty input; its output and exit status.
int RunProgram(const std::vector<std::string>& arguments, std::string& out, std::string* err = nullptr) {
  Child child(arguments);
  if (!child.Started()) return -1;
  const int status = child.Finish(out);
  if (err) *err = child.Errors();
  return status;
}

// Points an XDG folder variable at a fresh sub-folder of its value for the scope, so that
// the programs it starts have folders of their own.
class ScopedFolderVariable {
 public:
  ScopedFolderVariable(const char* variable, const std::string& name)
      : mVariable(variable), mSaved(std::getenv(variable)), mFolder(mSaved + "/" + name) {
    // Whatever an earlier test of the name left there goes.
    std::error_code ignored;
    fs::remove_all(mFolder, ignored);
    setenv(mVariable, mFolder.c_str(), 1);
  }
  ~ScopedFolderVariable() { setenv(mVariable, mSaved.c_str(), 1); }
  const std::string& Folder() const { return mFolder; }

 private:
  const char* mVariable;
  std::string mSaved;
  std::string mFolder;
};

// A document the program made (-N) in XDG folders of its own (named name) that last as
// long as the object.
struct ProgramDocument {
  explicit ProgramDocument(const std::string& name)
      : config("XDG_CONFIG_HOME", name), data("XDG_DATA_HOME", name),
        path(data.Folder() + "/Brantovale/Brantovale.brantovale") {
    std::string out;
    made = RunProgram({"-N", "-q", "-e", "=1"}, out) == 0 && fs::exists(path);
  }
  ScopedFolderVariable config;
  ScopedFolderVariable data;
  std::string path;
  bool made = false;
};

// The key path of the first key of a settings file (the preferences'), or "". Key paths
// hold backslashes, which the file doubles.
std::string FirstKeyPath(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("key\t", 0) != 0) continue;
    std::string key;
    for (std::size_t i = 4; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      key += line[i];
    }
    return key;
  }
  return "";
}

// An interactive run that answers one command and then gets Ctrl+C; its exit status.
int InterruptedRunStatus() {
  Child child({"-h", "-i"});
  if (!child.Started()) return -1;
  child.Send("version\n");
  EXPECT_EQ(child.Receive(38), "Status: OK\r\nContent-Length: 5\r\n\r\n9.2.3");
  child.Interrupt();
  std::string rest;
  return child.Finish(rest);
}

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(ProgramPath())) GTEST_SKIP() << "the program is not built: " << ProgramPath();
  }
};

constexpr char kVersionXML[] =
    "<?xml version=\"1.0\"?>\n<commandstream>\n\t<command name=\"version\">\n\t\t<status>OK</status>\n"
    "\t\t<result>9.2.3</result>\n\t</command>\n</commandstream>\n";

TEST_F(ProgramTest, VersionInTheThreeForms) {
  std::string xml;
  std::string header;
  std::string plain;
  std::string version;
  EXPECT_EQ(RunProgram({"-x", "-e", "version"}, xml), 0);
  EXPECT_EQ(xml, kVersionXML);
  EXPECT_EQ(RunProgram({"-h", "-e", "version"}, header), 0);
  EXPECT_EQ(header, "Status: OK\r\nContent-Length: 5\r\n\r\n9.2.3");
  EXPECT_EQ(RunProgram({"-q", "-e", "version"}, plain), 0);
  EXPECT_EQ(plain, "9.2.3\n");
  EXPECT_EQ(RunProgram({"-V"}, version), 0);
  EXPECT_EQ(version, "9.2.3\r\n");
  // The long words a Linux user tries first.
  std::string longVersion, help;
  EXPECT_EQ(RunProgram({"--version"}, longVersion), 0);
  EXPECT_EQ(longVersion, version);
  EXPECT_EQ(RunProgram({"--help"}, help), 0);
  EXPECT_NE(help.find("SYNOPSIS\n    brantovale [-i"), std::string::npos) << help;
  if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  EXPECT_TRUE(RunOracle({"xmllint", "--noout", WriteOracleInput("version.xml", xml)}).has_value());
}

TEST_F(ProgramTest, EvaluatesWithoutADocument) {
  std::string out;
  std::string err;
  EXPECT_EQ(RunProgram({"-q", "-e", "=2+3*4", "-e", "Version", "-e", "=\"a<b\""}, out, &err), 0);
  EXPECT_EQ(out, "14\na<b\n");
  EXPECT_EQ(err, "[FAIL] Unknown command\n");
}

// Each reply arrives before the next command is sent, in every form.
TEST_F(ProgramTest, EveryReplyIsFlushedAsItIsWritten) {
  Child xml({"-x", "-i"});
  ASSERT_TRUE(xml.Started());
  xml.Send("version\n");
  const std::string first =
      "<?xml version=\"1.0\"?>\n<commandstream>\n\t<command name=\"version\">\n\t\t<status>OK</status>\n"
      "\t\t<result>9.2.3</result>\n\t</command>\n";
  EXPECT_EQ(xml.Receive(first.size()), first);
  xml.Send("Version\n");
  const std::string second =
      "\t<command name=\"Version\">\n\t\t<status>Fail</status>\n\t\t<error>Unknown command</error>\n\t</command>\n";
  EXPECT_EQ(xml.Receive(second.size()), second);
  xml.Send("=2+3*4\n");
  const std::string third = "\t<command name=\"evaluate\">\n\t\t<status>OK</status>\n\t\t<result>14</result>\n\t</command>\n";
  EXPECT_EQ(xml.Receive(third.size()), third);
  std::string rest;
  EXPECT_EQ(xml.Finish(rest), 0);
  EXPECT_EQ(rest, "</commandstream>\n");

  Child header({"-h", "-i"});
  ASSERT_TRUE(header.Started());
  header.Send("close\n");
  EXPECT_EQ(header.Receive(14), "Status: OK\r\n\r\n");
  header.Send("nosuch\n");
  const std::string failure = "Status: Fail\r\nError: Unknown command\r\n";
  EXPECT_EQ(header.Receive(failure.size()), failure);
  EXPECT_EQ(header.Finish(rest), 0);
}

// Unknown letters and a value missing at the end are skipped; a log name that is a path
// ends the run with the usage status.
TEST_F(ProgramTest, OnlyALogPathEndsTheRunWithAFailureStatus) {
  std::string out;
  std::string err;
  EXPECT_EQ(RunProgram({"-b", "-e", "quit"}, out, &err), 0) << err;
  EXPECT_EQ(RunProgram({"-e", "quit", "-L"}, out, &err), 0) << err;
  EXPECT_EQ(RunProgram({"-E", "-L", "/tmp/x.log"}, out, &err), 2);
  EXPECT_NE(err.find("-L"), std::string::npos) << err;
}

TEST_F(ProgramTest, AFailedOpenWithExitOnFailAndCtrlCEndTheRunWithAStatus) {
  std::string out;
  std::string err;
  EXPECT_EQ(RunProgram({"-q", "-e", "open file=\"/no/x.brantovale\" exit_on_fail=\"true\"", "-e", "version"}, out, &err), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "[FAIL] File not found\n");

  EXPECT_EQ(InterruptedRunStatus(), 130);
}

// The preferences live in a private settings file; each run reads what the one before
// saved, whether it ended at the end of its input or on Ctrl+C.
TEST_F(ProgramTest, EachRunReadsThePreferencesTheLastOneSaved) {
  ScopedFolderVariable config("XDG_CONFIG_HOME", "preferences");
  const std::string settings = config.Folder() + "/Brantovale/settings";
  std::string out;
  EXPECT_EQ(RunProgram({"-q", "-i"}, out), 0);
  struct stat status = {};
  ASSERT_EQ(stat(settings.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const std::string key = FirstKeyPath(settings);
  CSettingsStore store(settings);
  ASSERT_EQ(store.Load(), 0);
  const SettingValue* font = store.GetValue(key, "reportFont");
  ASSERT_NE(font, nullptr) << key;
  EXPECT_EQ(font->bytes, "Verdana");
  store.SetValue(key, "reportFont", SettingValue::Text("DejaVu Sans"));
  store.SetValue(key, "lastURL", SettingValue::Text("brantovale://host/?doc=Books"));
  ASSERT_EQ(store.Save(), 0);

  EXPECT_EQ(InterruptedRunStatus(), 130);
  ASSERT_EQ(store.Load(), 0);
  EXPECT_EQ(store.GetValue(key, "reportFont")->bytes, "DejaVu Sans");
  const SettingValue* lastURL = store.GetValue(key, "lastURL");
  EXPECT_TRUE(lastURL == nullptr || lastURL->bytes.empty()) << "a run starts with no last URL";
}

TEST_F(ProgramTest, TheLoginPasswordReachesNoLogFile) {
  ScopedFolderVariable data("XDG_DATA_HOME", "masking");
  const std::string& dataHome = data.Folder();
  std::string out;
  std::string err;
  RunProgram({"-v", "-u", "anna:argv-secret", "-e", "open file=\"/no/such.brantovale\" login=\"anna:open-secret\"",
              "-e", "open file=\"brantovale://anna:url-secret@host/\" docpass=\"doc-secret\"",
              "/no/such/Books.brantovale"},
             out, &err);
  EXPECT_NE(err.find("Cmd: open"), std::string::npos) << err;
  EXPECT_EQ(err.find("secret"), std::string::npos) << err;
  std::string logs;
  for (const auto& entry : fs::recursive_directory_iterator(dataHome)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".log") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    logs += bytes.str();
  }
  EXPECT_NE(logs.find("Cmd: open"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("secret"), std::string::npos) << logs;
}

// Every text of the logs under folder, concatenated.
std::string LogsUnder(const std::string& folder) {
  std::string logs;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().parent_path().filename() != "Logs") continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    logs += bytes.str();
  }
  return logs;
}

// A line whose parameters do not parse is logged and named in the reply with its secrets
// masked.
TEST_F(ProgramTest, AMalformedLineShowsNoPassword) {
  ScopedFolderVariable data("XDG_DATA_HOME", "malformed");
  std::string out;
  std::string err;
  EXPECT_EQ(RunProgram({"-v", "-x", "-e", "open file=\"Books.brantovale\" login=\"anna:s3cret", "-e",
                        "open file='x.brantovale\" pass=\"s3cret\""},
                       out, &err),
            0);
  EXPECT_NE(out.find("<command name=\"login=&quot;anna:***\">"), std::string::npos) << out;
  EXPECT_NE(out.find("<error>malformed command</error>"), std::string::npos) << out;
  const std::string logs = LogsUnder(data.Folder());
  EXPECT_NE(logs.find("cmd: login=\"anna:*** time:"), std::string::npos) << logs;
  for (const std::string& text : {out, err, logs}) EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
}

// A log name is a file of the log folder: a path is refused before anything is renamed.
TEST_F(ProgramTest, ALogPathIsRefused) {
  ScopedFolderVariable data("XDG_DATA_HOME", "logpath");
  fs::create_directories(data.Folder() + "/docs");
  const std::string notes = data.Folder() + "/docs/notes.txt";
  std::ofstream(notes) << "my notes";
  for (int run = 0; run < 10; ++run) {
    std::string out;
    std::string err;
    ASSERT_EQ(RunProgram({"-q", "-L", "../../docs/notes.txt", "-e", "version"}, out, &err), 2);
    EXPECT_NE(err.find("-L"), std::string::npos) << err;
    EXPECT_EQ(out, "");
  }
  std::ifstream file(notes);
  std::string kept;
  std::getline(file, kept);
  EXPECT_EQ(kept, "my notes");
  EXPECT_EQ(std::distance(fs::directory_iterator(data.Folder() + "/docs"), fs::directory_iterator()), 1);

  std::string out;
  EXPECT_EQ(RunProgram({"-q", "-L", "night.log", "-e", "version", "-e", "=LogFilePath"}, out), 0);
  const std::string log = data.Folder() + "/Brantovale/Logs/night.log";
  EXPECT_EQ(out, "9.2.3\n" + log + "\n");
  EXPECT_TRUE(fs::exists(log)) << "the log asked for is there";
}

// A first run has no preferences yet, which is no error; it starts with the banner alone.
TEST_F(ProgramTest, AFirstRunStartsWithoutAnError) {
  ScopedFolderVariable config("XDG_CONFIG_HOME", "firstrun");
  ScopedFolderVariable data("XDG_DATA_HOME", "firstrun");
  std::string out;
  std::string err;
  EXPECT_EQ(RunProgram({"-i"}, out, &err), 0);
  EXPECT_EQ(out, "Brantovale 9.2.3 interactive mode. Type 'quit' or ctrl-Z to exit.\n");
  EXPECT_EQ(err, "");
  EXPECT_EQ(LogsUnder(data.Folder()).find("[ERROR]"), std::string::npos);
}

// A run that changes nothing renames no log and leaves the settings file as it was.
TEST_F(ProgramTest, AQuietRunRewritesNothing) {
  ScopedFolderVariable config("XDG_CONFIG_HOME", "rewrite");
  ScopedFolderVariable data("XDG_DATA_HOME", "rewrite");
  std::string out;
  ASSERT_EQ(RunProgram({"-q", "-e", "=1+1"}, out), 0);
  const std::string settings = config.Folder() + "/Brantovale/settings";
  struct stat before = {};
  ASSERT_EQ(stat(settings.c_str(), &before), 0);
  const std::string logs = data.Folder() + "/Brantovale/Logs/";
  fs::create_directories(logs);  // a run that logs nothing makes no log folder
  for (int n = 0; n <= 8; ++n) std::ofstream(logs + "Brantovale_Zint." + std::to_string(n) + ".log") << n;
  for (int run = 0; run < 2; ++run) {
    std::string again;
    ASSERT_EQ(RunProgram({"-q", "-e", "=1+1"}, again), 0);
    EXPECT_EQ(again, "2\n");
  }
  struct stat after = {};
  ASSERT_EQ(stat(settings.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the settings file was written again";
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  for (int n = 0; n <= 8; ++n) {
    std::ifstream file(logs + "Brantovale_Zint." + std::to_string(n) + ".log");
    std::string text;
    std::getline(file, text);
    EXPECT_EQ(text, std::to_string(n)) << "log " << n << " was renamed";
  }
}

// "lock" answers in the machine forms once the file is held; the key then releases it.
TEST_F(ProgramTest, LockAnswersOnceTheFileIsHeld) {
  const std::string held = (fs::temp_directory_path() / ("held-" + std::to_string(getpid()))).string();
  std::ofstream(held) << "x";
  Child header({"-h", "-i"});
  ASSERT_TRUE(header.Started());
  header.Send("lock file=\"" + held + "\"\n");
  EXPECT_EQ(header.Receive(14), "Status: OK\r\n\r\n");
  header.Send("k\nlock file=\"" + held + ".none\"\n");
  const std::string failure = "Status: Fail\r\nError: Lock failed\r\n\r\n";
  EXPECT_EQ(header.Receive(failure.size()), failure);
  std::string rest;
  EXPECT_EQ(header.Finish(rest), 0);
  EXPECT_EQ(rest, "");
  fs::remove(held);
}

// The bytes of a file, or empty.
std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The independent archive reader of the repository's tools (Python's zlib).
std::string ArchiveReaderPath() {
  const char* source = std::getenv("BV_SOURCE_DIR");
  return std::string(source ? source : BV_SOURCE_DIR) + "/tools/read_archive.py";
}

// Backup and restore through the command stream on a document the program made: the
// archive reads with an independent reader, the restored document is the backed-up one
// byte for byte and answers as the original; a damaged archive, or a name whose folders
// would leave the destination, restores nothing; a folder restore takes the newest of a
// series and answers nothing.
TEST_F(ProgramTest, BackupAndRestoreThroughTheCommandStream) {
  ScopedFolderVariable data("XDG_DATA_HOME", "backup-" + std::to_string(getpid()));
  const std::string work = data.Folder() + "/work";
  fs::create_directories(work + "/restored");
  fs::create_directories(work + "/refused");
  fs::create_directories(work + "/series");
  fs::create_directories(work + "/newest");
  std::string out, err;
  ASSERT_EQ(RunProgram({"-q", "-N", "-e", "=1"}, out, &err), 0) << err;
  std::string document;
  for (const auto& entry : fs::recursive_directory_iterator(data.Folder()))
    if (entry.path().extension() == ".brantovale") document = entry.path().string();
  ASSERT_FALSE(document.empty());
  const std::string open = "open file=\"" + document + "\"";
  const std::string question = "=CurrentPer";

  out.clear();
  ASSERT_EQ(RunProgram({"-q", "-e", open, "-e", question}, out, &err), 0) << err;
  const std::string answer = out;
  out.clear();
  const std::string archive = work + "/Books_Brantovale backup.bvgz";
  ASSERT_EQ(RunProgram({"-q", "-e", open, "-e", "backup dest=\"" + archive + "\" plugins=\"0\" pics=\"0\""}, out, &err),
            0);
  EXPECT_EQ(out, "Created backup file: " + archive + "\n") << err;
  fs::create_directories(work + "/members");
  const auto listing =
      RunOracle({"python3", ArchiveReaderPath(), archive, work + "/members"});
  ASSERT_TRUE(listing.has_value());
  EXPECT_EQ(listing->substr(0, listing->find(' ')), fs::path(document).filename().string());

  // A destination that is no regular file is refused and stays as it was: the link (not
  // what it names), a FIFO.
  fs::create_directories(work + "/odd");
  std::ofstream(work + "/odd/named") << "named";
  fs::create_symlink(work + "/odd/named", work + "/odd/link");
  ASSERT_EQ(mkfifo((work + "/odd/fifo").c_str(), 0600), 0);
  for (const char* name : {"link", "fifo"}) {
    out.clear();
    err.clear();
    EXPECT_EQ(RunProgram({"-q", "-e", open, "-e", "backup dest=\"" + work + "/odd/" + name + "\""}, out, &err), 0);
    EXPECT_EQ(out, "") << name;
    EXPECT_NE(err.find("Backup failed"), std::string::npos) << name << err;
  }
  EXPECT_TRUE(fs::is_symlink(work + "/odd/link"));
  EXPECT_EQ(FileBytes(work + "/odd/named"), "named");
  EXPECT_TRUE(fs::is_fifo(work + "/odd/fifo"));
  // A folder receives the archive under the name a backup suggests, and the reply names it.
  fs::create_directories(work + "/odd/folder");
  out.clear();
  EXPECT_EQ(RunProgram({"-q", "-e", open, "-e", "backup dest=\"" + work + "/odd/folder\""}, out, &err), 0);
  std::vector<fs::path> made;
  for (const auto& entry : fs::directory_iterator(work + "/odd/folder")) made.push_back(entry.path());
  ASSERT_EQ(made.size(), 1u) << err;
  EXPECT_EQ(made[0].filename().string().rfind("Backup of " + fs::path(document).stem().string() + " [", 0), 0u)
      << made[0];
  EXPECT_EQ(made[0].extension(), ".bvgz");
  EXPECT_EQ(out, "Created backup file: " + made[0].string() + "\n") << err;

  // With a document open the restored one stays closed, as the archive holds it.
  out.clear();
  ASSERT_EQ(RunProgram({"-q", "-e", open, "-e", "restore source=\"" + archive + "\" dest=\"" + work + "/restored\""},
                       out, &err),
            0);
  EXPECT_EQ(out, "Restored backup file: " + work + "/restored/Books\n") << err;
  const std::string restored = work + "/restored/Books/" + fs::path(document).filename().string();
  EXPECT_EQ(FileBytes(restored), FileBytes(work + "/members/0"));
  EXPECT_GT(FileBytes(restored).size(), 0u);
  out.clear();
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + restored + "\"", "-e", question}, out, &err), 0);
  EXPECT_EQ(out, answer) << err;

  // A destination folder that is not there yet is made, with the folders above it.
  out.clear();
  ASSERT_EQ(RunProgram({"-q", "-e", "restore source=\"" + archive + "\" dest=\"" + work + "/fresh/deeper\""}, out, &err),
            0);
  EXPECT_EQ(out, "Restored backup file: " + work + "/fresh/deeper/Books\n") << err;
  EXPECT_TRUE(fs::is_regular_file(work + "/fresh/deeper/Books/" + fs::path(document).filename().string()));

  // Damaged or escaping archives: a failure, and nothing written anywhere.
  const std::string whole = FileBytes(archive);
  std::ofstream(work + "/Cut backup.bvgz", std::ios::binary) << whole.substr(0, whole.size() - 5);
  std::ofstream(work + "/.._Escape backup.bvgz", std::ios::binary) << whole;
  for (const char* name : {"Cut backup.bvgz", ".._Escape backup.bvgz"}) {
    out.clear();
    err.clear();
    RunProgram({"-q", "-e", "restore source=\"" + work + "/" + name + "\" dest=\"" + work + "/refused\""}, out, &err);
    EXPECT_EQ(out, "") << name;
    EXPECT_NE(err.find("Restore failed"), std::string::npos) << name << err;
    EXPECT_TRUE(fs::is_empty(work + "/refused")) << name;
  }
  EXPECT_FALSE(fs::exists(work + "/Escape backup.restore"));
  EXPECT_FALSE(fs::exists(work + "/" + fs::path(document).filename().string()));

  // A folder restore: only the newer of "Books 1" and "Books 2", and no reply.
  fs::copy_file(archive, work + "/series/Books 1.bvgz");
  fs::copy_file(archive, work + "/series/Books 2.bvgz");
  fs::last_write_time(work + "/series/Books 1.bvgz", fs::file_time_type::clock::now() - std::chrono::hours(1));
  out.clear();
  ASSERT_EQ(RunProgram({"-q", "-e", "restore source=\"" + work + "/series\" dest=\"" + work + "/newest\""}, out, &err),
            0);
  EXPECT_EQ(out, "");
  int restoredFiles = 0;
  for (const auto& entry : fs::directory_iterator(work + "/newest")) restoredFiles += entry.is_regular_file();
  EXPECT_EQ(restoredFiles, 1);
}

}  // namespace

namespace {

// A standalone script named on the command line runs its Load handler with its arguments
// (its log lines go to standard error unless quiet).
TEST_F(ProgramTest, SumsOverSearchesOfTheOpenDocument) {
  const ProgramDocument document("sums");
  ASSERT_TRUE(document.made);
  const std::string& path = document.path;
  std::string out;
  // A count, the same count through an expression search true for every record and none
  // for one false for all, a field summed beside the same field as an expression, and
  // the errors for an unknown table and a bad search.
  out.clear();
  std::string err;
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + path + "\"", "-e", "=SumSelection(\"General.1\", \"1\")", "-e",
                        "=SumSelection(\"General.1\", \"SequenceNumber * 2 > 0\")", "-e",
                        "=SumSelection(\"General.1\", \"SequenceNumber * 2 < 0\")", "-e",
                        "=SumSelection(\"General.SequenceNumber\", \"1\")", "-e",
                        "=SumSelection(\"General.SequenceNumber + 0\", \"SequenceNumber = SequenceNumber * 1\")",
                        "-e", "=SumSelection(\"Nothing.1\", \"1\")", "-e", "=SumSelection(\"General.1\", \"Code >\")"},
                       out, &err),
            0)
      << err;
  std::istringstream lines(out);
  std::vector<std::string> answers;
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  // The two failures are answered on the error stream.
  ASSERT_EQ(answers.size(), 5u) << out;
  EXPECT_GT(std::atoi(answers[0].c_str()), 0) << out;
  EXPECT_EQ(answers[1], answers[0]);
  EXPECT_EQ(answers[2], "0");
  EXPECT_GT(std::atoi(answers[3].c_str()), 0) << out;
  EXPECT_EQ(answers[4], answers[3]);
  const std::size_t unknown = err.find("[FAIL] unknown file");
  EXPECT_NE(unknown, std::string::npos) << err;
  EXPECT_NE(err.find("[FAIL] Bad search", unknown), std::string::npos) << err;
}

TEST_F(ProgramTest, RunsAStandaloneScriptWithItsArguments) {
  const fs::path folder = fs::temp_directory_path() / ("script-run-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "hello.rororudu").string();
  std::ofstream(path) << "#!/usr/bin/env brantovale\r\n"
                         "on sum(n)\r\n"
                         " let s = 0\r\n"
                         " foreach i in (1, n)\r\n"
                         "  let s += i\r\n"
                         " endfor\r\n"
                         " return s\r\n"
                         "end\r\n"
                         "on down(n)\r\n"
                         " return down(n + 1)\r\n"
                         "end\r\n"
                         "on Load\r\n"
                         " let t = \"\"\r\n"
                         " foreach k in array __args\r\n"
                         "  let t += \" \" + __args[k]\r\n"
                         " endfor\r\n"
                         " SysLog(\"hello\", t, \" \", sum(100))\r\n"
                         " down(0)\r\n"
                         "end";
  std::string out;
  std::string err;
  EXPECT_EQ(RunProgram({"-E", path, "one", "two"}, out, &err), 0);
  EXPECT_NE(err.find("hello one two 5050\r\n"), std::string::npos) << err;
  EXPECT_NE(err.find("[ERROR] runtime exception in hello at line 10"), std::string::npos) << err;
  EXPECT_NE(err.find("Stack limit reached"), std::string::npos) << err;
  // A text file runs as a script too, and is not reported as a document that failed to open.
  const std::string text = (folder / "hello.txt").string();
  std::ofstream(text) << "on Load\n SysLog(\"from text\")\nend\n";
  EXPECT_EQ(RunProgram({"-E", text}, out, &err), 0);
  EXPECT_NE(err.find("from text"), std::string::npos) << err;
  EXPECT_EQ(err.find("Open failed"), std::string::npos) << err;
  // A script that does not compile fails the run and says why on standard error, also in
  // a quiet run.
  std::ofstream(path) << "on Load\n let x = 1\n x = 1\nend\n";
  for (const char* quiet : {"-v", "-q"}) {
    EXPECT_EQ(RunProgram({quiet, "-E", path}, out, &err), 1) << quiet;
    EXPECT_NE(err.find("script compilation failed: Statements consisting of comparisons"), std::string::npos)
        << quiet << err;
  }
  fs::remove_all(folder);
}

// A script opens a document the program made, stores a product's picture, exports it again,
// removes it and closes the document.
TEST_F(ProgramTest, AScriptOpensADocumentAndKeepsItsPictures) {
  ProgramDocument document("script-pictures");
  ASSERT_TRUE(document.made);
  const fs::path folder = fs::path(document.data.Folder()) / "work";
  fs::create_directories(folder);
  const std::string picture = (folder / "dot.png").string();
  ASSERT_TRUE(RunOracle({"python3", "-c",
                         "import struct, sys, zlib\n"
                         "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
                         "png = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0))\n"
                         "png += chunk(b'IDAT', zlib.compress(b'\\x00\\xff\\x00\\x00')) + chunk(b'IEND', b'')\n"
                         "open(sys.argv[1], 'wb').write(png)\n",
                         picture})
                  .has_value());
  const std::string path = (folder / "pictures.rororudu").string();
  std::ofstream(path) << "on Load\n"
                         " SysLog(\"open=\", OpenDocument(__args[0]))\n"
                         " SysLog(\"import=\", ImportImage(\"product\", \"W1\", __args[1]))\n"
                         " let p = ExportImage(\"product\", \"W1\")\n"
                         " SysLog(\"export=\", Right(p, 4))\n"
                         " SysLog(\"bad=\", ImportImage(\"product\", \"W1\", __args[0]))\n"
                         " SysLog(\"remove=\", ImportImage(\"product\", \"W1\", \"\"), \" again=\", ExportImage(\"product\", \"W1\"))\n"
                         " SysLog(\"table=\", ImportImage(\"ledger\", \"1\", \"\"))\n"
                         " SysLog(\"close=\", CloseDocument())\n"
                         "end\n";
  std::string out;
  std::string err;
  EXPECT_EQ(RunProgram({"-E", path, document.path, picture}, out, &err), 0) << err;
  // Without a picture ExportImage sets no result: the call's preset (1) shows.
  for (const char* expected : {"open=1", "import=1", "export=.png", "[ERROR] bad image", "bad=0", "remove=1 again=1",
                               "[ERROR] unknown table name", "table=0", "close=1"})
    EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err;
}

// Every built-in of the language is known to a script run without windows: the ones whose
// windows do not exist yet answer as such a run answers (a log line, nothing, a default).
TEST_F(ProgramTest, AStandaloneScriptReachesTheBuiltinsWithoutWindows) {
  const fs::path folder = fs::temp_directory_path() / ("script-builtins-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "builtins.rororudu").string();
  std::ofstream(path) << "on Load\n"
                         " SysLog(\"menu=\", InstallMenuCommand(\"Run me\", \"Go\"))\n"
                         " SysLog(\"alert=\", Alert(\"Careful\", \"two\"))\n"
                         " SysLog(\"last=\", GetLastErrorMessage())\n"
                         " StoreSecretInKeychain(\"example.org\", \"ann\", \"s3cret\")\n"
                         " SysLog(\"secret=\", GetSecretFromKeychain(\"example.org\", \"ann\") = \"s3cret\")\n"
                         " SysLog(\"tag=\", GetTaggedValue(SetTaggedValue(\"_b: 2; \", \"_a\", \"x: y\"), \"_A\"))\n"
                         " SysLog(\"url=\", URLEncode(\"a b&c\"), \" guid=\", Length(MakeGUID()))\n"
                         " SysLog(\"base=\", BaseName(\"/x/y/z.txt\"), \" max=\", Max(ParamsFromArray(CreateArray(3, 9, 4))))\n"
                         " SysLog(\"close=\", CloseDocument(), \" open=\", OpenDocument(\"/no/such.brantovale\"))\n"
                         " SysLog(\"win=\", Navigator(\"x\"))\n"
                         "end\n";
  std::string out;
  std::string err;
  EXPECT_EQ(RunProgram({"-E", path}, out, &err), 0) << err;
  for (const char* expected :
       {"menu=1", "[ALERT] Careful two", "last=", "secret=1", "tag=x: y", "url=a%20b%26c guid=36",
        "base=z.txt max=9", "[ERROR] File not found at /no/such.brantovale", "close=1 open=0",
        "Function not available in command-line mode"})
    EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err;
  fs::remove_all(folder);
  // An expression names a general built-in that answers from the log.
  EXPECT_EQ(RunProgram({"-h", "-N", "-e", "=GetLastErrorMessage()"}, out, &err), 0);
  EXPECT_NE(out.find("Status: OK"), std::string::npos) << out;
}

// A script run from the command line keeps a signing identity in the user's credential
// store (mode 0600, the public key beside the private one), asks for templates and reads
// the profile of its own lines.
TEST_F(ProgramTest, AStandaloneScriptSignsProfilesAndAsksForTemplates) {
  const fs::path folder = fs::temp_directory_path() / ("script-sign-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "sign.rororudu").string();
  std::ofstream(path) << "on Load\n"
                         " let keys = MakeEd25519KeyPairForIdentity(\"builder\")\n"
                         " SysLog(\"ids=\", EnumerateIdentities(), \"pub=\", GetPublicKeyForIdentity(\"builder\") = \"public key: \" + keys[\"public\"])\n"
                         " SysLog(\"tpl=\", _GetFunctionTemplate(\"validatefield\"))\n"
                         " let s = 0\n"
                         " foreach i in (1, 300000)\n"
                         "  let s += Sqrt(i)\n"
                         " endfor\n"
                         " SysLog(\"profile=\", GetProfile())\n"
                         "end\n";
  std::string out;
  std::string err;
  EXPECT_EQ(RunProgram({"-E", path}, out, &err), 0);
  EXPECT_NE(err.find("ids=builder\npub=1"), std::string::npos) << err;
  EXPECT_NE(err.find("tpl=ValidateField:WIN_ID:ITEM_ID(winRef, fieldNameString, fieldValueString)"), std::string::npos)
      << err;
  EXPECT_NE(err.find("profile="), std::string::npos) << err;
  EXPECT_NE(err.find("\n   7: "), std::string::npos) << err;  // the loop body
  const fs::path store = fs::path(std::getenv("XDG_CONFIG_HOME")) / "Brantovale" / "credentials";
  ASSERT_TRUE(fs::exists(store));
  EXPECT_EQ(fs::status(store).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  fs::remove_all(folder);
}

// Opens the document at path in this process, as the program opens it.
void OpenInThisProcess(const std::string& path) {
  InstallSelectionEngine();
  InstallCurrentSchema();
  HeadlessFlag = true;
  OpenDocumentOptions options;
  ASSERT_TRUE(OpenDocument(path.c_str(), options).opened);
}

// Gives the document at path the two users of document_users_test_util.h.
void AddUsers(const std::string& path) {
  ASSERT_NO_FATAL_FAILURE(OpenInThisProcess(path));
  ASSERT_NO_FATAL_FAILURE(shell_test::AddUsersToOpenDocument());
  ASSERT_TRUE(CloseDocument(true));
}

// A document the program made, protected by named users: a user without "Expression
// evaluation" is refused it, the master user is not, and a wrong password opens nothing
// and reaches no log.
TEST_F(ProgramTest, AUserWithoutAPrivilegeIsRefusedIt) {
  const ProgramDocument document("privileges");
  ASSERT_TRUE(document.made);
  const std::string& path = document.path;
  std::string out;
  AddUsers(path);

  std::string clerk;
  std::string err;
  EXPECT_EQ(RunProgram({"-h", "-u", "clerk:pencil", "-e", "=1+1", path}, clerk, &err), 0) << err;
  EXPECT_NE(clerk.find("Status: Fail\r\nError: privilege violation"), std::string::npos) << clerk;
  std::string admin;
  EXPECT_EQ(RunProgram({"-h", "-u", "ADMIN:keeper", "-e", "=1+1", path}, admin, &err), 0) << err;
  EXPECT_NE(admin.find("Status: OK\r\nContent-Length: 1\r\n\r\n2"), std::string::npos) << admin;

  // Refused: the document stays shut (the expression then runs without one).
  out.clear();
  RunProgram({"-h", "-u", "clerk:Wrong-Guess", "-e", "=1+1", path}, out, &err);
  EXPECT_NE(out.find("Error: Open failed"), std::string::npos) << out;
  const std::string logs = LogsUnder(document.data.Folder());
  EXPECT_NE(logs.find("Login failed"), std::string::npos) << logs;
  for (const std::string& text : {out, err, logs}) EXPECT_EQ(text.find("Wrong-Guess"), std::string::npos) << text;
}

// Gives the document at path the periods of a year that ended 31 December 2023 up to
// February 2024, ledgers 1000 (10 at the end of the period before the current one, 25 at
// the end of the current one) and 1000-SHOP (4, then 5) and two names; the current and the
// previous period come back.
void AddBooks(const std::string& path, std::int16_t& current, std::int16_t& previous) {
  ASSERT_NO_FATAL_FAILURE(OpenInThisProcess(path));
  SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(28, 2, 2024));
  current = CPeriods::Installed()->Current();
  previous = CPeriods::Installed()->AddPeriods(current, -1);
  book_test::AddLedger("1000", "", "BA", {{previous, 10}, {current, 25}});
  book_test::AddLedger("1000", "SHOP", "BA", {{previous, 4}, {current, 5}});
  book_test::AddName("ABC", "Acme Ltd", 30, true, 12.5, 0);
  book_test::AddName("BCD", "Bolt & Co", 0, false, 0, 0);
  ASSERT_TRUE(CloseDocument(true));
}

// The balance and look-up built-ins answer from the ledgers and names of a document the
// program made, through the "=" command, with their errors on the error stream.
TEST_F(ProgramTest, ReadsBalancesAndLooksUpRecordsOfTheOpenDocument) {
  const ProgramDocument document("books");
  ASSERT_TRUE(document.made);
  const std::string& path = document.path;
  std::string out;
  std::int16_t current = 0, previous = 0;
  AddBooks(path, current, previous);
  const std::string now = std::to_string(current);
  const std::string before = std::to_string(previous);
  const std::string account = "\"AccountCode = \\\"1000\\\"\"";
  const std::string noSuchPeriod = std::to_string(current / 100 * 100 + 99);
  out.clear();
  std::string err;
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + path + "\"",
                        "-e", "=GetBalance(" + account + ", " + now + ")",
                        "-e", "=GetBalance(" + account + ", " + now + " + 30)",  // capped
                        "-e", "=GetBalance(" + account + ", " + before + ")",
                        "-e", "=GetMovement(" + account + ", " + now + ", " + now + ")",
                        "-e", "=Find(\"Name\", \"1\")",
                        "-e", "=Find(\"Name.Code\", \"1\", 5, \"/\", \"Code-\")",
                        "-e", "=Lookup(\"abc\", \"Name.Name\")",
                        "-e", "=Lookup(\"abc\", \"Name.DebtorTerms\") * 2",
                        "-e", "=SumSelection(\"Name.DebtorTerms\", \"Hold\")",
                        "-e", "=GetMovement(" + account + ", " + now + ", " + noSuchPeriod + ")",
                        "-e", "=Lookup(\"X\", \"Nothing.Code\")",
                        "-e", "=Find(\"Name.Code\", \"Code >\")"},
                       out, &err),
            0)
      << err;
  std::istringstream lines(out);
  std::vector<std::string> answers;
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  const std::vector<std::string> expected = {"30", "30", "14", "16", "2", "BCD/ABC", "Acme Ltd", "60", "30"};
  EXPECT_EQ(answers, expected) << err;
  const std::size_t period = err.find("[FAIL] Invalid period number");
  EXPECT_NE(period, std::string::npos) << err;
  const std::size_t unknown = err.find("[FAIL] unknown file", period);
  EXPECT_NE(unknown, std::string::npos) << err;
  EXPECT_NE(err.find("[FAIL] Bad search", unknown), std::string::npos) << err;
}

// -N makes its document as the program's New does: the country's built-in chart of
// accounts, its standard tax rates and a financial year of periods up to today, so that
// the first open has nothing to repair.
TEST_F(ProgramTest, ANewDocumentHasItsChartTaxRatesAndPeriods) {
  const ProgramDocument document("new-document");
  ASSERT_TRUE(document.made);
  std::string out, err;
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + document.path + "\"", "-e", "=Find(\"Account\", \"1\") > 5",
                        "-e", "=Find(\"TaxRate\", \"1\") > 0", "-e", "=DateToPeriod(Today()) = CurrentPeriod()",
                        "-e", "diagnose"},
                       out, &err),
            0)
      << err;
  EXPECT_EQ(out.rfind("1\n1\n1\nBlocks OK, ", 0), 0u) << out << err;
  EXPECT_EQ(out.find("Repaired"), std::string::npos) << out;
  EXPECT_EQ(err.find("Repaired"), std::string::npos) << err;
}

// Gives the document at path a country letter and sub-locale.
void Localise(const std::string& path, char letter, const std::string& sublocale) {
  ASSERT_NO_FATAL_FAILURE(OpenInThisProcess(path));
  gGlobal->SetChar(kCharCountryLetter, std::uint8_t(letter));
  gGlobal->SetText("documentSublocale", sublocale);
  gGlobal->WriteArea(kGeneralBlockArea);
  ASSERT_TRUE(CloseDocument(true));
}

// The tax names of a document's country and province are in force once the program opens
// it.
TEST_F(ProgramTest, TheOpenAppliesTheDocumentsCountry) {
  const ProgramDocument document("localised");
  ASSERT_TRUE(document.made);
  const std::string& path = document.path;
  std::string out;
  const std::string names = "=TaxName + \"/\" + TaxName2 + \"/\" + GSTRegName";
  std::string err;
  EXPECT_EQ(RunProgram({"-q", "-e", names, path}, out, &err), 0) << err;
  EXPECT_NE(out.find("GST/   /GST Reg No"), std::string::npos) << out;
  Localise(path, 'C', "QC");
  EXPECT_EQ(RunProgram({"-q", "-e", names, path}, out, &err), 0) << err;
  EXPECT_NE(out.find("GST/QST/GST#"), std::string::npos) << out;
}

// Authenticate is a script built-in: a standalone script reaches it, and without a
// document it fails with "no document".
TEST_F(ProgramTest, ScriptsReachAuthenticate) {
  ScopedFolderVariable config("XDG_CONFIG_HOME", "authenticate");
  ScopedFolderVariable data("XDG_DATA_HOME", "authenticate");
  fs::create_directories(data.Folder());
  const std::string path = data.Folder() + "/check.rororudu";
  std::ofstream(path) << "on Load\r\n SysLog(\"result \", Authenticate(\"clerk\", \"pencil\"))\r\nend\r\n";
  std::string out;
  std::string err;
  EXPECT_EQ(RunProgram({"-E", path}, out, &err), 0);
  EXPECT_NE(err.find("A document must be open to evaluate this function"), std::string::npos) << err;
}

}  // namespace

namespace {

// Writes a small book into the document at path: three accounts, a journal and an order.
// The sequence numbers of the journal and the order, and the period.
struct SPostingBook {
  std::int32_t journal = 0;
  std::int32_t order = 0;
  std::int16_t period = 0;
};
// Opens the document at path in this process, as the program's tests write books into it.
void OpenForWriting(const std::string& path) {
  InstallSelectionEngine();
  InstallCurrentSchema();
  HeadlessFlag = true;
  OpenDocumentOptions options;
  ASSERT_TRUE(OpenDocument(path.c_str(), options).opened);
}

void WritePostingBook(const std::string& path, SPostingBook& book) {
  using namespace posting_books;
  ASSERT_NO_FATAL_FAILURE(OpenForWriting(path));
  book.period = CPeriods::Installed()->Current();
  AddAccount("1000", "BK");
  AddAccount("2000", "AP");
  AddAccount("5000", "EX");
  book.journal = AddJournal("JN1", book.period, "5000", "1000", 12.5);
  STransaction order;
  order.type = "SO";
  order.ourRef = "SO1";
  order.period = book.period;
  order.lines = {{"1000", 1, 0}, {"2000", 0, 1}};
  book.order = AddTransaction(order);
  ASSERT_TRUE(CloseDocument(true));
}

TEST_F(ProgramTest, PostsATransactionOfTheDocumentByItsSequenceNumber) {
  ScopedFolderVariable config("XDG_CONFIG_HOME", "post");
  ScopedFolderVariable data("XDG_DATA_HOME", "post");
  std::string out;
  ASSERT_EQ(RunProgram({"-N", "-q", "-e", "=1"}, out), 0);
  const std::string path = data.Folder() + "/Brantovale/Brantovale.brantovale";
  ASSERT_TRUE(fs::exists(path)) << out;
  SPostingBook book;
  WritePostingBook(path, book);
  out.clear();
  std::string err;
  const auto post = [](std::int32_t sequence) { return "post seqnum=\"" + std::to_string(sequence) + "\""; };
  ASSERT_EQ(RunProgram({"-h", "-e", "open file=\"" + path + "\"", "-e", post(book.journal), "-e", post(book.journal),
                        "-e", post(book.order), "-e", "post seqnum=\"99999\"", "-e", "post seqnum=\"x\""},
                       out, &err),
            0)
      << out << err;
  // The open, the post, then the posted one again, the order and two that name nothing.
  const std::vector<std::string> expected = {"Status: OK\r\nContent-Length: 2\r\n\r\nOK",
                                             "Status: Fail\r\nError: not posted",
                                             "Status: Fail\r\nError: not posted",
                                             "Status: Fail\r\nError: transaction not found",
                                             "Status: Fail\r\nError: transaction not found"};
  std::size_t at = 0;
  for (const std::string& reply : expected) {
    const std::size_t found = out.find(reply, at);
    ASSERT_NE(found, std::string::npos) << reply << " in " << out;
    at = found + reply.size();
  }
  // The program's posting reached the ledgers and the transaction.
  OpenDocumentOptions options;
  ASSERT_TRUE(OpenDocument(path.c_str(), options).opened);
  EXPECT_TRUE(posting_books::IsPosted(book.journal));
  EXPECT_FALSE(posting_books::IsPosted(book.order));
  EXPECT_NEAR(posting_books::LedgerBalance("5000-", book.period), 12.5, 0.005);
  EXPECT_NEAR(posting_books::LedgerBalance("1000-", book.period), -12.5, 0.005);
  ASSERT_TRUE(CloseDocument(false));
}

}  // namespace

namespace {

// A recurring journal in the document at path: its template and a monthly schedule from the
// first of the month two months before the current period's end; the template's sequence
// number and the period's end.
struct SRecurringBook {
  std::int32_t journal = 0;
  Date1904 periodEnd = 0;
};
void WriteRecurringBook(const std::string& path, SRecurringBook& book) {
  using namespace posting_books;
  ASSERT_NO_FATAL_FAILURE(OpenForWriting(path));
  const CPeriods& periods = *CPeriods::Installed();
  book.periodEnd = periods.EndDate(periods.Current());
  AddAccount("1000", "BK");
  AddAccount("5000", "EX");
  book.journal = AddJournal("JN1", periods.Current(), "5000", "1000", 40);
  Owned<CRecord> trans = Find(kTransactionTable, TransactionFields::SequenceNumber, book.journal);
  SetField16(*trans, TransactionFields::Recurring, 1);
  ASSERT_EQ(trans->Write(), noErr);
  Owned<CRecord> schedule = NewRecord(kMessageTable);
  schedule->Clear();
  const Date1904 start = MakeDate(1, DateMonth(book.periodEnd) - 2, DateYear(book.periodEnd) % 100);
  for (std::int16_t field : {MessageFields::StartDate, MessageFields::NextDate}) SetField32(*schedule, field, start);
  for (std::int16_t field : {MessageFields::NDaily, MessageFields::NMonthly, MessageFields::Forever,
                             MessageFields::N}) {
    const std::uint8_t on = 1;
    schedule->SetField(field, &on);
  }
  const std::uint8_t day = std::uint8_t(DateDay(start));
  schedule->SetField(MessageFields::Day, &day);
  SetField32(*schedule, MessageFields::Ref, std::uint32_t(book.journal));
  ASSERT_EQ(schedule->Write(), noErr);
  ASSERT_TRUE(CloseDocument(true));
}

TEST_F(ProgramTest, OpeningADocumentCreatesItsDueRecurringTransactions) {
  const ProgramDocument document("recurring");
  ASSERT_TRUE(document.made);
  const std::string& path = document.path;
  SRecurringBook book;
  WriteRecurringBook(path, book);
  if (book.periodEnd >= DateToday()) GTEST_SKIP() << "the new document's current period has not ended yet";
  std::string out;
  std::string err;
  ASSERT_EQ(RunProgram({"-e", "open file=\"" + path + "\"", "-e", "close"}, out, &err), 0) << out << err;
  // Three copies fall in the current period; the fourth waits for the next one.
  EXPECT_NE(err.find("3 recurring transactions created. 1 recurring transaction was not created because the "
                     "period they fall in is not yet open."),
            std::string::npos)
      << err;

  OpenDocumentOptions options;
  ASSERT_TRUE(OpenDocument(path.c_str(), options).opened);
  Owned<CRecord> journals = posting_books::NewRecord(kTransactionTable);
  journals->Selection()->SelectAll();
  EXPECT_EQ(journals->Selection()->Count(), 4);
  // The current period is behind today: the open left its notice among the reminders.
  Owned<CRecord> notices = posting_books::Find(kMessageTable, MessageFields::Type, 5);
  EXPECT_EQ(notices->Selection()->Count(), 1);
  ASSERT_TRUE(CloseDocument(false));
}

}  // namespace

namespace {

// A customer's two invoices (100 and 200 on receivables 1100) and a receipt of 150 awaiting
// its allocations to them (100 and 50), all unposted.
struct SSettlementBook {
  std::int32_t first = 0, second = 0, receipt = 0;
  std::int16_t period = 0;
};
void WriteSettlementBook(const std::string& path, SSettlementBook& book) {
  using namespace posting_books;
  ASSERT_NO_FATAL_FAILURE(OpenForWriting(path));
  book.period = CPeriods::Installed()->Current();
  AddSalesBook();
  STransaction invoice;
  invoice.type = "DII";
  invoice.period = book.period;
  invoice.name = "C1";
  invoice.contra = "1100";
  for (std::int32_t* sequence : {&book.first, &book.second}) {
    const double amount = sequence == &book.first ? 100 : 200;
    invoice.ourRef = sequence == &book.first ? "INV1" : "INV2";
    invoice.gross = amount;
    invoice.lines = {{"4000", 0, amount}, {"1100", amount, 0}};
    *sequence = AddTransaction(invoice);
  }
  STransaction receipt;
  receipt.type = "CRX";
  receipt.ourRef = "R1";
  receipt.period = book.period;
  receipt.name = "C1";
  receipt.contra = "1000";
  receipt.gross = 150;
  book.receipt = AddTransaction(receipt);
  for (auto [invoiceSequence, amount] : {std::pair{book.first, 100.0}, std::pair{book.second, 50.0}}) {
    Owned<CRecord> row = NewRecord(kPaymentsTable);
    SetField32(*row, PaymentsFields::InvoiceID, std::uint32_t(invoiceSequence));
    SetField32(*row, PaymentsFields::CashTrans, std::uint32_t(book.receipt));
    SetMoneyField(*row, PaymentsFields::Amount, amount);
    ASSERT_EQ(row->Write(), noErr);
  }
  ASSERT_TRUE(CloseDocument(true));
}

TEST_F(ProgramTest, PostingAReceiptSettlesTheInvoicesItIsAllocatedTo) {
  const ProgramDocument document("settlement");
  ASSERT_TRUE(document.made);
  SSettlementBook book;
  WriteSettlementBook(document.path, book);
  const auto post = [](std::int32_t sequence) { return "post seqnum=\"" + std::to_string(sequence) + "\""; };
  std::string out, err;
  ASSERT_EQ(RunProgram({"-h", "-e", "open file=\"" + document.path + "\"", "-e", post(book.first), "-e",
                        post(book.second), "-e", post(book.receipt), "-e",
                        "=Find(\"Transaction.OurRef + \\\":\\\" + Type + \\\":\\\" + AmtPaid\", \"1\", 9, \",\")"},
                       out, &err),
            0)
      << out << err;
  EXPECT_EQ(out.find("Status: Fail"), std::string::npos) << out << err;
  EXPECT_NE(out.find("INV1:DIC:100,INV2:DII:50,R1:CRD:"), std::string::npos) << out << err;

  OpenDocumentOptions options;
  ASSERT_TRUE(OpenDocument(document.path.c_str(), options).opened);
  EXPECT_EQ(posting_books::TransactionText(book.receipt, TransactionFields::Type), "CRD");
  EXPECT_EQ(posting_books::TransactionText(book.first, TransactionFields::Type), "DIC");
  EXPECT_EQ(posting_books::TransactionText(book.second, TransactionFields::Type), "DII");
  Owned<CRecord> second = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, book.second);
  EXPECT_NEAR(second->GetNumber(TransactionFields::AmtPaid), 50, 0.005);
  EXPECT_NEAR(posting_books::LedgerBalance("1100-", book.period), 150, 0.005);
  EXPECT_NEAR(posting_books::LedgerBalance("1000-", book.period), 150, 0.005);
  EXPECT_NEAR(posting_books::TrialBalance(book.period), 0, 0.005);
  ASSERT_TRUE(CloseDocument(false));
}

// The plug-in folders of a document the program made (-N): the custom ones beside the
// document, the standard ones in the program's data folder (the same folder here).
std::string CustomPlugIns(const ProgramDocument& document) {
  return fs::path(document.path).parent_path().string() + "/Brantovale Custom Plug-Ins";
}
std::string StandardPlugIns(const ProgramDocument& document) {
  return fs::path(document.path).parent_path().string() + "/Brantovale 9 Standard Plug-Ins";
}

// The value xmllint's XPath gives over the file ("" when it fails).
std::string XPath(const std::string& file, const std::string& expression) {
  auto value = RunOracle({"xmllint", "--xpath", expression, file});
  if (!value) return "";
  while (!value->empty() && value->back() == '\n') value->pop_back();
  return *value;
}

void SaveReport(const std::string& path, std::uint16_t flags, std::vector<CCustomControl> controls) {
  fs::create_directories(fs::path(path).parent_path());
  CReportDocument report;
  report.reportFlags = flags;
  report.customControls = std::move(controls);
  ASSERT_EQ(SaveReportFile(report, path), noErr);
}

TEST_F(ProgramTest, ListsTheReportPlugInsWithTheSettingsFormsOfTheNamedOnes) {
  if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const ProgramDocument document("list");
  ASSERT_TRUE(document.made);
  const std::string custom = CustomPlugIns(document) + "/Reports";
  SaveReport(custom + "/Balance Sheet.crep", 0x01, {{3, "Title", "", "Sales", ""}, {2, "Basis", "Cash;(-;Accrual", "", ""}});
  SaveReport(custom + "/Archive/Balance 2019.crep", 0x40 | 0x20, {});
  SaveReport(custom + "/Archive/Older/Balance 2009.crep", 0, {});
  SaveReport(custom + "/~Draft.crep", 0, {});
  SaveReport(custom + "/~Old/Balance Old.crep", 0, {});
  // The standard folder holds only the test's report (making the document may have
  // installed the program's set); named by the environment, it is used as found.
  fs::remove_all(StandardPlugIns(document) + "/Reports");
  SaveReport(StandardPlugIns(document) + "/Reports/Profit.crep", 0x02, {});
  setenv(kStandardPlugInsLocationVariable, fs::path(document.path).parent_path().c_str(), 1);
  struct Unset {
    ~Unset() { unsetenv(kStandardPlugInsLocationVariable); }
  } unset;
  const std::string open = "open file=\"" + document.path + "\"";

  std::string out, err;
  ASSERT_EQ(RunProgram({"-q", "-e", open, "-e", "list folder=\"reports\""}, out, &err), 0) << err;
  ASSERT_FALSE(out.empty()) << err;
  const std::string listing = out.substr(0, out.size() - 1);
  EXPECT_TRUE(RunOracle({"xmllint", "--noout", listing}).has_value()) << FileBytes(listing);
  // Direct sub-folders only, no settings forms, nothing whose name begins with "~".
  EXPECT_EQ(XPath(listing, "string(/plugins/@type)"), "crep");
  EXPECT_EQ(XPath(listing, "count(//report)"), "3");
  EXPECT_EQ(XPath(listing, "string(/plugins/folder[@name='Archive']/report/name)"), "Balance 2019.crep");
  EXPECT_EQ(XPath(listing, "count(//controls | //signatures)"), "0");
  EXPECT_EQ(FileBytes(listing).find('~'), std::string::npos);
  fs::remove(listing);

  // A name filter lists the matching reports flat, each with its form.
  out.clear();
  ASSERT_EQ(RunProgram({"-q", "-e", open, "-e", "list folder=\"reports\" name=\"Balance@\""}, out, &err), 0) << err;
  const std::string named = out.substr(0, out.size() - 1);
  EXPECT_TRUE(RunOracle({"xmllint", "--noout", named}).has_value()) << FileBytes(named);
  EXPECT_EQ(XPath(named, "count(/plugins/report)"), "2") << FileBytes(named);
  EXPECT_EQ(XPath(named, "count(//folder)"), "0");
  EXPECT_EQ(XPath(named, "string(//report[name='Balance Sheet.crep']//input[@id='Title']/@type)"), "text");
  EXPECT_EQ(XPath(named, "count(//select[@id='Basis']/option[@disabled='disabled'])"), "1");
  EXPECT_EQ(XPath(named, "count(//select[@id='from']) + count(//select[@id='to'])"), "2");
  EXPECT_EQ(XPath(named, "count(//report[name='Balance 2019.crep']/controls)"), "0");
  fs::remove(named);

  // The other reply forms, and the listing of forms.
  out.clear();
  ASSERT_EQ(RunProgram({"-x", "-e", open, "-e", "list folder=\"forms\" filter=\"standard\""}, out, &err), 0);
  const std::size_t output = out.find("<output>");
  ASSERT_NE(output, std::string::npos) << out;
  const std::string forms = out.substr(output + 8, out.find("</output>") - output - 8);
  EXPECT_EQ(XPath(forms, "string(/plugins/@type)"), "invc");
  EXPECT_NE(out.find("<mimetype>"), std::string::npos);
  fs::remove(forms);
  out.clear();
  ASSERT_EQ(RunProgram({"-h", "-e", open, "-e", "list folder=\"nothing\""}, out, &err), 0);
  const std::size_t body = out.rfind("\r\n\r\n");
  ASSERT_NE(out.rfind("Status: OK\r\nContent-Length: ", body), std::string::npos) << out;
  const std::string empty = out.substr(body + 4);
  EXPECT_EQ(FileBytes(empty), "");
  fs::remove(empty);
  out.clear();
  RunProgram({"-q", "-e", "list folder=\"reports\""}, out, &err);
  EXPECT_NE(err.find("no document open"), std::string::npos) << err;
}

TEST_F(ProgramTest, MeasuresTextInAFontWithoutADocument) {
  struct Case {
    std::vector<std::string> arguments;
    std::string form;
  } cases[] = {
      {{"-q", "-e", "measure", "-e", "measure text=\"Hello\"", "-e",
        "measure text=\"Hello, wrapped in a narrow box of fifty points\" width=\"50\" size=\"11\""},
       "plain"},
      {{"-x", "-e", "measure text=\"Hello\""}, "xml"},
      {{"-h", "-e", "measure text=\"Hello\""}, "header"},
  };
  std::string out, err;
  ASSERT_EQ(RunProgram(cases[0].arguments, out, &err), 0) << err;
  std::istringstream lines(out);
  std::vector<std::string> answers;
  for (std::string line; std::getline(lines, line);) answers.push_back(line);
  ASSERT_EQ(answers.size(), 3u) << out << err;
  EXPECT_EQ(answers[0].rfind("width = 0.0, height = ", 0), 0u) << answers[0];
  float width = 0, wrappedWidth = 0;
  int height = 0, lineHeight = 0, leading = 0, wrappedHeight = 0, wrappedLine = 0, wrappedLeading = 0;
  ASSERT_EQ(std::sscanf(answers[1].c_str(), "width = %f, height = %d, lineheight = %d, leading = %d", &width, &height,
                        &lineHeight, &leading),
            4)
      << answers[1];
  ASSERT_EQ(std::sscanf(answers[2].c_str(), "width = %f, height = %d, lineheight = %d, leading = %d", &wrappedWidth,
                        &wrappedHeight, &wrappedLine, &wrappedLeading),
            4);
  EXPECT_GT(width, 10);
  EXPECT_GT(lineHeight, 8);
  EXPECT_EQ(height, lineHeight - leading);  // one line
  EXPECT_GT(wrappedWidth, 50);
  EXPECT_GE(wrappedHeight, 3 * wrappedLine - wrappedLeading);  // several lines
  for (const Case& c : {cases[1], cases[2]}) {
    out.clear();
    ASSERT_EQ(RunProgram(c.arguments, out, &err), 0);
    EXPECT_NE(out.find(c.form == "xml" ? "<result>" + answers[1] + "</result>" : "\r\n\r\n" + answers[1]),
              std::string::npos)
        << out;
  }
}

TEST_F(ProgramTest, PrintsFormsOnlyForFormsFilesAndFoundRecords) {
  const ProgramDocument document("doform");
  ASSERT_TRUE(document.made);
  const std::string forms = CustomPlugIns(document) + "/Forms";
  fs::create_directories(forms);
  for (const char* name : {"Invoice.invc", "Labels.rept", "Cheque.remt"}) std::ofstream(forms + "/" + name) << "form";
  const std::string open = "open file=\"" + document.path + "\"";
  std::string out, err;
  ASSERT_EQ(RunProgram({"-q", "-e", open, "-e", "doform form=\"Missing\"", "-e", "doform form=\"Cheque\"", "-e",
                        "doform form=\"Invoice\" search=\"OurRef = `none`\"", "-e",
                        "doform form=\"Labels\" output=\"tmp\" Message=\"Hello\""},
                       out, &err),
            0);
  EXPECT_EQ(out, "");
  std::size_t at = 0;
  for (const char* error : {"[FAIL] [ERROR] form file not found: Missing", "[FAIL] [ERROR] specified file is not a form",
                            "[FAIL] [ERROR] DoForm search found no records", "[FAIL] [ERROR] could not read form"}) {
    at = err.find(error, at);
    ASSERT_NE(at, std::string::npos) << error << "\n" << err;
  }
  for (const std::string form : {"-x", "-h"}) {
    out.clear();
    ASSERT_EQ(RunProgram({form, "-e", open, "-e", "doform form=\"Cheque\""}, out, &err), 0);
    EXPECT_NE(out.find(form == "-x" ? "<error>[ERROR] specified file is not a form</error>"
                                    : "Error: [ERROR] specified file is not a form"),
              std::string::npos)
        << out;
  }
  out.clear();
  RunProgram({"-q", "-e", "doform form=\"Labels\""}, out, &err);
  EXPECT_NE(err.find("no document open"), std::string::npos) << err;
}

// The interactive shell's answers carry no log lines (the new document's periods opened
// at -N, the version line of diagnose): they go to the log, and to standard error as well
// only with -v.
TEST_F(ProgramTest, TheInteractiveShellKeepsLogLinesOutOfItsAnswers) {
  for (const bool verbose : {false, true}) {
    ScopedFolderVariable config("XDG_CONFIG_HOME", "interactive-log");
    ScopedFolderVariable data("XDG_DATA_HOME", "interactive-log");
    std::vector<std::string> arguments = {"-i", "-N"};
    if (verbose) arguments.push_back("-v");
    Child shell(arguments);
    ASSERT_TRUE(shell.Started());
    shell.Send("diagnose\nquit\n");
    std::string out;
    EXPECT_EQ(shell.Finish(out), 0);
    EXPECT_NE(out.find("Blocks OK, "), std::string::npos) << out;
    const std::string errors = shell.Errors();
    std::ifstream file(data.Folder() + "/Brantovale/Logs/Brantovale_Zint.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(file)), {});
    for (const char* line : {"Opening new period", "Brantovale version "}) {
      EXPECT_EQ(out.find(line), std::string::npos) << line << "\n" << out;
      EXPECT_NE(log.find(line), std::string::npos) << line;
      EXPECT_EQ(errors.find(line) != std::string::npos, verbose) << line << "\n" << errors;
    }
  }
}

TEST_F(ProgramTest, DiagnosesTheOpenDocumentAndWritesTheReportWhereAsked) {
  const ProgramDocument document("diagnose");
  ASSERT_TRUE(document.made);
  const std::string report = document.path + ".diagnosis.txt";
  std::string out, err;
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + document.path + "\"", "-e",
                        "diagnose output=\"" + report + "\""},
                       out, &err),
            0);
  const std::size_t blocks = out.find(" blocks checked\r\nIndexes OK, ");
  EXPECT_EQ(out.rfind("Blocks OK, ", 0), 0u) << out << err;
  ASSERT_NE(blocks, std::string::npos) << out;
  EXPECT_NE(out.find(" keys checked\r\nLedgers OK\r\nTransactions OK\r\n", blocks), std::string::npos) << out;
  std::ifstream written(report, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}) + "\n", out);
  // The report holds the document's figures: it is no more readable than the document.
  EXPECT_EQ(fs::status(report).permissions() & fs::perms::all, fs::status(document.path).permissions() & fs::perms::all);
  fs::permissions(document.path, fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(report);
  out.clear();
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + document.path + "\"", "-e", "diagnose output=\"" + report + "\""},
                       out, &err),
            0);
  EXPECT_EQ(fs::status(report).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // A file that cannot be written is the reply, not a success: a folder (refused by name),
  // a missing folder.
  const std::string folder = fs::path(report).parent_path().string();
  for (const auto& [where, reply] : {std::pair{folder, folder + " is a folder, not a file"},
                                     std::pair{report + ".missing/report.txt", std::string("can't write output file")}}) {
    out.clear();
    err.clear();
    RunProgram({"-q", "-e", "open file=\"" + document.path + "\"", "-e", "diagnose output=\"" + where + "\""}, out,
               &err);
    EXPECT_EQ(out, "") << where;
    EXPECT_NE(err.find(reply), std::string::npos) << where << err;
  }
  out.clear();
  ASSERT_EQ(RunProgram({"-x", "-e", "diagnose"}, out, &err), 0);  // nothing open: nothing checked
  EXPECT_NE(out.find("<status>OK</status>"), std::string::npos) << out;
}

}  // namespace

namespace {

// Gives the document at path the periods up to February 2024 (current 202), bank accounts
// 1000 and 1010 with their ledgers, the currency EUR at rate 2 and a document script.
void AddBanksAndScript(const std::string& path, const std::string& name, const std::string& text) {
  ASSERT_NO_FATAL_FAILURE(OpenInThisProcess(path));
  SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(28, 2, 2024));
  ASSERT_EQ(CPeriods::Installed()->Current(), 202);
  for (const char* code : {"1000", "1010"}) {
    Owned<CRecord> account = posting_books::NewRecord(kAccountTable);
    SetTextField(*account, AccountFields::Code, code);
    posting_books::SetCodeField(*account, AccountFields::Type, "BK");
    posting_books::SetCodeField(*account, AccountFields::System, "BK");
    ASSERT_EQ(account->Write(), noErr);
    posting_books::AddLedger(code, "BK");
  }
  book_test::AddOffLedger("CUR", "EUR", {{201, 2}, {202, 2}}, {});
  const std::string bytes = WriteStoredScript(StoredScript{name, 1, text});
  Handle data = NewHandle(bytes.size());
  std::memcpy(*data, bytes.data(), bytes.size());
  ASSERT_EQ(CurrentDocumentFile->AddResource(MakeFourCharCode("scpt"), 0, data), 0);
  ASSERT_TRUE(CloseDocument(true));
}

// A document script run by the program (-z) on a document the program made changes an
// exchange rate and transfers funds; a later run reads the rate and the balances back.
TEST_F(ProgramTest, ScriptsChangeRatesAndTransferFunds) {
  const ProgramDocument document("actions");
  ASSERT_TRUE(document.made);
  ASSERT_NO_FATAL_FAILURE(AddBanksAndScript(
      document.path, "Actions",
      "on Load\n"
      " SetExchangeRate(\"EUR\", Date(10, 2, 2024), 202, 2.5)\n"
      " let s = TransferFunds(\"1000\", \"1010\", Date(10, 2, 2024), 202, \"T1\", \"\", \"Move\", 125)\n"
      " SysLog(\"transferred as \", s > 0)\n"
      "end\n"));
  std::string out, err;
  EXPECT_EQ(RunProgram({"-z", "-E", document.path}, out, &err), 0);
  EXPECT_NE(err.find("transferred as 1"), std::string::npos) << err;
  out.clear();
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + document.path + "\"",
                        "-e", "=GetBalance(\"AccountCode = \\\"1010\\\"\", 202)",
                        "-e", "=GetBalance(\"AccountCode = \\\"1000\\\"\", 202)",
                        "-e", "=CurrencyConvert(10, \"EUR\", \"\", 202)"},
                       out, &err),
            0)
      << err;
  EXPECT_EQ(out, "125\n-125\n4\n") << err;
}

}  // namespace

namespace {

// An item built automatically from two parts each (KIT: 2 on hand at 10.00, MinBuildQty 2,
// NormalBuildQty 5; PART: 100 at 1.00, all on the stock account 1300) and an unposted sale
// of 5 kits.
struct SBuildBook {
  std::int32_t sale = 0;
  std::int16_t period = 0;
};
void WriteBuildBook(const std::string& path, SBuildBook& book) {
  using namespace posting_books;
  ASSERT_NO_FATAL_FAILURE(OpenForWriting(path));
  book.period = CPeriods::Installed()->Current();
  AddAccount("1100", "AR");
  AddAccount("1300", "CA");
  AddAccount("3900", "SF");
  AddAccount("4000", "IN", "3900");
  AddAccount("5100", "CS", "3900");
  Owned<CRecord> name = NewRecord(kNameTable);
  SetTextField(*name, NameFields::Code, "C1");
  SetField16(*name, NameFields::CustomerType, 2);
  ASSERT_EQ(name->Write(), noErr);
  std::uint32_t kit = 0;
  for (const auto& [code, flags, onHand, value] :
       {std::tuple{"KIT", 0xC08u, 2.0, 20.0}, std::tuple{"PART", 0x8u, 100.0, 100.0}}) {
    Owned<CRecord> item = NewRecord(kProductTable);
    item->Clear();
    SetTextField(*item, ProductFields::Code, code);
    SetField32(*item, ProductFields::Flags, flags);
    SetDoubleField(*item, ProductFields::MinBuildQty, 2);
    SetDoubleField(*item, ProductFields::NormalBuildQty, 5);
    SetTextField(*item, ProductFields::StockAcct, "1300");
    SetTextField(*item, ProductFields::COGAcct, "5100");
    ASSERT_EQ(item->Write(), noErr);
    item->ReadLocked();
    SetDoubleField(*item, ProductFields::StockOnHand, onHand);
    SetDoubleField(*item, ProductFields::StockValue, value);
    item->Unlock();
    if (std::string(code) == "KIT") kit = item->Selection()->CurrentSequenceNumber();
  }
  Owned<CRecord> row = NewRecord(kBuildTable);
  row->Clear();
  SetField32(*row, BuildFields::ProductSeq, kit);
  SetDoubleField(*row, BuildFields::Qty, 2);
  SetTextField(*row, BuildFields::PartCode, "PART");
  ASSERT_EQ(row->Write(), noErr);
  const std::int32_t opening = AddJournal("OPEN", book.period, "1300", "3900", 120);
  Owned<CSelection> one = TransactionsOf({opening});
  ASSERT_TRUE(PostSelectedTransactions(*one, kPostSilently, -1));
  STransaction sale;
  sale.type = "DI";
  sale.ourRef = "INV1";
  sale.period = book.period;
  sale.name = "C1";
  sale.contra = "1100";
  sale.gross = 80;
  sale.lines = {{"4000", 0, 80, "KIT", 5}};
  book.sale = AddTransaction(sale);
  Owned<CRecord> trans = Find(kTransactionTable, TransactionFields::SequenceNumber, book.sale);
  SetField32(*trans, TransactionFields::TransDate, CPeriods::Installed()->EndDate(book.period));
  ASSERT_EQ(trans->Write(), noErr);
  ASSERT_TRUE(CloseDocument(true));
}

// A sale that takes an item built automatically to -3 builds 6 (5 rounded up to 2s) inside
// the posting the program runs, and the stock values still agree with the stock account.
TEST_F(ProgramTest, PostingASaleBuildsTheItemsItLacks) {
  const ProgramDocument document("autobuild");
  ASSERT_TRUE(document.made);
  SBuildBook book;
  WriteBuildBook(document.path, book);
  std::string out, err;
  ASSERT_EQ(RunProgram({"-h", "-e", "open file=\"" + document.path + "\"", "-e",
                        "post seqnum=\"" + std::to_string(book.sale) + "\"", "-e",
                        "=Find(\"Transaction.OurRef + \\\":\\\" + Description\", \"Type = \\\"JNS\\\"\", 9, \",\")"},
                       out, &err),
            0)
      << out << err;
  EXPECT_EQ(out.find("Status: Fail"), std::string::npos) << out << err;
  EXPECT_NE(out.find(":Build 6 x KIT"), std::string::npos) << out << err;

  OpenDocumentOptions options;
  ASSERT_TRUE(OpenDocument(document.path.c_str(), options).opened);
  using namespace posting_books;
  EXPECT_TRUE(IsPosted(book.sale));
  Owned<CRecord> kit = FindByText(kProductTable, ProductFields::Code, "KIT");
  Owned<CRecord> part = FindByText(kProductTable, ProductFields::Code, "PART");
  EXPECT_DOUBLE_EQ(kit->GetNumber(ProductFields::StockOnHand), 3);
  EXPECT_DOUBLE_EQ(part->GetNumber(ProductFields::StockOnHand), 88);
  EXPECT_NEAR(kit->GetNumber(ProductFields::StockValue) + part->GetNumber(ProductFields::StockValue),
              LedgerBalance("1300-", book.period), 0.005);
  EXPECT_NEAR(TrialBalance(book.period), 0, 0.005);
  ASSERT_TRUE(CloseDocument(false));
}

}  // namespace

namespace {

using picture_test::FixturePath;

// Pictures and attachments stored and read back through the command stream in each reply
// form, byte for byte; refused pictures leave the old ones; a transaction given with a
// product gets the picture alone and is marked as having one.
TEST_F(ProgramTest, PicturesAndAttachmentsRoundTripThroughTheCommandStream) {
  ProgramDocument document("pictures");
  ASSERT_TRUE(document.made);
  SPostingBook book;
  WritePostingBook(document.path, book);
  const std::string folder = fs::path(document.path).parent_path().string();
  const std::string four = folder + "/four.png";
  const std::string cut = folder + "/cut.jpg";
  std::ofstream(four, std::ios::binary) << "\x89PNG";
  std::ofstream(cut, std::ios::binary) << FileBytes(FixturePath("receipt.jpg")).substr(0, 600);
  const std::string transaction = "transaction=\"" + std::to_string(book.journal) + "\"";
  const std::vector<std::string> commands = {
      "open file=\"" + document.path + "\"",
      "putimage input=\"" + FixturePath("receipt.jpg") + "\" product=\"A/B:1\"",
      "getimage product=\"A/B:1\"",
      "putimage input=\"" + FixturePath("receipt.pdf") + "\" " + transaction + " product=\"P2\"",
      "getimage " + transaction,
      "getimage product=\"P2\"",
      "putimage input=\"" + FixturePath("logo.png") + "\" key=\"banner\"",
      "getimage key=\"banner\"",
      "putimage input=\"" + four + "\" product=\"A/B:1\"",
      "putimage input=\"" + cut + "\" product=\"A/B:1\"",
      "getimage product=\"A/B:1\"",
      "putimage input=\"" + folder + "/missing.png\" product=\"A/B:1\"",
      "putimage input=\"" + FixturePath("logo.png") + "\"",
      "getimage product=\"A/B:1\" pathonly=\"true\"",
      "putplugins",
  };
  const std::vector<std::string> gets = {FixturePath("receipt.jpg"), FixturePath("receipt.pdf"),
                                         FixturePath("logo.png"), FixturePath("receipt.jpg")};
  const std::vector<std::string> failures = {"no image", "bad image", "bad image", "bad file", "bad param",
                                             "pathonly is Vaulthaven only", "Not connected to Vaulthaven"};
  const std::regex answered("[^\\s<>\"]*bvtemp_getimage_[^\\s<>\"]*?\\.(jpg|png|pdf)");
  for (const std::string form : {"-q", "-x", "-h"}) {
    std::vector<std::string> arguments = {form};
    for (const std::string& command : commands) arguments.insert(arguments.end(), {"-e", command});
    std::string out, err;
    ASSERT_EQ(RunProgram(arguments, out, &err), 0) << out << err;
    const std::string all = out + err;
    std::vector<std::string> paths;
    for (auto match = std::sregex_iterator(out.begin(), out.end(), answered); match != std::sregex_iterator(); ++match) {
      paths.push_back(match->str());
    }
    ASSERT_EQ(paths.size(), gets.size()) << form << "\n" << all;
    for (std::size_t i = 0; i < gets.size(); ++i) {
      EXPECT_EQ(fs::path(paths[i]).extension(), fs::path(gets[i]).extension()) << form << " " << paths[i];
      EXPECT_EQ(FileBytes(paths[i]), FileBytes(gets[i])) << form << " " << paths[i];
      fs::remove(paths[i]);
    }
    std::size_t at = 0;
    for (const std::string& failure : failures) {
      at = all.find(failure, at);
      ASSERT_NE(at, std::string::npos) << form << " " << failure << "\n" << all;
      ++at;
    }
  }
  const fs::path pictures = fs::path(folder) / "Brantovale Custom Plug-Ins" / "Pictures for";
  EXPECT_TRUE(fs::exists(pictures / "Products" / "A@2fB@3a1.jpg"));
  EXPECT_FALSE(fs::exists(pictures / "Products" / "P2.pdf"));
  EXPECT_TRUE(fs::exists(pictures / "Transactions" / (std::to_string(book.journal) + ".pdf")));
  // The transaction is marked as having an attachment.
  ASSERT_NO_FATAL_FAILURE(OpenForWriting(document.path));
  EXPECT_NE(RawField32(*posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, book.journal),
                       TransactionFields::Flags) &
                0x100000u,
            0u);
  ASSERT_TRUE(CloseDocument(false));
}


// "optimg" reports where the programs are, and shrinks the PDFs of a folder and of its
// direct sub-folders, but no deeper.
TEST_F(ProgramTest, OptimgShrinksThePdfsOfAFolder) {
  if (!fs::exists("/usr/bin/gs") || !fs::exists("/usr/bin/jpegoptim")) GTEST_SKIP() << "jpegoptim or gs missing";
  const fs::path folder = fs::temp_directory_path() / ("optimg-" + std::to_string(getpid()));
  fs::create_directories(folder / "Scans" / "Old");
  const std::string pdf = picture_test::LargeTextPdf();
  for (const fs::path& at : {folder / "Scans" / "a.pdf", folder / "Scans" / "Old" / "b.pdf"}) {
    std::ofstream(at, std::ios::binary) << pdf;
  }
  std::string out, err;
  ASSERT_EQ(RunProgram({"-e", "optimg", "-e", "optimg dir=\"" + folder.string() + "\"", "-e",
                        "optimg dir=\"" + (folder / "none").string() + "\""},
                       out, &err),
            0);
  if (err.find("Killing hung ghostscript") != std::string::npos) GTEST_SKIP() << "the machine is too loaded";
  EXPECT_EQ(out, "found gs at: /usr/bin/gs\nfound jpegoptim at: /usr/bin/jpegoptim\n\n");
  EXPECT_NE(err.find("[FAIL] dir not found"), std::string::npos) << err;
  EXPECT_LT(fs::file_size(folder / "Scans" / "a.pdf") * 4, pdf.size() * 3);
  EXPECT_EQ(fs::file_size(folder / "Scans" / "Old" / "b.pdf"), pdf.size());
  fs::remove_all(folder);
}

}  // namespace

namespace {

// Gives the document at path a document script "Shared" whose public handlers take and
// give back the mutex "batch", count the user sequence "run", and store and read a
// persistent record, for `=Shared:Take()` and the others in a run with -z.
void AddSharedStateScript(const std::string& path) {
  ASSERT_NO_FATAL_FAILURE(OpenForWriting(path));
  const std::string bytes = WriteStoredScript(
      {"Shared", 1,
       "on Take public\n  return GetMutex(\"batch\")\nend\n"
       "on Give public\n  ReleaseMutex(\"batch\")\n  return 1\nend\n"
       "on Count public\n  return IncrementUserSeq(\"run\")\nend\n"
       "on Store public\n  return SetPersistent(\"Lists\", \"runs\", \"first\", CreateArray(\"Comment\", \"kept\"))\nend\n"
       "on Kept public\n  let p = GetPersistent(\"Lists\", \"runs\", \"first\")\n  return p[\"Comment\"]\nend\n"});
  Handle data = NewHandle(bytes.size());
  std::memcpy(*data, bytes.data(), bytes.size());
  ASSERT_EQ(CurrentDocumentFile->AddResource(MakeFourCharCode("scpt"), 0, data), 0);
  ASSERT_TRUE(CloseDocument(true));
}

// In the evaluate command "Replace" is ReplaceField, and `=` expressions build, count
// and change records through selections, and import them, with the errors of a missing
// document, a bad table, a bad field and a bad map.
TEST_F(ProgramTest, ExpressionsChangeRecordsThroughSelections) {
  const ProgramDocument document("replace");
  ASSERT_TRUE(document.made);
  std::string out, err;
  ASSERT_EQ(RunProgram({"-q", "-e", "=RecordsSelected(CreateSelection(\"Account\", \"1\")) > 0", "-e",
                        "=Replace(\"Account.Description\", \"1\", \"Code + \\\"!\\\"\") = "
                        "RecordsSelected(CreateSelection(\"Account\", \"1\"))",
                        "-e", "=Find(\"Account.Description\", \"1\")", "-e", "=Replace(\"Nope.Description\", \"1\", \"1\")",
                        "-e", "=ReplaceField(\"Account.Nope\", \"1\", \"1\")", "-e",
                        "=Replace(\"Account.Description\", \"Code =\", \"1\")", "-e",
                        "=Import(\"Code\" + Char(9) + \"Name\" + Char(10) + \"ZED\" + Char(9) + \"Zed Co\" + Char(10), "
                        "\"<?xml version=\\\"1.0\\\"?><args file=\\\"Name\\\" return_seq=\\\"true\\\"/>\") > 0",
                        "-e", "=Lookup(\"ZED\", \"Name.Name\")", "-e", "=Import(\"x\", \"No Such Map\")",
                        document.path},
                       out, &err),
            0);
  std::istringstream lines(out);
  std::string line;
  std::vector<std::string> replies;
  while (std::getline(lines, line)) replies.push_back(line.substr(0, line.find('\r')));
  ASSERT_EQ(replies.size(), 6u) << out << err;
  EXPECT_EQ(replies[0], "1");
  EXPECT_EQ(replies[1], "1");
  EXPECT_EQ(replies[2].back(), '!') << replies[2];
  EXPECT_EQ(replies[3], "1") << err;  // Import answers the sequence number it wrote
  EXPECT_EQ(replies[4], "Zed Co");
  EXPECT_EQ(replies[5], "-1");
  for (const char* failure : {"unknown file", "Unknown identifier", "Bad search"})
    EXPECT_NE(err.find(failure), std::string::npos) << failure << "\n" << err;
  out.clear();
  RunProgram({"-q", "-e", "=Replace(\"Account.Description\", \"1\", \"1\")"}, out, &err);
  EXPECT_NE(err.find("A document must be open"), std::string::npos) << err;
}

// Two runs of the program on one document share its locks with each other and with any
// other holder of the document's lock file (as a second program would hold it): a mutex a
// script takes stays held while its run has the document open, is refused to the others
// and goes at the close; a later run is refused the mutex another holder has. User
// sequences and persistent records written by one run are there for the next.
TEST_F(ProgramTest, RunsOnOneDocumentShareItsLocks) {
  const ProgramDocument document("shared_locks");
  ASSERT_TRUE(document.made);
  ASSERT_NO_FATAL_FAILURE(AddSharedStateScript(document.path));
  CSharedLockFile other;
  ASSERT_EQ(other.Open(document.path), noErr);

  Child first({"-q", "-i", "-z", document.path});
  ASSERT_TRUE(first.Started());
  first.Send("=Shared:Take()\n=Shared:Count()\n=Shared:Store()\n");
  EXPECT_EQ(first.Receive(6), "1\n0\n1\n") << first.Errors();
  EXPECT_FALSE(other.TryLock("mutex/_user_batch"));  // the first run holds it
  first.Send("=Shared:Give()\n");
  EXPECT_EQ(first.Receive(2), "1\n");
  EXPECT_TRUE(other.TryLock("mutex/_user_batch"));  // given back: another holder gets it
  first.Send("=Shared:Take()\n");
  EXPECT_EQ(first.Receive(2), "0\n") << first.Errors();  // and the run is refused it
  other.Unlock("mutex/_user_batch");
  first.Send("=Shared:Take()\nclose\n");
  EXPECT_EQ(first.Receive(2), "1\n");
  std::string rest;
  EXPECT_EQ(first.Finish(rest), 0) << first.Errors();
  EXPECT_TRUE(other.TryLock("mutex/_user_batch"));  // the close let it go

  // The second run is refused the mutex this holder has, and finds what the first wrote.
  std::string out, err;
  EXPECT_EQ(RunProgram({"-q", "-z", document.path, "-e", "=Shared:Take()", "-e", "=Shared:Count()", "-e",
                        "=Shared:Kept()"},
                       out, &err),
            0);
  EXPECT_EQ(out, "0\n1\nkept\n") << err;
  other.Close();
  out.clear();
  EXPECT_EQ(RunProgram({"-q", "-z", document.path, "-e", "=Shared:Take()"}, out, &err), 0);
  EXPECT_EQ(out, "1\n") << err;
}

}  // namespace

namespace {

// A document script's public handler cancels a transaction the shell posted: the receipt
// that paid two invoices (100 and 200 by 100 and 150) goes, the invoices owe again, and the
// books balance.
TEST_F(ProgramTest, AScriptCancelsAReceiptThatPaidTwoInvoices) {
  const ProgramDocument document("cancel");
  ASSERT_TRUE(document.made);
  SSettlementBook book;
  WriteSettlementBook(document.path, book);
  {
    ASSERT_NO_FATAL_FAILURE(OpenForWriting(document.path));
    Owned<CRecord> rows = posting_books::Find(kPaymentsTable, PaymentsFields::InvoiceID, book.second);
    ASSERT_EQ(rows->Selection()->Count(), 1);
    rows->ReadWithLock();
    SetMoneyField(*rows, PaymentsFields::Amount, 150);
    ASSERT_EQ(rows->Write(), noErr);
    rows->Selection()->UnlockCurrentRecord();
    Owned<CRecord> receipt = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, book.receipt);
    receipt->ReadWithLock();
    SetMoneyField(*receipt, TransactionFields::Gross, 250);
    ASSERT_EQ(receipt->Write(), noErr);
    receipt->Selection()->UnlockCurrentRecord();
    const std::string bytes = WriteStoredScript(
        {"Corrections", 1, "on CancelReceipt(seq) public\n  return CancelTransaction(seq, \"Bounced\")\nend\n"});
    Handle data = NewHandle(bytes.size());
    std::memcpy(*data, bytes.data(), bytes.size());
    ASSERT_EQ(CurrentDocumentFile->AddResource(MakeFourCharCode("scpt"), 0, data), 0);
    ASSERT_TRUE(CloseDocument(true));
  }
  const auto post = [](std::int32_t sequence) { return "post seqnum=\"" + std::to_string(sequence) + "\""; };
  std::string out, err;
  const std::string cancel = "=Corrections:CancelReceipt(" + std::to_string(book.receipt) + ")";
  ASSERT_EQ(RunProgram({"-z", "-h", document.path, "-e", post(book.first), "-e", post(book.second), "-e",
                        post(book.receipt), "-e", cancel, "-e",
                        "=Find(\"Transaction.OurRef + \\\":\\\" + Type + \\\":\\\" + AmtPaid\", \"1\", 9, \",\")"},
                       out, &err),
            0)
      << out << err;
  EXPECT_EQ(out.find("Status: Fail"), std::string::npos) << out << err;
  EXPECT_NE(out.find("Content-Length: 1\r\n\r\n1"), std::string::npos) << out << err;
  EXPECT_NE(out.find("INV1:DII:0,INV2:DII:0,R1:CRD:"), std::string::npos) << out << err;

  OpenDocumentOptions options;
  ASSERT_TRUE(OpenDocument(document.path.c_str(), options).opened);
  EXPECT_EQ(posting_books::TransactionText(book.first, TransactionFields::Type), "DII");
  EXPECT_EQ(posting_books::TransactionText(book.second, TransactionFields::Type), "DII");
  Owned<CRecord> receipt = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, book.receipt);
  EXPECT_EQ(RawValue<std::uint32_t>(*receipt, TransactionFields::Flags) & 0x1, 0x1u);
  Owned<CRecord> reversal = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "R1-");
  ASSERT_EQ(reversal->Selection()->Count(), 1);
  EXPECT_EQ(posting_books::TransactionText(std::int32_t(reversal->Selection()->CurrentSequenceNumber()),
                                           TransactionFields::Description),
            "Bounced");
  EXPECT_NEAR(posting_books::LedgerBalance("1100-", book.period), 300, 0.005);
  EXPECT_NEAR(posting_books::LedgerBalance("1000-", book.period), 0, 0.005);
  EXPECT_NEAR(posting_books::TrialBalance(book.period), 0, 0.005);
  Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, "C1");
  EXPECT_NEAR(name->GetNumber(NameFields::DBalance), 300, 0.005);
  ASSERT_TRUE(CloseDocument(false));
}

// A standalone script builds a table, writes it as tabular text to a file, reads the file
// back into a table and prints what it read: the rows, values by key and by row, and the
// table sorted by its first value column, largest first.
TEST_F(ProgramTest, AScriptTableRoundTripsThroughATabularTextFile) {
  const fs::path folder = fs::temp_directory_path() / ("table-run-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "fruit.rororudu").string();
  std::ofstream(path) << "on Load\n"
                         " let t = CreateTable(2)\n"
                         " let t = TableAccumulate(t, \"pears\", 3, 1.5)\n"
                         " let t = TableAccumulate(t, \"apples\", 2, 0.25)\n"
                         " let t = TableAccumulateColumn(t, \"Pears\", 1, 1)\n"
                         " let fd = File_Open(\"fruit.tsv\", \"w\")\n"
                         " SysLog(\"file \", File_Path(fd))\n"
                         " File_Write(fd, t)\n"
                         " File_Close(fd)\n"
                         " let fd = File_Open(\"fruit.tsv\", \"r\")\n"
                         " let back = TableAccumulate(File_Read(fd))\n"
                         " File_Close(fd)\n"
                         " SysLog(\"rows \", TableGet(back), \" pears \", TableGet(back, \"PEARS\", 1), \" row 2 \", "
                         "TableGet(back, 2, 0), \" \", TableGet(back, 2, 2), \" find \", TableFind(back, \"apples\"))\n"
                         " SysLog(\"sorted\", Sort(back, 2, 1, 1, 1), \"end\")\n"
                         "end\n";
  std::string out, err;
  ASSERT_EQ(RunProgram({"-E", path}, out, &err), 0) << err;
  EXPECT_EQ(err.find("[ERROR]"), std::string::npos) << err;
  const std::smatch written = [&] {
    std::smatch match;
    std::regex_search(err, match, std::regex("file (/[^\r\n]*fruit\\.tsv)"));
    return match;
  }();
  ASSERT_EQ(written.size(), 2u) << err;
  std::ifstream file(written[1].str());
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "\tvalue\tvalue\npears\t4.0000\t1.5000\napples\t2.0000\t0.2500\n");
  EXPECT_NE(err.find("rows 2 pears 4 row 2 apples 0.25 find 2"), std::string::npos) << err;
  EXPECT_NE(err.find("sorted\tvalue\tvalue\npears\t4.0000\t1.5000\napples\t2.0000\t0.2500\nend"), std::string::npos)
      << err;
  fs::remove(written[1].str());
  fs::remove_all(folder);
}

}  // namespace

namespace {

// A sales order for 5 widgets and an invoice of its customer, widgets held at two
// locations, and a Load script that ships what the order still wants of 7 widgets on that
// invoice, logging the answer and what is left of the 7.
struct SOrderLinesBook {
  std::int32_t order = 0;
  std::int32_t invoice = 0;
};
void WriteOrderLinesBook(const std::string& path, SOrderLinesBook& book) {
  using namespace order_books;
  ASSERT_NO_FATAL_FAILURE(OpenForWriting(path));
  const std::int16_t period = CPeriods::Installed()->Current();
  const Date1904 date = CPeriods::Installed()->EndDate(period);
  gGlobal->SetBoolean(kBooleanStockLocationTracking, true);
  AddOrderBooks();
  Owned<CRecord> widget = FindByText(kProductTable, ProductFields::Code, "WIDGET");
  for (const auto& [location, qty] : {std::pair{"North", 6.0}, std::pair{"South", 3.0}}) {
    Owned<CRecord> row = NewRecord(kInventoryTable);
    SetField32(*row, InventoryFields::ProductSeq, static_cast<CProduct&>(*widget).InventoryLink());
    SetTextField(*row, InventoryFields::Location, location);
    SetDoubleField(*row, InventoryFields::Qty, qty);
    ASSERT_EQ(row->Write(), noErr);
  }
  book.order = AddOrder("SOI", "SO1", "ACME", period, date, {{"WIDGET", 5, 0, 10}});
  book.invoice = AddOrder("DII", "INV1", "ACME", period, date, {});
  const std::string text = "on Load\n"
                           " let q = CreateArray(\"widget\", 7)\n"
                           " SysLog(\"shipped \", UpdateOrderLines(" + std::to_string(book.order) + ", q, " +
                           std::to_string(book.invoice) + "), \" left \", _NTDump(q))\n"
                           "end\n";
  const std::string bytes = WriteStoredScript(StoredScript{"Ship", 1, text});
  Handle data = NewHandle(bytes.size());
  std::memcpy(*data, bytes.data(), bytes.size());
  ASSERT_EQ(CurrentDocumentFile->AddResource(MakeFourCharCode("scpt"), 0, data), 0);
  ASSERT_TRUE(CloseDocument(true));
}

// A document script run by the program ships order lines against an invoice and completes
// the order; a later run reads the order, the invoice's link and the stock by location.
TEST_F(ProgramTest, AScriptShipsOrderLinesAndReadsStockByLocation) {
  const ProgramDocument document("orderlines");
  ASSERT_TRUE(document.made);
  SOrderLinesBook book;
  ASSERT_NO_FATAL_FAILURE(WriteOrderLinesBook(document.path, book));
  std::string out, err;
  EXPECT_EQ(RunProgram({"-z", "-E", document.path}, out, &err), 0);
  EXPECT_NE(err.find("shipped 0 left widget\tident\t2"), std::string::npos) << err;
  out.clear();
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + document.path + "\"",
                        "-e", "=Find(\"Transaction.Type\", \"OurRef = \\\"SO1\\\"\", 1, \",\")",
                        "-e", "=Find(\"Transaction.OriginatingOrderSeq\", \"OurRef = \\\"INV1\\\"\", 1, \",\")",
                        "-e", "=ProductSOHForLocation(\"WIDGET\", \"North\")",
                        "-e", "=ProductSOHForLocation(\"WIDGET\")"},
                       out, &err),
            0)
      << err;
  EXPECT_EQ(out, "SOC\n" + std::to_string(book.order) + "\n6\n9\n") << err;
}

// A rename through the program: the script built-in ChangePrimaryKeyCode (through a script of
// the document) gives account 4100 of a document the program made its new code 4150, the
// code change entry carries it into the account's ledger and an auto-split rule, and the
// diagnose checks still pass.
TEST_F(ProgramTest, RenamesAnAccountThroughTheCodeChangeEntry) {
  const ProgramDocument document("rename");
  ASSERT_TRUE(document.made);
  ASSERT_NO_FATAL_FAILURE(OpenInThisProcess(document.path));
  posting_books::AddAccount("4100", "IN", "PL");  // the built-in chart's P&L account
  Owned<CRecord> rule = posting_books::NewRecord(kAutoSplitTable);
  SetTextField(*rule, AutoSplitFields::SplitAcct1, "4100");
  ASSERT_EQ(rule->Write(), noErr);
  const std::string bytes = WriteStoredScript(
      {"Codes", 1, "on Rename(table, old, new) public\n  return ChangePrimaryKeyCode(table, old, new)\nend\n"});
  Handle data = NewHandle(bytes.size());
  std::memcpy(*data, bytes.data(), bytes.size());
  ASSERT_EQ(CurrentDocumentFile->AddResource(MakeFourCharCode("scpt"), 0, data), 0);
  ASSERT_TRUE(CloseDocument(true));

  std::string out, err;
  ASSERT_EQ(RunProgram({"-z", "-q", document.path, "-e", "=Codes:Rename(\"Account\", \"4100\", \"4150\")", "-e",
                        "diagnose"},
                       out, &err),
            0)
      << out << err;
  EXPECT_EQ(out.rfind("1\n", 0), 0u) << out << err;
  EXPECT_NE(out.find("Ledgers OK\r\nTransactions OK"), std::string::npos) << out << err;
  ASSERT_NO_FATAL_FAILURE(OpenInThisProcess(document.path));
  EXPECT_EQ(posting_books::FindByText(kLedgerTable, LedgerFields::Concat, "4150-")->Selection()->Count(), 1);
  EXPECT_EQ(posting_books::FindByText(kLedgerTable, LedgerFields::Concat, "4100-")->Selection()->Count(), 0);
  EXPECT_EQ(posting_books::FindByText(kAutoSplitTable, AutoSplitFields::SplitAcct1, "4150")->Selection()->Count(), 1);
  ASSERT_TRUE(CloseDocument(false));
}

// A document's script run headless: GetUIField finds no window, NotifyChanged moves the
// named table's change counter, and a window function stops the script with error 56.
TEST_F(ProgramTest, ScriptsGetTheWindowlessAnswersAndAnnounceChangedTables) {
  const ProgramDocument document("windowless");
  ASSERT_TRUE(document.made);
  ASSERT_NO_FATAL_FAILURE(AddBanksAndScript(
      document.path, "Windows",
      "on Load\n"
      " SysLog(\"field [\", GetUIField(\"F_TRANS\", \"Amount\"), \"]\")\n"
      " let before = GetFileChangeCount(\"Name\")\n"
      " NotifyChanged(\"Name\", \"NoSuchTable\")\n"
      " SysLog(\"notices \", GetFileChangeCount(\"Name\") - before, \" / \", GetFileChangeCount(\"Account\"))\n"
      " SysLog(\"title \", GetWindowName(1))\n"
      "end\n"));
  std::string out, err;
  EXPECT_EQ(RunProgram({"-z", "-E", document.path}, out, &err), 0);
  EXPECT_NE(err.find("field []"), std::string::npos) << err;
  EXPECT_NE(err.find("notices 1 / 0"), std::string::npos) << err;
  EXPECT_EQ(err.find("title "), std::string::npos) << err;
  EXPECT_NE(err.find("Function not available in command-line mode"), std::string::npos) << err;
}

// A script's dialogs have no window to show in a headless run: Ask and ChooseFromList stop it
// with error 56, as the other window functions do, and nothing after them runs.
TEST_F(ProgramTest, AScriptsDialogsStopItInARunWithoutWindows) {
  for (const char* call : {"Ask(\"Please check\", \"text\", \"Name\", \"x\")", "ChooseFromList(\"Pick\", \"a\tb\")"}) {
    SCOPED_TRACE(call);
    const ProgramDocument document("dialogs");
    ASSERT_TRUE(document.made);
    ASSERT_NO_FATAL_FAILURE(AddBanksAndScript(document.path, "Dialogs",
                                              std::string("on Load\n let answer = ") + call +
                                                  "\n SysLog(\"answered \", answer)\nend\n"));
    std::string out, err;
    EXPECT_EQ(RunProgram({"-z", "-E", document.path}, out, &err), 0);
    EXPECT_NE(err.find("Function not available in command-line mode"), std::string::npos) << err;
    EXPECT_EQ(err.find("answered"), std::string::npos) << err;
  }
}

// SyncTransactionImage brings the has-scan flag back in line after the attachment file was
// removed outside the program, and answers a transaction that is not there with error 24.
TEST_F(ProgramTest, SyncTransactionImageFollowsTheAttachmentFile) {
  ProgramDocument document("sync-image");
  ASSERT_TRUE(document.made);
  SPostingBook book;
  WritePostingBook(document.path, book);
  const std::string journal = std::to_string(book.journal);
  std::string out, err;
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + document.path + "\"", "-e",
                        "putimage input=\"" + FixturePath("receipt.pdf") + "\" transaction=\"" + journal + "\"",
                        "-e", "=SyncTransactionImage(" + journal + ")"},
                       out, &err),
            0)
      << err;
  EXPECT_EQ(out, "OK\n1\n") << err;
  const fs::path scan = fs::path(document.path).parent_path() / "Brantovale Custom Plug-Ins" / "Pictures for" /
                        "Transactions" / (journal + ".pdf");
  ASSERT_TRUE(fs::remove(scan));
  out.clear();
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + document.path + "\"", "-e",
                        "=SyncTransactionImage(" + journal + ")", "-e", "=SyncTransactionImage(" + journal + "000)"},
                       out, &err),
            0)
      << err;
  EXPECT_EQ(out, "0\n") << out << err;
  EXPECT_NE(err.find("[FAIL] Error 24 in expression"), std::string::npos) << out << err;
  ASSERT_NO_FATAL_FAILURE(OpenForWriting(document.path));
  EXPECT_EQ(RawField32(*posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, book.journal),
                       TransactionFields::Flags) &
                0x100000u,
            0u);
  ASSERT_TRUE(CloseDocument(false));
}

// A name and an item renamed by ChangePrimaryKeyCode (a script built-in, so through a
// script of the document) on a document the program made: the transaction that named the
// customer and its line that sold the item carry the new codes.
TEST_F(ProgramTest, ChangePrimaryKeyCodeCarriesARenamedNameAndItemIntoTheTransactions) {
  const ProgramDocument document("rename");
  ASSERT_TRUE(document.made);
  {
    ASSERT_NO_FATAL_FAILURE(OpenForWriting(document.path));
    book_test::AddName("ABC", "Acme Ltd", 30, false, 0, 0);
    OwnedRecord item = NewRecordOnSelection(kProductTable);
    item->Clear();
    SetTextField(*item, ProductFields::Code, "W1");
    ASSERT_EQ(item->Write(), noErr);
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    transaction->Clear();
    SetTextField(*transaction, TransactionFields::OurRef, "INV7");
    SetTextField(*transaction, TransactionFields::NameCode, "ABC");
    ASSERT_EQ(transaction->Write(), noErr);
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Clear();
    SetField32(*line, DetailFields::ParentSeq, transaction->Selection()->CurrentSequenceNumber());
    SetTextField(*line, DetailFields::StockCode, "W1");
    ASSERT_EQ(line->Write(), noErr);
    const std::string bytes = WriteStoredScript(
        {"Codes", 1, "on Rename(table, old, new) public\n  return ChangePrimaryKeyCode(table, old, new)\nend\n"});
    Handle data = NewHandle(bytes.size());
    std::memcpy(*data, bytes.data(), bytes.size());
    ASSERT_EQ(CurrentDocumentFile->AddResource(MakeFourCharCode("scpt"), 0, data), 0);
    ASSERT_TRUE(CloseDocument(true));
  }
  std::string out, err;
  ASSERT_EQ(RunProgram({"-z", "-h", document.path,
                        "-e", "=Codes:Rename(\"Names\", \"ABC\", \"ZED\")",
                        "-e", "=Codes:Rename(\"Name\", \"abc\", \"zed\")",
                        "-e", "=Codes:Rename(\"Product\", \"W1\", \"W2\")",
                        "-e", "=Find(\"Transaction.NameCode\", \"OurRef = \\\"INV7\\\"\")"},
                       out, &err),
            0)
      << out << err;
  EXPECT_NE(out.find("Content-Length: 1\r\n\r\n0Status: OK\r\nContent-Length: 1\r\n\r\n1Status: OK\r\n"
                     "Content-Length: 1\r\n\r\n1Status: OK\r\nContent-Length: 3\r\n\r\nZED"),
            std::string::npos)
      << out << err;
  const std::string logs = LogsUnder(document.data.Folder());
  EXPECT_NE(logs.find("[ERROR] unsupported table"), std::string::npos) << logs;

  ASSERT_NO_FATAL_FAILURE(OpenForWriting(document.path));
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  line->Selection()->SelectAll();
  ASSERT_TRUE(line->LoadAt(0));
  Str255 code = {0};
  EXPECT_EQ(PStrToString(line->ShortFieldText(DetailFields::StockCode, code)), "W2");
  Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, "ZED");
  EXPECT_EQ(name->Selection()->Count(), 1);
  ASSERT_TRUE(CloseDocument(false));
}


// ---- A server document, against the loopback server ----

// The program run against a loopback server holding a document: folders of its own, a
// keep-alive timer of 200 ms, and a 2-second wait for a server that stops answering.
class ServerProgramTest : public server_test::ServerDocumentTest {
 public:
  ServerProgramTest() : config("XDG_CONFIG_HOME", Name()), data("XDG_DATA_HOME", Name()) {}
  void SetUp() override {
    ServerDocumentTest::SetUp();
    setenv("BRANTOVALE_KEEPALIVE_MS", "200", 1);
    setenv("BRANTOVALE_SERVER_TIMEOUT_SECONDS", "2", 1);
  }
  void TearDown() override {
    unsetenv("BRANTOVALE_KEEPALIVE_MS");
    unsetenv("BRANTOVALE_SERVER_TIMEOUT_SECONDS");
    ServerDocumentTest::TearDown();
  }
  static std::string Name() {
    return std::string("server-") + testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  // Waits (at most 10 s) until the document peer has had count requests of op.
  static bool AwaitOp(wire_test::ServerDocumentPeer& peer, const std::string& op, int count) {
    for (int waited = 0; waited < 200; ++waited) {
      int seen = 0;
      for (const auto& request : peer.documentPeer->Requests()) seen += request.Get("op_code") == op;
      if (seen >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // An evaluation's answer in the header form of replies.
  std::string PeriodReply() const {
    const std::string period = std::to_string(expectedPeriod);
    return "Content-Length: " + std::to_string(period.size()) + "\r\n\r\n" + period;
  }
  // A server holding the sample the program made in its data folder (opened here, its
  // general data and records answered by selections); the link for the program.
  std::unique_ptr<wire_test::ServerDocumentPeer> ServeSample(wire_test::SelectionPeer& selections) {
    path = data.Folder() + "/Brantovale/Duvi Widgets Zint.brantovale";
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(Open().opened);
    server_test::CapturedGeneralData capture;
    SetGeneralDataServer(&capture);
    SaveGeneralData(nullptr);
    SetGeneralDataServer(nullptr);
    auto peer = Peer(nullptr, "Books");
    peer->generalData = capture.items;
    peer->selections = [&selections](const wire_test::PeerRequest& r, std::string& reply) {
      return selections.Answer(r, reply);
    };
    return peer;
  }
  static std::string SampleLink(const wire_test::ServerDocumentPeer& peer) {
    return "brantovale://anna:pw@127.0.0.1:" + std::to_string(peer.Port()) + "/Books";
  }
  // The program's log (every file of its Logs folder).
  std::string Log() const {
    std::string text;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(data.Folder() + "/Brantovale/Logs", ignored)) {
      text += shell_test::ReadFile(entry.path().string());
    }
    return text;
  }

  ScopedFolderVariable config;
  ScopedFolderVariable data;
};

TEST_F(ServerProgramTest, ShellOpensEvaluatesKeepsAliveHearsBroadcastsAndCloses) {
  auto peer = Peer();
  Child child({"-h", "-i"});
  ASSERT_TRUE(child.Started());
  child.Send("open file=\"" + Link(*peer) + "\"\n=CurrentPer\n");
  // The keep-alive timer pings while the shell waits for its next command line, and a
  // broadcast riding on a reply reaches the log.
  ASSERT_TRUE(AwaitOp(*peer, "999", 1));
  peer->AddToNextReply("#sb:message\t" + wire_test::Hex("Books close at six") + "\n#sb:heading\t" +
                       wire_test::Hex("Notice") + "\n");
  ASSERT_TRUE(AwaitOp(*peer, "999", 3));
  child.Send("close\n=CurrentPer\n");
  std::string out;
  EXPECT_EQ(child.Finish(out), 0);
  EXPECT_NE(out.find(PeriodReply()), std::string::npos) << out;
  EXPECT_NE(Log().find("Books close at six"), std::string::npos) << Log();
  const std::vector<std::string> ops = peer->Ops();
  EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + 5),
            (std::vector<std::string>{"L:0", "L:2", "L:2", "D:0", "D:59"}));
  EXPECT_TRUE(NothingOpen());
}

TEST_F(ServerProgramTest, LinkOnTheCommandLineUsesTheStoredPassword) {
  auto peer = Peer(nullptr, "Books");
  // The password is remembered for the server, not written in the link.
  CCredentialStore store(CredentialsFilePath());
  ASSERT_EQ(store.StoreCredential(CredentialTarget("anna", "127.0.0.1:" + std::to_string(peer->Port())), "pw"), 0);
  std::string out, err;
  const std::string link = "brantovale://anna@127.0.0.1:" + std::to_string(peer->Port()) + "/Books";
  EXPECT_EQ(RunProgram({"-h", "-e", "=CurrentPer", link}, out, &err), 0);
  EXPECT_NE(out.find(PeriodReply()), std::string::npos) << out << err;
  EXPECT_EQ(Log().find("pw"), std::string::npos);
}

// putplugins uploads the custom plug-ins folder of the program's data folder to the server
// of the open document; -p makes the command-line program fetch the server's plug-ins at
// log-in, which it otherwise leaves alone.
TEST_F(ServerProgramTest, PluginsGoUpWithPutpluginsAndComeDownWithP) {
  const std::string plugins = data.Folder() + "/Brantovale/Brantovale Custom Plug-Ins/Reports";
  fs::create_directories(plugins);
  std::ofstream(plugins + "/Sales.txt") << "a custom report";
  for (const bool fetch : {false, true}) {
    SCOPED_TRACE(fetch ? "-p" : "no -p");
    auto peer = Peer(nullptr, "Books");
    peer->files[74] = "the server's plug-ins archive";
    peer->loginExtra = wire_test::Line("custom_plugins_size", std::to_string(peer->files[74].size())) +
                       wire_test::Line("custom_plugins_hash", "99");
    std::vector<std::string> arguments = {"-h", "-e", "putplugins"};
    if (fetch) arguments.insert(arguments.begin(), "-p");
    arguments.push_back("brantovale://anna:pw@127.0.0.1:" + std::to_string(peer->Port()) + "/Books");
    std::string out, err;
    EXPECT_EQ(RunProgram(arguments, out, &err), 0);
    EXPECT_EQ(out.find("not found"), std::string::npos) << out << err;
    int uploads = 0, fetched = 0;
    for (const auto& request : peer->documentPeer->Requests()) {
      uploads += request.Get("op_code") == "78" && request.Get("#clobber") == "1";
      fetched += request.Get("op_code") == "74";
    }
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(fetched, fetch ? 1 : 0);
    // A broken archive from the server leaves the plug-ins installed here.
    EXPECT_TRUE(fs::exists(plugins + "/Sales.txt"));
  }
}

// The document's resources come from the server (op 65): a script the server keeps in
// the document's resource file runs in the program, which loads the document's scripts
// with -z.
TEST_F(ServerProgramTest, AScriptOfTheServersResourceFileRuns) {
  auto peer = Peer(nullptr, "Books");
  {
    const std::string at = folder + "/server-settings.brantovale";
    CXDataFile file(at.c_str());
    ASSERT_EQ(file.Create(kCreatorCode, MakeFourCharCode("BVD8"), false), noErr);
    ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
    file.ResetResourceMap();
    const std::string script = WriteStoredScript({"Codes", 1, "on Twice(n) public\n  return n * 2\nend\n"});
    Handle bytes = NewHandle(script.size());
    std::memcpy(*bytes, script.data(), script.size());
    ASSERT_EQ(file.AddResource(MakeFourCharCode("scpt"), 0, bytes), noErr);
    ASSERT_EQ(file.WriteResourceMap(MakeFourCharCode("BVD8")), noErr);
    file.Close();
    peer->files[65] = shell_test::ReadFile(at);
    file.Delete();
  }
  std::string out, err;
  const std::string link = "brantovale://anna:pw@127.0.0.1:" + std::to_string(peer->Port()) + "/Books";
  EXPECT_EQ(RunProgram({"-z", "-h", "-e", "=Codes:Twice(21)", link}, out, &err), 0);
  EXPECT_NE(out.find("Content-Length: 2\r\n\r\n42"), std::string::npos) << out << err;
  int fetched = 0;
  for (const auto& request : peer->documentPeer->Requests()) fetched += request.Get("op_code") == "65";
  EXPECT_EQ(fetched, 1);
}

// A server document opened from the shell answers from the server's records: balances,
// finds, sums and a replace over the sample come out as they do on the sample itself,
// every record reaching the program, and the changed one going back, through the
// server's selections.
TEST_F(ServerProgramTest, ExpressionsOnAServerDocumentReadTheServersRecords) {
  const std::vector<std::string> expressions = {
      "=GetBalance(\"AccountCode = \\\"BANK1\\\"\", CurrentPer)", "=Lookup(\"BANK1\", \"Account.Description\")",
      "=Find(\"Account.Code\", \"SequenceNumber < 8\", 20, \"/\")",
      "=SumSelection(\"Account.1\", \"1\")", "=Find(\"Name.Code\", \"1\", 5, \"/\")",
      "=Replace(\"Account.Description\", \"SequenceNumber = 6\", \"\\\"Second bank\\\"\")",
      "=Lookup(\"BANK2\", \"Account.Description\")"};
  std::vector<std::string> arguments = {"-W", "-h"};
  for (const std::string& expression : expressions) arguments.insert(arguments.end(), {"-e", expression});
  std::string local;
  ASSERT_EQ(RunProgram(arguments, local), 0);
  // The server holds that sample: its general data and its records.
  wire_test::SelectionPeer selections;
  auto peer = ServeSample(selections);
  ASSERT_FALSE(HasFailure());
  arguments = {"-h"};
  for (const std::string& expression : expressions) arguments.insert(arguments.end(), {"-e", expression});
  arguments.push_back(SampleLink(*peer));
  std::string remote, err;
  EXPECT_EQ(RunProgram(arguments, remote, &err), 0) << err;
  EXPECT_EQ(remote, local) << err;
  EXPECT_NE(local.find("Main Bank Acct"), std::string::npos) << local;
  EXPECT_NE(local.find("PL/ACCPAY/ACCREC/BANK1/BANK2/BANK3"), std::string::npos) << local;
  EXPECT_NE(local.find("Second bank"), std::string::npos) << local;
  // The records came through selections the server opened, and all were closed at the end.
  EXPECT_GT(selections.Opened(), 0u);
  EXPECT_EQ(selections.Open(), 0);
  // Opened with the selections made in advance in one request (the tax table then read
  // through them), read by searches and record reads, closed with every pooled selection
  // in one request.
  std::string ops;
  for (const auto& request : peer->documentPeer->Requests()) ops += " " + request.Get("op_code");
  EXPECT_NE(ops.find(" 59 91 "), std::string::npos) << ops;
  EXPECT_NE(ops.find(" 52 52 52"), std::string::npos) << ops;
  EXPECT_NE(ops.find(" 43 34 "), std::string::npos) << "locked and written through the server: " << ops;
  EXPECT_EQ(ops.substr(ops.size() - 3), " 92") << ops;
  selections.Reset();
}

// On a server document the code lookup cache comes from the server, once per table (op
// 85): descriptions of codes are answered from it, not from the records. A description
// changed here goes back to the server (op 86) and is answered from the patched cache.
TEST_F(ServerProgramTest, CodeLookupsAnswerFromTheServersCache) {
  std::string made;
  ASSERT_EQ(RunProgram({"-W", "-h", "-e", "=1"}, made), 0);  // the sample in the data folder
  wire_test::SelectionPeer selections;
  auto peer = ServeSample(selections);
  ASSERT_FALSE(HasFailure());
  const auto packed = [](const std::string& text) { return Base64EncodeString(compress_string(text)); };
  peer->selections = [&](const wire_test::PeerRequest& r, std::string& reply) {
    const std::string op = r.Get("op_code");
    if (op == "85") {
      reply = wire_test::Line("cache", packed(r.Get("file") == "0" ? " BANK1\t Served Main Bank\vs=\n" : ""));
      return true;
    }
    if (op == "86") return true;
    return selections.Answer(r, reply);
  };
  const std::string lookup = "=Lookup(\"BANK1\", \"Account.Description\")";
  std::vector<std::string> arguments = {"-h"};
  for (const std::string& expression :
       {lookup, lookup, lookup, std::string("=Replace(\"Account.Description\", \"SequenceNumber = 6\", \"\\\"Second bank\\\"\")"),
        lookup, std::string("=Lookup(\"BANK2\", \"Account.Description\")")})
    arguments.insert(arguments.end(), {"-e", expression});
  arguments.push_back(SampleLink(*peer));
  std::string out, err;
  EXPECT_EQ(RunProgram(arguments, out, &err), 0) << err;
  EXPECT_NE(out.find("Served Main Bank"), std::string::npos) << out << err;
  EXPECT_NE(out.find("Second bank"), std::string::npos) << out << err;
  std::vector<std::string> fetched, told;
  for (const auto& request : peer->documentPeer->Requests()) {
    if (request.Get("op_code") == "85") fetched.push_back(request.Get("file"));
    if (request.Get("op_code") == "86")
      told.push_back(request.Get("file") + "|" + HexToString(request.Get("new").c_str()));
  }
  EXPECT_EQ(std::count(fetched.begin(), fetched.end(), "0"), 1) << out;
  ASSERT_FALSE(told.empty()) << out;
  EXPECT_EQ(told[0].rfind("0| BANK2\t Second bank\v", 0), 0u) << told[0];
  selections.Reset();
}

TEST_F(ServerProgramTest, FailuresGiveTheirReplyAndLeaveNothingOpen) {
  wire_test::TestCertificates certificates;
  SSL_CTX* selfSigned = certificates.ServerContext("self");
  auto plain = Peer();
  auto tls = Peer(selfSigned);
  const std::string tlsLink = "brantovale://ssl/anna:pw@127.0.0.1:" + std::to_string(tls->Port()) +
                              "?doc=Books.brantovale";
  Child child({"-h", "-i"});
  ASSERT_TRUE(child.Started());
  child.Send("open file=\"" + Link(*plain, "anna:nope") + "\"\n=CurrentPer\n");
  child.Send("open file=\"" + tlsLink + "\"\n=CurrentPer\n");
  // Opened; then the link drops at the next request (a ping), which reconnects with op 77
  // and goes on: the document stays open.
  child.Send("open file=\"" + Link(*plain) + "\"\n");
  ASSERT_TRUE(AwaitOp(*plain, "59", 1));
  plain->documentPeer->dropAtRequest = static_cast<int>(plain->documentPeer->Requests().size()) + 1;
  ASSERT_TRUE(AwaitOp(*plain, "77", 1));
  ASSERT_TRUE(AwaitOp(*plain, "999", 2));
  child.Send("=CurrentPer\n");
  // The server stops answering: the ping fails and the document is closed.
  plain->stall = true;
  for (int waited = 0; waited < 300 && Log().find("Connection lost") == std::string::npos; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  child.Send("=CurrentPer\n");
  plain->stall = false;
  std::string out;
  EXPECT_EQ(child.Finish(out), 0);
  const std::string log = Log();
  EXPECT_NE(out.find("Error: Incorrect user name or password"), std::string::npos) << out;
  EXPECT_NE(out.find("Error: A secure connection to the server could not be established"), std::string::npos) << out;
  EXPECT_NE(out.find(PeriodReply()), std::string::npos) << out;
  const std::string closed = "Content-Length: 1\r\n\r\n0";
  EXPECT_EQ(out.rfind(closed) + closed.size(), out.size()) << out;
  EXPECT_NE(log.find("Successfully re-established connection"), std::string::npos) << log;
  EXPECT_NE(log.find("Connection lost"), std::string::npos) << log;
  const auto requests = plain->documentPeer->Requests();
  for (const auto& request : requests) {
    if (request.Get("op_code") == "77") {
      EXPECT_EQ(request.Get("clientToken"), "4242");
    }
  }
  SSL_CTX_free(selfSigned);
}

}  // namespace

namespace {

// The sample document "Duvi Widgets" that -W copies into the data folder from the program's
// resource, checked against its data files (sample/), which the test reads as its oracle.
class SampleDocumentTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    config.emplace("XDG_CONFIG_HOME", "sample");
    data.emplace("XDG_DATA_HOME", "sample");
    path = data->Folder() + "/Brantovale/Duvi Widgets Zint.brantovale";
  }

  // The header-form replies of a run on the sample, the open's first.
  std::string Run(const std::vector<std::string>& commands) {
    std::vector<std::string> arguments = {"-W", "-h"};
    for (const std::string& command : commands) arguments.insert(arguments.end(), {"-e", command});
    std::string out, err;
    EXPECT_EQ(RunProgram(arguments, out, &err), 0) << err;
    EXPECT_EQ(out.find("Status: Fail"), std::string::npos) << out << err;
    return out;
  }

  // The answer texts of a header-form run, in order.
  static std::vector<std::string> Answers(const std::string& out) { return shell_test::HeaderReplyAnswers(out); }

  std::optional<ScopedFolderVariable> config;
  std::optional<ScopedFolderVariable> data;
  std::string path;
};

// Sums of the sample's data files: the net of each account's lines, the gross of each
// transaction type and the allocated amounts of receipts and payments.
struct SampleFigures {
  std::map<std::string, double> net;    // account -> net of the lines posted to it
  std::map<std::string, double> gross;  // "DI", "CI" (home currency), "CR", "CP" -> gross
  double received = 0;                  // allocated receipts
  double paid = 0;                      // allocated payments in the home currency
  double transferred = 0;               // moved out of the home bank account BANK1
};

std::vector<std::string> SplitCells(const std::string& line, char separator) {
  std::vector<std::string> cells;
  std::istringstream split(line);
  for (std::string cell; std::getline(split, cell, separator);) cells.push_back(cell);
  if (!line.empty() && line.back() == separator) cells.emplace_back();
  return cells;
}

SampleFigures ReadSampleFigures() {
  SampleFigures figures;
  const std::string folder = std::string(BV_SOURCE_DIR) + "/sample/";
  std::istringstream transactions(shell_test::ReadFile(folder + "transactions.txt"));
  std::string line;
  std::getline(transactions, line);
  const std::vector<std::string> columns = SplitCells(line, '\t');
  const auto column = [&](const char* name) { return std::size_t(std::find(columns.begin(), columns.end(), name) - columns.begin()); };
  while (std::getline(transactions, line)) {
    const std::vector<std::string> cells = SplitCells(line, '\t');
    if (!cells[column("Currency")].empty()) continue;  // the foreign supplier's bills
    figures.gross[cells[column("Type")]] += std::stod(cells[column("Gross")]);
    const std::vector<std::string> accounts = SplitCells(cells[column("Detail.Account")], '\x1d');
    const std::vector<std::string> nets = SplitCells(cells[column("Detail.Debit")], '\x1d');
    for (std::size_t i = 0; i < accounts.size(); ++i) figures.net[accounts[i]] += std::stod(nets[i]);
  }
  std::istringstream allocations(shell_test::ReadFile(folder + "allocations.txt"));
  std::getline(allocations, line);
  while (std::getline(allocations, line)) {
    const std::vector<std::string> cells = SplitCells(line, '\t');
    if (cells.size() > 8 && !cells[8].empty()) continue;  // paid in a foreign currency
    (cells[2] == "CRX" ? figures.received : figures.paid) += std::stod(cells[6]);
  }
  std::istringstream transfers(shell_test::ReadFile(folder + "transfers.txt"));
  std::getline(transfers, line);
  while (std::getline(transfers, line)) {
    const std::vector<std::string> cells = SplitCells(line, '\t');
    if (cells[2] == "BANK1") figures.transferred += std::stod(cells[4]);
  }
  return figures;
}

// The report's lines "code<TAB>figure" as code -> figure (thousands separators dropped,
// parentheses negative); the total line is keyed "".
std::map<std::string, double> ReportFigures(const std::string& text) {
  std::map<std::string, double> figures;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string::npos) continue;
    std::string number;
    for (char c : line.substr(tab + 1))
      if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-') number += c;
    if (number.empty()) continue;
    const double value = std::stod(number) * (line.find('(', tab) != std::string::npos ? -1 : 1);
    std::string code = line.substr(0, line.find('\t'));
    figures[code] = value;
  }
  return figures;
}

TEST_F(SampleDocumentTest, IsCopiedOnFirstUseAndAUsersCopyIsNeverReplaced) {
  ASSERT_FALSE(fs::exists(path));
  // The fresh copy: the sample's own date, the company, the January 2025 period.
  std::vector<std::string> answers =
      Answers(Run({"=Today() = Date(31, 1, 2025)", "=Company_Name", "=PeriodName(CurrentPeriod())"}));
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[1], "1");
  EXPECT_EQ(answers[2], "Duvi Widgets Ltd");
  EXPECT_EQ(answers[3], "Jan:2024/25");
  ASSERT_TRUE(fs::exists(path));
  // The user's change stays: the next run opens the copy as it is.
  const std::string names = WriteOracleInput("sample_names.txt", "Code\tName\tCustomerType\nNEWCO\tNew Customer Ltd\t2\n");
  Run({"import filename=\"Name\" file=\"" + names + "\""});
  answers = Answers(Run({"=Find(\"Name.Code\", \"Code = \\\"NEWCO\\\"\", 1, \",\")"}));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], "NEWCO");
  // Only a missing file is made again.
  fs::remove(path);
  answers = Answers(Run({"=Find(\"Name.Code\", \"Code = \\\"NEWCO\\\"\", 1, \",\")"}));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], "");
}

TEST_F(SampleDocumentTest, BooksBalanceAndPassEveryIntegrityCheck) {
  const SampleFigures figures = ReadSampleFigures();
  const std::vector<std::string> answers =
      Answers(Run({"diagnose", "=GetBalance(\"1\", CurrentPeriod())",
                   "=GetBalance(\"AccountCode = \\\"ACCREC\\\"\", CurrentPeriod())",
                   "=GetBalance(\"AccountCode = \\\"BANK1\\\"\", CurrentPeriod())",
                   "=GetBalance(\"AccountCode = \\\"4000\\\"\", CurrentPeriod())"}));
  ASSERT_EQ(answers.size(), 6u);
  const std::regex passed("Blocks OK, \\d+ blocks checked\r\nIndexes OK, \\d+ keys checked\r\nLedgers OK\r\n"
                          "Transactions OK\r\n");
  EXPECT_TRUE(std::regex_match(answers[1], passed)) << answers[1];
  EXPECT_NEAR(std::stod(answers[2]), 0, 0.005) << "the trial balance";
  EXPECT_NEAR(std::stod(answers[3]), figures.gross.at("DI") - figures.received, 0.005) << "receivables";
  EXPECT_NEAR(std::stod(answers[4]),
              figures.gross.at("CR") - figures.gross.at("CP") + figures.received - figures.paid -
                  figures.transferred,
              0.005)
      << "the bank";
  EXPECT_NEAR(std::stod(answers[5]), -figures.net.at("4000"), 0.005) << "the year's widget sales";
}

// The sample's reports (sample/reports.txt), which the fresh copy installs into the user's
// reports folder, run on it by name.
TEST_F(SampleDocumentTest, ProfitAndLossAndBalanceSheetReportsReadSensibly) {
  const SampleFigures figures = ReadSampleFigures();
  const std::vector<std::string> answers = Answers(Run({"doreport report=\"Duvi Profit and Loss\" from=\"212\"",
                                                        "doreport report=\"Duvi Balance Sheet\" from=\"212\""}));
  ASSERT_EQ(answers.size(), 3u);
  const std::map<std::string, double> pandl = ReportFigures(answers[1]);
  const std::map<std::string, double> sheet = ReportFigures(answers[2]);
  ASSERT_TRUE(pandl.count("4000") && pandl.count("6000") && pandl.count("")) << answers[1];
  ASSERT_TRUE(sheet.count("ACCREC") && sheet.count("")) << answers[2];
  // The year's income less costs is the profit; the balance sheet balances with it.
  EXPECT_NEAR(pandl.at("4000"), -figures.net.at("4000"), 0.005) << answers[1];
  EXPECT_NEAR(pandl.at("6000"), figures.net.at("6000"), 0.005) << answers[1];
  EXPECT_NEAR(sheet.at("ACCREC"), figures.gross.at("DI") - figures.received, 0.005) << answers[2];
  const double profit = pandl.at("");
  EXPECT_LT(profit, 0) << "Duvi Widgets makes a profit (credit): " << answers[1];
  EXPECT_NEAR(sheet.at("") + profit, 0, 0.005) << answers[2];
}

// A report's lines as rows keyed by their first field (the second for total lines, whose
// first is empty), each field after the key as a number: thousands separators dropped,
// parentheses negative, an empty field 0.
std::map<std::string, std::vector<double>> ReportRows(const std::string& text) {
  std::map<std::string, std::vector<double>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields = SplitCells(line, '\t');
    if (fields.size() < 3) continue;
    const std::string key = fields[0].empty() ? fields[1] : fields[0];
    std::vector<double>& numbers = rows[key];
    for (std::size_t i = 2; i < fields.size(); ++i) {
      std::string digits;
      for (char c : fields[i])
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-') digits += c;
      const double x = digits.empty() ? 0 : std::stod(digits);
      numbers.push_back(fields[i].find('(') != std::string::npos ? -x : x);
    }
  }
  return rows;
}

// The standard reports the program installs into its data folder are listed as standard,
// run by name on the sample to text and PDF, and their figures are the balances and
// movements the expression language gives for the same accounts and period.
TEST_F(SampleDocumentTest, StandardReportsAgreeWithTheLedgers) {
  const std::vector<std::string> reports = {"Trial Balance", "Profit and Loss", "Balance Sheet", "Account Movements"};
  const std::vector<std::string> codes = {"4000", "6100", "ACCREC", "GSTREC", "1300"};
  std::vector<std::string> commands;
  for (const std::string& report : reports) commands.push_back("doreport report=\"" + report + "\" from=\"212\"");
  for (const std::string& code : codes) {
    const std::string search = "\"AccountCode = \\\"" + code + "\\\"\"";
    commands.push_back("=GetBalance(" + search + ", 212)");
    commands.push_back("=GetMovement(" + search + ", 212, 212)");
  }
  commands.push_back("list folder=\"reports\" filter=\"standard\"");
  const std::vector<std::string> answers = Answers(Run(commands));
  ASSERT_EQ(answers.size(), 1 + reports.size() + 2 * codes.size() + 1);
  const auto tb = ReportRows(answers[1]), pl = ReportRows(answers[2]), bs = ReportRows(answers[3]),
             am = ReportRows(answers[4]);
  std::map<std::string, std::pair<double, double>> ledger;  // balance, movement
  for (std::size_t i = 0; i < codes.size(); ++i)
    ledger[codes[i]] = {std::stod(answers[5 + 2 * i]), std::stod(answers[6 + 2 * i])};

  for (const auto& [code, figures] : ledger) {
    const auto [balance, movement] = figures;
    ASSERT_TRUE(tb.count(code)) << answers[1];
    EXPECT_NEAR(tb.at(code)[0] - tb.at(code)[1], balance, 0.005) << code;
    ASSERT_TRUE(am.count(code)) << code << " moved in the period: " << answers[4];
    EXPECT_NEAR(am.at(code)[1], movement, 0.005) << code;
    EXPECT_NEAR(am.at(code)[2], balance, 0.005) << code;
    EXPECT_NEAR(am.at(code)[0] + movement, balance, 0.005) << code;
  }
  EXPECT_NEAR(tb.at("Total")[0], tb.at("Total")[1], 0.005);
  // Income shows as positive, costs as they are.
  EXPECT_NEAR(pl.at("4000")[0], -ledger["4000"].second, 0.005);
  EXPECT_NEAR(pl.at("4000")[1], -ledger["4000"].first, 0.005);
  EXPECT_NEAR(pl.at("6100")[1], ledger["6100"].first, 0.005);
  EXPECT_NEAR(pl.at("Net profit")[1],
              pl.at("Total income")[1] - pl.at("Total cost of sales")[1] - pl.at("Total expenses")[1], 0.005);
  // The balance sheet balances with the year's profit in its equity.
  EXPECT_NEAR(bs.at("ACCREC")[0], ledger["ACCREC"].first, 0.005);
  EXPECT_NEAR(bs.at("GSTREC")[0], -ledger["GSTREC"].first, 0.005);
  EXPECT_NEAR(bs.at("Earnings this year")[0], pl.at("Net profit")[1], 0.005);
  EXPECT_NEAR(bs.at("Total assets")[0], bs.at("Total liabilities and equity")[0], 0.005);

  // The listing names the standard reports.
  const std::string listing = shell_test::ReadFile(answers.back());
  for (const std::string& report : reports) EXPECT_NE(listing.find(report + ".crep"), std::string::npos) << listing;
  fs::remove(answers.back());

  // Each also prints to PDF.
  commands.clear();
  const std::string folder = data->Folder();
  for (std::size_t i = 0; i < reports.size(); ++i)
    commands.push_back("doreport report=\"" + reports[i] + "\" from=\"212\" format=\"pdf\" output=\"" + folder +
                       "/standard" + std::to_string(i) + ".pdf\"");
  Run(commands);
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const std::string text =
        RunOracle({"pdftotext", "-layout", folder + "/standard" + std::to_string(i) + ".pdf", "-"}).value_or("");
    EXPECT_NE(text.find(reports[i]), std::string::npos) << text;
    const char* account = reports[i] == "Balance Sheet" ? "Accounts Receivable" : "Widget Sales";
    EXPECT_NE(text.find(account), std::string::npos) << reports[i] << ": " << text;
  }
}

// "Omit Zero Balances" leaves out of the standard reports the accounts whose figures are all
// zero and keeps every other line and total as they were.
TEST_F(SampleDocumentTest, OmitZeroBalancesLeavesOutTheZeroAccountsOfTheStandardReports) {
  const std::vector<std::string> reports = {"Trial Balance", "Profit and Loss", "Balance Sheet"};
  std::vector<std::string> commands;
  for (const std::string& report : reports) {
    commands.push_back("doreport report=\"" + report + "\" from=\"212\" Omit_Zero_Balances=\"0\"");
    commands.push_back("doreport report=\"" + report + "\" from=\"212\" Omit_Zero_Balances=\"1\"");
  }
  const std::vector<std::string> answers = Answers(Run(commands));
  ASSERT_EQ(answers.size(), 1 + 2 * reports.size());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    const auto all = ReportRows(answers[1 + 2 * i]), omitted = ReportRows(answers[2 + 2 * i]);
    std::size_t zeros = 0;
    for (const auto& [key, numbers] : all) {
      const bool zero = std::all_of(numbers.begin(), numbers.end(), [](double x) { return x == 0; });
      // Account lines (a code first) that are zero go; lines with figures and totals stay.
      const bool account =
          !key.empty() && key != "Code" && answers[1 + 2 * i].find("\n" + key + "\t") != std::string::npos;
      if (zero && account) {
        ++zeros;
        EXPECT_EQ(omitted.count(key), 0u) << reports[i] << " " << key << "\n" << answers[2 + 2 * i];
      } else if (!zero) {
        ASSERT_EQ(omitted.count(key), 1u) << reports[i] << " " << key;
        EXPECT_EQ(omitted.at(key), numbers) << reports[i] << " " << key;
      }
    }
    EXPECT_GT(zeros, 0u) << reports[i] << " has zero accounts on the sample: " << answers[1 + 2 * i];
  }
}

// The aged balances reports: each customer's balance is the sum of its outstanding posted
// invoices (at the current period), and at every period the total equals the control
// account's ledger balance, earlier periods rolled back over the payments made since.
TEST_F(SampleDocumentTest, AgedBalancesEqualTheOutstandingInvoicesAndTheControlAccounts) {
  const std::vector<std::string> periods = {"212", "209", "206"};
  std::vector<std::string> commands;
  for (const std::string& p : periods) {
    commands.push_back("doreport report=\"Aged Receivables\" from=\"212\" As_At=\"" + p + "\"");
    commands.push_back("doreport report=\"Aged Payables\" from=\"212\" As_At=\"" + p + "\"");
    commands.push_back("=GetBalance(\"AccountCode = \\\"ACCREC\\\"\", " + p + ")");
    commands.push_back("=GetBalance(\"AccountCode = \\\"ACCPAY\\\"\", " + p + ")");
  }
  for (const char* name : {"ALPINE", "BAYSIDE", "EDGE"})
    for (const char* field : {"Gross", "AmtPaid"})
      commands.push_back(std::string("=Find(\"Transaction.") + field +
                         "\", \"Type = \\\"DII\\\" and Status = \\\"P\\\" and Gross - AmtPaid <> 0 and NameCode = \\\"" +
                         name + "\\\"\", 100, \"+\")");
  commands.push_back("list folder=\"reports\" filter=\"standard\"");
  commands.push_back("doreport report=\"Aged Receivables\" from=\"212\" Show_Invoices=\"1\"");
  const std::vector<std::string> answers = Answers(Run(commands));
  ASSERT_EQ(answers.size(), 1 + 4 * periods.size() + 8);
  const std::string listing = shell_test::ReadFile(answers[answers.size() - 2]);
  for (const char* report : {"Aged Receivables.crep", "Aged Payables.crep"})
    EXPECT_NE(listing.find(report), std::string::npos) << listing;
  fs::remove(answers[answers.size() - 2]);
  // Each row of an aged report by its first field: the four buckets, tax and balance (its
  // last six fields).
  auto agedRows = [](const std::string& text) {
    std::map<std::string, std::vector<double>> rows;
    for (auto& [key, numbers] : ReportRows(text)) {
      (void)numbers;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f = SplitCells(line, '\t');
        if (f.size() < 7 || f[0] != key) continue;
        std::vector<double>& six = rows[key];
        for (std::size_t i = f.size() - 6; i < f.size(); ++i) six.push_back(ReportRows("k\tk\t" + f[i]).at("k").at(0));
        break;
      }
    }
    return rows;
  };
  for (std::size_t i = 0; i < periods.size(); ++i) {
    const auto ar = agedRows(answers[1 + 4 * i]), ap = agedRows(answers[2 + 4 * i]);
    // With a creditor in dollars the payables total per currency: the home currency's is the
    // control account's.
    const std::string apTotal = ap.count("NZD Total") ? "NZD Total" : "Total";
    ASSERT_TRUE(ar.count("Total")) << answers[1 + 4 * i];
    ASSERT_TRUE(ap.count(apTotal)) << answers[2 + 4 * i];
    // Total: four buckets, tax, balance.
    EXPECT_NEAR(ar.at("Total")[5], std::stod(answers[3 + 4 * i]), 0.005) << periods[i] << answers[1 + 4 * i];
    EXPECT_NEAR(ap.at(apTotal)[5], -std::stod(answers[4 + 4 * i]), 0.005) << periods[i] << answers[2 + 4 * i];
    const std::vector<double>& total = ar.at("Total");
    EXPECT_NEAR(total[0] + total[1] + total[2] + total[3], total[5], 0.005);
  }
  const auto now = agedRows(answers[1]);
  const std::size_t sums = 1 + 4 * periods.size();
  auto sum = [](const std::string& terms) {
    double total = 0;
    std::istringstream in(terms);
    for (std::string term; std::getline(in, term, '+');) total += std::stod(term);
    return total;
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const double outstanding = sum(answers[sums + 2 * i]) - sum(answers[sums + 2 * i + 1]);
    const std::string name = std::vector<std::string>{"ALPINE", "BAYSIDE", "EDGE"}[i];
    ASSERT_TRUE(now.count(name)) << answers[1];
    EXPECT_NEAR(now.at(name)[5], outstanding, 0.005) << name;
  }
  // Invoice by invoice: EDGE's oldest invoice is over three months old, IS2006 current.
  const std::string detail = answers.back();
  EXPECT_NE(detail.find("Total for Edgewater Marine"), std::string::npos) << detail;
  auto lineOf = [&](const std::string& ref) {
    const std::size_t at = detail.find("\t" + ref + "\t");
    return at == std::string::npos ? std::string() : detail.substr(at, detail.find('\n', at) - at);
  };
  EXPECT_NE(lineOf("INV1015").find("\t7,115.63\t0.00\t0.00\t0.00\t"), std::string::npos) << detail;
  EXPECT_NE(lineOf("IS2006").find("\t0.00\t0.00\t0.00\t5,830.50\t"), std::string::npos) << detail;
  EXPECT_NE(detail.find("Accounts Receivable as at"), std::string::npos) << detail;

  // Both print to PDF with the same names and totals.
  const std::string folder = data->Folder();
  Run({"doreport report=\"Aged Receivables\" from=\"212\" format=\"pdf\" output=\"" + folder + "/ar.pdf\"",
       "doreport report=\"Aged Payables\" from=\"212\" format=\"pdf\" output=\"" + folder + "/ap.pdf\""});
  for (const char* kind : {"ar", "ap"}) {
    const bool ar = kind == std::string("ar");
    const std::string printed = RunOracle({"pdftotext", "-layout", folder + "/" + kind + ".pdf", "-"}).value_or("");
    const std::string side = ar ? "Receivable" : "Payable";
    EXPECT_NE(printed.find("Outstanding Balances for Accounts " + side), std::string::npos) << printed;
    EXPECT_NE(printed.find("Accounts " + side + " as at"), std::string::npos) << printed;
    // The total balance as the text output printed it.
    const std::string text = answers[ar ? 1 : 2];
    const std::size_t total = text.find(ar || text.find("\nNZD Total\t") == std::string::npos ? "\nTotal\t" : "\nNZD Total\t");
    ASSERT_NE(total, std::string::npos) << text;
    const std::string row = text.substr(total + 1, text.find('\n', total + 1) - total - 1);
    const std::string balance = row.substr(row.find_last_of('\t') + 1);
    EXPECT_NE(printed.find(balance.substr(0, balance.find('\r'))), std::string::npos) << balance << printed;
  }
  const std::string receivables = RunOracle({"pdftotext", "-layout", folder + "/ar.pdf", "-"}).value_or("");
  EXPECT_NE(receivables.find("Edgewater Marine"), std::string::npos) << receivables;
}

// The GST return runs by name as a standard report to text and PDF; its total GST is what
// was received less what was paid, and in the sample's current cycle (December and January,
// the year's earlier cycles finalised) each side's GST is its tax account's movement over
// the cycle.
TEST_F(SampleDocumentTest, TheGSTReturnRunsAsAStandardReport) {
  const std::string pdf = data->Folder() + "/gst.pdf";
  const std::vector<std::string> answers =
      Answers(Run({"doreport report=\"GST Return\" from=\"212\"",
                   "doreport report=\"GST Return\" from=\"212\" format=\"pdf\" output=\"" + pdf + "\"",
                   "list folder=\"reports\" filter=\"standard\"", "=GetMovement(\"AccountCode = \\\"GSTREC\\\"\", 211, 212)",
                   "=GetMovement(\"AccountCode = \\\"GSTPAID\\\"\", 211, 212)"}));
  ASSERT_EQ(answers.size(), 6u);
  const std::string text = answers[1];
  ASSERT_NE(text.find("Payments Received"), std::string::npos) << text;
  ASSERT_NE(text.find("Payments Made"), std::string::npos) << text;
  // The current cycle is the year's last, its earlier cycles filed; the summary by
  // currencies keeps the home currency's codes apart from the dollar's.
  EXPECT_NE(text.find("2 month period ending 01/31/25 (Invoice Basis, cycle 6)"), std::string::npos) << text;
  const std::size_t home = text.find("Transactions in Currency NZD"), usd = text.find("Transactions in Currency USD");
  ASSERT_NE(home, std::string::npos) << text;
  ASSERT_NE(usd, std::string::npos) << text;
  EXPECT_EQ(text.find("None"), std::string::npos) << text;
  EXPECT_EQ(text.substr(home, usd - home).find("\tZ\t"), std::string::npos) << "the dollar bill's code\n" << text;
  EXPECT_NE(text.find("\tZ\t", usd), std::string::npos) << text;
  // The side totals are the rows without a code; the grand total follows "Total".
  std::vector<std::vector<double>> sides;
  std::vector<double> total;
  std::istringstream rows(text);
  for (std::string line; std::getline(rows, line);) {
    std::vector<std::string> f = SplitCells(line, '\t');
    if (f.size() < 8) continue;
    auto number = [](const std::string& cell) {
      std::string digits;
      for (char c : cell)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') digits += c;
      const double x = digits.empty() ? 0 : std::stod(digits);
      return cell.find('(') != std::string::npos ? -x : x;
    };
    if (f[0] == "Total" && total.empty()) total = {number(f[6])};
    if (f[0].empty() && f[1].empty() && sides.size() < 2) sides.push_back({number(f[6])});
  }
  ASSERT_EQ(sides.size(), 2u) << text;
  ASSERT_EQ(total.size(), 1u) << text;
  EXPECT_NEAR(total[0], sides[0][0] - sides[1][0], 0.005) << text;
  EXPECT_NEAR(sides[0][0], -std::stod(answers[4]), 0.005) << text;
  EXPECT_NEAR(sides[1][0], std::stod(answers[5]), 0.005) << text;
  const std::string printed = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  EXPECT_NE(printed.find("Payments Received"), std::string::npos) << printed;
  const std::string listing = shell_test::ReadFile(answers[3]);
  EXPECT_NE(listing.find("GST Return.hrep"), std::string::npos) << listing;
  fs::remove(answers[3]);
}

// A report chain runs its links in order once per period, into one report: the month-end
// pack over two periods prints each of its five reports for the first, then for the second,
// to text and to PDF.
TEST_F(SampleDocumentTest, AReportChainRunsItsLinksInOrderPeriodByPeriod) {
  const std::string pdf = data->Folder() + "/pack.pdf";
  const std::vector<std::string> answers =
      Answers(Run({"doreport report=\"Month End Pack\" from=\"211\" to=\"212\"",
                   "doreport report=\"Month End Pack\" from=\"212\" to=\"212\" format=\"pdf\" output=\"" + pdf + "\""}));
  ASSERT_EQ(answers.size(), 3u);
  std::vector<std::string> order;
  for (const char* period : {"Dec:2024/25", "Jan:2024/25"})
    for (const char* title : {"Trial Balance ", "Profit and Loss ", "Outstanding Balances for Accounts Receivable as at ",
                              "Outstanding Balances for Accounts Payable as at "})
      order.push_back(std::string(title) + period);
  std::size_t at = 0;
  for (const std::string& heading : order) {
    const std::size_t found = answers[1].find(heading, at);
    ASSERT_NE(found, std::string::npos) << heading << " after " << at << "\n" << answers[1];
    at = found;
  }
  const std::string printed = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  EXPECT_LT(printed.find("Trial Balance Jan:2024/25"), printed.find("Outstanding Balances for Accounts Payable"))
      << printed;
}

// The standard forms print the sample's records by name: an invoice with its detail lines,
// a statement with the customer's unpaid invoices, a remittance advice with the invoices a
// payment settled and a job sheet with the job's own items by date.
TEST_F(SampleDocumentTest, TheStandardFormsPrintTheirRecords) {
  const std::string folder = data->Folder();
  const std::vector<std::string> answers = Answers(Run(
      {"doform form=\"Invoice\" search=\"OurRef = `IS2006`\" output=\"" + folder + "/invoice.pdf\"",
       "doform form=\"Statement\" search=\"Code = `EDGE`\" output=\"" + folder + "/statement.pdf\"",
       "doform form=\"Remittance Advice\" search=\"OurRef = `P0001`\" output=\"" + folder + "/remittance.pdf\"",
       "list folder=\"forms\" filter=\"standard\"", "list folder=\"forms\" filter=\"standard\" type=\"stmt\"",
       "doform form=\"Job Sheet\" search=\"Code = `ALPFIT`\" output=\"" + folder + "/job.pdf\""}));
  ASSERT_EQ(answers.size(), 7u);
  auto text = [&](const char* name) {
    return RunOracle({"pdftotext", "-layout", folder + "/" + name + ".pdf", "-"}).value_or("");
  };
  auto inOrder = [](const std::string& in, const std::vector<std::string>& texts) {
    std::size_t at = 0;
    for (const std::string& t : texts) {
      at = in.find(t, at);
      if (at == std::string::npos) return false;
    }
    return true;
  };
  const std::string invoice = text("invoice");
  // Each detail line with its item, quantity, price, tax and amount, then the totals.
  EXPECT_TRUE(inOrder(invoice, {"Tax Invoice", "Invoice IS2006", "Item", "Description", "Qty", "Price", "Tax", "Amount",
                                "W100", "Widget 100 mm", "120", "12.50", "225.00", "1,725.00", "W150", "Widget 150 mm",
                                "70", "18.00", "189.00", "1,449.00", "WHD1", "Heavy-duty widget", "30", "45.00",
                                "202.50", "1,552.50", "Tax included", "760.50", "Total", "5,830.50"}))
      << invoice;
  // The figures of each right-aligned column end where its heading ends (to within the
  // rounding of the text's measure), amounts and their headings alike: the first word of the
  // text on the line of the "Amount" heading, or of the first detail line.
  const std::string boxes = RunOracle({"pdftotext", "-bbox", folder + "/invoice.pdf", "-"}).value_or("");
  auto rightEdge = [&](const std::string& word, const std::string& line) {
    const std::regex box("yMin=\"(" + line + ")\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">" + word + "</word>");
    std::smatch m;
    return std::regex_search(boxes, m, box) ? std::stod(m[2].str()) : -100.0;
  };
  std::smatch headingLine, detailLine;
  ASSERT_TRUE(std::regex_search(boxes, headingLine, std::regex("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">Amount<")));
  ASSERT_TRUE(std::regex_search(boxes, detailLine, std::regex("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">W100<")));
  for (const auto& [heading, figure] : std::vector<std::pair<std::string, std::string>>{
           {"Qty", "120\\.00"}, {"Price", "12\\.50"}, {"Tax", "225\\.00"}, {"Amount", "1,725\\.00"}})
    EXPECT_NEAR(rightEdge(figure, detailLine[1].str()), rightEdge(heading, headingLine[1].str()), 3.5)
        << heading << "\n" << boxes;
  const std::string statement = text("statement");
  EXPECT_TRUE(inOrder(statement, {"Statement", "Edgewater Marine", "INV1015", "7,115.63", "IS2005", "4,301.00",
                                  "INV1035", "4,180.25", "Balance owing", "15,596.88"}))
      << statement;
  const std::string remittance = text("remittance");
  EXPECT_TRUE(inOrder(remittance, {"Remittance Advice", "Payment P0001", "KM001", "5,980.00", "Total paid", "5,980.00"}))
      << remittance;
  const std::string job = text("job");
  EXPECT_TRUE(inOrder(job, {"Job Sheet", "Alpine store fit-out", "Job ALPFIT", "Client: ALPINE", "Date", "Resource",
                            "Description", "Qty", "Charge", "08/05/24", "JOB_MISC", "Custom shelving steel",
                            "09/02/24", "FITTING", "Fitting, 12 hours", "1,020.00"}))
      << job;
  EXPECT_EQ(job.find("BAYRACK"), std::string::npos) << job;
  const std::string listing = shell_test::ReadFile(answers[4]) + shell_test::ReadFile(answers[5]);
  for (const char* form : {"Invoice.invc", "Statement.stmt", "Remittance Advice.invc"})
    EXPECT_NE(listing.find(form), std::string::npos) << listing;
  fs::remove(answers[4]);
  fs::remove(answers[5]);
}

// Printing an invoice marks it printed: its Printed count goes up by one for every print and
// its Flags gain the printed bit. Statements go to every debtor the search selects, less
// those whose balance is zero under Omit_Zero, or in credit (after a credit note) under
// Omit_Credit; the count of pages is checked against the program's own search of the names.
TEST_F(SampleDocumentTest, PrintedInvoicesAreMarkedAndStatementsFollowTheOmitOptions) {
  const std::string folder = data->Folder();
  const std::string invoice = "doform form=\"Invoice\" search=\"OurRef = `IS2006`\" output=\"" + folder + "/i.pdf\"";
  const std::string debtors = "CustomerType = 2 or Code = `ZEROCO`";
  const std::string statements = "doform form=\"Statement\" search=\"" + debtors + "\" output=\"" + folder;
  const std::vector<std::string> answers = Answers(Run(
      {"=Find(\"Transaction.Printed\", \"OurRef = `IS2006`\")", invoice, invoice,
       "=Find(\"Transaction.Printed\", \"OurRef = `IS2006`\")", "=Find(\"Transaction.Flags\", \"OurRef = `IS2006`\")",
       "=Import(\"Code\" + Char(9) + \"Name\" + Char(9) + \"CustomerType\" + Char(10) + \"ZEROCO\" + Char(9) + "
       "\"Zero Co\" + Char(9) + \"2\" + Char(10), \"<?xml version=\\\"1.0\\\"?><args file=\\\"Name\\\" return_seq=\\\"true\\\"/>\") > 0",
       statements + "/all.pdf\"", statements + "/some.pdf\" Omit_Zero=\"1\"",
       "=RecordsSelected(CreateSelection(\"Name\", \"" + debtors + "\"))",
       "=RecordsSelected(CreateSelection(\"Name\", \"(" + debtors + ") and DBalance <> 0\"))"}));
  ASSERT_EQ(answers.size(), 11u);
  EXPECT_EQ(answers[1], "0");
  EXPECT_EQ(answers[4], "2");
  EXPECT_EQ(std::stoi(answers[5]) & 0x20, 0x20) << answers[5];
  const int all = std::stoi(answers[9]);
  const int owing = std::stoi(answers[10]);
  ASSERT_LT(owing, all) << answers[6];  // ZEROCO owes nothing
  EXPECT_EQ(PdfPages(folder + "/all.pdf"), all);
  EXPECT_EQ(PdfPages(folder + "/some.pdf"), owing);
  const std::string some = RunOracle({"pdftotext", folder + "/some.pdf", "-"}).value_or("");
  EXPECT_EQ(some.find("ZEROCO"), std::string::npos) << some;
  EXPECT_NE(some.find("Edgewater Marine"), std::string::npos) << some;

  // A credit note larger than what BAYSIDE owes leaves it in credit: under Omit_Credit it
  // gets no statement, while the debtor owing nothing still does.
  const std::vector<std::string> owed = Answers(Run({"=Find(\"Name.DBalance\", \"Code = `BAYSIDE`\")"}));
  ASSERT_EQ(owed.size(), 2u);
  const long credit = -115 * (long(std::atof(owed[1].c_str()) / 115) + 2);  // net and 15% tax in whole cents
  std::istringstream columns(shell_test::ReadFile(std::string(BV_SOURCE_DIR) + "/shell/testdata/books/transactions.txt"));
  std::string header;
  std::getline(columns, header);
  std::vector<std::string> cells(SplitCells(header, '\t').size());
  const std::pair<std::size_t, std::string> values[] = {
      {0, "CRN1"}, {1, "2025-01-25"}, {3, "DI"}, {5, "BAYSIDE"}, {7, "Returned widgets"},
      {8, std::to_string(credit)}, {10, "ACCREC"}, {39, "4000"}, {40, "Widgets"}, {41, "G"},
      {44, std::to_string(credit / 115 * 100)}, {45, std::to_string(credit / 115 * 15)}, {46, std::to_string(credit)}};
  for (const auto& [column, value] : values) cells[column] = value;
  std::string line;
  for (const std::string& cell : cells) line += (line.empty() ? "" : "\t") + cell;
  const std::string creditNote = WriteOracleInput("credit_note.txt", header + "\n" + line + "\n");
  const std::vector<std::string> after = Answers(
      Run({"import filename=\"Transaction\" file=\"" + creditNote + "\" post=\"true\"",
           "=Find(\"Name.DBalance\", \"Code = `BAYSIDE`\") < 0", statements + "/credit.pdf\" Omit_Credit=\"1\"",
           "=RecordsSelected(CreateSelection(\"Name\", \"(" + debtors + ") and DBalance >= 0\"))", "diagnose"}));
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(after[2], "1") << after[1];
  EXPECT_EQ(PdfPages(folder + "/credit.pdf"), std::stoi(after[4]));
  const std::string printed = RunOracle({"pdftotext", folder + "/credit.pdf", "-"}).value_or("");
  EXPECT_EQ(printed.find("(BAYSIDE)"), std::string::npos) << printed;
  EXPECT_NE(printed.find("(ZEROCO)"), std::string::npos) << printed;
  EXPECT_NE(after[5].find("Ledgers OK"), std::string::npos) << after[5];
}

// A layout file named by its path prints into the PDF asked for, with the command's
// parameters as the form's variables.
TEST_F(ProgramTest, PrintsALayoutFileIntoThePDFAskedFor) {
  const ProgramDocument document("doform-pdf");
  ASSERT_TRUE(document.made);
  const std::string folder = fs::path(document.path).parent_path().string();
  FormLayout sheet = form_test::Layout("REPT");
  sheet.sections[0].push_back(form_test::Text("Hello <<Message>>"));
  sheet.sections[0].push_back(form_test::Field("", "40 + 2"));
  form_test::WriteLayoutFile(folder + "/Greeting.rept", sheet);
  const std::string pdf = folder + "/greeting.pdf";
  std::string out, err;
  ASSERT_EQ(RunProgram({"-q", "-e", "open file=\"" + document.path + "\"", "-e",
                        "doform form=\"" + folder + "/Greeting.rept\" format=\"pdf\" output=\"" + pdf +
                            "\" Message=\"World\""},
                       out, &err),
            0)
      << err;
  EXPECT_EQ(err.find("[FAIL]"), std::string::npos) << err;
  EXPECT_EQ(PdfPages(pdf), 1) << out << err;
  const std::string text = RunOracle({"pdftotext", pdf, "-"}).value_or("");
  EXPECT_NE(text.find("Hello World"), std::string::npos) << text;
  EXPECT_NE(text.find("42"), std::string::npos) << text;
}

// An invoice layout over the sample's invoices: one page per invoice, each with its own
// reference and its detail lines in a list, in a PDF the command makes.
TEST_F(SampleDocumentTest, PrintsTheSamplesInvoicesThroughALayout) {
  const std::string folder = data->Folder();
  fs::create_directories(folder);
  FormLayout invoice = form_test::Layout("INVC");
  invoice.sections[0].push_back(form_test::Text("Invoice <<OurRef>> of type <<Type>>"));
  Owned<CFormItem> lines(new CListItem);
  auto& list = static_cast<CListItem&>(*lines);
  list.rect = Rect{20, 60, 480, 400};
  list.headingHeight = 16;
  list.styleFlags = kListFrame | kListColumnLines;
  list.columns.resize(2);
  list.columns[0].heading = "Description";
  list.columns[0].expression = "Detail.Description";
  list.columns[0].width = 300;
  list.columns[1].heading = "Amount";
  list.columns[1].expression = "Detail.Gross";
  list.columns[1].width = 120;
  list.columns[1].alignment = kAlignRight;
  invoice.sections[0].push_back(std::move(lines));
  form_test::WriteLayoutFile(folder + "/Sample invoice.invc", invoice);
  const std::string pdf = folder + "/invoices.pdf";
  Run({"doform form=\"" + folder + "/Sample invoice.invc\" output=\"" + pdf + "\" search=\"Type = `DII`\""});
  const int pages = PdfPages(pdf);
  EXPECT_GT(pages, 1);
  const std::string text = RunOracle({"pdftotext", pdf, "-"}).value_or("");
  int invoices = 0;
  for (std::size_t at = text.find("of type DII"); at != std::string::npos; at = text.find("of type DII", at + 1)) {
    ++invoices;
  }
  EXPECT_EQ(invoices, pages) << text;
  // Each invoice carries its detail lines under the headings: IS2006's four, in their
  // order, on its own page.
  int headings = 0;
  for (std::size_t at = text.find("Description"); at != std::string::npos; at = text.find("Description", at + 1)) {
    ++headings;
  }
  EXPECT_EQ(headings, invoices) << text;
  const std::size_t page = text.find("Invoice IS2006 of type DII");
  ASSERT_NE(page, std::string::npos) << text;
  std::size_t at = page;
  for (const char* line : {"Widget 100 mm", "Widget 150 mm", "Mounting bracket", "Heavy-duty widget", "1,725.00",
                           "1,552.50"}) {
    const std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << text;
    at = found;
  }
  EXPECT_LT(at, text.find("Invoice ", page + 1)) << "on the invoice's own page";
}

// A user's report of a sample report's name is kept; the others are installed beside it.
TEST_F(SampleDocumentTest, ReportsInstalledWithTheCopyKeepAUsersFileOfTheSameName) {
  const std::string reports = data->Folder() + "/Brantovale/Brantovale Custom Plug-Ins/Reports/";
  fs::create_directories(reports);
  std::ofstream(reports + "Duvi Balance Sheet.crep") << "the user's own";
  const std::vector<std::string> answers = Answers(Run({"doreport report=\"Duvi Profit and Loss\" from=\"212\""}));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_NE(answers[1].find("4000"), std::string::npos) << answers[1];
  EXPECT_EQ(shell_test::ReadFile(reports + "Duvi Balance Sheet.crep"), "the user's own");
}

// The bank: reconciled month by month to 30 November 2024; the statement of December and
// January (sample/bank_statement.qif) imported into the next reconciliation: the lines it
// shows marked, the bank's own lines (interest, a fee) written for the user to code, the
// payment the bank has not seen yet left open, and the reconciliation set up for 31 January.
TEST_F(SampleDocumentTest, TheBankIsReconciledToNovemberAndItsLastStatementIsReadyToReconcile) {
  // The statement's lines: one mark each, and their sum is the statement's movement.
  std::istringstream statement(shell_test::ReadFile(std::string(BV_SOURCE_DIR) + "/sample/bank_statement.qif"));
  std::string expectedMarks;
  double movement = 0;
  for (std::string line; std::getline(statement, line);) {
    if (line.empty() || line[0] != 'T') continue;
    expectedMarks += expectedMarks.empty() ? "-1" : ",-1";
    line.erase(std::remove(line.begin(), line.end(), ','), line.end());
    movement += std::stod(line.substr(1));
  }
  const auto bankLines = [](const std::string& search) {
    return "=Find(\"Detail.Statement\", \"Detail.Account = \\\"BANK1-\\\" and " + search + "\", 1000, \",\")";
  };
  const std::vector<std::string> answers =
      Answers(Run({bankLines("Detail.Period <= 210 and Detail.Statement <= 0"),
                   bankLines("Detail.Period > 210 and Detail.Statement > 0"), bankLines("Detail.Statement < 0"),
                   bankLines("Detail.Period > 210 and Detail.Statement = 0"),
                   "=Find(\"Transaction.OurRef\", \"Flag = \\\"?\\\"\", 10, \",\")",
                   "=Find(\"BankRecs.Statement\", \"Account = \\\"BANK1\\\"\", 20, \",\")",
                   "=Find(\"BankRecs.Statement\", \"ReconciledTime = 0\", 20, \",\")",
                   "=Find(\"BankRecs.Opening\", \"ReconciledTime = 0\", 20, \",\")",
                   "=Find(\"BankRecs.Closing\", \"ReconciledTime = 0\", 20, \",\")"}));
  ASSERT_EQ(answers.size(), 10u);
  EXPECT_EQ(answers[1], "") << "every line to November is reconciled";
  EXPECT_EQ(answers[2], "") << "nothing after November is reconciled";
  EXPECT_EQ(answers[3], expectedMarks) << "each statement line marks one bank line";
  EXPECT_EQ(answers[4], "0,0,0,0,0,0") << "the payments and receipts the bank has not shown yet stay open";
  EXPECT_EQ(answers[5], "INT1224,MTF0125,INT0125") << "the bank's own lines wait to be coded";
  EXPECT_EQ(answers[6], "1,2,3,4,5,6,7,8,9,10,11");
  EXPECT_EQ(answers[7], "11") << "the next statement is pending";
  EXPECT_NEAR(std::stod(answers[9]) - std::stod(answers[8]), movement, 0.005) << "its closing balance is the statement's";
}

// The US dollar supplier: two bills paid in dollars from the dollar account at other rates
// than the bills', the third outstanding; its payables ledger holds dollars, its delta
// ledger the difference to their value at home.
TEST_F(SampleDocumentTest, TheUSDollarSuppliersBalanceIsKeptInBothCurrencies) {
  const std::vector<std::string> answers =
      Answers(Run({"=Find(\"Transaction.OurRef\", \"NameCode = \\\"WIDGETUS\\\" and Type = \\\"CII\\\"\", 10, \",\")",
                   "=GetBalance(\"Concat = \\\"2150-\\\"\", CurrentPeriod())",
                   "=GetBalance(\"AccountCode = \\\"2150\\\"\", CurrentPeriod())",
                   "=GetBalance(\"Concat = \\\"1020-\\\"\", CurrentPeriod())",
                   "=GetBalance(\"AccountCode = \\\"6820\\\"\", CurrentPeriod())", "=GetBalance(\"1\", CurrentPeriod())",
                   "=Find(\"Name.CCurrent\", \"Code = \\\"WIDGETUS\\\"\", 1, \",\")"}));
  ASSERT_EQ(answers.size(), 8u);
  EXPECT_EQ(answers[1], "WUS11");
  EXPECT_NEAR(std::stod(answers[2]), -2400, 0.005) << "owed in dollars";
  EXPECT_NEAR(std::stod(answers[3]), -2400 / 0.60, 0.005) << "owed at home, at the bill's rate";
  EXPECT_NEAR(std::stod(answers[4]), 2480 + 2436 - 2 * 2400, 0.005) << "the dollar account in dollars";
  EXPECT_NE(std::stod(answers[5]), 0) << "the payments realised an exchange difference";
  EXPECT_NEAR(std::stod(answers[6]), 0, 0.005) << "the trial balance";
  EXPECT_EQ(answers[7], "2400") << "the supplier's own balance, in its currency";
}

// The sample's items, departments and jobs through the program: stock by location, the
// stock account against the items' stock value, a department's sales and a job's billings,
// each against the sums of the data files (the item and job columns of transactions.txt
// follow its headings in the order of the Transaction map).
TEST_F(SampleDocumentTest, StockByLocationDepartmentsAndJobsAgreeWithTheData) {
  constexpr std::size_t kNet = 44, kStockCode = 48, kStockQty = 49, kJobCode = 54, kLocation = 57;
  std::map<std::string, double> stock, departmentSales, billed;  // "W100 MAIN", "4200-RETL", "ALPFIT"
  std::istringstream transactions(shell_test::ReadFile(std::string(BV_SOURCE_DIR) + "/sample/transactions.txt"));
  std::string line;
  std::getline(transactions, line);
  while (std::getline(transactions, line)) {
    const std::vector<std::string> cells = SplitCells(line, '\t');
    const bool sale = cells[3] == "DI" || cells[3] == "CR";
    const auto lines = [&](std::size_t column) {
      return column < cells.size() ? SplitCells(cells[column], '\x1d') : std::vector<std::string>();
    };
    const std::vector<std::string> accounts = lines(39), nets = lines(kNet), codes = lines(kStockCode),
                                   quantities = lines(kStockQty), jobs = lines(kJobCode), places = lines(kLocation);
    for (std::size_t i = 0; i < accounts.size(); ++i) departmentSales[accounts[i]] += std::stod(nets[i]);
    for (std::size_t i = 0; i < codes.size() && i < places.size(); ++i)
      if (!codes[i].empty() && !places[i].empty()) stock[codes[i] + " " + places[i]] += (sale ? -1 : 1) * std::stod(quantities[i]);
    for (std::size_t i = 0; i < jobs.size(); ++i)
      if (sale && !jobs[i].empty()) billed[jobs[i]] += std::stod(nets[i]);
  }
  const std::vector<std::string> answers = Answers(Run({
      "=ProductSOHForLocation(\"W100\", \"MAIN\")", "=ProductSOHForLocation(\"W100\", \"SHOP\")",
      "=ProductSOHForLocation(\"KIT1\", \"SHOP\")", "=ProductSOHForLocation(\"W100\")",
      "=SumSelection(\"Product.StockValue\", \"1\") - GetBalance(\"AccountCode = \\\"1300\\\"\", CurrentPeriod())",
      "=GetBalance(\"AccountCode = \\\"4200\\\" and Department = \\\"RETL\\\"\", CurrentPeriod())",
      "=Find(\"Job.Billed\", \"Code = \\\"ALPFIT\\\"\", 1, \",\")"}));
  ASSERT_EQ(answers.size(), 8u);
  EXPECT_NEAR(std::stod(answers[1]), stock.at("W100 MAIN"), 0.0001);
  EXPECT_NEAR(std::stod(answers[2]), stock.at("W100 SHOP"), 0.0001);
  EXPECT_NEAR(std::stod(answers[3]), stock.at("KIT1 SHOP"), 0.0001);
  EXPECT_NEAR(std::stod(answers[4]), stock.at("W100 MAIN") + stock.at("W100 SHOP"), 0.0001) << "every location";
  EXPECT_GT(stock.at("KIT1 SHOP"), 0);
  EXPECT_NEAR(std::stod(answers[5]), 0, 0.005) << "the stock account holds the items' stock value";
  EXPECT_NEAR(std::stod(answers[6]), -departmentSales.at("4200-RETL"), 0.005) << "the shop's item sales";
  EXPECT_NEAR(std::stod(answers[7]), billed.at("ALPFIT"), 0.005) << "the Alpine fit-out billed to date";
}

// A script runs the sample's report as text and into a file, prints a form that does not
// exist and reads a tax rate and the reply-to address.
TEST_F(SampleDocumentTest, AScriptRunsReportsAndFormsOfTheSample) {
  Run({"=1"});
  ASSERT_TRUE(fs::exists(path));
  const std::string script = data->Folder() + "/report.rororudu";
  std::ofstream(script) << "on Load\n"
                           " OpenDocument(__args[0])\n"
                           " SysLog(\"text=\", DoReport(\"Duvi Profit and Loss\", \"tab\", \"P and L\"))\n"
                           " SysLog(\"file=\", Right(DoReport(\"Duvi Profit and Loss\", \"html\", \"P and L\"), 5))\n"
                           " SysLog(\"missing=[\", DoReport(\"No Such Report\", \"pdf\", \"x\"), \"]\")\n"
                           " SysLog(\"form=\", DoForm(\"No Such Form\", \"pdf\", \"1\"))\n"
                           " SysLog(\"mail=\", Mail(\"a@example.org\", \"s\", \"b\", \"x\", \"[ERROR] report not found\"))\n"
                           " SysLog(\"date=\", GetTaxRate(\"G\", \"x\"))\n"
                           "end\n";
  std::string out, err;
  EXPECT_EQ(RunProgram({"-E", script, path}, out, &err), 0) << err;
  for (const char* expected : {"(22,879.22)", "file=.html", "missing=[]", "form=", "Error attempting to send email",
                               "mail=0", "Error: Date required"})
    EXPECT_NE(err.find(expected), std::string::npos) << expected << "\n" << err;
}

// The sample dumped whole, imported into a new document (-N) and dumped again: the two
// dumps are equal apart from the times records were written; payments on the sample's
// invoices then post with the books sound.
TEST_F(SampleDocumentTest, ItsDumpImportsIntoANewDocumentAndItsInvoicesTakePayments) {
  const std::string first = data->Folder() + "/first.xml", second = data->Folder() + "/second.xml";
  Run({"export table=\"xmldump\" output=\"" + first + "\""});
  std::string out, err;
  ASSERT_EQ(RunProgram({"-N", "-h", "-e", "import file=\"" + first + "\"", "-e",
                        "export table=\"xmldump\" output=\"" + second + "\""},
                       out, &err),
            0)
      << err;
  EXPECT_EQ(out.find("Status: Fail"), std::string::npos) << out << err;
  auto withoutTimes = [](const std::string& dump) {
    std::istringstream lines(dump);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
      if (line.find("<lastmodifiedtime>") == std::string::npos) kept += line + "\n";
    return kept;
  };
  EXPECT_TRUE(withoutTimes(shell_test::ReadFile(first)) == withoutTimes(shell_test::ReadFile(second)));

  // A file whose second receipt names no invoice writes neither receipt; the good one
  // then pays its invoice and posts, the trial balance staying zero.
  const std::string payments = data->Folder() + "/payments.txt";
  const std::string import = "import file=\"" + payments + "\" filename=\"Payments\"";
  const std::string paid = "=SumSelection(\"Transaction.AmtPaid\", \"OurRef = \\\"INV1031\\\"\")";
  const std::string receipts = "=SumSelection(\"Transaction.Gross\", \"1\")";
  const std::string trialBalance = "=GetBalance(\"1\", CurrentPeriod())";
  std::ofstream(payments) << "Name\tInvoice\tAmount\tDate\tAnalysis\tDescription\tGross\tType\tBank\n"
                             "ALPINE\tINV1031\t1000\t10/01/2025\t\tPart\t1000\tCR\tBANK1\n"
                             "BAYSIDE\tNONE\t10\t10/01/2025\t\tBad\t10\tCR\tBANK1\n";
  out.clear();
  ASSERT_EQ(RunProgram({"-W", "-h", "-e", paid, "-e", receipts, "-e", import, "-e", paid, "-e", receipts}, out, &err), 0);
  EXPECT_NE(out.find("Line 2: The reference “NONE” does not uniquely identify"), std::string::npos) << out;
  const std::vector<std::string> refused = Answers(out);
  ASSERT_EQ(refused.size(), 6u) << out;
  EXPECT_EQ(refused[1], refused[4]) << "the refused file paid the invoice";
  EXPECT_EQ(refused[2], refused[5]) << "the refused file wrote a receipt";
  std::ofstream(payments, std::ios::trunc) << "Name\tInvoice\tAmount\tDate\tAnalysis\tDescription\tGross\tType\tBank\n"
                                              "ALPINE\tINV1031\t1000\t10/01/2025\t\tPart\t1000\tCR\tBANK1\n";
  const std::vector<std::string> answers = Answers(Run({import, "diagnose", paid, trialBalance}));
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(answers[1], "created: 1; updated: 0");
  EXPECT_EQ(answers[2].find("FAIL"), std::string::npos) << answers[2];
  EXPECT_NEAR(std::stod(answers[3]) - std::stod(refused[1]), 1000, 0.005) << "the invoice's allocation";
  EXPECT_NEAR(std::stod(answers[4]), 0, 0.005) << "the trial balance";
}

// Budgets from the shell on the sample: a file with a bad line is named and changes no
// budget; a good one fills consecutive periods (credits given as positive figures
// negated); a table nothing imports is refused.
TEST_F(SampleDocumentTest, BudgetsImportFromTheShellCheckedWhole) {
  const std::string bad = data->Folder() + "/bad.txt", good = data->Folder() + "/good.txt";
  std::filesystem::create_directories(data->Folder());
  std::ofstream(bad) << "Account\tJan\tFeb\r\n4000\t1\t2\r\n4999\t1\t2\r\n";
  std::ofstream(good) << "Account\tJan\tFeb\r\n4000\t9000\t9500\r\n";
  std::string out, err;
  ASSERT_EQ(RunProgram({"-W", "-h", "-e", "import file=\"" + bad + "\" map=\":/BUDGET\"", "-e",
                        "import file=\"" + bad + "\" filename=\"Department\""},
                       out, &err),
            0);
  EXPECT_NE(out.find("Error: Line 2: The account \xE2\x80\x9C" "4999-\xE2\x80\x9D does not exist."), std::string::npos) << out;
  EXPECT_NE(out.find("Error: cannot import here"), std::string::npos) << out;
  const std::vector<std::string> answers =
      Answers(Run({"=GetBalance(\"Concat=\\\"4000-\\\"\", CurrentPeriod(), \"A\")",
                   "import file=\"" + good + "\" filename=\"Ledger\" credits=\"positive\"",
                   "=GetBalance(\"Concat=\\\"4000-\\\"\", CurrentPeriod(), \"A\")",
                   "=GetBalance(\"Concat=\\\"4000-\\\"\", CurrentPeriod() + 89, \"A\")"}));
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(answers[1], "0");
  EXPECT_EQ(answers[2], "created: 0; updated: 1");
  EXPECT_EQ(answers[3], "-9000");
  EXPECT_EQ(answers[4], "-9500");
}

// The record importers from the shell on the sample, each by its keyword or its table (the
// sample carries an asset category for the fixed assets): a file whose second line is bad
// is refused naming that line and leaves the table as it was (its export unchanged); a
// good file then adds its lines. The books stay sound.
TEST_F(SampleDocumentTest, EveryRecordImporterTakesGoodLinesAndRefusesABadFileWhole) {
  std::filesystem::create_directories(data->Folder());
  const std::string bad = data->Folder() + "/bad.txt", good = data->Folder() + "/good.txt";
  const std::string sheetHeader = "Job\tQty\tResource\tUnits\tDate\tCentre\tCost\tSell\tAnalysis\tAccount\tMemo\n";
  // The assets' columns up to the rate; COMP is the sample's category of computer equipment.
  const std::string assetHeader = "Code\tDescription\tCategory\tSerial\tQty\tLife\tCost\tAccum\tAcquired\tLast\t"
                                  "Location\tDept\tPrivate\tResidual\tBook\tComment\tType\tRate\n";
  const auto Asset = [](const std::string& code, const std::string& category) {
    return code + "\tOffice machine\t" + category + "\t\t1\t3\t2400\t\t2025-01-15\t\t\t\t0\t\t\t\tDV\t50\n";
  };
  const struct {
    const char* table;
    const char* source;  // what names the table: a keyword map or the filename parameter
    std::string badData;
    const char* error;
    std::string goodData;
    const char* created;
    const char* written;  // a text the table's export holds after the good file
  } cases[] = {
      {"User", "map=\":/USER\"", "NEVER\tnot written\n" + std::string(2100, 'k') + "\n", "Line 2: Record too long.",
       "PREF\tblue widgets\nLIMIT\t42\n", "created: 2; updated: 0", "blue widgets"},
      {"User2", "map=\":/USER2\"", "7\tNEVER\t1\t1\t0\t0\t\t\tnot written\n0\tZERO\t1\n",
       "Line 2: devkey must be nonzero", "7\tCOLOURS\t1\t2\t1.5\t0\t\t\tnavy blue\n", "created: 1; updated: 0",
       "navy blue"},
      {"Contacts", "map=\":/PERSON\"", "ALPINE\t0\tJo Never\nNOBODY\t0\tBob\n",
       "Line 2: The Name \xE2\x80\x9CNOBODY\xE2\x80\x9D does not exist.",
       "ALPINE\t0\tJo Bloggs\tAccounts\nDELTA\t0\tRua Tane\tStores\n", "created: 2; updated: 0", "Rua Tane"},
      {"Memo", "map=\":/MEMO\"", "DELTA\t2025-01-10\tNever written\t\nDELTA\tnot a date\tx\t\n",
       "Line 2: Bad field type (Memo.Date).", "DELTA\t2025-01-10\tCalled about the maintenance contract\t\n",
       "created: 1; updated: 0", "Called about the maintenance contract"},
      {"Build", "map=\":/BUILD\"", "KIT1\t1\tW100\tnever\nKIT1\t1\tNONE\t\n",
       "Line 2: The product code \xE2\x80\x9CNONE\xE2\x80\x9D does not exist.", "KIT1\t2\tW100\ttwo widgets\nKIT1\t4\tBRK1\t\n",
       "created: 2; updated: 0", "two widgets"},
      {"JobSheet", "filename=\"JobSheet\"",
       sheetHeader + "DELMAINT\t1\tFITTING\thr\t2025-01-20\t\t40\t85\t\t\tNever written\n" +
           "NOJOB\t1\tFITTING\thr\t2025-01-20\t\t40\t85\t\t\tx\n",
       "Line 2: The job code \xE2\x80\x9CNOJOB\xE2\x80\x9D does not exist.",
       sheetHeader + "DELMAINT\t2\tFITTING\thr\t2025-01-20\t\t80\t170\t\t\tService visit\n", "created: 1; updated: 0",
       "Service visit"},
      {"Asset", "filename=\"Asset\"",
       assetHeader + Asset("LAPTOP1", "COMP") + Asset("PRINTER1", "NONE"), "Line 2: An asset category is required",
       assetHeader + Asset("LAPTOP1", "COMP") + Asset("LAPTOP2", "COMP"), "created: 2; updated: 0", "Office machine"},
  };
  for (const auto& c : cases) {
    std::ofstream(bad, std::ios::trunc) << c.badData;
    std::ofstream(good, std::ios::trunc) << c.goodData;
    const std::string exportTable = std::string("export table=\"") + c.table + "\"";
    std::string out, err;
    ASSERT_EQ(RunProgram({"-W", "-h", "-e", exportTable, "-e", "import file=\"" + bad + "\" " + c.source, "-e",
                          exportTable, "-e", "import file=\"" + good + "\" " + c.source, "-e", exportTable},
                         out, &err),
              0)
        << c.table << err;
    EXPECT_NE(out.find(std::string("Error: ") + c.error), std::string::npos) << c.table << out;
    const std::vector<std::string> answers = Answers(out);
    ASSERT_EQ(answers.size(), 6u) << c.table << out;
    EXPECT_EQ(answers[1], answers[3]) << c.table << ": the refused file wrote something";
    EXPECT_EQ(answers[4], c.created) << c.table << out;
    EXPECT_NE(answers[5].find(c.written), std::string::npos) << c.table << answers[5];
    EXPECT_EQ(answers[1].find(c.written), std::string::npos) << c.table;
  }
  // The table's own name reaches the contact persons' importer too.
  std::ofstream(good, std::ios::trunc) << "EDGE\t0\tMere Hohaia\tSkipper\n";
  const std::vector<std::string> answers =
      Answers(Run({"import file=\"" + good + "\" filename=\"Contacts\"", "diagnose", "=GetBalance(\"1\", CurrentPeriod())"}));
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[1], "created: 1; updated: 0");
  EXPECT_NE(answers[2].find("Transactions OK"), std::string::npos) << answers[2];
  EXPECT_EQ(answers[2].find("FAIL"), std::string::npos) << answers[2];
  EXPECT_NEAR(std::stod(answers[3]), 0, 0.005) << "the trial balance";
}

// A job sheet item of a stocked item, imported on the sample, draws the stock out through a
// posted stock journal: the item's stock falls by the quantity, the journal is the item's
// source, and the books stay sound.
TEST_F(SampleDocumentTest, AnImportedJobSheetItemOfAStockedItemDrawsItsStock) {
  std::filesystem::create_directories(data->Folder());
  const std::string sheet = data->Folder() + "/sheet.txt";
  std::ofstream(sheet) << "Job\tQty\tResource\tUnits\tDate\tCentre\tCost\tSell\tAnalysis\tAccount\tMemo\n"
                          "DELMAINT\t3\tW100\tea\t2025-01-20\t\t18\t37.50\t\t\tWidgets fitted\n";
  const std::string stock = "=SumSelection(\"Product.StockOnHand\", \"Code = \\\"W100\\\"\")";
  const std::vector<std::string> answers = Answers(Run(
      {stock, "import file=\"" + sheet + "\" filename=\"JobSheet\"", stock,
       "=SumSelection(\"JobSheet.SourceTransSeq\", \"Resource = \\\"W100\\\"\")", "diagnose",
       "=GetBalance(\"1\", CurrentPeriod())"}));
  ASSERT_EQ(answers.size(), 7u);
  EXPECT_EQ(answers[2], "created: 1; updated: 0");
  EXPECT_NEAR(std::stod(answers[1]) - std::stod(answers[3]), 3, 1e-9) << "the stock drawn";
  EXPECT_GT(std::stod(answers[4]), 0) << "the item's stock journal";
  EXPECT_EQ(answers[5].find("FAIL"), std::string::npos) << answers[5];
  EXPECT_NEAR(std::stod(answers[6]), 0, 0.005) << "the trial balance";
}
}  // namespace

namespace {

// A figure of the jq program over the JSON text, or nothing when jq fails.
std::optional<double> JsonFigure(const std::string& json, const std::string& program) {
  const std::optional<std::string> out = RunOracle({"jq", program, WriteOracleInput("figure.json", json)});
  if (!out) return std::nullopt;
  return std::stod(*out);
}

TEST_F(SampleDocumentTest, PeriodCloseAndPurgeKeepEveryLedgerBalance) {
  const std::vector<std::string> answers =
      Answers(Run({"period period=\"206\"", "export table=\"Ledger\"", "period period=\"209\" action=\"close\"",
                   "period period=\"206\" action=\"purge\"", "export table=\"Ledger\"", "diagnose",
                   "period period=\"211\" action=\"lock\"", "period period=\"210\" action=\"unlock\""}));
  ASSERT_EQ(answers.size(), 9u);
  EXPECT_NE(answers[1].find("Jul:2024/25 (206): open\n16 transactions\n"), std::string::npos) << answers[1];
  EXPECT_NE(answers[3].find("Oct:2024/25 (209): closed"), std::string::npos) << answers[3];
  // The periods up to it are purged; the sample's transactions of July were filed for GST
  // (its earlier cycles are finalised) and settled, so they go (the purge rules themselves:
  // accounting/period_maintenance_test).
  EXPECT_NE(answers[4].find("Jul:2024/25 (206): purged\n0 transactions\n"), std::string::npos) << answers[4];
  EXPECT_EQ(answers[5], answers[2]);  // every ledger's balances as they were
  EXPECT_NE(answers[6].find("Ledgers OK"), std::string::npos) << answers[6];
  EXPECT_NE(answers[6].find("Transactions OK"), std::string::npos) << answers[6];
  EXPECT_NE(answers[7].find("(211): locked"), std::string::npos) << answers[7];
  EXPECT_NE(answers[8].find("(210): open"), std::string::npos) << answers[8];  // 210 and 211 unlocked
}

TEST_F(SampleDocumentTest, AgingRollKeepsTheAgedTotalsEqualToTheOpenInvoices) {
  if (!HaveTool("jq")) GTEST_SKIP() << "jq is not installed";
  // A sales invoice after the cut-off, posted in the current aging cycle.
  std::istringstream layout(shell_test::ReadFile(std::string(BV_SOURCE_DIR) + "/shell/testdata/books/transactions.txt"));
  std::string header;
  std::getline(layout, header);
  std::vector<std::string> cells(SplitCells(header, '\t').size());
  const std::pair<std::size_t, const char*> values[] = {
      {0, "AGE1"}, {1, "2025-01-25"}, {3, "DI"}, {5, "ALPINE"}, {7, "Late widgets"}, {8, "115.00"}, {10, "ACCREC"},
      {39, "4000"}, {40, "Widgets"}, {41, "G"}, {44, "100.00"}, {45, "15.00"}, {46, "115.00"}};
  for (const auto& [column, value] : values) cells[column] = value;
  std::string line;
  for (const std::string& cell : cells) line += (line.empty() ? "" : "\t") + cell;
  const std::string invoice = WriteOracleInput("aging_invoice.txt", header + "\n" + line + "\n");
  const std::string names = "export table=\"Name\" format=\"json\"";
  const std::vector<std::string> answers =
      Answers(Run({"import filename=\"Transaction\" file=\"" + invoice + "\" post=\"true\"",
                   "agedebtors enddate=\"2024-12-31\"", names,
                   "export table=\"Transaction\" format=\"json\" search=\"Type=`DII`\"", "agedebtors", names,
                   "diagnose"}));
  ASSERT_EQ(answers.size(), 8u);
  const std::string sum = "[.table.name[] | .%s // 0] | add";
  const auto total = [&](const std::string& json, const char* field) {
    char program[96];
    std::snprintf(program, sizeof program, sum.c_str(), field);
    return JsonFigure(json, program).value_or(-1);
  };
  const double open = JsonFigure(answers[4], "[.table.transaction[] | (.gross // 0) - (.amtpaid // 0)] | add").value_or(-1);
  const double openAfterCutOff =
      JsonFigure(answers[4],
                 "[.table.transaction[] | select(.transdate > \"2024-12-31\") | (.gross // 0) - (.amtpaid // 0)] | add")
          .value_or(-1);
  // After the roll to the cut-off: invoices after it stay current, the rest moved one on.
  EXPECT_NEAR(total(answers[3], "dbalance"), open, 0.005);
  EXPECT_NEAR(total(answers[3], "dcurrent"), openAfterCutOff, 0.005);
  EXPECT_NEAR(total(answers[3], "d30plus") + total(answers[3], "d60plus") + total(answers[3], "d90plus"),
              open - openAfterCutOff, 0.005);
  EXPECT_EQ(JsonFigure(answers[3], "[.table.name[] | select(((.dcurrent // 0) + (.d30plus // 0) + (.d60plus // 0) + "
                                   "(.d90plus // 0) - (.dbalance // 0)) | fabs > 0.005)] | length"),
            0);
  // The next roll without a cut-off moves every bucket one on.
  EXPECT_NEAR(total(answers[6], "dbalance"), open, 0.005);
  EXPECT_NEAR(total(answers[6], "dcurrent"), 0, 0.005);
  EXPECT_NEAR(total(answers[6], "d30plus"), openAfterCutOff, 0.005);
  EXPECT_NEAR(total(answers[6], "d60plus") + total(answers[6], "d90plus"), open - openAfterCutOff, 0.005);
  EXPECT_NE(answers[7].find("Ledgers OK"), std::string::npos) << answers[7];
}

// The customers' aged balances are those of Aged Receivables: the sample was aged at each
// month end, as a user's year is.
TEST_F(SampleDocumentTest, TheNamesAgedBalancesAreThoseOfTheAgedReceivables) {
  const std::vector<std::string> codes = {"ALPINE", "BAYSIDE", "CORNER", "DELTA", "EDGE"};
  std::vector<std::string> commands = {"doreport report=\"Aged Receivables\" from=\"212\" As_At=\"212\""};
  for (const std::string& code : codes)
    commands.push_back("=Find(\"Name.D90Plus\", \"Code = `" + code + "`\") + \",\" + Find(\"Name.D60Plus\", \"Code = `" + code +
                       "`\") + \",\" + Find(\"Name.D30Plus\", \"Code = `" + code + "`\") + \",\" + Find(\"Name.DCurrent\", \"Code = `" +
                       code + "`\")");
  const std::vector<std::string> answers = Answers(Run(commands));
  ASSERT_EQ(answers.size(), 2 + codes.size());
  const auto rows = ReportRows(answers[1]);
  double over90 = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    ASSERT_TRUE(rows.count(codes[i])) << answers[1];
    const std::vector<double>& printed = rows.at(codes[i]);  // name, 3 months+, 2 months, 1 month, current, ...
    ASSERT_GE(printed.size(), 5u) << codes[i];
    const std::vector<std::string> buckets = SplitCells(answers[2 + i], ',');
    ASSERT_EQ(buckets.size(), 4u) << answers[2 + i];
    for (std::size_t b = 0; b < 4; ++b)
      EXPECT_NEAR(std::stod(buckets[b]), printed[1 + b], 0.005) << codes[i] << " bucket " << b << "\n" << answers[1];
    over90 += std::stod(buckets[0]);
  }
  EXPECT_GT(over90, 0) << "some of the sample's invoices are three months old";
}

// Each type's next number continues the sample's own numbers.
TEST_F(SampleDocumentTest, TheNextNumbersContinueTheSamplesOwn) {
  Run({"=1"});
  ASSERT_TRUE(fs::exists(path));
  const std::string script = data->Folder() + "/numbers.rororudu";
  std::ofstream(script) << "on Load\n"
                           " OpenDocument(__args[0])\n"
                           " SysLog(\"next=\", GetNextReference(\"DI\"), \" \", GetNextReference(\"CI\"), \" \", "
                           "GetNextReference(\"CR\"), \" \", GetNextReference(\"CP\", \"BANK1\"), \" \", "
                           "GetNextReference(\"CP\", \"1020\"))\n"
                           " CloseDocument()\n"
                           "end\n";
  std::string out, err;
  EXPECT_EQ(RunProgram({"-E", script, path}, out, &err), 0) << err;
  EXPECT_NE(err.find("next=INV1037 KM013 R0107 P0107 P0025"), std::string::npos) << err;
}

// The creditors' payments of the sample written as a bank file from the export command: the
// payees' account numbers come in by an XML import; a payee whose number lacks its suffix
// refuses the export and leaves no file; the schema and user settings dumps answer.
TEST_F(SampleDocumentTest, CreditorPaymentsBecomeABankFileAndABadAccountWritesNone) {
  const std::string folder = (fs::temp_directory_path() / ("bank-files-" + std::to_string(getpid()))).string();
  fs::create_directories(folder);
  const std::string names = folder + "/names.xml", file = folder + "/PAYMENTS.KBB", refused = folder + "/refused.kbb";
  auto namesWith = [&](const std::string& powerco) {
    std::ofstream(names) << "<?xml version=\"1.0\"?>\n<import><table name=\"Name\" update=\"true\">"
                            "<Name><code>KIWIMET</code><bankaccountnumber>01-0902-0068389-000</bankaccountnumber></Name>"
                            "<Name><code>POWERCO</code><bankaccountnumber>" << powerco << "</bankaccountnumber></Name>"
                            "</table></import>";
  };
  const std::string payments = " search=\"Type = `CPC` & Contra = `BANK1` & OurRef >= `P0019` & OurRef <= `P0022`\"";
  namesWith("38-9000-7654321-12");
  const std::vector<std::string> answers = Answers(
      Run({"import file=\"" + names + "\"",
           "export table=\"Transaction\" format=\"bank:Kiwibank;batch=JAN25;date=2025-01-31;account=02-0500-0987654-001\"" +
               payments + " output=\"" + file + "\"",
           "export table=\"Transaction\" format=\"[OurRef]=[Analysis];\"" + payments, "export table=\"xmlschema\"",
           "export table=\"userdata\""}));
  ASSERT_EQ(answers.size(), 6u);
  const std::string bytes = shell_test::ReadFile(file);
  // Header, four records 2 and the trailer: 667000 + 22080 + 598000 + 23460 cents; the hash
  // is 2 x (902 x 10^7 + 68389) + 2 x (9000 x 10^7 + 7654321), its rightmost 11 digits.
  EXPECT_EQ(bytes.rfind("1,,,,020500098765401,7,250131,", 0), 0u) << bytes;
  EXPECT_NE(bytes.find("\r\n2,3890007654321012,50,22080,,"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\r\n3,1310540,4,98055445420\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(answers[3], "P0019=JAN25;P0020=JAN25;P0021=JAN25;P0022=JAN25;");
  EXPECT_NE(answers[4].find("<name>transaction</name>"), std::string::npos);
  EXPECT_EQ(answers[5], "<?xml version=\"1.0\"?>\n<document>\n</document>\n");

  namesWith("38-9000-7654321");
  std::string out, err;
  RunProgram({"-W", "-h", "-e", "import file=\"" + names + "\"", "-e",
              "export table=\"Transaction\" format=\"bank:Kiwibank;batch=X\"" + payments + " output=\"" + refused + "\""},
             out, &err);
  EXPECT_NE(out.find("The supplier POWERCO has an invalid bank account number (38-9000-7654321).\r\r"), std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(refused));
  fs::remove_all(folder);
}

}  // namespace

// The enquiry command on the sample: an account's movement this period is GetMovement's; a
// customer's, an item's stock and a payments history answer with their headings; an unknown
// kind is refused with its reason.
TEST_F(SampleDocumentTest, EnquiryFiguresFromTheShell) {
  const std::vector<std::string> answers =
      Answers(Run({"enquiry kind=\"account\" code=\"4000\"", "=GetMovement(\"AccountCode = `4000`\", CurrentPer, CurrentPer)",
                   "enquiry kind=\"customer\" code=\"ALPINE\"", "enquiry kind=\"history\" code=\"ALPINE\""}));
  ASSERT_EQ(answers.size(), 5u);
  const std::vector<std::string> lines = SplitCells(answers[1], '\n');
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Period\tOpening\tMovement\tClosing\tBudget");
  const std::vector<std::string> current = SplitCells(lines[1], '\t');
  ASSERT_EQ(current.size(), 5u);
  EXPECT_NEAR(std::stod(current[2]), std::stod(answers[2]), 0.005);
  EXPECT_EQ(answers[3].rfind("Period\tCount\tValue\n", 0), 0u) << answers[3];
  EXPECT_NE(answers[4].find("THEY OWE\t"), std::string::npos) << answers[4];
  EXPECT_NE(answers[4].find("major\tDI"), std::string::npos) << answers[4];

  std::string out, err;
  EXPECT_EQ(RunProgram({"-W", "-h", "-e", "enquiry kind=\"nonsense\""}, out, &err), 0);
  EXPECT_NE(out.find("unknown kind"), std::string::npos) << out;
}

// A report signed for a user of a document the program made runs for that user from the
// command line; once its content changes (the signature kept) it is refused.
TEST_F(ProgramTest, ASignedReportRunsForItsUserAndAChangedOneIsRefused) {
  const ProgramDocument document("signed");
  ASSERT_TRUE(document.made);
  AddUsers(document.path);
  const std::string report = CustomPlugIns(document) + "/Reports/Signed.crep";
  fs::create_directories(fs::path(report).parent_path());
  auto save = [&](const char* heading) {
    CReportDocument signedReport;
    CRGPart part;
    part.SetSpecText(heading);
    signedReport.parts = {part};
    ASSERT_EQ(SaveReportFile(signedReport, report), noErr);
  };
  save("Signed heading");
  // Signed in this document for clerk: the entry names the document's identity.
  SetLoginCredentials("Admin", "Keeper");
  ASSERT_NO_FATAL_FAILURE(OpenInThisProcess(document.path));
  ASSERT_TRUE(AddSignature(report, "clerk"));
  ASSERT_TRUE(CloseDocument(true)) << "the document keeps the key the signature was made with";
  const std::string run = "doreport report=\"Signed\"";
  std::string out, err;
  EXPECT_EQ(RunProgram({"-h", "-u", "clerk:pencil", "-e", run, document.path}, out, &err), 0) << err;
  EXPECT_NE(out.find("Signed heading"), std::string::npos) << out;

  // The heading edited in place: the signature stays but no longer covers the content.
  {
    Owned<CXDataFile> file(new CXDataFile(report.c_str()));
    ASSERT_EQ(file->ReadResourceMap(kCustomReportType), noErr);
    CReportDocument edited;
    CRGPart part;
    part.SetSpecText("Edited heading");
    edited.parts = {part};
    WriteReportObjects(*file->resourceMap, edited);
    ASSERT_EQ(file->WriteResourceMap(kCustomReportType), noErr);
  }
  out.clear();
  EXPECT_EQ(RunProgram({"-h", "-u", "clerk:pencil", "-e", run, document.path}, out, &err), 0) << err;
  EXPECT_EQ(out.find("Edited heading"), std::string::npos) << out;
  EXPECT_NE(out.find("Privilege Required"), std::string::npos) << out;
  // The master user may use unsigned reports.
  out.clear();
  EXPECT_EQ(RunProgram({"-h", "-u", "ADMIN:keeper", "-e", run, document.path}, out, &err), 0) << err;
  EXPECT_NE(out.find("Edited heading"), std::string::npos) << out;
}

// An account whose comments are a search that runs Find over the comments again, imported
// into the sample as it was found from outside: the search nests once per record search
// and ends at the nesting limit Val shares (error 55) with a reply; the run goes on.
TEST_F(SampleDocumentTest, AFindNestedThroughAnAccountsCommentsEndsWithAReply) {
  std::filesystem::create_directories(data->Folder());
  const std::string accounts = data->Folder() + "/recursion_account.txt";
  std::ofstream(accounts) << "Code\tDescription\tType\tGroup\tTax Code\tCategory\tP&L Account\n"
                             "ZZZ\tRecursive\tBK\t\tE\t\t\t\t\t\t\t\t\t"
                             "Code = \"ZZZ\" and Find(\"Account.Code\", Comments, 1, \",\") <> \"\"\t\t\n";
  std::string out, err;
  ASSERT_EQ(RunProgram({"-W", "-h", "-e", "import file=\"" + accounts + "\" filename=\"Account\"", "-e",
                        "=Find(\"Account.Code\", \"Code = \\\"ZZZ\\\" and Find(\\\"Account.Code\\\", Comments, 1, "
                        "\\\",\\\") <> \\\"\\\"\", 1, \",\")",
                        "-e", "=6*7"},
                       out, &err),
            0)
      << err;
  const std::vector<std::string> answers = Answers(out);
  ASSERT_EQ(answers.size(), 4u) << out;
  EXPECT_EQ(answers[1], "created: 1; updated: 0") << out;
  EXPECT_NE(out.find("Stack limit reached"), std::string::npos) << out << err;
  EXPECT_EQ(answers[3], "42");
}

namespace {

// A large import of a server document from the shell, with the hand-over switched on for
// the session by a script function: the file goes to the server in one request, the
// program polls until the server is done and answers the server's result.
TEST_F(ServerProgramTest, ALargeImportIsHandedToTheServer) {
  auto peer = Peer(nullptr, "Books");
  peer->selections = [](const wire_test::PeerRequest& r, std::string& reply) {
    const std::string op = r.Get("op_code");
    if (op == "102") return true;
    if (op != "103") return false;
    reply = "done\t1\nok\t1\nresult\t" + wire_test::Hex("created: 80; updated: 0") + "\n";
    return true;
  };
  const std::string source = folder + "/names.txt";
  {
    std::ofstream names(source);
    names << "Code\tName\n";
    for (int i = 0; i < 80; ++i) names << "N" << i << "\tName number " << i << " of a long list of customers\n";
  }
  std::string out, err;
  const std::string link = "brantovale://anna:pw@127.0.0.1:" + std::to_string(peer->Port()) + "/Books";
  EXPECT_EQ(RunProgram({"-h", "-e", "=SetDocumentGlobal(\"serverImport\", 1)", "-e",
                        "import file=\"" + source + "\" map=\":/NAME\"", link},
                       out, &err),
            0);
  EXPECT_NE(out.find("created: 80; updated: 0"), std::string::npos) << out << err;
  std::string sent;
  for (const auto& request : peer->documentPeer->Requests())
    if (request.Get("op_code") == "102") sent = request.Get("data");
  EXPECT_EQ(decompress_string(Base64DecodeString(sent.data(), sent.size())), shell_test::ReadFile(source));
  EXPECT_EQ(Log().find("[ERROR]"), std::string::npos) << Log();
}

// An export, a report and a form of a server document from the shell, the server holding
// a copy of the sample behind a slow link and new enough for every hand-off: the exports
// are written by the server and downloaded (request 120), the report flagged to run on
// the server goes there whole and its output is fetched (83, 97, 84), and the invoice is
// printed by the program itself (a run without windows never hands forms over) from
// records read through the server, which also receives the invoice marked printed.
TEST_F(ServerProgramTest, AnExportAReportAndAFormRunOnAServerDocument) {
  std::string out, err;
  ASSERT_EQ(RunProgram({"-W", "-h", "-e", "=1"}, out), 0);
  wire_test::SelectionPeer selections;
  auto peer = ServeSample(selections);
  ASSERT_FALSE(HasFailure());
  peer->serverVersion = "9.2.3b7";
  peer->answerDelayMs = 3;
  const std::string spooledText = "Code\tName\r\nALPINE\tAlpine Traders\r\n";
  const std::string spooledXML = "<?xml version=\"1.0\"?>\r\n<table name=\"Name\"/>\r\n";
  const std::string reportText = "Sales Report\nrun next to the data\n";
  peer->files[84] = reportText;
  std::atomic<int> polls{0};
  peer->selections = [&](const wire_test::PeerRequest& r, std::string& reply) {
    const std::string op = r.Get("op_code");
    if (op == "120") {
      const bool xmlFile = r.Get("#path") == "spool/xml" || r.Get("flags") == "4";
      const std::string& file = xmlFile ? spooledXML : spooledText;
      if (r.Get("#path") == "<missing>") {
        const std::string name = xmlFile ? "spool/xml" : "spool/text";
        reply = "ok\t1\nspooled_file\t" + name + "\nspooled_size\t" + std::to_string(file.size()) + "\n";
      } else {
        reply = "file_data\t" + wire_test::Hex(file.substr(std::size_t(std::atoll(r.Get("offset").c_str())),
                                                   std::size_t(std::atoll(r.Get("bytes").c_str())))) +
                "\n";
      }
      return true;
    }
    if (op == "83") return true;
    if (op == "97") {
      reply = ++polls < 2 ? "done\t0\n"
                          : "done\t1\nok\t1\nspooled_file\tspool/report\nspooled_size\t" +
                                std::to_string(reportText.size()) + "\n";
      return true;
    }
    return selections.Answer(r, reply);
  };
  CReportDocument report;
  CRGColumn column;
  column.width = 120;
  report.columns = {column};
  CRGPart heading;
  heading.partKind = kPartHeading;
  heading.SetSpecText("Sales Report");
  report.parts = {heading};
  report.reportFlags |= kReportRunOnServer;
  const std::string reportFile = folder + "/Server Sales.crep";
  ASSERT_EQ(SaveReportFile(report, reportFile), noErr);

  const std::string text = folder + "/names.txt", xml = folder + "/names.xml", printed = folder + "/report.txt",
                    invoice = folder + "/invoice.pdf";
  EXPECT_EQ(RunProgram({"-h", "-e", "export table=\"Name\" output=\"" + text + "\"", "-e",
                        "export table=\"Name\" format=\"xml\" output=\"" + xml + "\"", "-e",
                        "doreport report=\"" + reportFile + "\" format=\"text\" output=\"" + printed +
                            "\" Greeting=\"Hi\"",
                        "-e", "doform form=\"Invoice\" search=\"OurRef = `IS2006`\" output=\"" + invoice + "\"",
                        SampleLink(*peer)},
                       out, &err),
            0);
  EXPECT_EQ(out.find("Status: Fail"), std::string::npos) << out << err;
  // The exports are the server's files, asked for by the selection's server id.
  EXPECT_EQ(shell_test::ReadFile(text), spooledText);
  EXPECT_EQ(shell_test::ReadFile(xml), spooledXML);
  std::vector<wire_test::PeerRequest> exports, jobs;
  std::string ops;
  for (const auto& request : peer->documentPeer->Requests()) {
    const std::string op = request.Get("op_code");
    if (op == "120" && request.Get("#path") == "<missing>") exports.push_back(request);
    if (op == "83") jobs.push_back(request);
    if (op == "83" || op == "97" || op == "84" || op == "43" || op == "34") ops += " " + op;
  }
  ASSERT_EQ(exports.size(), 2u);
  EXPECT_EQ(exports[0].Get("flags"), "0");
  EXPECT_EQ(exports[0].Get("crlf"), "1");
  EXPECT_EQ(exports[1].Get("flags"), "4");
  EXPECT_EQ(exports[1].Get("terse"), "1");
  for (const auto& request : exports) {
    EXPECT_NE(request.Get("id"), "");
    EXPECT_NE(request.Get("id"), std::to_string(kNoServerId));
  }
  // The report went whole, with its variables, and came back as the server wrote it.
  ASSERT_EQ(jobs.size(), 1u) << "the form was not handed over: " << ops;
  EXPECT_EQ(jobs[0].Get("reportfile"), wire_test::Hex(shell_test::ReadFile(reportFile)));
  EXPECT_EQ(jobs[0].Get("type"), "CREP");
  EXPECT_EQ(jobs[0].Get("format"), "text");
  EXPECT_EQ(jobs[0].Get("title"), wire_test::Hex("Server Sales"));
  EXPECT_EQ(jobs[0].Get("#Greeting"), wire_test::Hex("Hi"));
  EXPECT_EQ(shell_test::ReadFile(printed), reportText);
  // Polled until done, then fetched; the invoice then marked printed through the server.
  EXPECT_EQ(ops.substr(0, 12), " 83 97 97 84") << ops;
  EXPECT_NE(ops.find(" 43 34", 12), std::string::npos) << ops;
  const std::string pdf = RunOracle({"pdftotext", "-layout", invoice, "-"}).value_or("");
  EXPECT_NE(pdf.find("Invoice IS2006"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("5,830.50"), std::string::npos) << pdf;
  EXPECT_EQ(Log().find("[ERROR]"), std::string::npos) << Log();
  selections.Reset();
}

}  // namespace
