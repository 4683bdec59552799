// The local start-up on documents that cannot be written: the read-only fall-back opens
// them in place without a working copy, and a read-only folder refuses the windowed open;
// either way the document file is left as it was. Runs as an unprivileged user.
#include "documents/local_startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounting/new_period.h"
#include "accounting/periods.h"
#include "documents/document_open.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "platform/ui_port.h"
#include "storage/file_system.h"
#include "storage/session.h"
#include "storage/working_copy.h"

namespace {

using document_test::DocumentTest;

struct ReadOnlyCase {
  const char* what;
  DocumentFrontEnd frontEnd;
  bool folderWritable;
  bool opens;
};

// Codes of the first check that failed in the unprivileged child (0: all passed).
enum Check : int {
  kPassed = 0,
  kOpenOutcome = 1,
  kNotReadOnly = 2,
  kCopyMade = 3,
  kNotFileLocked = 4,
  kCloseFailed = 5,
  kNoFolderAlert = 6,
  kStillOpen = 7,
};

int OpenAsUnprivileged(const ReadOnlyCase& c, const std::string& path) {
  OpenDocumentOptions options;
  options.frontEnd = c.frontEnd;
  TheHeadlessUIPort().Reset();
  DocumentOpenOutcome outcome = OpenDocument(path.c_str(), options);
  if (outcome.opened != c.opens) return kOpenOutcome;
  if (!c.opens) {
    bool told = false;
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts()) {
      told = told || alert.message == "Cannot open document that is in a read-only directory";
    }
    if (!told) return kNoFolderAlert;
    return gFileSys ? kStillOpen : kPassed;
  }
  if (!gFileSys->readOnly) return kNotReadOnly;
  if (DocumentHoldFile) return kCopyMade;
  if (!gFileLocked) return kNotFileLocked;
  if (!CloseDocument(true)) return kCloseFailed;
  return gFileSys ? kStillOpen : kPassed;
}

TEST_F(DocumentTest, DocumentThatCannotBeWrittenOpensReadOnlyInPlaceOrIsRefused) {
  const ReadOnlyCase cases[] = {
      {"command line, locked file", DocumentFrontEnd::kCommandLine, true, true},
      {"windowed, locked file", DocumentFrontEnd::kWindowed, true, true},
      {"windowed, read-only folder", DocumentFrontEnd::kWindowed, false, false},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.what);
    UnprivilegedFolder place;
    for (const char* name : {"docs", "tmp", "home", "data", "config", "cache"}) {
      std::filesystem::create_directory(place.path() + "/" + name);
    }
    path = place.path() + "/docs/Books.brantovale";
    NewClosed();
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    place.GiveAway();
    if (!c.folderWritable) {
      ASSERT_EQ(chmod((place.path() + "/docs").c_str(), 0555), 0);
    }
    const std::string before = ReadTextFile(path);

    const int result = RunUnprivileged([&] {
      setenv("TMPDIR", (place.path() + "/tmp").c_str(), 1);
      setenv("HOME", (place.path() + "/home").c_str(), 1);
      setenv("XDG_DATA_HOME", (place.path() + "/data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (place.path() + "/config").c_str(), 1);
      setenv("XDG_CACHE_HOME", (place.path() + "/cache").c_str(), 1);
      try {
        return OpenAsUnprivileged(c, path);
      } catch (...) {
        return 90;
      }
    });
    EXPECT_EQ(result, kPassed);
    EXPECT_EQ(ReadTextFile(path), before);
    EXPECT_EQ(WorkingCopiesLeft(place.path() + "/docs"), 0);
  }
}

}  // namespace

namespace {

// A document whose current period ended three days ago: its open asks whether to open the
// next one, and "Open New Period" opens it through the document's period opening (the end of
// the following month proposed), where the answer was dropped and no period opened.
class StartupPeriodPromptTest : public DocumentTest {};

TEST_F(StartupPeriodPromptTest, OpenNewPeriodOpensTheNextPeriodAndDontOpenLeavesIt) {
  struct Case {
    const char* what;
    int answer;
    int opened;
  };
  const Case cases[] = {{"Open New Period", 1, 1}, {"Don't Open Period", 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    path = folder + "/Books " + std::to_string(c.answer) + ".brantovale";
    New();
    gGlobal->SetBoolean(kBooleanOfferNewPeriod, true);
    const std::int16_t current = gPeriods->Current();
    const Date1904 end = DateToday() - 3 * 86400;
    gPeriods->WEndDate(current, end);
    WriteGlobalArea(2);
    const Date1904 proposed = ProposeNewPeriod(*gPeriods).endDate;
    ASSERT_TRUE(CloseDocument(true));
    TheHeadlessUIPort().Reset();
    TheHeadlessUIPort().QueueAnswer(c.answer);
    const DocumentOpenOutcome outcome = Open();
    ASSERT_TRUE(outcome.opened) << outcome.code << " " << outcome.message;
    bool asked = false;
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts()) {
      asked = asked || alert.message.rfind("Today's date is after the last day in the current open period", 0) == 0;
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(gPeriods->Current(), gPeriods->AddPeriods(current, c.opened));
    if (c.opened) {
      EXPECT_EQ(gPeriods->EndDate(gPeriods->Current()), proposed);
    }
    ASSERT_TRUE(CloseDocument(false));
  }
}

}  // namespace
