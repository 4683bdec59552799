// Clean-up of leftover working copies under the instance lock, and autosave files.
#include "storage/autosave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/path_switches.h"
#include "storage/file_test_util.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"
#include "storage/working_copy_lock.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;

// Runs KillTemps on scratch folders stocked with look-alike names, then checks StInstanceLock and
// MakeAutosaveFile directly. The fixture supplies one true leftover among entries that must
// survive, and the tests add held, young or extra copies. Another instance is played by a
// ChildHolder, a forked child or a second lock object. File faults and working-copy state are
// global, so they are reset around the tests that touch them.
const std::string kSemaphore = "Brantovale Semaphore File - Please Delete Me.tmp";

// An hour is well past kLeftoverAgeSeconds (30), so age no longer protects the file. Call it after
// the last write, which would make the file young again.
void MakeOld(const std::string& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

class KillTempsTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFileFaults();
    // Waits between retries return at once, so a refused lock does not slow the tests.
    gFileFaults.retryWait = [](int) {};
    mFolder = MakeScratchFolder() + "/";
    // Only the first is a leftover: the second has the prefix but another extension, the third
    // lacks the prefix, and the last, the link's target, lacks the document ending.
    for (const char* name : {".Brantovale.temp.7-e0000000-0-abc.brantovale", ".Brantovale.temp.8-e0000000-0-abc.bvd7",
                             "Books.brantovale", ".Brantovale.temp.target"}) {
      WriteTextFile(mFolder + name, "x");
      MakeOld(mFolder + name);
    }
    // Both names pass the name check, so the opening must spare them: a folder cannot be opened
    // for writing, and O_NOFOLLOW refuses the link.
    fs::create_directory(mFolder + ".Brantovale.temp.folder.brantovale");
    fs::create_symlink(mFolder + ".Brantovale.temp.target", mFolder + ".Brantovale.temp.link.brantovale");
  }
  void TearDown() override {
    ResetWorkingCopyState();
    ResetFileFaults();
  }
  // Looks at the entry itself, so a link counts as present whatever became of its target.
  bool Has(const std::string& name) const { return fs::exists(fs::symlink_status(mFolder + name)); }

  std::string mFolder;
};

TEST_F(KillTempsTest, DeletesOnlyOldWorkingCopiesThatNobodyHolds) {
  // Each copy is kept for one reason alone: this one is old enough to go but locked, the young one
  // is unlocked but too recent.
  const std::string held = ".Brantovale.temp.9-e0000000-0-abc.brantovale";
  const std::string young = ".Brantovale.temp.10-e0000000-0-abc.brantovale";
  WriteTextFile(mFolder + held, "in use");
  MakeOld(mFolder + held);
  WriteTextFile(mFolder + young, "just made");
  ChildHolder otherInstance(mFolder + held, GENERIC_READ | GENERIC_WRITE);
  ASSERT_EQ(otherInstance.result(), noErr);

  KillTemps(mFolder.c_str());
  EXPECT_FALSE(Has(".Brantovale.temp.7-e0000000-0-abc.brantovale"));
  for (const std::string& kept : {held, young, std::string(".Brantovale.temp.8-e0000000-0-abc.bvd7"),
                                  std::string("Books.brantovale"), std::string(".Brantovale.temp.folder.brantovale"),
                                  std::string(".Brantovale.temp.link.brantovale"),
                                  std::string(".Brantovale.temp.target")}) {
    EXPECT_TRUE(Has(kept)) << kept;
  }
  EXPECT_FALSE(Has(kSemaphore));
}

TEST_F(KillTempsTest, DeletesNothingWhenSwitchedOffOrWhenAnotherInstanceHoldsTheLock) {
  dontKillTemps = true;
  KillTemps(mFolder.c_str());
  EXPECT_TRUE(Has(".Brantovale.temp.7-e0000000-0-abc.brantovale"));
  dontKillTemps = false;
  {
    // The block ends this lock's life before the last KillTemps, which shows that the same file
    // was spared only because of the lock.
    StInstanceLock other(mFolder, 1, nullptr, 0);
    ASSERT_TRUE(other.Held());
    KillTemps(mFolder.c_str());
    EXPECT_TRUE(Has(".Brantovale.temp.7-e0000000-0-abc.brantovale"));
    // A clean-up that was refused the lock must not remove the holder's lock file.
    EXPECT_TRUE(Has(kSemaphore));
  }
  EXPECT_FALSE(Has(kSemaphore));
  KillTemps(mFolder.c_str());
  EXPECT_FALSE(Has(".Brantovale.temp.7-e0000000-0-abc.brantovale"));
}

// A folder without a working copy's name is left as it was, where the lock's file made and
// removed changed it at every clean-up; with one there, it is cleaned as before.
TEST_F(KillTempsTest, TakesTheLockOnlyWhereAWorkingCopyIsNamed) {
  const std::string plain = MakeScratchFolder() + "/";
  WriteTextFile(plain + "Books.brantovale", "x");
  const StPathSwitch<&SFastPaths::tempsListedFirst> listedFirst(true);
  const auto before = fs::last_write_time(plain);
  // Making or removing any entry would set the folder's time to now, so an aged time reveals even
  // a lock file that came and went within the call.
  MakeOld(plain);
  const auto aged = fs::last_write_time(plain);
  ASSERT_NE(before, aged);
  KillTemps(plain.c_str());
  EXPECT_EQ(fs::last_write_time(plain), aged);
  KillTemps(mFolder.c_str());
  EXPECT_FALSE(Has(".Brantovale.temp.7-e0000000-0-abc.brantovale"));
  EXPECT_FALSE(Has(kSemaphore));
}

