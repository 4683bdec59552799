// Shared locks on a document's lock file: two holders (in one process or two) exclude
// each other key by key, letter case aside; dropping a lock or closing the holder frees
// it; a holder that ends with its process frees everything.
#include "storage/shared_lock_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "storage/file_test_util.h"
#include "storage/special_folders.h"

namespace {

class SharedLockFileTest : public ::testing::Test {
 protected:
  void SetUp() override { document = MakeScratchFolder() + "/Books.brantovale"; }

  // Runs body in a child process with a holder of its own on the document; its exit
  // status (the child writes nothing and ends with _exit).
  template <class Body>
  int InChild(Body body) {
    const pid_t pid = fork();
    if (pid == 0) {
      CSharedLockFile holder;
      _exit(holder.Open(document) == noErr ? body(holder) : 99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string document;
};

TEST_F(SharedLockFileTest, HoldersExcludeEachOtherKeyByKey) {
  EXPECT_EQ(CSharedLockFile::LockFilePath(document),
            document.substr(0, document.rfind('/')) + "/.Books.brantovale.bvlocks");
  CSharedLockFile first, second;
  ASSERT_EQ(first.Open(document), noErr);
  ASSERT_EQ(second.Open(document), noErr);
  EXPECT_TRUE(first.TryLock("mutex/_user_batch"));
  EXPECT_TRUE(first.TryLock("mutex/_user_batch"));  // again: still held, not refused
  EXPECT_TRUE(first.Holds("MUTEX/_USER_BATCH"));
  EXPECT_FALSE(second.TryLock("Mutex/_User_Batch"));  // letter case aside, one lock
  EXPECT_TRUE(second.TryLock("mutex/_user_other"));
  EXPECT_TRUE(second.TryLock(RecordLockKey(24, 7)));
  EXPECT_FALSE(first.TryLock(RecordLockKey(24, 7)));
  EXPECT_TRUE(first.TryLock(RecordLockKey(24, 8)));

  first.Unlock("mutex/_user_batch");
  EXPECT_FALSE(first.Holds("mutex/_user_batch"));
  EXPECT_TRUE(second.TryLock("mutex/_user_batch"));
  second.Close();  // every lock of the holder goes
  EXPECT_TRUE(first.TryLock("mutex/_user_other"));
  EXPECT_TRUE(first.TryLock(RecordLockKey(24, 7)));
  EXPECT_FALSE(second.TryLock("anything"));  // a closed holder takes nothing
}

TEST_F(SharedLockFileTest, AnotherProcessSeesTheLocks) {
  CSharedLockFile holder;
  ASSERT_EQ(holder.Open(document), noErr);
  ASSERT_TRUE(holder.TryLock("mutex/_user_batch"));
  EXPECT_EQ(InChild([](CSharedLockFile& child) { return child.TryLock("mutex/_user_batch") ? 1 : 0; }), 0);
  EXPECT_EQ(InChild([](CSharedLockFile& child) { return child.TryLock("mutex/_user_free") ? 1 : 0; }), 1);
  holder.Unlock("mutex/_user_batch");
  EXPECT_EQ(InChild([](CSharedLockFile& child) { return child.TryLock("mutex/_user_batch") ? 1 : 0; }), 1);
  // A child that ends holding a lock leaves it free.
  EXPECT_EQ(InChild([](CSharedLockFile& child) { return child.TryLock("record/24/1") ? 1 : 0; }), 1);
  EXPECT_TRUE(holder.TryLock("record/24/1"));
}

TEST_F(SharedLockFileTest, TheDocumentsHolderOpensAtFirstUse) {
  EXPECT_EQ(DocumentLockFile(), nullptr);  // none installed
  CSharedLockFile installed;
  SetDocumentLockFile(&installed);
  DocumentFileSpec.SetPath(document.c_str());
  ASSERT_EQ(DocumentLockFile(), &installed);
  EXPECT_TRUE(installed.IsOpen());
  EXPECT_TRUE(DocumentLockFile()->TryLock("mutex/x"));
  DocumentFileSpec.SetPath((document + "-missing-folder/x/y").c_str());
  installed.Close();
  EXPECT_EQ(DocumentLockFile(), nullptr);  // cannot be made: no locks, logged
  SetDocumentLockFile(nullptr);
  DocumentFileSpec.SetPath(nullptr);
}

}  // namespace
