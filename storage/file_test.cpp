#include "storage/file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "storage/early_writeback.h"
#include "storage/file_test_util.h"
#include "storage/release_thread.h"

namespace {

// Compared with recorded log lines, so the wording here has to change together with the message
// that the retry code logs.
const std::string kBusyLine = "[ERROR] Permissions error - (ERROR_SHARING_VIOLATION) may be transient - retrying...";
const std::string kDeleteBusyLine = "[ERROR] DeleteFile Permissions error - may be transient - retrying...";

// Kept outside the fixture because CountWait is installed as a plain function and has no object to
// count in. SetUp sets it back to zero, so a count covers one test only.
int gWaits = 0;
// Takes the place of the real sleep: a test that runs through all retries ends at once, yet still
// proves how often and for how long the code would have waited.
void CountWait(int milliseconds) {
  EXPECT_EQ(milliseconds, kSharingRetryMilliseconds);
  ++gWaits;
}

// Turns a length-prefixed string into a std::string: byte 0 is the count and the text follows
// without needing a closing zero. The bytes 5, 'y', '.', 'd', 'o', 'c' give "y.doc".
std::string PStr(const unsigned char* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFileFaults();
    // Installed after the reset, so it holds whatever the reset clears.
    gFileFaults.retryWait = CountWait;
    gWaits = 0;
    mFolder = MakeScratchFolder();
  }
  // A failed ASSERT leaves a test before its own reset. Without this one, its planned fault would
  // still be in force after the test.
  void TearDown() override { ResetFileFaults(); }

  std::string At(const char* name) const { return mFolder + "/" + name; }

  std::string mFolder;
};

// A missing file is a final answer, not a conflict that may pass, so Open has to return at once:
// no wait and no log line.
TEST_F(FileTest, OpenOfMissingFileIsNotFoundWithoutRetries) {
  LogRecorder log;
  CTestFile file(At("missing"));
  EXPECT_EQ(file.Open(GENERIC_READ), fnfErr);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(gWaits, 0);
  EXPECT_TRUE(log.lines().empty());
}

// The codes that file operations answer, each from a real or injected Linux error.
TEST_F(FileTest, ErrorsBecomeClassicCodes) {
  WriteTextFile(At("data"), "0123456789");
  mkdir(At("folder").c_str(), 0700);

  CTestFile existing(At("data"));
  EXPECT_EQ(existing.Create(MakeFourCharCode("TEXT"), MakeFourCharCode("TEXT"), false), dupFNErr);
  EXPECT_EQ(ReadTextFile(At("data")), "0123456789") << "Create must leave an existing file alone";

  // Linux lets a folder be opened read-only and refuses it only for writing, so the first permErr
  // can't come from translating the error of a plain read-only open.
  CTestFile folder(At("folder"));
  EXPECT_EQ(folder.Open(GENERIC_READ), permErr);
  EXPECT_EQ(folder.Open(GENERIC_READ | GENERIC_WRITE), permErr);

  // Create makes the file but not the folders above it, so a missing parent is answered as not
  // found.
  CTestFile tooDeep(At("missing-folder/x"));
  EXPECT_EQ(tooDeep.Create(0, 0, false), fnfErr);

  struct InjectedWrite {
    int error;
    OSErr expected;
  };
  // Both a full device and a used-up quota have to arrive as dskFulErr, as a caller treats them
  // alike. The file is opened anew for each row, so no row depends on the state the one before
  // left.
  for (InjectedWrite row : {InjectedWrite{ENOSPC, dskFulErr}, InjectedWrite{EDQUOT, dskFulErr},
                            InjectedWrite{EIO, ioErr}, InjectedWrite{EACCES, permErr}}) {
    CTestFile file(At("data"));
    ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
    // Planned only after Open has succeeded, so the write is the call that meets it, and reset
    // before the next row opens its file.
    gFileFaults.writeErrno = row.error;
    EXPECT_EQ(file.WriteSome("abc", 3), row.expected) << row.error;
    ResetFileFaults();
  }

  CTestFile reader(At("data"));
  ASSERT_EQ(reader.Open(GENERIC_READ), noErr);
  char buffer[4];
  // The file has ten bytes and four are asked for, so an answer of eofErr could only come from
  // mistaking the failure for a short read.
  gFileFaults.readErrno = EIO;
  EXPECT_EQ(reader.ReadSome(buffer, 4), ioErr) << "a failed read is not the end of the file";
  ResetFileFaults();

  // Only one lock attempt is planned to fail. If Open retried on ENOLCK, the second attempt would
  // succeed, so fLckdErr also shows that this error ends the open at once.
  gFileFaults.lockConflicts = 1;
  gFileFaults.lockErrno = ENOLCK;
  CTestFile unlockable(At("data"));
  EXPECT_EQ(unlockable.Open(GENERIC_READ), fLckdErr);
  EXPECT_FALSE(unlockable.IsOpen());
}

