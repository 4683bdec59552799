/*
 * Runs ReplaceFileAtomically on real files in scratch folders and then looks at what is left on
 * disk. Each test passes a callback that fills the new file through the descriptor it is given,
 * and the callback's return value decides whether the replacement goes on. The tests compare the
 * error returned with the content, type and permissions found at the path afterwards.
 */
#include "storage/data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;

int FilesIn(const std::string& folder) {
  int count = 0;
  // Each entry adds 0 or 1. The iterator skips only the dot and dot-dot entries, so a leftover new
  // file with a hidden name would be counted too.
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file();
  return count;
}

TEST(ReplaceFileAtomically, AFailedWriteLeavesTheOldContentAndNoNewFile) {
  std::string folder = MakeScratchFolder();
  std::string path = folder + "/settings.dat";
  WriteTextFile(path, "old content");
  OSErr result = ReplaceFileAtomically(path.c_str(), 0600, [](int fd) -> OSErr {
    // Four bytes reach the new file before the failure, so there is partial content to discard. A
    // short write gives ioErr, which keeps it distinct from the dskFulErr expected below.
    if (write(fd, "half", 4) != 4) return ioErr;
    return dskFulErr;
  });
  EXPECT_EQ(result, dskFulErr);
  EXPECT_EQ(ReadTextFile(path), "old content");
  EXPECT_EQ(FilesIn(folder), 1);
}

TEST(ReplaceFileAtomically, ANewFileTakesTheModeGivenWhateverTheUmask) {
  std::string folder = MakeScratchFolder();
  std::string path = folder + "/new.dat";
  // Under this mask a plain creation with 0644 would end as 0600 (0644 & ~077).
  mode_t previous = umask(077);
  OSErr result = ReplaceFileAtomically(path.c_str(), 0644, [](int fd) -> OSErr {
    return write(fd, "new", 3) == 3 ? noErr : ioErr;
  });
  // The mask belongs to the whole process, so it is put back before the ASSERT, which leaves the
  // test on failure.
  umask(previous);
  ASSERT_EQ(result, noErr);
  EXPECT_EQ(ReadTextFile(path), "new");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // The callback would succeed, so the error can only come from the missing folder.
  EXPECT_EQ(ReplaceFileAtomically((folder + "/missing/x.dat").c_str(), 0600, [](int) { return noErr; }), fnfErr);
}

// Whatever stands at the path that is not a regular file stays as it was: the link (not its
// target), the FIFO, the folder, the device. A regular file is replaced.
TEST(ReplaceFileAtomically, OnlyARegularFileIsReplaced) {
  const std::string folder = MakeScratchFolder();
  WriteTextFile(folder + "/target.dat", "target");
  fs::create_symlink(folder + "/target.dat", folder + "/link.dat");
  ASSERT_EQ(mkfifo((folder + "/fifo.dat").c_str(), 0600), 0);
  fs::create_directory(folder + "/folder.dat");
  WriteTextFile(folder + "/plain.dat", "old");
  int writes = 0;
  const auto fill = [&writes](int fd) -> OSErr {
    ++writes;
    return write(fd, "new", 3) == 3 ? noErr : ioErr;
  };
  for (const char* name : {"/link.dat", "/fifo.dat", "/folder.dat"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReplaceFileAtomically((folder + name).c_str(), 0600, fill), dupFNErr);
  }
  // A device stays a device (as root, a backup once turned /dev/full into its archive).
  EXPECT_EQ(ReplaceFileAtomically("/dev/full", 0600, fill), dupFNErr);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(fs::is_symlink(folder + "/link.dat"));
  EXPECT_EQ(ReadTextFile(folder + "/target.dat"), "target");
  EXPECT_TRUE(fs::is_fifo(folder + "/fifo.dat"));
  EXPECT_TRUE(fs::is_directory(folder + "/folder.dat"));
  ASSERT_EQ(ReplaceFileAtomically((folder + "/plain.dat").c_str(), 0600, fill), noErr);
  EXPECT_EQ(ReadTextFile(folder + "/plain.dat"), "new");
  for (const auto& entry : fs::directory_iterator(folder)) EXPECT_NE(entry.path().extension(), ".new");
}

// A link put in the file's place while the new content was written is not replaced either.
TEST(ReplaceFileAtomically, ALinkMadeDuringTheWriteIsNotReplaced) {
  const std::string folder = MakeScratchFolder();
  const std::string path = folder + "/late.dat";
  WriteTextFile(folder + "/target.dat", "target");
  const OSErr result = ReplaceFileAtomically(path.c_str(), 0600, [&](int fd) -> OSErr {
    // Nothing stood at path when the replacement began, so only a check made after the callback
    // can notice this link.
    fs::create_symlink(folder + "/target.dat", path);
    return write(fd, "new", 3) == 3 ? noErr : ioErr;
  });
  EXPECT_EQ(result, dupFNErr);
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(ReadTextFile(folder + "/target.dat"), "target");
}

}  // namespace
