// The counted write and sync calls: every call is numbered, and the planned one fails with
// its error, writes half its bytes, or ends the process; calls after it pass.
#include "storage/io_calls.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "storage/file_test_util.h"

namespace {

class IOCallsTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetIOFaults();
    path = MakeScratchFolder() + "/file";
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
  }
  void TearDown() override {
    close(fd);
    ResetIOFaults();
  }
  std::string path;
  int fd = -1;
};

TEST_F(IOCallsTest, CountsWritesAndSyncsInOneSequence) {
  EXPECT_EQ(StorageWrite(fd, "abcd", 4), 4);
  EXPECT_EQ(StorageSync(fd), 0);
  EXPECT_EQ(StorageDataSync(fd), 0);
  SyncFolderOf(path);
  EXPECT_EQ(IOCalls().writes, 1u);
  EXPECT_EQ(IOCalls().syncs, 3u);
  EXPECT_FALSE(IOFaultMet());
}

TEST_F(IOCallsTest, ThePlannedCallFailsOrComesUpShortAndTheOthersPass) {
  const struct {
    IOFaultPlan plan;
    ssize_t firstWrite;
    int syncResult;
  } cases[] = {
      {{IOFaultPlan::kFail, 1, ENOSPC}, -1, 0},
      {{IOFaultPlan::kShort, 1, 0}, 2, 0},
      {{IOFaultPlan::kFail, 2, EIO}, 4, -1},
      {{IOFaultPlan::kShort, 2, 0}, 4, 0},  // a sync is never short
  };
  for (const auto& row : cases) {
    ResetIOFaults();
    SetIOFaultPlan(row.plan);
    errno = 0;
    EXPECT_EQ(StorageWrite(fd, "abcd", 4), row.firstWrite);
    if (row.firstWrite < 0) {
      EXPECT_EQ(errno, row.plan.error);
    }
    EXPECT_EQ(StorageSync(fd), row.syncResult);
    EXPECT_EQ(StorageWrite(fd, "abcd", 4), 4) << "only one call fails";
    EXPECT_TRUE(IOFaultMet());
  }
}

TEST_F(IOCallsTest, AKillPlanEndsTheProcessBeforeItsWrite) {
  const pid_t child = fork();
  if (child == 0) {
    ResetIOFaults();
    SetIOFaultPlan({IOFaultPlan::kKill, 2, 0});
    StorageWrite(fd, "first", 5);
    StorageWrite(fd, "second", 6);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  char bytes[16] = {};
  EXPECT_EQ(pread(fd, bytes, sizeof bytes, 0), 5);
}

}  // namespace