TEST_F(FileTest, UntranslatedErrorsAreLoggedAndPassedThrough) {
  WriteTextFile(At("data"), "x");
  CTestFile file(At("data"));
  ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  LogRecorder log;
  // EFBIG has no classic code. The caller gets the positive Linux number itself, 27, which is also
  // the number in the log line, so a result from these methods is not always a negative classic
  // code.
  gFileFaults.writeErrno = EFBIG;
  EXPECT_EQ(file.WriteSome("abc", 3), EFBIG);
  EXPECT_EQ(log.Count("[ERROR] Windows untranslated fs error 27, offending path: " + At("data")), 1);
}

// Mode bits don't stop root, so the opens have to run without privileges for 0400 to mean
// anything. The read-only open must succeed first (status 1 if not), which shows that the path can
// be reached and that only writing is refused. Status 2 means the second open gave some other
// result.
TEST_F(FileTest, PermissionDeniedIsMinus54) {
  UnprivilegedFolder folder;
  std::string path = folder.path() + "/locked";
  WriteTextFile(path, "secret");
  chmod(path.c_str(), 0400);
  folder.GiveAway();
  int status = RunUnprivileged([&] {
    CTestFile file(path);
    if (file.Open(GENERIC_READ) != noErr) return 1;
    file.Close();
    return file.Open(GENERIC_READ | GENERIC_WRITE) == permErr ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
}

// A short write never passes as success: the writer goes on until all is written, and an
// error met on the way is the result.
TEST_F(FileTest, WritesAreWholeOrAnError) {
  std::string content(10000, '\0');
  // The letters repeat every 26 bytes and the chunks are 7 long, so a chunk lost, doubled or
  // misplaced changes the text. The 10000 bytes take 1428 full chunks and a last one of 4.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = char('a' + i % 26);
  WriteTextFile(At("data"), "");
  CTestFile file(At("data"));
  ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);

  gFileFaults.maxWriteChunk = 7;
  EXPECT_EQ(file.WriteSome(content.data(), std::uint32_t(content.size())), noErr);
  EXPECT_EQ(ReadTextFile(At("data")), content);

  // The limit of 7 bytes a call is still in force. Calls one and two write bytes 0 to 6 and 7 to
  // 13, the third fails, and the mark stands at 14, so a caller can't assume that a failed write
  // left the mark alone.
  gFileFaults.writeErrno = ENOSPC;
  gFileFaults.writeCallsBeforeError = 2;
  ASSERT_EQ(file.SetMark(0, kMarkFromStart), noErr);
  EXPECT_EQ(file.WriteSome("0123456789012345678901234", 25), dskFulErr);
  std::uint32_t mark = 0;
  ASSERT_EQ(file.GetMark(&mark), noErr);
  EXPECT_EQ(mark, 14u) << "two chunks went out before the disk filled";
}

TEST_F(FileTest, ReadsArriveWholeOrAsEndOfFile) {
  std::string content(120, 'q');
  content.replace(100, 20, "abcdefghijklmnopqrst");
  WriteTextFile(At("data"), content);
  CTestFile file(At("data"));
  ASSERT_EQ(file.Open(GENERIC_READ), noErr);

  // Puts the mark at 120 - 20 = 100. A read of 100 bytes then finds only 20, which is eofErr and
  // not success with a smaller count.
  ASSERT_EQ(file.SetMark(-20, kMarkFromEnd), noErr);
  char buffer[100] = {};
  EXPECT_EQ(file.ReadSome(buffer, 100), eofErr);
  EXPECT_EQ(std::string(buffer, 20), "abcdefghijklmnopqrst") << "the bytes that arrived stay in the buffer";

  ASSERT_EQ(file.SetMark(10, kMarkFromStart), noErr);
  ASSERT_EQ(file.SetMark(5, kMarkFromCurrent), noErr);
  std::uint64_t mark = 0;
  ASSERT_EQ(file.GetMark64(&mark), noErr);
  EXPECT_EQ(mark, 15u);
  // Reads from 15 up to 100, so the next step back by 200 would end at -100 and must be refused.
  EXPECT_EQ(file.ReadSome(buffer, 85), noErr);
  EXPECT_EQ(file.ReadSome(buffer, 0), noErr);
  EXPECT_NE(file.SetMark(-200, kMarkFromCurrent), noErr) << "no mark before the start";
  EXPECT_NE(file.SetMark(0, 3), noErr);
}

// A read at an offset leaves the mark where it was, ends as end of file past the end and
// meets the planned read failure as a read at the mark does.
TEST_F(FileTest, ReadsAtAnOffsetLeaveTheMark) {
  WriteTextFile(At("data"), "0123456789abcdefghij");
  CTestFile file(At("data"));
  ASSERT_EQ(file.Open(GENERIC_READ), noErr);
  ASSERT_EQ(file.SetMark(3, kMarkFromStart), noErr);
  char buffer[16] = {};
  EXPECT_EQ(file.ReadSomeAt(10, buffer, 4), noErr);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  // Two of the four bytes exist at offset 18. They are delivered although the result is eofErr,
  // and the rest of the buffer isn't checked.
  EXPECT_EQ(file.ReadSomeAt(18, buffer, 4), eofErr);
  EXPECT_EQ(std::string(buffer, 2), "ij");
  std::uint64_t mark = 0;
  ASSERT_EQ(file.GetMark64(&mark), noErr);
  EXPECT_EQ(mark, 3u);
  // Reading "34" proves that the position really used for reading is still 3, not only the one
  // that GetMark64 reports.
  EXPECT_EQ(file.ReadSome(buffer, 2), noErr);
  EXPECT_EQ(std::string(buffer, 2), "34");
  gFileFaults.readErrno = EIO;
  EXPECT_EQ(file.ReadSomeAt(0, buffer, 4), ioErr);
  ResetFileFaults();
}

// A write at an offset leaves the mark, writes all of a count the device takes in pieces
// and meets the planned write failure (a full device) as a write at the mark does.
TEST_F(FileTest, WritesAtAnOffsetLeaveTheMark) {
  WriteTextFile(At("data"), "0123456789");
  CTestFile file(At("data"));
  ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  ASSERT_EQ(file.SetMark(3, kMarkFromStart), noErr);
  gFileFaults.maxWriteChunk = 3;
  // Seven bytes go out as 3, 3 and 1 at offsets 6, 9 and 12. Each piece must move the offset on by
  // itself, since the mark can't be used for that. The file grows from 10 to 13 bytes.
  EXPECT_EQ(file.WriteSomeAt(6, "abcdefg", 7), noErr);
  ResetFileFaults();
  std::uint64_t mark = 0;
  ASSERT_EQ(file.GetMark64(&mark), noErr);
  EXPECT_EQ(mark, 3u);
  gFileFaults.writeErrno = ENOSPC;
  EXPECT_EQ(file.WriteSomeAt(0, "x", 1), dskFulErr);
  ResetFileFaults();
  file.Close();
  EXPECT_EQ(ReadTextFile(At("data")), "012345abcdefg");
}

// Parts written at an offset land one after another whatever each call takes: whole
// parts, a part cut anywhere, empty parts; a failed call is the write's error. The same
// with their writeback started at once (BV_EARLY_WRITEBACK) or not.
TEST_F(FileTest, PartsWrittenAtAnOffsetLandInOrder) {
  char first[] = "abc", second[] = "defghij", third[] = "klmn";
  // The parts hold 3 + 7 + 0 + 4 = 14 bytes, which from offset 4 make a file of 18. The empty part
  // has a null pointer, so it must be passed over without being read or taken for the end.
  const struct iovec parts[] = {{first, 3}, {second, 7}, {nullptr, 0}, {third, 4}};
  for (const bool early : {false, true}) {
    // The limits put the cuts in different places: 1 cuts everywhere, 3 ends exactly with the
    // first part, 5 crosses from the first into the second, and 10 ends with the second, just
    // before the empty part. 0 sets no limit.
    for (std::uint32_t chunk : {0u, 1u, 3u, 5u, 10u}) {
      SCOPED_TRACE(std::to_string(chunk) + (early ? ", early writeback" : ""));
      // Declared before the file, so the setting outlives it and covers its writes and its close.
      const StEarlyWriteback writeback(early);
      WriteTextFile(At("data"), "0123456789");
      CTestFile file(At("data"));
      ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
      gFileFaults.maxWriteChunk = chunk;
      EXPECT_EQ(file.WritePartsAt(4, parts, 4), noErr);
      ResetFileFaults();
      std::uint64_t mark = 0;
      ASSERT_EQ(file.GetMark64(&mark), noErr);
      EXPECT_EQ(mark, 0u);
      gFileFaults.writeErrno = ENOSPC;
      // Fails before any byte is written, so the final text must still begin with "0123".
      EXPECT_EQ(file.WritePartsAt(0, parts, 1), dskFulErr);
      ResetFileFaults();
      file.Close();
      EXPECT_EQ(ReadTextFile(At("data")), "0123abcdefghijklmn");
    }
  }
}

TEST_F(FileTest, LengthOfOpenAndClosedFiles) {
  WriteTextFile(At("data"), std::string(300, 'x'));
  CTestFile file(At("data"));
  std::uint32_t length = 1;
  EXPECT_EQ(file.GetEOF(&length), noErr) << "a closed file answers from its path";
  EXPECT_EQ(length, 300u);

  ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  ASSERT_EQ(file.SetLength(50), noErr);
  std::uint64_t length64 = 0;
  EXPECT_EQ(file.GetLength64(&length64), noErr);
  EXPECT_EQ(length64, 50u);
  std::uint32_t mark = 0;
  EXPECT_EQ(file.GetMark(&mark), noErr);
  EXPECT_EQ(mark, 50u) << "SetLength leaves the mark at the new end";

  CTestFile missing(At("missing"));
  // The length still holds 300 from above, so the zero shows that a failed GetEOF clears the
  // result instead of leaving an old value.
  EXPECT_EQ(missing.GetEOF(&length), fnfErr);
  EXPECT_EQ(length, 0u);
}

TEST_F(FileTest, WholeFileReadsAndWrites) {
  // The count of 12 is needed: without it the string would end at the zero byte and the tests of
  // text against raw bytes would see the same data.
  WriteTextFile(At("data"), std::string("before\0after", 12));
  CTestFile file(At("data"));
  ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);

  std::string text = "unchanged";
  EXPECT_EQ(file.ReadAllToString(text), noErr);
  EXPECT_EQ(text, "before") << "the text ends at the first zero byte";

  // A null handle asks ReadAll to make one, a handle already there is reused at the new size, and
  // in both cases the caller disposes of it.
  Handle data = nullptr;
  ASSERT_EQ(file.ReadAll(&data), noErr);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(*data, GetHandleSize(data)), std::string("before\0after", 12));

  EXPECT_EQ(file.WriteAllFromString("short"), noErr);
  EXPECT_EQ(ReadTextFile(At("data")), "short") << "the old tail is cut off";
  ASSERT_EQ(file.ReadAll(&data), noErr) << "an existing handle is resized";
  EXPECT_EQ(std::string(*data, GetHandleSize(data)), "short");

  // WriteAll takes its count from the handle's size, so 3 bytes are written and the file shrinks
  // from 5 to 3.
  SetHandleSize(data, 3);
  std::memcpy(*data, "xyz", 3);
  EXPECT_EQ(file.WriteAll(data), noErr);
  EXPECT_EQ(ReadTextFile(At("data")), "xyz");
  DisposeHandle(data);

  // The file may be cut to its new length only once the write has succeeded. Cutting first would
  // lose "xyz" here.
  gFileFaults.writeErrno = ENOSPC;
  EXPECT_EQ(file.WriteAllFromString("longer content"), dskFulErr);
  EXPECT_EQ(ReadTextFile(At("data")), "xyz") << "a failed write leaves the length alone";
  ResetFileFaults();

  ASSERT_EQ(file.SetLength(0), noErr);
  Handle empty = nullptr;
  // An empty file is a success with size zero, not an eofErr.
  EXPECT_EQ(file.ReadAll(&empty), noErr);
  EXPECT_EQ(GetHandleSize(empty), 0u);
  DisposeHandle(empty);
  EXPECT_EQ(file.ReadAllToString(text), noErr);
  EXPECT_EQ(text, "");
}

