/*
 * Runs the folder walk and the tree deletion on real scratch folders and compares what the
 * callback was given, what the call answered and what is left on disk. The fixture builds one
 * small tree for each test; WalkFrom walks it with Record, which logs each entry into the
 * fixture's Walk and answers from its table. Walk collects across calls, so a test clears seen
 * before it checks a further walk. NestedWalk serves the lock test, and the deletion tests call
 * DeleteFolderTree directly.
 */
#include "storage/folder_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;

// What the callback saw, and what it answers for chosen names.
struct Walk {
  // Kept without a trailing slash, as Record counts one character more than its length for the
  // separator.
  std::string root;
  std::vector<std::string> seen;  // "relative/path depth F|D"
  // Keyed by the path relative to root, so "c/inner.txt" and not "inner.txt"; a path not listed
  // answers false.
  std::map<std::string, bool> answers;
  std::vector<std::uint32_t> sizes;
  std::vector<int> valid;
};

bool Record(void* context, CFileSpec* entry, int depth, bool isFolder) {
  auto* walk = static_cast<Walk*>(context);
  // Cuts the root and the slash after it: with root "/r", the entry "/r/c/d" is recorded as "c/d".
  std::string relative = std::string(entry->path).substr(walk->root.size() + 1);
  walk->seen.push_back(relative + " " + std::to_string(depth) + (isFolder ? " D" : " F"));
  walk->sizes.push_back(entry->entrySize);
  walk->valid.push_back(entry->valid);
  auto answer = walk->answers.find(relative);
  return answer != walk->answers.end() && answer->second;
}

CFileSpec SpecOf(const std::string& path) {
  CFileSpec spec;
  spec.SetPath(path.c_str());
  return spec;
}

class FolderWalkTest : public testing::Test {
 protected:
  // b.txt is written before A.txt, so the expected order differs from the order of creation. The
  // two files also differ in length, which lets the size check tell them apart.
  void SetUp() override {
    mRoot = MakeScratchFolder();
    WriteTextFile(mRoot + "/b.txt", "bb");
    WriteTextFile(mRoot + "/A.txt", "a");
    fs::create_directory(mRoot + "/c");
    WriteTextFile(mRoot + "/c/inner.txt", "inner");
    fs::create_directory(mRoot + "/c/d");
    WriteTextFile(mRoot + "/c/d/deep.txt", "deep");
    mWalk.root = mRoot;
  }

  // depth is the depth of the walked folder itself, so its entries are recorded at depth + 1. An
  // empty folder name stands for the scratch root.
  bool WalkFrom(int depth, int maxDepth, const std::string& folder = "") {
    CFileSpec spec = SpecOf(folder.empty() ? mRoot : folder);
    return ForEachFileInFolder(&mWalk, &spec, depth, maxDepth, Record);
  }

  std::string mRoot;
  Walk mWalk;
};

