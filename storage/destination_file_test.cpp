#include "storage/destination_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "storage/destination_kinds_test_util.h"
#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;
using destination_test::Case;

OSErr WriteThrough(CDestinationFile& destination, const std::string& bytes) {
  const OSErr begun = destination.Begin();
  if (begun != noErr) return begun;
  if (write(destination.Descriptor(), bytes.data(), bytes.size()) != ssize_t(bytes.size())) return ioErr;
  return destination.Commit();
}

// Each kind at the path: a file is written, anything else is refused before a byte is
// written, with a text that names the kind, and stays as it was.
TEST(DestinationFile, EachKindAtThePathKeepsToTheRule) {
  const std::string folder = MakeScratchFolder();
  for (const Case& c : destination_test::Cases()) {
    std::string path;
    if (!destination_test::Make(folder, c, path)) continue;
    CDestinationFile destination(path);
    const OSErr result = WriteThrough(destination, "new\n");
    destination_test::ExpectKeptToTheRule(folder, c, path, result == noErr);
    if (c.written) {
      EXPECT_EQ(ReadTextFile(path), "new\n");
    } else {
      EXPECT_EQ(result, kDestinationRefusedErr);
      EXPECT_NE(destination.Refusal().find(path + " is a"), std::string::npos) << destination.Refusal();
      EXPECT_EQ(DestinationRefusal(path.c_str()), destination.Refusal());
    }
  }
  EXPECT_EQ(DestinationRefusal((folder + "/nothing").c_str()), "");
}

// Until the commit the old file is whole; a writer that ends without one leaves it so.
TEST(DestinationFile, TheOldFileStaysUntilTheNewOneIsCommitted) {
  const std::string folder = MakeScratchFolder();
  const std::string path = folder + "/report.txt";
  WriteTextFile(path, "old");
  {
    CDestinationFile destination(path);
    ASSERT_EQ(destination.Begin(), noErr);
    EXPECT_EQ(fs::path(destination.NewPath()).parent_path(), fs::path(folder));
    ASSERT_EQ(write(destination.Descriptor(), "half", 4), 4);
    EXPECT_EQ(ReadTextFile(path), "old");
  }
  EXPECT_EQ(ReadTextFile(path), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// A link put at the path while the file was written is refused at the commit.
TEST(DestinationFile, ALinkPutThereMeanwhileIsRefusedAtTheCommit) {
  const std::string folder = MakeScratchFolder();
  const std::string path = folder + "/late.txt";
  WriteTextFile(folder + "/target", "target");
  CDestinationFile destination(path);
  ASSERT_EQ(destination.Begin(), noErr);
  fs::create_symlink(folder + "/target", path);
  EXPECT_EQ(destination.Commit(), kDestinationRefusedErr);
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(ReadTextFile(folder + "/target"), "target");
  EXPECT_FALSE(fs::exists(destination.NewPath()));
}

// The new file's mode: under the umask by default, exactly as given when asked; a name
// near the longest keeps its new file's name within bounds; a missing folder is an error.
TEST(DestinationFile, ModesLongNamesAndAMissingFolder) {
  const std::string folder = MakeScratchFolder();
  const mode_t previous = umask(022);
  CDestinationFile plain(folder + "/plain");
  CDestinationFile exact(folder + "/exact", 0666, true);
  const OSErr plainResult = WriteThrough(plain, "a");
  const OSErr exactResult = WriteThrough(exact, "b");
  umask(previous);
  ASSERT_EQ(plainResult, noErr);
  ASSERT_EQ(exactResult, noErr);
  struct stat info {};
  ASSERT_EQ(stat((folder + "/plain").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_EQ(stat((folder + "/exact").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666u);

  const std::string longest = folder + "/" + std::string(255, 'n');
  CDestinationFile longName(longest);
  EXPECT_EQ(WriteThrough(longName, "c"), noErr);
  EXPECT_EQ(ReadTextFile(longest), "c");

  std::string refusal = "unset";
  EXPECT_EQ(TryDestination(folder + "/missing/x", &refusal), fnfErr);
  EXPECT_EQ(refusal, "");
  EXPECT_EQ(TryDestination(folder + "/fresh", &refusal), noErr);
  EXPECT_FALSE(fs::exists(folder + "/fresh"));
}

}  // namespace
