// Working copies: making the copy, putting it back safely (also when cut off by SIGKILL at
// every step), orphaned backups, and the recovered-changes move when the document cannot
// be replaced.
#include "storage/working_copy.h"

#include <gtest/gtest.h>

#include "platform/testing/run_tool.h"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/path_switches.h"
#include "platform/progress.h"
#include "storage/autosave.h"
#include "storage/deferred_working_copy.h"
#include "storage/file_test_util.h"
#include "storage/io_calls.h"
#include "storage/special_folders.h"
#include "storage/temp_folder.h"
#include "storage/working_copy_lock.h"
#include "storage/x_data_file.h"


namespace {

int gWaits = 0;

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> WorkingCopiesIn(const std::string& folder) {
  std::vector<std::string> copies;
  for (const std::string& name : Entries(folder)) {
    if (name.rfind(kWorkingCopyPrefix, 0) == 0) copies.push_back(name);
  }
  return copies;
}

std::string Pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char(seed + i * 7 + i / 251);
  return bytes;
}

// Working copies that killed processes left are deleted by the clean-up once old enough.
void ExpectLeftoverCopiesCleanedUp() {
  std::string temp = PrivateTempFolder();
  for (const std::string& name : WorkingCopiesIn(temp)) {
    std::filesystem::last_write_time(temp + name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  }
  KillTemps(temp.c_str());
  EXPECT_TRUE(WorkingCopiesIn(temp).empty());
}

class WorkingCopyTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFileFaults();
    gWaits = 0;
    gFileFaults.retryWait = [](int) { ++gWaits; };
    mFolder = MakeScratchFolder();
    mDocument = mFolder + "/Books.brantovale";
    mOld = Pattern(300000, 'a');
    mNew = Pattern(1 << 20, 'q');
    WriteTextFile(mDocument, mOld);
  }
  void TearDown() override {
    ResetWorkingCopyState();
    ResetFileFaults();
    DocumentFileSpec = CFileSpec();
  }

  // Opens the document with a working copy and writes the new content into the copy.
  void OpenAndEdit() {
    ASSERT_EQ(OpenDocumentWorkingCopy(mDocument.c_str(), false), noErr);
    ASSERT_EQ(CurrentDocumentFile->WriteAllFromString(mNew), noErr);
  }

  std::string mFolder, mDocument, mOld, mNew;
};

TEST_F(WorkingCopyTest, EditsGoToACopyAndSavingPutsItBackWithNothingLeft) {
  for (const bool deferred : {false, true}) {
    SCOPED_TRACE(deferred ? "copy made at the first write" : "copy made at the open");
    const StDeferredWorkingCopy copyMade(deferred);
    WriteTextFile(mDocument, mOld);
    ASSERT_EQ(OpenDocumentWorkingCopy(mDocument.c_str(), false), noErr);
    std::string temp = PrivateTempFolder();
    // Deferred, the engine reads the document itself until its first write.
    EXPECT_EQ(CurrentDocumentFile->GetPath() == mDocument, deferred);
    EXPECT_EQ(WorkingCopiesIn(temp).size(), deferred ? 0u : 1u);
    EXPECT_EQ(std::string(DocumentHoldFile->GetPath()), mDocument);
    EXPECT_EQ(DocumentFileSpec.GetPathString(), mDocument);
    EXPECT_TRUE(ReadTextFile(CurrentDocumentFile->GetPath()) == mOld);

    // Nobody else may write the held document.
    CXDataFile other(mDocument.c_str());
    EXPECT_EQ(other.Open(GENERIC_READ | GENERIC_WRITE), opWrErr);
    gWaits = 0;

    ASSERT_EQ(CurrentDocumentFile->WriteAllFromString(mNew), noErr);
    const std::string copyPath = CurrentDocumentFile->GetPath();
    EXPECT_EQ(copyPath.rfind(temp + kWorkingCopyPrefix, 0), 0u) << copyPath;
    EXPECT_TRUE(copyPath.ends_with(".brantovale"));
    EXPECT_EQ(ReadTextFile(copyPath), mNew);
    EXPECT_EQ(ReadTextFile(mDocument), mOld);  // never edited in place

    ASSERT_EQ(CopyTempToOrigAndDelete(DocumentHoldFile, CurrentDocumentFile), noErr);
    EXPECT_EQ(ReadTextFile(mDocument), mNew);
    EXPECT_EQ(Entries(mFolder), std::vector<std::string>{"Books.brantovale"});
    EXPECT_TRUE(WorkingCopiesIn(temp).empty());
    EXPECT_FALSE(std::filesystem::exists(temp + "Brantovale Semaphore File - Please Delete Me.tmp"));
    EXPECT_EQ(gWaits, 0);
    ResetWorkingCopyState();
  }
}

