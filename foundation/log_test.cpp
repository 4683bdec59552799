#include "foundation/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/log_lines_held.h"
#include "foundation/num_formatter.h"
#include "foundation/path_switches.h"
#include "foundation/pstring.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Lines of a log file, each checked to end in CR LF.
std::vector<std::string> LogLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string text = ReadFile(path);
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "log ends in a partial line";
  return lines;
}

const std::regex kLinePrefix(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (\d+)/(\d+):\t(.*)$)");

// Each test starts with an empty "Logs" folder, the default log name, the echo on and no
// callback, and leaves the log closed.
class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    SetKeepLogOpen(false);
    CToPStr("Brantovale_Zint.log", LogFileName);
    mFolder = ProgramDataFolder() + "Logs/";
    fs::remove_all(mFolder);
    QuietFlag = false;
    MessageCallback = nullptr;
  }
  void TearDown() override {
    SetKeepLogOpen(false);
    MessageCallback = nullptr;
    QuietFlag = false;
  }
  std::string mFolder;
};

struct CallbackCall {
  bool isError;
  std::string text;
};
std::vector<CallbackCall> sCalls;
void RecordCall(bool isError, const char* text) { sCalls.push_back({isError, text}); }

TEST_F(LogTest, LevelWordsSetLastMessageAndReachTheCallback) {
  struct Case {
    const char* line;
    const char* lastMessage;  // null: unchanged
    bool isError;
    const char* callbackText;
  };
  const Case cases[] = {
      {"[ERROR] disk gone", "disk gone", true, "disk gone"},
      {"[INFO] started", "started", false, "[INFO] started"},
      {"[FAIL]  broken (CBlockFile::Cache, 12)", " broken (CBlockFile::Cache, 12)", false,
       "[FAIL]  broken (CBlockFile::Cache, 12)"},
      {"plain line", nullptr, false, "plain line"},
      {"[ERROR]no blank", nullptr, false, "[ERROR]no blank"},
      {"[ALERT] shown", nullptr, false, "[ALERT] shown"},
  };
  QuietFlag = true;
  MessageCallback = RecordCall;
  LogMessage("[INFO] %s", "before");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string before = GetLastMessage();
    sCalls.clear();
    LogMessage("%s", c.line);
    EXPECT_EQ(GetLastMessage(), c.lastMessage ? c.lastMessage : before);
    ASSERT_EQ(sCalls.size(), 1u);
    EXPECT_EQ(sCalls[0].isError, c.isError);
    EXPECT_EQ(sCalls[0].text, c.callbackText);
  }
}

// Held lines are counted by the innermost scope and reach neither the callback nor the last
// message; other threads' lines are not held.
TEST_F(LogTest, HeldLinesAreCountedAndDropped) {
  QuietFlag = true;
  MessageCallback = RecordCall;
  LogMessage("[ERROR] before");
  sCalls.clear();
  {
    StLogLinesHeld outer;
    LogMessage("[ERROR] one");
    {
      StLogLinesHeld inner;
      LogMessage("[ERROR] two");
      LogMessage("[INFO] three");
      std::thread([] { LogMessage("[ERROR] elsewhere"); }).join();
      EXPECT_EQ(inner.Count(), 2);
    }
    EXPECT_EQ(outer.Count(), 1);
  }
  ASSERT_EQ(sCalls.size(), 1u);
  EXPECT_EQ(sCalls[0].text, "elsewhere");
  LogMessage("[ERROR] after");
  EXPECT_EQ(sCalls.size(), 2u);
  EXPECT_EQ(GetLastMessage(), "after");
}

TEST_F(LogTest, FormatsThroughTheSystemEngine) {
  QuietFlag = true;
  LogMessage("[INFO] %s and %d", PStrToString(PStrConstant("pLength-prefixed")).c_str(), 42);
  EXPECT_EQ(GetLastMessage(), "Length-prefixed and 42");
}

TEST_F(LogTest, EchoesToStandardErrorUnlessQuiet) {
  testing::internal::CaptureStderr();
  LogMessage("echo %d", 1);
  QuietFlag = true;
  LogMessage("silent %d", 2);
  std::string echoed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(echoed.find("silent"), std::string::npos);
  if (gNumFormatter) {
    Str255 date;
    gNumFormatter->FormatDate(-3, DateTimeNow(), date);
    ASSERT_GT(date[0], 0);
    EXPECT_EQ(echoed.rfind(std::string(reinterpret_cast<const char*>(date + 1), date[0]) + ": echo 1\r\n", 0), 0u)
        << echoed;
  } else {
    EXPECT_EQ(echoed, ": echo 1\r\n");
  }
  StartNumFormatter();
  testing::internal::CaptureStderr();
  QuietFlag = false;
  LogMessage("dated");
  echoed = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::regex_match(echoed, std::regex(R"(\S.*\d.*: dated\r\n)"))) << echoed;
}