TEST_F(FolderWalkTest, EntriesInCaselessNameOrderDownToTheDepth) {
  // Files are reported at depth 3 although maxDepth is 2: the limit holds back folders only.
  EXPECT_FALSE(WalkFrom(2, 2));
  EXPECT_EQ(mWalk.seen, (std::vector<std::string>{"A.txt 3 F", "b.txt 3 F"})) << "c lies below the limit";
  EXPECT_EQ(mWalk.sizes, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(mWalk.valid, (std::vector<int>{1, 1}));

  mWalk.seen.clear();
  // With the limit at 3, c is reported and entered; inside it d would be at depth 4 and is passed
  // over, while inner.txt at 4 is still reported.
  EXPECT_FALSE(WalkFrom(2, 3));
  EXPECT_EQ(mWalk.seen, (std::vector<std::string>{"A.txt 3 F", "b.txt 3 F", "c 3 D", "c/inner.txt 4 F"}));

  mWalk.seen.clear();
  // The content of c/d comes before c/inner.txt because a folder is walked as soon as its turn in
  // the name order comes.
  WalkFrom(0, 10);
  EXPECT_EQ(mWalk.seen, (std::vector<std::string>{"A.txt 1 F", "b.txt 1 F", "c 1 D", "c/d 2 D", "c/d/deep.txt 3 F",
                                                  "c/inner.txt 2 F"}));
}

TEST_F(FolderWalkTest, ResultsFollowTheLastEntryHandled) {
  mWalk.answers["A.txt"] = true;
  EXPECT_TRUE(WalkFrom(0, 5)) << "a file's true stops the walk";
  EXPECT_EQ(mWalk.seen, (std::vector<std::string>{"A.txt 1 F"}));

  mWalk.seen.clear();
  mWalk.answers = {{"c", true}};
  EXPECT_FALSE(WalkFrom(0, 5)) << "a folder kept out of the walk as the last entry";
  EXPECT_EQ(mWalk.seen, (std::vector<std::string>{"A.txt 1 F", "b.txt 1 F", "c 1 D"}));

  mWalk.seen.clear();
  // inner.txt is the last entry of c, and c the last of the root, so its true passes up through
  // both levels.
  mWalk.answers = {{"c/inner.txt", true}};
  EXPECT_TRUE(WalkFrom(0, 5)) << "the sub-walk's result after an entered folder";

  mWalk.seen.clear();
  // The true from deep.txt ends only the walk of c/d. The walk of c goes on to inner.txt, whose
  // false becomes the result at both levels above.
  mWalk.answers = {{"c/d/deep.txt", true}};
  EXPECT_FALSE(WalkFrom(0, 5)) << "a sub-walk that stopped does not stop its parent";
  EXPECT_EQ(mWalk.seen.back(), "c/inner.txt 2 F");
}

// True is also the answer of a walk stopped by a file, so the closing check that nothing was
// recorded, over all three calls, is what tells these cases apart.
TEST_F(FolderWalkTest, EmptyMissingAndInvalidFoldersAnswerTrue) {
  fs::create_directory(mRoot + "/empty");
  EXPECT_TRUE(WalkFrom(0, 5, mRoot + "/empty"));
  EXPECT_TRUE(WalkFrom(0, 5, mRoot + "/missing"));
  CFileSpec invalid = SpecOf(mRoot);
  invalid.valid = 0;
  EXPECT_TRUE(ForEachFileInFolder(&mWalk, &invalid, 0, 5, Record));
  EXPECT_TRUE(mWalk.seen.empty());
}

TEST_F(FolderWalkTest, HiddenEntriesAreWalked) {
  WriteTextFile(mRoot + "/.hidden", "h");
  // With both depths 0 only the root's own files are reported, and the dot sorts before any
  // letter, which puts the hidden file first.
  WalkFrom(0, 0);
  EXPECT_EQ(mWalk.seen.front(), ".hidden 1 F");
}

// A callback may walk again under the lock its caller holds; another thread waits.
bool NestedWalk(void* context, CFileSpec* entry, int, bool isFolder) {
  if (isFolder) return true;
  auto* count = static_cast<int*>(context);
  ++*count;
  // Only the first file seen starts a nested walk; without this test every file would start
  // another and the recursion would not end.
  if (*count == 1) {
    CFileSpec folder;
    folder.SetPath(entry->path);
    folder.MakeParent();
    // An invalid folder is walked as if empty: the nested walk would then count nothing, and the
    // total would be 2 instead of 4.
    folder.valid = 1;
    ForEachFileInFolderLocked(context, &folder, 0, 0, NestedWalk);
  }
  return false;
}

TEST_F(FolderWalkTest, LockedWalksNestAndSerialise) {
  int count = 0;
  CFileSpec spec = SpecOf(mRoot);
  std::unique_lock held(FolderWalkLock);
  std::thread other([&] { ForEachFileInFolderLocked(&count, &spec, 0, 0, NestedWalk); });
  // Gives the other thread time to reach the lock, so that a count of 0 shows it waiting rather
  // than not yet started.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(count, 0) << "the other thread waits for the lock";
  // Must come before the join, since the other thread cannot finish while this one holds the lock.
  held.unlock();
  other.join();
  EXPECT_EQ(count, 4) << "A.txt starts a nested walk of A.txt and b.txt, then b.txt";
}

TEST_F(FolderWalkTest, DeleteFolderTreeRemovesEverything) {
  WriteTextFile(mRoot + "/.hidden", "h");
  CFileSpec spec = SpecOf(mRoot);
  EXPECT_TRUE(DeleteFolderTree(&spec));
  EXPECT_FALSE(fs::exists(mRoot));

  CFileSpec invalid = SpecOf(mRoot);
  invalid.valid = 0;
  EXPECT_FALSE(DeleteFolderTree(&invalid));
}

// Links inside the tree are removed themselves: their targets outside stay whole.
TEST_F(FolderWalkTest, DeleteFolderTreeNeverFollowsLinksOut) {
  std::string outside = MakeScratchFolder();
  WriteTextFile(outside + "/keep.txt", "keep");
  fs::create_directory_symlink(outside, mRoot + "/c/linked-folder");
  fs::create_symlink(outside + "/keep.txt", mRoot + "/linked-file");
  fs::create_directory_symlink(outside, mRoot + "/shortcut.lnk");

  CFileSpec link = SpecOf(mRoot + "/c/linked-folder");
  // Set by hand so that the refusal below comes from the link itself: an invalid spec would answer
  // false too.
  link.valid = 1;
  EXPECT_FALSE(DeleteFolderTree(&link)) << "a link given as the folder is not a folder";
  EXPECT_TRUE(fs::exists(outside + "/keep.txt"));

  CFileSpec spec = SpecOf(mRoot);
  EXPECT_TRUE(DeleteFolderTree(&spec));
  EXPECT_FALSE(fs::exists(mRoot));
  EXPECT_EQ(ReadTextFile(outside + "/keep.txt"), "keep");
  fs::remove_all(outside);
}

TEST(FolderWalkDelete, UndeletableFileKeepsItsFolder) {
  UnprivilegedFolder scratch;
  std::string folder = scratch.path() + "/tree";
  fs::create_directory(folder);
  fs::create_directory(folder + "/sub");
  WriteTextFile(folder + "/sub/stuck.txt", "x");
  WriteTextFile(folder + "/free.txt", "y");
  scratch.GiveAway();
  // Removing a file needs write permission on the folder that holds it, not on the file, so the
  // mode of sub protects stuck.txt.
  chmod((folder + "/sub").c_str(), 0555);  // its files cannot be removed
  // The lambda's number tells which check failed: 1 when the deletion claimed success, 2 when the
  // error was not logged exactly once.
  int status = RunUnprivileged([&] {
    LogRecorder log;
    CFileSpec spec;
    spec.SetPath(folder.c_str());
    if (DeleteFolderTree(&spec)) return 1;
    if (log.Count("[ERROR] got error -54") != 1) return 2;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(folder + "/sub/stuck.txt"));
  EXPECT_FALSE(fs::exists(folder + "/free.txt")) << "the walk goes on past the error";
}

}  // namespace