// The file is held the way the original platform's share modes hold it: readers share,
// a writer is alone, and a refused open retries 7 times 250 ms apart.
TEST_F(FileTest, AnotherProcessHoldingTheFileMakesOpenBusy) {
  WriteTextFile(At("doc"), "content");
  gFileFaults.retryWait = nullptr;  // the real waits
  LogRecorder log;
  {
    ChildHolder writer(At("doc"), GENERIC_READ | GENERIC_WRITE);
    ASSERT_EQ(writer.result(), noErr);
    CTestFile file(At("doc"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), opWrErr);
    auto waited = std::chrono::steady_clock::now() - start;
    // Seven waits of 250 ms make 1750. The bound is a little lower to leave room for timer
    // rounding.
    EXPECT_GE(waited, std::chrono::milliseconds(1700));
    EXPECT_EQ(log.Count(kBusyLine), 7);
    EXPECT_FALSE(file.IsOpen());

    gFileFaults.retryWait = CountWait;
    EXPECT_EQ(file.Open(GENERIC_READ), opWrErr) << "a writer excludes readers too";
    // The first open used the real waits, which don't pass through CountWait, so all 7 belong to
    // this second open.
    EXPECT_EQ(gWaits, 7);
  }
  {
    ChildHolder reader(At("doc"), GENERIC_READ);
    ASSERT_EQ(reader.result(), noErr);
    CTestFile file(At("doc"));
    EXPECT_EQ(file.Open(GENERIC_READ), noErr) << "readers share";
    file.Close();
    EXPECT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), opWrErr);
  }
  CTestFile file(At("doc"));
  EXPECT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr) << "the lock goes with the holder";
  ChildHolder second(At("doc"), GENERIC_READ);
  EXPECT_EQ(second.result(), opWrErr) << "and this process's hold is seen by others";
}