// Instances starting together clean a folder together: whichever has the lock deletes
// every leftover, the other leaves them to it, a held copy survives and no lock file stays.
TEST_F(KillTempsTest, TwoInstancesCleaningAtOnceLeaveNoLeftover) {
  const std::string held = ".Brantovale.temp.9-e0000000-0-abc.brantovale";
  WriteTextFile(mFolder + held, "in use");
  MakeOld(mFolder + held);
  ChildHolder otherInstance(mFolder + held, GENERIC_READ | GENERIC_WRITE);
  ASSERT_EQ(otherInstance.result(), noErr);
  for (int round = 0; round < 20; ++round) {
    for (int n = 0; n < 8; ++n) {
      // Round 2, for example, makes numbers 16 to 23, so no round reuses a name.
      const std::string leftover = mFolder + ".Brantovale.temp." + std::to_string(round * 8 + n) + "-e-abc.brantovale";
      WriteTextFile(leftover, "x");
      MakeOld(leftover);
    }
    const pid_t child = fork();
    if (child == 0) {
      KillTemps(mFolder.c_str());
      // Leaves without running the test framework's or the parent's exit handlers in the child.
      _exit(0);
    }
    KillTemps(mFolder.c_str());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The parent may have found the lock taken, and left the names to the child.
    int left = 0;
    for (const auto& entry : fs::directory_iterator(mFolder)) {
      const std::string name = entry.path().filename().string();
      // The held copy ends in "-0-abc.brantovale", so it is not counted here.
      left += name.rfind(".Brantovale.temp.", 0) == 0 && name.ends_with("-e-abc.brantovale");
    }
    EXPECT_EQ(left, 0) << "round " << round;
    EXPECT_TRUE(Has(held));
    EXPECT_FALSE(Has(kSemaphore));
  }
}

TEST(InstanceLock, OneHolderAtATimeAndAWaiterLogsEachWait) {
  // Static, so that the lambda can add to it without a capture; it keeps its value between runs,
  // hence the reset.
  static int waits;
  waits = 0;
  ResetFileFaults();
  gFileFaults.retryWait = [](int milliseconds) { waits += milliseconds; };
  std::string folder = MakeScratchFolder() + "/";
  StInstanceLock first(folder, 1, nullptr, 0);
  ASSERT_TRUE(first.Held());
  {
    LogRecorder log;
    // Both locks live in one process, so the lock has to exclude a second holder there too.
    StInstanceLock second(folder, 6, "[ERROR] CopyTempToOrigAndDelete waiting on KillTemps semaphore", 300);
    EXPECT_FALSE(second.Held());
    // Six tries have five waits between them, none after the last: five log lines and 5 * 300 =
    // 1500 milliseconds.
    EXPECT_EQ(log.Count("[ERROR] CopyTempToOrigAndDelete waiting on KillTemps semaphore"), 5);
    EXPECT_EQ(waits, 5 * 300);
  }
  first.Release();
  // A lock file left by a crashed holder does not block.
  WriteTextFile(folder + kSemaphore, "");
  StInstanceLock third(folder, 1, nullptr, 0);
  EXPECT_TRUE(third.Held());
  ResetFileFaults();
}

TEST(Autosave, MakesAnEmptyClosedFileNamedAfterTheCallerInTheAutosaveFolder) {
  // The names are Pascal strings: 0x0c is the length of the 12 characters of "Invoice/Form", whose
  // slash must become a hyphen in the file name. The type 'zzzz' has no extension, so that name
  // ends at its dot.
  struct Case {
    const char* name;
    FourCharCode type;
    const char* pattern;
  } cases[] = {
      {"\x0c" "Invoice/Form", MakeFourCharCode("CREP"), "Autosave Invoice-Form [0-9a-f]+ %d\\.crep"},
      {"\x04" "Memo", MakeFourCharCode("zzzz"), "Autosave Memo [0-9a-f]+ %d\\."},
  };
  for (const Case& each : cases) {
    char pattern[128];
    // Only the process id can be filled in beforehand; the ticks are matched as any hexadecimal
    // number.
    std::snprintf(pattern, sizeof pattern, each.pattern, int(getpid()));
    CXDataFile* file = MakeAutosaveFile(reinterpret_cast<ConstStr255Param>(each.name), each.type);
    ASSERT_NE(file, nullptr) << each.pattern;
    fs::path path = file->GetPath();
    EXPECT_TRUE(std::regex_match(path.filename().string(), std::regex(pattern))) << path;
    EXPECT_EQ(path.parent_path().filename(), "Autosave");
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(fs::file_size(path), 0u);
    file->Dispose();
  }
}

}  // namespace