TEST_F(LogTest, LinesBeforeOpenLogFileReachNoFile) {
  // The path stays set once a test has opened the log; a fresh process has none.
  if (!LogFilePath().empty()) GTEST_SKIP() << "log already opened in this process";
  QuietFlag = true;
  LogMessage("early");
  EXPECT_FALSE(fs::exists(mFolder));
}

TEST_F(LogTest, WritesStampedLinesToTheLogFile) {
  QuietFlag = true;
  OpenLogFile();
  EXPECT_EQ(LogFilePath(), mFolder + "Brantovale_Zint.log");
  EXPECT_EQ(fs::status(mFolder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(LogFilePath()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  LogMessage("first %d", 1);
  LogMessage("[ERROR] second");
  std::vector<std::string> lines = LogLines(LogFilePath());
  ASSERT_EQ(lines.size(), 2u);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[0], match, kLinePrefix)) << lines[0];
  EXPECT_EQ(match[1], std::to_string(getpid()));
  EXPECT_EQ(match[2], std::to_string(gettid()));
  EXPECT_EQ(match[3], "first 1");
  ASSERT_TRUE(std::regex_match(lines[1], match, kLinePrefix)) << lines[1];
  EXPECT_EQ(match[3], "[ERROR] second");
}

// The folder and the file are made by the first line or the first ask for the path (as the
// run starts with the switch off), and a line made the folder again where it was removed.
TEST_F(LogTest, TheFolderAndTheFileAreThereForTheFirstLineAndTheFirstAsk) {
  QuietFlag = true;
  const std::string file = mFolder + "Brantovale_Zint.log";
  for (const bool atFirstUse : {true, false}) {
    const StPathSwitch<&SFastPaths::logMadeAtFirstUse> switched(atFirstUse);
    fs::remove_all(mFolder);
    OpenLogFile();
    EXPECT_EQ(fs::exists(mFolder), !atFirstUse) << "a run that logs nothing makes nothing";
    LogMessage("first");
    EXPECT_EQ(LogLines(file).size(), 1u) << atFirstUse;
    EXPECT_EQ(fs::status(mFolder).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::remove_all(mFolder);
    LogMessage("second");
    EXPECT_EQ(LogLines(file).size(), 1u) << "the folder made again: " << atFirstUse;
    fs::remove_all(mFolder);
    OpenLogFile();
    EXPECT_TRUE(fs::exists(LogFilePath())) << atFirstUse;
  }
}

TEST_F(LogTest, AnUnwritableLogLosesTheLineButStillEchoes) {
  OpenLogFile();
  fs::remove(LogFilePath());
  fs::create_directory(LogFilePath());  // a folder where the file should be
  testing::internal::CaptureStderr();
  LogMessage("[ERROR] nowhere to go");
  std::string echoed = testing::internal::GetCapturedStderr();
  EXPECT_NE(echoed.find(": [ERROR] nowhere to go\r\n"), std::string::npos);
  EXPECT_EQ(GetLastMessage(), "nowhere to go");
  fs::remove(LogFilePath());
}

// A log that has reached the rotation size, with its last bytes marked.
std::string FullLog(const std::string& mark) { return std::string(kLogRotationSize - mark.size(), 'x') + mark; }

TEST_F(LogTest, AFullLogRotatesWhenALineOpensIt) {
  fs::create_directories(mFolder);
  const std::string current = mFolder + "Brantovale_Zint.log";
  WriteFile(current, FullLog("current"));
  for (int n = 0; n <= 8; ++n) WriteFile(mFolder + "Brantovale_Zint." + std::to_string(n) + ".log", "was " + std::to_string(n));
  // Opening the log renames nothing: only a line that finds it full does.
  OpenLogFile();
  EXPECT_EQ(ReadFile(mFolder + "Brantovale_Zint.0.log"), "was 0");
  EXPECT_EQ(fs::file_size(current), kLogRotationSize);
  QuietFlag = true;
  LogMessage("first of the new log");
  EXPECT_EQ(ReadFile(mFolder + "Brantovale_Zint.0.log"), FullLog("current"));
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(ReadFile(mFolder + "Brantovale_Zint." + std::to_string(n) + ".log"), "was " + std::to_string(n - 1));
  }
  EXPECT_FALSE(fs::exists(mFolder + "Brantovale_Zint.9.log"));
  ASSERT_EQ(LogLines(current).size(), 1u);
  EXPECT_NE(LogLines(current)[0].find("first of the new log"), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(mFolder), fs::directory_iterator()), 10);
  // A log below the size keeps taking lines, however often it is opened.
  OpenLogFile();
  LogMessage("second");
  EXPECT_EQ(LogLines(current).size(), 2u);
  EXPECT_EQ(ReadFile(mFolder + "Brantovale_Zint.0.log"), FullLog("current"));
}