TEST_F(WorkingCopyTest, SavingAndGoingOnMakesANewCopyOfTheSavedDocument) {
  OpenAndEdit();
  unsavedChangeCount = 3;
  CXDataFile* engineFile = CurrentDocumentFile;
  std::string firstCopy = engineFile->GetPath();
  ASSERT_EQ(SaveDocumentWorkingCopy(true), noErr);
  EXPECT_EQ(CurrentDocumentFile, engineFile);  // the engine keeps its object
  EXPECT_NE(std::string(engineFile->GetPath()), firstCopy);
  EXPECT_TRUE(engineFile->IsOpen());
  EXPECT_EQ(ReadTextFile(engineFile->GetPath()), mNew);
  EXPECT_EQ(unsavedChangeCount, 0);
  ASSERT_NE(DocumentHoldFile, nullptr);
  EXPECT_TRUE(DocumentHoldFile->IsOpen());

  CloseDocumentWorkingCopy();  // without saving: the copy goes, the document stays
  EXPECT_EQ(ReadTextFile(mDocument), mNew);
  EXPECT_TRUE(WorkingCopiesIn(PrivateTempFolder()).empty());
}

TEST_F(WorkingCopyTest, ASaveGoesOnWithoutTheCleanUpLockWhenAnotherInstanceKeepsIt) {
  OpenAndEdit();
  StInstanceLock other(PrivateTempFolder(), 1, nullptr, 0);
  ASSERT_TRUE(other.Held());
  LogRecorder log;
  EXPECT_EQ(CopyTempToOrigAndDelete(DocumentHoldFile, CurrentDocumentFile), noErr);
  EXPECT_EQ(log.Count("[ERROR] CopyTempToOrigAndDelete waiting on KillTemps semaphore"), 5);
  EXPECT_EQ(ReadTextFile(mDocument), mNew);
}

// The save runs in a child process killed with SIGKILL when it reaches step k; whatever k,
// the document's path then holds the old or the new document whole, the next open finds
// the backup a cut-off save left, and the next open after that saves normally. Both ways
// of making the rename durable: a folder sync after the rename and another after the
// backup's removal, or one for both (step 7 then comes after the removal).
int gKillAtStep = 0;

