#include "storage/data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;

int FilesIn(const std::string& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file();
  return count;
}

TEST(ReplaceFileAtomically, AFailedWriteLeavesTheOldContentAndNoNewFile) {
  std::string folder = MakeScratchFolder();
  std::string path = folder + "/settings.dat";
  WriteTextFile(path, "old content");
  OSErr result = ReplaceFileAtomically(path.c_str(), 0600, [](int fd) -> OSErr {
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
  mode_t previous = umask(077);
  OSErr result = ReplaceFileAtomically(path.c_str(), 0644, [](int fd) -> OSErr {
    return write(fd, "new", 3) == 3 ? noErr : ioErr;
  });
  umask(previous);
  ASSERT_EQ(result, noErr);
  EXPECT_EQ(ReadTextFile(path), "new");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(ReplaceFileAtomically((folder + "/missing/x.dat").c_str(), 0600, [](int) { return noErr; }), fnfErr);
}

}  // namespace