TEST_F(LogTest, RotationWithGapsAndOtherNames) {
  // A gap stops nothing: each existing log moves up by one.
  fs::create_directories(mFolder);
  QuietFlag = true;
  WriteFile(mFolder + "Brantovale_Zint.log", FullLog("current"));
  WriteFile(mFolder + "Brantovale_Zint.3.log", "three");
  OpenLogFile();
  LogMessage("line");
  EXPECT_EQ(ReadFile(mFolder + "Brantovale_Zint.0.log"), FullLog("current"));
  EXPECT_EQ(ReadFile(mFolder + "Brantovale_Zint.4.log"), "three");
  EXPECT_FALSE(fs::exists(mFolder + "Brantovale_Zint.3.log"));

  // -L names without ".log" number as "name.<n>"; a first run rotates nothing.
  ASSERT_TRUE(SetLogNameOption("server-run"));
  OpenLogFile();
  LogMessage("one");
  EXPECT_FALSE(fs::exists(mFolder + "server-run.0"));
  WriteFile(mFolder + "server-run", FullLog("run"));
  LogMessage("two");
  EXPECT_EQ(ReadFile(mFolder + "server-run.0"), FullLog("run"));
  EXPECT_EQ(LogLines(mFolder + "server-run").size(), 1u);
}

// A held log rotates when it is opened again after the idle close.
TEST_F(LogTest, AHeldLogRotatesWhenReopened) {
  QuietFlag = true;
  OpenLogFile();
  SetKeepLogOpen(true);
  LogMessage("held");
  WriteFile(LogFilePath(), FullLog("full"));  // the held descriptor appends past this
  LogMessage("still held");
  EXPECT_FALSE(fs::exists(mFolder + "Brantovale_Zint.0.log"));
  CloseLogFileIfIdle(2);
  LogMessage("reopened");
  EXPECT_TRUE(fs::exists(mFolder + "Brantovale_Zint.0.log"));
  EXPECT_EQ(LogLines(LogFilePath()).size(), 1u);
}

// A log name is a file of the log folder: a path is refused and the name kept.
TEST_F(LogTest, LogNameOptionRefusesPaths) {
  for (const char* bad : {"../../docs/notes.txt", "/tmp/x.log", "sub/x", ".", "..", ""}) {
    EXPECT_FALSE(SetLogNameOption(bad)) << bad;
    EXPECT_EQ(PStrToString(LogFileName), "Brantovale_Zint.log") << bad;
  }
  EXPECT_FALSE(SetLogNameOption(nullptr));
}

TEST_F(LogTest, LogNameOptionIsCutOnACharacterBoundary) {
  std::string name(254, 'a');
  name += "\xC3\xA9.log";  // the two-byte character straddles byte 255
  SetLogNameOption(name.c_str());
  EXPECT_EQ(LogFileName[0], 254);
}

TEST_F(LogTest, KeepLogOpenHoldsTheFileUntilIdleOrShutdown) {
  QuietFlag = true;
  OpenLogFile();
  std::string path = LogFilePath();
  SetKeepLogOpen(true);
  LogMessage("held");
  // A held file keeps receiving lines after it is renamed away.
  fs::rename(path, path + ".moved");
  LogMessage("still held");
  CloseLogFileIfIdle(0);  // not idle long enough
  LogMessage("after idle check");
  EXPECT_EQ(LogLines(path + ".moved").size(), 3u);
  EXPECT_FALSE(fs::exists(path));

  CloseLogFileIfIdle(2);
  LogMessage("reopened");
  EXPECT_EQ(LogLines(path).size(), 1u);
  fs::rename(path, path + ".again");
  LogMessage("per line");  // KeepLogOpen is off again: each line opens the path
  EXPECT_EQ(LogLines(path).size(), 1u);
}

class LogThreadsTest : public LogTest, public testing::WithParamInterface<bool> {};

TEST_P(LogThreadsTest, LinesFromManyThreadsStayWhole) {
  constexpr int kThreads = 8;
  constexpr int kLines = 3000;
  QuietFlag = true;
  OpenLogFile();
  SetKeepLogOpen(GetParam());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) LogMessage("thread %d line %d %s", t, i, "padding-padding-padding-padding");
    });
  }
  for (std::thread& thread : threads) thread.join();
  SetKeepLogOpen(false);

  // The oldest lines first: rotated logs (should the lines fill one) from the highest number.
  std::vector<std::string> lines;
  for (int n = 8; n >= -1; --n) {
    const std::string path = n < 0 ? LogFilePath() : mFolder + "Brantovale_Zint." + std::to_string(n) + ".log";
    if (!fs::exists(path)) continue;
    std::vector<std::string> more = LogLines(path);
    lines.insert(lines.end(), more.begin(), more.end());
  }
  ASSERT_EQ(lines.size(), std::size_t(kThreads * kLines));
  std::set<std::string> seen;
  std::vector<int> next(kThreads, 0);
  const std::regex text(R"(thread (\d) line (\d+) padding-padding-padding-padding)");
  for (const std::string& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, kLinePrefix)) << line;
    std::string body = match[3];
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(body, parts, text)) << line;
    int t = std::stoi(parts[1]);
    EXPECT_EQ(std::stoi(parts[2]), next[t]++) << "lines of one thread out of order";
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines);
}

INSTANTIATE_TEST_SUITE_P(PerLineAndHeldOpen, LogThreadsTest, testing::Bool());

}  // namespace
