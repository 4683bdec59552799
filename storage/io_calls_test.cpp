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

// The kernel's copy is a write in the count and in the plan.
TEST_F(IOCallsTest, AKernelCopyIsCountedAndPlannedAsAWrite) {
  const std::string sourcePath = path + ".source";
  WriteTextFile(sourcePath, "0123456789");
  const int source = open(sourcePath.c_str(), O_RDONLY);
  ASSERT_GE(source, 0);
  EXPECT_EQ(StorageCopyRange(source, 2, fd, 4), 4);
  EXPECT_EQ(IOCalls().writes, 1u);
  SetIOFaultPlan({IOFaultPlan::kShort, 2, 0});
  EXPECT_EQ(StorageCopyRange(source, 6, fd, 4), 2);
  SetIOFaultPlan({IOFaultPlan::kFail, 3, ENOSPC});
  errno = 0;
  EXPECT_EQ(StorageCopyRange(source, 8, fd, 2), -1);
  EXPECT_EQ(errno, ENOSPC);
  close(source);
  char bytes[16] = {};
  EXPECT_EQ(pread(fd, bytes, sizeof bytes, 0), 6);
  EXPECT_EQ(std::string(bytes), "234567");
}

// Parts written in one call are one write in the count and in the plan; a short one puts
// down the first half of their bytes, across the parts, and a limit cuts them likewise.
TEST_F(IOCallsTest, PartsAreOneWriteAndComeUpShortInOrder) {
  char first[] = "ab", second[] = "cdef";
  const struct iovec parts[] = {{first, 2}, {second, 4}};
  EXPECT_EQ(StorageWriteParts(fd, parts, 2, 0), 6);
  EXPECT_EQ(IOCalls().writes, 1u);
  SetIOFaultPlan({IOFaultPlan::kShort, 2, 0});
  EXPECT_EQ(StorageWriteParts(fd, parts, 2, 6), 3);
  EXPECT_EQ(StorageWriteParts(fd, parts, 2, 9, 5), 5);
  SetIOFaultPlan({IOFaultPlan::kFail, 4, EIO});
  errno = 0;
  EXPECT_EQ(StorageWriteParts(fd, parts, 2, 0), -1);
  EXPECT_EQ(errno, EIO);
  char bytes[32] = {};
  EXPECT_EQ(pread(fd, bytes, sizeof bytes, 0), 14);
  EXPECT_EQ(std::string(bytes), "abcdefabcabcde");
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
