/*
 * Runs the folder and file functions against the real file system and checks paths, modes and
 * refusals there. The fixture removes the per-user folder before each test, so each starts without
 * one. The expected path is built here from TMPDIR and the user id, so TMPDIR must be set to an
 * absolute path without a trailing slash for the comparisons to hold.
 */
#include "storage/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ExpectedFolder() { return std::string(std::getenv("TMPDIR")) + "/Brantovale-" + std::to_string(getuid()); }

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

class TempFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(ExpectedFolder());
  }
};

TEST_F(TempFolderTest, PrivateFolderIsMadeWithMode0700) {
  EXPECT_EQ(PrivateTempFolder(), ExpectedFolder() + "/");
  mode_t mode = ModeOf(ExpectedFolder());
  EXPECT_TRUE(S_ISDIR(mode));
  EXPECT_EQ(mode & 0777, 0700u);

  // An existing folder of ours that others could enter is narrowed.
  ASSERT_EQ(chmod(ExpectedFolder().c_str(), 0777), 0);
  EXPECT_EQ(PrivateTempFolder(), ExpectedFolder() + "/");
  EXPECT_EQ(ModeOf(ExpectedFolder()) & 0777, 0700u);
}

TEST_F(TempFolderTest, LinkOrFileInItsPlaceIsRefused) {
  std::string elsewhere = std::string(std::getenv("TMPDIR")) + "/elsewhere";
  mkdir(elsewhere.c_str(), 0700);
  // The link's target would pass the folder checks on its own, so only the link itself can be the
  // ground for refusal.
  ASSERT_EQ(symlink(elsewhere.c_str(), ExpectedFolder().c_str()), 0);
  EXPECT_EQ(PrivateTempFolder(), "");
  std::string path;
  OSErr error = 0;
  EXPECT_EQ(CreatePrivateTempFile("x", ".tmp", path, &error), -1);
  EXPECT_NE(error, 0);
  EXPECT_TRUE(path.empty());
  // The link must go first, or the open below would follow it to the folder instead of making a
  // plain file.
  unlink(ExpectedFolder().c_str());

  ASSERT_EQ(close(open(ExpectedFolder().c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  EXPECT_EQ(PrivateTempFolder(), "");
  unlink(ExpectedFolder().c_str());
}

TEST_F(TempFolderTest, TempFilesAreNewPrivateAndDistinct) {
  std::set<std::string> paths;
  for (int i = 0; i < 20; ++i) {
    std::string path;
    int fd = CreatePrivateTempFile("TempText", ".txt", path, nullptr);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(path.rfind(ExpectedFolder() + "/TempText", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".txt");
    EXPECT_EQ(ModeOf(path) & 0777, 0600u);
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), 20u);

  // 40 letters need more than the 32 bytes of one draw, so this also covers a repeated getrandom
  // call.
  std::string suffix = RandomNameSuffix(40);
  EXPECT_EQ(suffix.size(), 40u);
  EXPECT_EQ(suffix.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
            std::string::npos);
  EXPECT_NE(suffix, RandomNameSuffix(40));
}

}  // namespace