// Classic POSIX record locks belong to the process and would let both opens succeed. This holds
// only while the lock belongs to the open file itself, so the kind of lock can't be changed
// freely.
TEST_F(FileTest, TwoObjectsOfOneProcessExcludeEachOther) {
  WriteTextFile(At("doc"), "content");
  CTestFile first(At("doc"));
  CTestFile second(At("doc"));
  ASSERT_EQ(first.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  EXPECT_EQ(second.Open(GENERIC_READ), opWrErr);
  first.Close();
  EXPECT_EQ(second.Open(GENERIC_READ), noErr);
}

// A reader holds its read lock, which this process's own writers meet as another
// holder's, from its open until its close; a writer holds none.
TEST_F(FileTest, AReaderHoldsItsReadLockUntilItCloses) {
  WriteTextFile(At("doc"), "content");
  CTestFile reader(At("doc"));
  CTestFile writer(At("doc"));
  EXPECT_FALSE(reader.HoldsReadLock());
  ASSERT_EQ(reader.Open(GENERIC_READ), noErr);
  EXPECT_TRUE(reader.HoldsReadLock());
  EXPECT_EQ(writer.Open(GENERIC_READ | GENERIC_WRITE), opWrErr);
  reader.Close();
  EXPECT_FALSE(reader.HoldsReadLock());
  ASSERT_EQ(writer.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  EXPECT_FALSE(writer.HoldsReadLock());
}

TEST_F(FileTest, TransientConflictIsRidden) {
  WriteTextFile(At("doc"), "content");
  LogRecorder log;
  // Attempts 1 to 6 each meet a conflict and log a line, and the 7th succeeds within the seven
  // retries allowed.
  gFileFaults.lockConflicts = 6;
  CTestFile file(At("doc"));
  EXPECT_EQ(file.Open(GENERIC_READ), noErr) << "the 7th attempt gets it";
  EXPECT_EQ(log.Count(kBusyLine), 6);
}

TEST_F(FileTest, DeleteWaitsForAWriterElsewhere) {
  WriteTextFile(At("doc"), "content");
  EXPECT_FALSE(IsFileHeldElsewhere(At("doc").c_str()));
  LogRecorder log;
  {
    ChildHolder writer(At("doc"), GENERIC_READ | GENERIC_WRITE);
    CTestFile file(At("doc"));
    EXPECT_EQ(file.Delete(), opWrErr);
    EXPECT_EQ(log.Count(kDeleteBusyLine), 7) << "one attempt and seven retries";
    EXPECT_EQ(gWaits, 7);
    EXPECT_TRUE(std::filesystem::exists(At("doc")));
  }
  {
    ChildHolder reader(At("doc"), GENERIC_READ);
    // The question and the deletion differ on purpose in what they count: a reader makes the file
    // held elsewhere, but only a writer stops Delete.
    EXPECT_TRUE(IsFileHeldElsewhere(At("doc").c_str()));
    CTestFile file(At("doc"));
    EXPECT_EQ(file.Delete(), noErr) << "a reader lets others delete";
  }
  EXPECT_FALSE(std::filesystem::exists(At("doc")));
  // A missing file counts as not held, whereas Delete reports it as fnfErr.
  EXPECT_FALSE(IsFileHeldElsewhere(At("doc").c_str()));
  CTestFile missing(At("doc"));
  EXPECT_EQ(missing.Delete(), fnfErr);
}

// The object's own write lock must not look like another holder's. Delete gives it up first, so
// there is no retry, and the object ends closed.
TEST_F(FileTest, DeleteClosesItsOwnHold) {
  CTestFile file(At("doc"));
  ASSERT_EQ(file.Create(0, 0, false), noErr);
  ASSERT_EQ(file.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  EXPECT_EQ(file.Delete(), noErr);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(gWaits, 0);
}

// The descriptor Delete keeps across the unlink is closed by the release thread, and none
// is left when the file could not be deleted; a link goes, not its target.
TEST_F(FileTest, DeleteLeavesNoDescriptorOfTheFile) {
  WriteTextFile(At("doc"), std::string(100000, 'x'));
  WriteTextFile(At("target"), "content");
  ASSERT_EQ(symlink(At("target").c_str(), At("link").c_str()), 0);
  for (const char* name : {"doc", "link"}) {
    SCOPED_TRACE(name);
    CTestFile file(At(name));
    EXPECT_EQ(file.Delete(), noErr);
    // symlink_status looks at the link itself. Following it would report a link whose target had
    // been deleted as gone too, and hide a wrong deletion.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(At(name))));
  }
  EXPECT_TRUE(std::filesystem::exists(At("target")));
  {
    ChildHolder writer(At("target"), GENERIC_READ | GENERIC_WRITE);
    CTestFile file(At("target"));
    EXPECT_EQ(file.Delete(), opWrErr);
  }
  // Descriptors are closed on another thread, so a scan before this wait could still find them
  // open.
  WaitForReleases();
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // Linux shows an unlinked file's old path with a suffix, hence the search for the folder name
    // instead of a comparison. An entry that can't be read gives an empty path and doesn't throw.
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    EXPECT_EQ(target.find(mFolder), std::string::npos) << target;
  }
}

TEST_F(FileTest, CreateReplacingEmptiesAnExistingFile) {
  WriteTextFile(At("doc"), "old content");
  CTestFile file(At("doc"));
  EXPECT_EQ(file.CreateReplacing(MakeFourCharCode("TEXT"), MakeFourCharCode("BVD8"), true), noErr);
  EXPECT_TRUE(std::filesystem::exists(At("doc")));
  EXPECT_EQ(std::filesystem::file_size(At("doc")), 0u);
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, RenameStaysInItsFolderAndReplacesNothing) {
  WriteTextFile(At("a.txt"), "a");
  WriteTextFile(At("b.txt"), "b");
  CTestFile file(At("a.txt"));
  // A plain rename call on Linux would silently replace b.txt, so the name has to be refused when
  // taken. The object's path changes only after a rename that worked.
  EXPECT_EQ(file.Rename(PStrConstant("b.txt")), dupFNErr);
  EXPECT_EQ(ReadTextFile(At("b.txt")), "b");
  EXPECT_EQ(file.GetPath(), At("a.txt"));

  for (const char* bad : {"", ".", "..", "../escape", "sub/name"}) {
    Str255 name;
    CToPStr(bad, name);
    EXPECT_EQ(file.Rename(name), kBadFileNameErr) << bad;
  }

  EXPECT_EQ(file.Rename(PStrConstant("c.txt")), noErr);
  EXPECT_EQ(file.GetPath(), At("c.txt"));
  EXPECT_EQ(ReadTextFile(At("c.txt")), "a");
  EXPECT_FALSE(std::filesystem::exists(At("a.txt")));
}

TEST_F(FileTest, PathsThatDoNotFitAreRefusedNotCut) {
  CTestFile file;
  std::string longPath = "/" + std::string(kFilePathSize, 'x');
  EXPECT_EQ(file.SetPath(longPath.c_str()), kBadFileNameErr);
  EXPECT_STREQ(file.GetPath(), "");
  // One slash and kFilePathSize - 2 letters leave exactly one byte for the closing zero, so this
  // is the longest path accepted.
  std::string fits = "/" + std::string(kFilePathSize - 2, 'x');
  EXPECT_EQ(file.SetPath(fits.c_str()), noErr);
  EXPECT_EQ(file.GetPath(), fits);
}

TEST_F(FileTest, CloneHoldsItsOwnDescriptor) {
  WriteTextFile(At("doc"), "0123456789");
  auto* file = new CTestFile(At("doc"));
  ASSERT_EQ(file->Open(GENERIC_READ), noErr);
  auto* copy = static_cast<CTestFile*>(file->Clone());
  ASSERT_TRUE(copy->IsOpen());
  EXPECT_NE(copy->GetHandle(), file->GetHandle());
  // Disposed of before the copy is read, so a descriptor shared by both would already be closed.
  // The mark is then set explicitly, and the test doesn't depend on where a clone starts.
  file->Dispose();
  char buffer[10];
  EXPECT_EQ(copy->SetMark(0, kMarkFromStart), noErr);
  EXPECT_EQ(copy->ReadSome(buffer, 10), noErr) << "closing the original leaves the copy usable";
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  copy->Dispose();
}

// An extension has 1 to 10 bytes, lies in the last part of the path and doesn't start with a
// blank. Otherwise the result is empty, not an error.
TEST(FileNames, ExtensionRule) {
  struct Case {
    const char* path;
    const char* extension;
  };
  const Case cases[] = {
      {"/docs/Report.Final.txt", "txt"},
      {"/docs/x.abcdefghij", "abcdefghij"},  // 10 after the dot
      {"/docs/x.abcdefghijk", ""},           // 11
      {"/docs/name. x", ""},                 // a blank after the dot
      {"/dir.x/name", ""},                   // the dot is in a folder name
      {"/docs/name.", ""},                   // a dot that ends the name
      {"/docs/.profile", ""},                // a hidden file's leading dot
      {".txt", ""},                          // the first byte is never looked at
      {"", ""},
  };
  for (const Case& c : cases) {
    CTestFile file(c.path);
    EXPECT_EQ(file.GetExtension(), c.extension) << c.path;
  }
  // The offset is that of the dot, counted from the start of the path: "/docs/" takes 0 to 5 and
  // "name" 6 to 9. It is found even when nothing follows the dot, so an offset other than -1
  // doesn't promise an extension.
  EXPECT_EQ(PathExtensionOffset("/docs/name."), 10);
  EXPECT_EQ(PathExtensionOffset("/docs/name"), -1);
}

TEST(FileNames, NameAndNameWithoutExtension) {
  struct Case {
    const char* path;
    const char* name;
    const char* stem;
  };
  // The dated report name comes back whole, so the stem isn't simply the text before the last dot.
  // A leading dot belongs to the name, which is why ".hidden.txt" loses only ".txt".
  const Case cases[] = {
      {"/docs/y.doc", "y.doc", "y"},
      {"/docs/Invoice.2024.pdf", "Invoice.2024.pdf", "Invoice.2024"},
      {"/docs/Report 2024.01.15 final.txt", "Report 2024.01.15 final.txt", "Report 2024.01.15 final.txt"},
      {"/docs/plain", "plain", "plain"},
      {"/docs/.profile", ".profile", ".profile"},
      {"/docs/.hidden.txt", ".hidden.txt", ".hidden"},
  };
  for (const Case& c : cases) {
    CTestFile file(c.path);
    Str255 name;
    file.GetFileName(name);
    EXPECT_EQ(PStr(name), c.name);
    file.GetDisplayName(name);
    EXPECT_EQ(PStr(name), c.name);
    file.GetFileNameWithoutExtension(name);
    EXPECT_EQ(PStr(name), c.stem) << c.path;
  }

  LogRecorder log;
  // A path without a slash is logged as bad but still yields its whole text as the name, so
  // callers get something usable.
  CTestFile bare("plain-name");
  Str255 name;
  bare.GetFileName(name);
  EXPECT_EQ(PStr(name), "plain-name");
  EXPECT_EQ(log.Count("[ERROR] bad path: plain-name"), 1);

  // The name is 254 letters and one two-byte UTF-8 character. A length byte can count to 255, but
  // a cut there would keep half of that character, so 254 remain.
  std::string longName = "/d/" + std::string(254, 'a') + "\xC3\xA9";  // 256 bytes of name
  CTestFile longFile(longName);
  longFile.GetFileName(name);
  EXPECT_EQ(name[0], 254) << "cut to 255 bytes without splitting the last character";
}

TEST_F(FileTest, FopenWithRetryMeetsHoldersOfTheFile) {
  WriteTextFile(At("out.pdf"), "old");
  LogRecorder log;
  {
    ChildHolder reader(At("out.pdf"), GENERIC_READ);
    std::FILE* in = fopen_with_retry(At("out.pdf").c_str(), "rb");
    ASSERT_NE(in, nullptr) << "reading is shared";
    std::fclose(in);
    // Mode "wb" empties a file as it opens it, so the holder must be detected before that happens.
    EXPECT_EQ(fopen_with_retry(At("out.pdf").c_str(), "wb"), nullptr);
    EXPECT_EQ(log.Count("[ERROR] fopen permissions error - the file " + At("out.pdf") +
                        " appears to be locked by another program or you don't have file access rights."),
              7);
    // Seven attempts each log a line and wait only in between, which makes six waits.
    // CTestFile::Open differs: it logs and waits seven times.
    EXPECT_EQ(gWaits, 6);
    EXPECT_EQ(ReadTextFile(At("out.pdf")), "old") << "a refused writer truncates nothing";
  }
  std::FILE* out = fopen_with_retry(At("out.pdf").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("new", out);
  std::fclose(out);
  EXPECT_EQ(ReadTextFile(At("out.pdf")), "new");
  EXPECT_EQ(fopen_with_retry(At("missing").c_str(), "r"), nullptr);
  EXPECT_EQ(gWaits, 6) << "only a permission failure is retried";
}

// The flag chooses between sharing and holding alone: two shared holders get on together, and an
// exclusive one is refused until both have closed. The same object can try again after a refusal.
TEST_F(FileTest, LogTextFileSharing) {
  CTestFile exclusive(At("log.txt"));
  EXPECT_EQ(OpenLogTextFile(&exclusive, false), fnfErr) << "the log creates its file first";
  WriteTextFile(At("log.txt"), "");
  CTestFile shared1(At("log.txt"));
  CTestFile shared2(At("log.txt"));
  EXPECT_EQ(OpenLogTextFile(&shared1, true), noErr);
  EXPECT_EQ(OpenLogTextFile(&shared2, true), noErr);
  EXPECT_EQ(OpenLogTextFile(&exclusive, false), opWrErr);
  shared1.Close();
  shared2.Close();
  EXPECT_EQ(OpenLogTextFile(&exclusive, false), noErr);
  EXPECT_EQ(exclusive.WriteSome("line\n", 5), noErr);
  EXPECT_EQ(exclusive.Flush(), noErr);
  EXPECT_EQ(ReadTextFile(At("log.txt")), "line\n");
}

}  // namespace
