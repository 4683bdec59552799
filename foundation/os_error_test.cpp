/*
 * Drives the error reporting against a headless UI port that records each alert and gives back
 * queued answers. The tests can thus check what would be shown, logged or returned without a user.
 * The end of the process appears here as a FatalExit exception, which carries the exit status and
 * the message. The fixture resets the port and the global flags around each test, so recorded
 * alerts can be counted from zero.
 */
#include "foundation/os_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "platform/ui_port.h"

namespace {

// Built from the length byte, since a length-prefixed string need not end in a zero byte.
std::string PString(const unsigned char* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// Each test starts with the headless port, no queued answers, debug mode off and no echo.
class OSErrorTest : public testing::Test {
 protected:
  void SetUp() override {
    QuietFlag = true;
    DebugMode = 0;
    TheHeadlessUIPort().Reset();
  }
  // Resets the same state again, so that tests outside this fixture don't inherit debug mode,
  // alerts or queued answers.
  void TearDown() override {
    QuietFlag = false;
    DebugMode = 0;
    TheHeadlessUIPort().Reset();
  }
  const std::vector<AlertRequest>& Alerts() { return TheHeadlessUIPort().Alerts(); }
};

TEST_F(OSErrorTest, OSErrorTextGivesTheCodeAndItsText) {
  struct Case {
    OSErr code;
    const char* text;
  };
  // -1234 and 0 have no row and give the bare number; -108 and 43 show that either sign finds its
  // text. The ^4 stays because OSErrorText doesn't localise.
  const Case cases[] = {
      {-108, "-108, Insufficient memory"},
      {-1234, "-1234"},
      {43, "43, The file could not be found."},
      {0, "0"},
      {-1001, "-1001, Cannot open file created by newer version of ^4"},
  };
  for (const Case& c : cases) {
    Str255 text;
    OSErrorText(c.code, text);
    EXPECT_EQ(PString(text), c.text);
  }
}

TEST_F(OSErrorTest, ReportOSErrorAlertsForEveryCodeButZero) {
  EXPECT_TRUE(ReportOSError(0));
  EXPECT_TRUE(Alerts().empty());

  EXPECT_FALSE(ReportOSError(-43));
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].message, "The file could not be found.");
  EXPECT_EQ(Alerts()[0].detail, "Error code = -43");
  EXPECT_EQ(Alerts()[0].kind, 0);
  EXPECT_TRUE(Alerts()[0].buttons.empty());  // the default set

  // No row matches 1234, so the general wording is used.
  EXPECT_FALSE(ReportOSError(-1234));
  EXPECT_EQ(Alerts().back().message, "Operating system error");

  // The product name placeholder is filled when shown.
  EXPECT_FALSE(ReportOSError(-1001));
  // The same row keeps its ^4 in OSErrorText; here ReportOSError has passed it through Localised.
  EXPECT_EQ(Alerts().back().message, "Cannot open file created by newer version of Brantovale");
}

TEST_F(OSErrorTest, FatalOSErrorAlertsThenEndsTheProcess) {
  EXPECT_THROW(FatalOSError(-108), FatalExit);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].message, "Insufficient memory");
  EXPECT_EQ(Alerts()[0].detail, "Error code = -108");
  // Caught by hand because EXPECT_THROW can't look at the exception's status. The code -5555 has
  // no row, which also covers the fallback text.
  try {
    FatalOSError(-5555);
  } catch (const FatalExit& e) {
    EXPECT_NE(e.Status(), 0);
  }
  EXPECT_EQ(Alerts().back().message, "Unrecoverable OS Error");
  EXPECT_EQ(Alerts().back().detail, "Error code = -5555");
}

TEST_F(OSErrorTest, FileSystemFailureEndsUnlessInDebugMode) {
  EXPECT_THROW(FileSystemFailure("superblock unreadable"), FatalExit);
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].message, "Unrecoverable file system error");
  EXPECT_EQ(Alerts()[0].detail, "superblock unreadable");

  // In debug mode the call returns the alert's answer, here the queued 2, instead of throwing
  // FatalExit.
  DebugMode = kDebugModeOn;
  TheHeadlessUIPort().QueueAnswer(2);
  EXPECT_EQ(FileSystemFailure("bad block"), 2);
  // The last message is kept without its "[ERROR] " tag.
  EXPECT_EQ(GetLastMessage(), "bad block");
}

TEST_F(OSErrorTest, AbortReportsAFailureNamingAbort) {
  struct Case {
    OSErr code;
    const char* message;
  };
  // The first code takes the formatted message, the second the branch with a fixed text.
  const Case cases[] = {
      {-34, "Sorry. Unrecoverable error -34"},
      {-10064,
       "Windows network error: 'The specified network name is no longer available' (Could be faulty "
       "cable/NIC/DHCP server, or other IP binding problem)"},
  };
  for (const Case& c : cases) {
    try {
      Abort(c.code);
      FAIL() << "Abort returned";
    } catch (const FatalExit& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_NE(e.Status(), 0);
    }
    std::string last = GetLastMessage();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // What follows "(Abort, " is left open.
    EXPECT_EQ(last.rfind(std::string(" ") + c.message + " (Abort, ", 0), 0u) << last;
  }
  // Unlike FatalOSError, Abort reports through the log and the exception and shows no alert.
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(OSErrorTest, TranslatesErrnoToClassicCodes) {
  struct Case {
    int error;
    OSErr code;
  };
  const Case cases[] = {
      {ENOENT, -43}, {ENOTDIR, -43}, {EACCES, -54}, {EPERM, -54},  {EBUSY, -49},   {ETXTBSY, -49},
      {EAGAIN, -49}, {ENOSPC, -34},  {EDQUOT, -34}, {EEXIST, -48}, {EROFS, -61},   {EIO, -36},
      {ENOMEM, -108},
  };
  // Puts a known message last in the log: if one of the translations below logged anything, it
  // would replace the marker.
  LogMessage("[INFO] marker");
  for (const Case& c : cases) EXPECT_EQ(TranslateWindowsFsError(c.error, "/some/path"), c.code) << c.error;
  EXPECT_EQ(GetLastMessage(), "marker");  // translated codes log nothing

  // ELOOP and ENAMETOOLONG are not in the map, so they come back unchanged; the pair covers the
  // log line with a path and without one.
  EXPECT_EQ(TranslateWindowsFsError(ELOOP, "/a/b"), OSErr(ELOOP));
  EXPECT_EQ(GetLastMessage(), "Windows untranslated fs error " + std::to_string(ELOOP) + ", offending path: /a/b");
  EXPECT_EQ(TranslateWindowsFsError(ENAMETOOLONG, nullptr), OSErr(ENAMETOOLONG));
  EXPECT_EQ(GetLastMessage(), "Windows untranslated fs error " + std::to_string(ENAMETOOLONG));
}

}  // namespace