TEST_F(WorkingCopyTest, ASaveKilledAtAnyStepLeavesTheOldOrTheNewDocumentWhole) {
  for (const bool oneSync : {false, true})
  for (int k = 1; k <= 10; ++k) {
    SCOPED_TRACE("killed at step " + std::to_string(k) + (oneSync ? ", one folder sync" : ""));
    const StPathSwitch<&SFastPaths::oneFolderSyncAtSave> folderSyncs(oneSync);
    const int lastWithBackup = oneSync ? 6 : 7;
    WriteTextFile(mDocument, mOld);
    gKillAtStep = k;
    pid_t child = fork();
    if (child == 0) {
      gSaveStepHook = [](int step) {
        if (step == gKillAtStep) raise(SIGKILL);
      };
      OpenAndEdit();
      _exit(CopyTempToOrigAndDelete(DocumentHoldFile, CurrentDocumentFile) == noErr ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_EQ(killed, k <= 8);
    if (!killed) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    std::string after = ReadTextFile(mDocument);
    EXPECT_EQ(after, k < 7 ? mOld : mNew);
    std::vector<std::string> backups = FindOrphanedBackups(mDocument.c_str());
    EXPECT_EQ(backups.size(), k >= 3 && k <= lastWithBackup ? 1u : 0u);

    // The next open: a backup that is only a second name of the document goes; one holding
    // the state before the save stays and is reported.
    LogRecorder log;
    std::vector<std::string> kept = CheckOrphanedBackups(mDocument.c_str());
    EXPECT_EQ(kept.size(), k == 7 && !oneSync ? 1u : 0u);
    if (k == 7 && !oneSync) {
      EXPECT_EQ(ReadTextFile(kept[0]), mOld);
      EXPECT_EQ(log.Count("[ERROR] found a backup left by an interrupted save: " + kept[0]), 1);
      std::filesystem::remove(kept[0]);
    }
    EXPECT_EQ(ReadTextFile(mDocument), after);
  }
  ExpectLeftoverCopiesCleanedUp();
}

// Beside a document that is there, the backups are looked for by name from 0 on, as saves
// number them: a name past a gap (one removed by hand) is found by the folder's listing
// alone. Where the document is missing the folder is listed whichever way, and the newest
// backup brought back.
TEST_F(WorkingCopyTest, BackupsAreFoundByTheirNumbersFromNoughtBesideADocumentThatIsThere) {
  const std::vector<std::string> numbered = {mDocument + "0.bak", mDocument + "1.bak"};
  const std::string pastAGap = mDocument + "3.bak";
  for (const bool byName : {true, false}) {
    const StPathSwitch<&SFastPaths::backupsProbedByName> switched(byName);
    WriteTextFile(mDocument, mNew);
    for (const std::string& name : numbered) WriteTextFile(name, mOld);
    WriteTextFile(pastAGap, mOld);
    std::vector<std::string> expected = numbered;
    if (!byName) expected.push_back(pastAGap);
    LogRecorder log;
    EXPECT_EQ(CheckOrphanedBackups(mDocument.c_str()), expected) << byName;
    EXPECT_EQ(log.Count("[ERROR] found a backup left by an interrupted save: " + numbered[1]), 1);

    std::filesystem::remove(mDocument);
    for (const std::string& name : numbered) std::filesystem::remove(name);
    EXPECT_TRUE(CheckOrphanedBackups(mDocument.c_str()).empty()) << byName;
    EXPECT_EQ(ReadTextFile(mDocument), mOld) << "brought back from the one past the gap";
    EXPECT_FALSE(std::filesystem::exists(pastAGap));
  }
}

// The same with the kill at a time of the parent's choosing, from just before the save
// starts to after it has ended (the delays grow until a save was seen to complete).
TEST_F(WorkingCopyTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewDocumentWhole) {
  bool sawOld = false, sawNew = false;
  for (int i = 0; i < 200 && !(sawNew && i >= 40); ++i) {
    WriteTextFile(mDocument, mOld);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      OpenAndEdit();
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(2);
      _exit(CopyTempToOrigAndDelete(DocumentHoldFile, CurrentDocumentFile) == noErr ? 0 : 1);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    usleep(useconds_t(i * i * 30));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    std::string after = ReadTextFile(mDocument);
    ASSERT_TRUE(after == mOld || after == mNew) << "after " << i * i * 30 << " us: " << after.size() << " bytes";
    sawOld = sawOld || after == mOld;
    sawNew = sawNew || after == mNew;
    for (const std::string& backup : CheckOrphanedBackups(mDocument.c_str())) std::filesystem::remove(backup);
  }
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
  ExpectLeftoverCopiesCleanedUp();
}

TEST_F(WorkingCopyTest, AMissingDocumentIsRestoredFromItsBackupAtOpen) {
  WriteTextFile(mDocument + "0.bak", mOld);
  WriteTextFile(mDocument + "1.bak", mNew);
  std::filesystem::last_write_time(mDocument + "0.bak",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  std::filesystem::remove(mDocument);
  ASSERT_EQ(OpenDocumentWorkingCopy(mDocument.c_str(), false), noErr);
  EXPECT_EQ(ReadTextFile(mDocument), mNew);  // the most recent backup
  EXPECT_EQ(FindOrphanedBackups(mDocument.c_str()), std::vector<std::string>{mDocument + "0.bak"});
}

// One folder sync for the rename and the backup's removal is one sync fewer than a sync
// after each, the document and its folder left the same.
TEST_F(WorkingCopyTest, PuttingTheCopyBackWithOneFolderSyncSavesASync) {
  std::uint64_t syncs[2] = {};
  for (const bool oneSync : {false, true}) {
    SCOPED_TRACE(oneSync);
    const StPathSwitch<&SFastPaths::oneFolderSyncAtSave> folderSyncs(oneSync);
    WriteTextFile(mDocument, mOld);
    OpenAndEdit();
    const std::uint64_t before = IOCalls().syncs;
    ASSERT_EQ(CopyTempToOrigAndDelete(DocumentHoldFile, CurrentDocumentFile), noErr);
    syncs[oneSync] = IOCalls().syncs - before;
    EXPECT_EQ(ReadTextFile(mDocument), mNew);
    EXPECT_TRUE(FindOrphanedBackups(mDocument.c_str()).empty());
  }
  EXPECT_EQ(syncs[true] + 1, syncs[false]);
}

TEST_F(WorkingCopyTest, ADocumentHeldByAnotherProgramKeepsTheChangesInTheNextFreeRecoveredFile) {
  WriteTextFile(mFolder + "/Books RECOVERED.brantovale", "earlier recovery");
  OpenAndEdit();
  // The hook takes no captures: statics set for this run (each run has its own fixture).
  static ChildHolder* other;
  static std::string* document;
  other = nullptr;
  document = &mDocument;
  gSaveStepHook = [](int step) {
    // After the working copy is closed, so that the holder inherits no lock on it.
    if (step == 6) other = new ChildHolder(*document, GENERIC_READ | GENERIC_WRITE);
  };
  LogRecorder log;
  OSErr result = CopyTempToOrigAndDelete(DocumentHoldFile, CurrentDocumentFile);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->result(), noErr);
  delete other;
  other = nullptr;

  EXPECT_EQ(result, opWrErr);
  EXPECT_EQ(ReadTextFile(mDocument), mOld);
  EXPECT_EQ(ReadTextFile(mFolder + "/Books RECOVERED.brantovale"), "earlier recovery");
  EXPECT_EQ(ReadTextFile(mFolder + "/Books RECOVERED 2.brantovale"), mNew);
  EXPECT_EQ(log.Count("DESTINATION LOCKED!! Recovered changes to  " + mFolder + "/Books RECOVERED 2.brantovale"), 1);
  EXPECT_TRUE(FindOrphanedBackups(mDocument.c_str()).empty());
  EXPECT_TRUE(WorkingCopiesIn(PrivateTempFolder()).empty());
  EXPECT_EQ(gWaits, 5);  // between the 6 moves
}

// Runs chattr with the flag on path; true when it succeeded.
bool Chattr(const char* flag, const std::string& path) {
  return RunOracle({"chattr", flag, path}).has_value();
}

bool FolderTakesNewFiles(const std::string& folder) {
  std::string probe = folder + "/probe";
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

// Makes a folder refuse new names: by its mode, or (for root, whom modes do not stop) by
// the immutable attribute. Undone on destruction.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) : mFolder(folder) {
    chmod(folder.c_str(), 0555);
    if (FolderTakesNewFiles(folder)) mImmutable = Chattr("+i", folder);
  }
  ~ReadOnlyFolder() {
    if (mImmutable) Chattr("-i", mFolder);
    chmod(mFolder.c_str(), 0700);
  }
  bool Effective() const { return !FolderTakesNewFiles(mFolder); }

 private:
  std::string mFolder;
  bool mImmutable = false;
};

TEST_F(WorkingCopyTest, WithTheDocumentsFolderReadOnlyTheChangesGoToTheRecoveredFile) {
  std::string documents = std::string(std::getenv("HOME")) + "/Documents";
  std::filesystem::create_directories(documents);
  OpenAndEdit();
  OSErr result = noErr;
  {
    ReadOnlyFolder readOnly(mFolder);
    if (!readOnly.Effective()) GTEST_SKIP() << "the folder still takes new files (root without chattr)";
    result = CopyTempToOrigAndDelete(DocumentHoldFile, CurrentDocumentFile);
  }
  EXPECT_EQ(result, permErr);
  EXPECT_EQ(ReadTextFile(mDocument), mOld);
  EXPECT_EQ(Entries(mFolder), std::vector<std::string>{"Books.brantovale"});
  EXPECT_EQ(ReadTextFile(documents + "/Books RECOVERED.brantovale"), mNew);
  EXPECT_TRUE(WorkingCopiesIn(PrivateTempFolder()).empty());
}

TEST_F(WorkingCopyTest, AnOlderDocumentIsSavedUnderTheCurrentExtension) {
  std::string older = mFolder + "/Books.bvd7";
  std::filesystem::rename(mDocument, older);
  ASSERT_EQ(OpenDocumentWorkingCopy(older.c_str(), false), noErr);
  EXPECT_TRUE(std::string(CurrentDocumentFile->GetPath()).ends_with(".bvd7"));
  ASSERT_EQ(CurrentDocumentFile->WriteAllFromString(mNew), noErr);
  ASSERT_EQ(CopyTempToOrigAndDelete(DocumentHoldFile, CurrentDocumentFile), noErr);
  EXPECT_EQ(std::string(DocumentHoldFile->GetPath()), mDocument);
  EXPECT_EQ(Entries(mFolder), std::vector<std::string>{"Books.brantovale"});
  EXPECT_EQ(ReadTextFile(mDocument), mNew);
}

TEST_F(WorkingCopyTest, AnUnrelatedFileUnderTheCurrentExtensionIsNeverReplaced) {
  std::string older = mFolder + "/Books.bvd7";
  std::filesystem::rename(mDocument, older);
  WriteTextFile(mDocument, "someone else's");
  ASSERT_EQ(OpenDocumentWorkingCopy(older.c_str(), false), noErr);
  ASSERT_EQ(CurrentDocumentFile->WriteAllFromString(mNew), noErr);
  EXPECT_EQ(CopyTempToOrigAndDelete(DocumentHoldFile, CurrentDocumentFile), dupFNErr);
  EXPECT_EQ(ReadTextFile(mDocument), "someone else's");
  EXPECT_EQ(ReadTextFile(older), mOld);
  EXPECT_EQ(ReadTextFile(mFolder + "/Books RECOVERED.brantovale"), mNew);
}

TEST_F(WorkingCopyTest, MakingTheCopyFailsCleanly) {
  std::string temp = PrivateTempFolder();
  {
    SCOPED_TRACE("missing document");
    CXDataFile document((mFolder + "/Missing.brantovale").c_str());
    OSErr error = noErr;
    EXPECT_EQ(document.BackupDataFile(&error, false), nullptr);
    EXPECT_EQ(error, fnfErr);
  }
  {
    SCOPED_TRACE("stopped by the user");
    CXDataFile document(mDocument.c_str());
    StartProgress(1, 10, 0);
    PressProgressStop();
    OSErr error = noErr;
    EXPECT_EQ(document.BackupDataFile(&error, false), kBackupStopped);
    EndProgress();
  }
  {
    SCOPED_TRACE("temporary folder path over 230 bytes: an error, not the end of the process");
    std::string saved = std::getenv("TMPDIR");
    std::string longFolder = saved + "/" + std::string(120, 'x') + "/" + std::string(120, 'y');
    std::filesystem::create_directories(longFolder);
    setenv("TMPDIR", longFolder.c_str(), 1);
    CXDataFile document(mDocument.c_str());
    OSErr error = noErr;
    EXPECT_EQ(document.BackupDataFile(&error, false), nullptr);
    EXPECT_EQ(error, kBadFileNameErr);
    setenv("TMPDIR", saved.c_str(), 1);
  }
  EXPECT_TRUE(WorkingCopiesIn(temp).empty());
  EXPECT_EQ(ReadTextFile(mDocument), mOld);
}

// A new folder on a file system other than the temporary folder's; empty when none.
std::string SecondFileSystemFolder() {
  struct stat shm {}, temp {};
  if (stat("/dev/shm", &shm) != 0 || stat(PrivateTempFolder().c_str(), &temp) != 0 || shm.st_dev == temp.st_dev ||
      access("/dev/shm", W_OK) != 0) {
    return std::string();
  }
  std::string folder = "/dev/shm/bv-wc-XXXXXX";
  return mkdtemp(folder.data()) ? folder : std::string();
}

TEST_F(WorkingCopyTest, ADocumentOnAnotherFileSystemGetsItsCopyBesideIt) {
  std::string folder = SecondFileSystemFolder();
  if (folder.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  std::string document = folder + "/Books";  // no extension: the copy's name ends in a dot
  WriteTextFile(document, mOld);
  ASSERT_EQ(OpenDocumentWorkingCopy(document.c_str(), false), noErr);
  ASSERT_EQ(CurrentDocumentFile->WriteAllFromString(mNew), noErr);
  std::string copy = CurrentDocumentFile->GetPath();
  EXPECT_EQ(copy.rfind(folder + "/" + kWorkingCopyPrefix, 0), 0u) << copy;
  EXPECT_TRUE(copy.ends_with("."));
  ASSERT_EQ(SaveDocumentWorkingCopy(false), noErr);
  EXPECT_EQ(ReadTextFile(document + ".brantovale"), mNew);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"Books.brantovale"});
  CloseDocumentWorkingCopy();
  std::filesystem::remove_all(folder);
}

