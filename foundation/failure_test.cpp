#include "foundation/failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/crash_report.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/server_hooks.h"
#include "platform/ui_port.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> CrashReports() {
  std::vector<fs::path> reports;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(CrashReportsFolder(), ignored)) reports.push_back(entry.path());
  return reports;
}

// Starts each test with an open log and no crash reports.
class FailureTest : public testing::Test {
 protected:
  void SetUp() override {
    QuietFlag = true;
    fs::remove_all(CrashReportsFolder());
    OpenLogFile();
  }
  void TearDown() override { QuietFlag = false; }
};

TEST_F(FailureTest, FunctionNameOfKeepsPlainNamesAndShortensSignatures) {
  EXPECT_EQ(FunctionNameOf("NewPtr"), "NewPtr");
  EXPECT_EQ(FunctionNameOf("CBlockFile::Cache"), "CBlockFile::Cache");
  EXPECT_EQ(FunctionNameOf("CBlockFile::Cache(int, bool)"), "CBlockFile::Cache()");
  EXPECT_EQ(SiteNameOf("void CBlockFile::Cache(int)"), "CBlockFile::Cache");
  EXPECT_EQ(SiteNameOf("char* NewPtr(size_t)"), "NewPtr");
}

TEST_F(FailureTest, FailLogsTheReportAndThrowsUnderTheTestHook) {
  EnterServerClientMode(nullptr);
  int alertsBefore = AlertsOnScreen;
  int line = 0;
  try {
    line = __LINE__ + 1;
    BV_FAIL("broken invariant");
    FAIL() << "BV_FAIL returned";
  } catch (const FatalExit& e) {
    EXPECT_STREQ(e.what(), "broken invariant");
    EXPECT_NE(e.Status(), 0);
  }
  std::string site = SiteNameOf(__PRETTY_FUNCTION__);
  EXPECT_EQ(GetLastMessage(), " broken invariant (" + site + ", " + std::to_string(line) + ")");
  EXPECT_FALSE(ServerClientMode);
  EXPECT_EQ(AlertsOnScreen, alertsBefore + 1);

  // The crash report holds the log exactly as written and the reason.
  std::vector<fs::path> reports = CrashReports();
  ASSERT_EQ(reports.size(), 1u);
  std::string log = ReadFile(LogFilePath());
  EXPECT_NE(log.find("[FAIL]  broken invariant ("), std::string::npos);
  EXPECT_EQ(ReadFile(reports[0] / "Brantovale_Zint.log"), log);
  EXPECT_EQ(ReadFile(reports[0] / "reason.txt"), "broken invariant (" + site + ", " + std::to_string(line) + ")\n");
  EXPECT_EQ(fs::status(reports[0]).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(FailureTest, FailEndsTheProcessWithNonZeroStatusAndACrashReport) {
  EXPECT_EXIT(
      {
        QuietFlag = false;
        SetFatalExitHook(nullptr);
        BV_FAIL("end it");
      },
      testing::ExitedWithCode(1), "\\[FAIL\\]  end it \\(.*, [0-9]+\\)");
  std::vector<fs::path> reports = CrashReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(ReadFile(reports[0] / "Brantovale_Zint.log").find("[FAIL]  end it ("), std::string::npos);
  EXPECT_EQ(ReadFile(reports[0] / "reason.txt").rfind("end it (", 0), 0u);
}

// How a failed check ends: "damage" (the open's exception) or "end" (the process ends).
std::string HowAFailedCheckEnds() {
  try {
    BV_FAIL("check");
  } catch (const Exception& e) {
    return e.Code() == kDamagedFileErr && e.Message() == "check" ? "damage" : "other exception";
  } catch (const FatalExit&) {
    return "end";
  }
  return "returned";
}

// The open's guard turns a failed check into the damage exception for its own thread and
// its own lifetime only (nested guards included, also when left by that exception); any
// other failed check is a broken invariant and still ends the process.
TEST_F(FailureTest, OnlyAnOpensGuardTurnsAFailedCheckIntoDamage) {
  EXPECT_EQ(HowAFailedCheckEnds(), "end");
  {
    const StDamageFailsOpen guard;
    EXPECT_EQ(HowAFailedCheckEnds(), "damage");
    std::string onAnotherThread;
    std::thread([&] { onAnotherThread = HowAFailedCheckEnds(); }).join();
    EXPECT_EQ(onAnotherThread, "end");
    {
      const StDamageFailsOpen inner;
      EXPECT_EQ(HowAFailedCheckEnds(), "damage");
    }
    EXPECT_EQ(HowAFailedCheckEnds(), "damage");
    EXPECT_THROW(Abort(-34), Exception);
    EXPECT_THROW(FileSystemFailure("superblock unreadable"), Exception);
  }
  try {
    const StDamageFailsOpen guard;
    BV_FAIL("damage while opening");
  } catch (const Exception&) {
  }
  EXPECT_FALSE(DamageFailsOpen());
  EXPECT_EQ(HowAFailedCheckEnds(), "end");
  EXPECT_THROW(Abort(-34), FatalExit);
}

TEST_F(FailureTest, CrashReportWithoutALogHoldsTheReasonOnly) {
  std::string folder = SendCrashReport(nullptr, "why");
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(ReadFile(folder + "reason.txt"), "why\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  // A second report in the same second gets a folder of its own.
  EXPECT_NE(SendCrashReport(nullptr, "again"), folder);
}

}  // namespace
