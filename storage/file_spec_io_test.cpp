/*
 * Writes, reads and dates real files in the folder that TMPDIR names, checking the whole-file
 * helpers by what they give back. Each test uses a file name of its own, so none depends on what
 * another left behind. The last test also holds a lock through a second descriptor and swaps a
 * hook of the file layer, which it must put back before it ends.
 */
#include "storage/file_spec_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/memory.h"
#include "storage/file.h"

namespace {

CFileSpec Spec(const std::string& path) {
  CFileSpec spec;
  spec.SetPath(path.c_str());
  return spec;
}

std::string Root() { return std::getenv("TMPDIR"); }

TEST(WholeFile, WriteThenReadKeepsEveryByte) {
  CFileSpec spec = Spec(Root() + "/whole.txt");
  // The explicit length of 18 carries the text past its zero byte; built from the literal alone it
  // would stop after 12 bytes.
  std::string text("line 1\r\nzero\0byte\n", 18);
  ASSERT_EQ(WriteStringToFile(text, spec), 0);
  EXPECT_EQ(ReadFileToString(spec), text);
  EXPECT_EQ(ReadFileToStringAtPath(spec.path), text);

  // Writing again replaces the content and sets the length to the new text's.
  ASSERT_EQ(WriteStringToFile("short", spec), 0);
  EXPECT_EQ(ReadFileToString(spec), "short");

  Handle handle = ReadFileToHandle(spec);
  ASSERT_TRUE(handle);
  EXPECT_EQ(GetHandleSize(handle), 5u);
  DisposeHandle(handle);
}

TEST(WholeFile, MissingFilesGiveNothing) {
  CFileSpec spec = Spec(Root() + "/absent.txt");
  EXPECT_EQ(ReadFileToHandle(spec), nullptr);
  EXPECT_EQ(ReadFileToString(spec), "");
  EXPECT_EQ(GetFileModificationDate(spec), 0u);
  EXPECT_NE(WriteStringToFile("x", Spec(Root() + "/no/such/folder.txt")), 0);
}

TEST(WholeFile, ModificationDateIsLocalTimeSince1904) {
  CFileSpec spec = Spec(Root() + "/dated.txt");
  ASSERT_EQ(WriteStringToFile("x", spec), 0);
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 15;
  local.tm_hour = 13;
  local.tm_min = 45;
  local.tm_sec = 30;
  local.tm_isdst = -1;
  // The second entry is the modification time, 30.6 seconds past the minute, so the expected date
  // ends in 31.
  timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 600000000}};  // rounds up
  ASSERT_EQ(utimensat(AT_FDCWD, spec.path, times, 0), 0);
  EXPECT_EQ(GetFileModificationDate(spec), MakeDate(15, 3, 2024) + 13 * 3600 + 45 * 60 + 31);
}

TEST(WholeFile, FileHeldForWritingElsewhereHasNoDate) {
  CFileSpec spec = Spec(Root() + "/held.txt");
  ASSERT_EQ(WriteStringToFile("x", spec), 0);
  ASSERT_NE(GetFileModificationDate(spec), 0u);

  int holder = open(spec.path, O_RDWR);
  ASSERT_GE(holder, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  // A lock of this kind belongs to the open file description, so it conflicts with the helpers'
  // own descriptors even within one process. The zero l_len covers the whole file.
  ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &lock), 0);
  // With a wait that returns at once, retries against the held lock cost no time.
  gFileFaults.retryWait = [](int) {};
  EXPECT_EQ(GetFileModificationDate(spec), 0u);
  EXPECT_EQ(ReadFileToHandle(spec), nullptr);
  ResetFileFaults();
  // Closing the only descriptor of that description drops the lock, so the date can be had again.
  close(holder);
  EXPECT_NE(GetFileModificationDate(spec), 0u);
}

}  // namespace