TEST_F(WorkingCopyTest, ACopyThatCannotBeRenamedAcrossFileSystemsIsStagedBesideTheDocument) {
  std::string folder = SecondFileSystemFolder();
  if (folder.empty()) GTEST_SKIP() << "no second file system at /dev/shm";
  std::string document = folder + "/Books.brantovale";
  WriteTextFile(document, mOld);
  chmod(document.c_str(), 0640);
  std::string copyPath = PrivateTempFolder() + kWorkingCopyPrefix + "by-hand.brantovale";
  WriteTextFile(copyPath, mNew);
  CXDataFile held(document.c_str()), copy(copyPath.c_str());
  ASSERT_EQ(held.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  ASSERT_EQ(copy.Open(GENERIC_READ | GENERIC_WRITE), noErr);

  EXPECT_EQ(CopyTempToOrigAndDelete(&held, &copy), noErr);
  EXPECT_EQ(ReadTextFile(document), mNew);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"Books.brantovale"});
  struct stat info {};
  ASSERT_EQ(stat(document.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // saving keeps who may read and write it
  EXPECT_TRUE(WorkingCopiesIn(PrivateTempFolder()).empty());
  std::filesystem::remove_all(folder);
}

TEST(FileExistsAnyExtension, FindsTheNameWithAnyExtensionOnlyWhenItHasNone) {
  std::string folder = MakeScratchFolder();
  WriteTextFile(folder + "/Report.txt", "x");
  std::filesystem::create_directory(folder + "/Sub.d");
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"Report", true}, {"Report.txt", true}, {"Report.bak", false}, {"Rep", false},
               {"Sub", true},    {"Sub.d", true},      {"Other", false}};
  for (const Case& each : cases) {
    EXPECT_EQ(FileExistsAnyExtension((folder + "/" + each.name).c_str()), each.found) << each.name;
  }
}

}  // namespace
