// Roll back against a real document: keeping k transactions gives the model at k, the
// other choices leave the session recording or ask for a whole revert.
#include "storage/session_rollback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/ui_port.h"
#include "storage/session_restore_test_util.h"
#include "storage/storage_fast_paths.h"

using namespace session_test;

namespace {

class RollbackTest : public SessionDocumentTest, public MRollbackDocument {
 public:
  CFileSys* CloseAndReopen() override {
    CloseDocument();
    OpenCopy();
    return fs;
  }
  void SaveAndRestart() override { saved = true; }

  bool saved = false;
};

// Both ways: the script's record changes journalled through their inner transactions'
// begin and end, or laid out at once.
TEST_F(RollbackTest, KeepingKTransactionsGivesTheModelAtK) {
  for (int run = 0; run < 6; ++run) {
    StStorageFastPaths fastPaths(run < 3);
    const int keep = std::vector<int>{1, 3, 6}[std::size_t(run % 3)];
    StartSession();
    RunScript(kSeed, 6);
    TheHeadlessUIPort().QueueAnswer(kRollbackRevertAll + keep);
    saved = false;
    EXPECT_EQ(RollBack(*session, *this), kRollbackDone) << keep;
    EXPECT_TRUE(saved);
    EXPECT_EQ(gSession, nullptr);
    EXPECT_EQ(StoredThings(), ModelAt(kSeed, keep)) << keep;
    // Neither the journal nor the rollback file is left.
    EXPECT_FALSE(std::filesystem::exists(JournalPath()));
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().filename().string().rfind(".rollback_file_", 0), std::string::npos);
    }
    Discard();
  }
}

TEST_F(RollbackTest, CancelKeepsRecordingAndRevertAllOrNoSessionAsksForAWholeRevert) {
  StartSession();
  RunScript(kSeed, 2);
  // Headless with nothing queued: cancelled, the session goes on recording.
  EXPECT_EQ(RollBack(*session, *this), kRollbackNothing);
  EXPECT_EQ(gSession, session);
  EXPECT_TRUE(session->recording);
  TheHeadlessUIPort().QueueAnswer(kRollbackRevertAll);
  EXPECT_EQ(RollBack(*session, *this), kRollbackRevertSession);
  EXPECT_EQ(StoredThings(), ModelAt(kSeed, 2));
  session->recording = 0;
  EXPECT_EQ(RollBack(*session, *this), kRollbackRevertSession);
}

}  // namespace
