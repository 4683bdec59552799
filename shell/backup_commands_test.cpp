// The helpers of a folder restore: which archive names form one series, which folders an
// archive name encodes (never one outside the destination), and which archives of a folder
// are restored in which order.
#include "shell/backup_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include "storage/file_spec.h"
#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;

TEST(BackupSeriesTest, NamesOfOneSeries) {
  struct Case {
    const char* first;
    const char* second;
    bool same;
  };
  const Case cases[] = {
      {"Books 1.bvgz", "Books 5.bvgz", true},
      {"books 1.bvgz", "BOOKS 2.bvgz", true},
      {"Books.bvgz", "Books 1.bvgz", false},
      {"Books 1.bvgz", "Sales 1.bvgz", false},
      {"Books pics.0.bvgz", "Books pics.bvgz", true},
      {"Books pics.0.bvgz", "Sales pics.bvgz", false},
      {"Books pics.bvgz", "Books pics.0.bvgz", false},
      {"Ab", "Ab", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameBackupSeries(c.first, c.second), c.same) << c.first << " / " << c.second;
}

TEST(BackupSeriesTest, ArchiveNamesGiveFoldersInsideTheDestinationOnly) {
  const std::string scratch = MakeScratchFolder();
  CFileSpec dest;
  dest.SetPath(scratch.c_str());
  struct Case {
    const char* name;
    bool accepted;
    const char* folder;  // below dest
  };
  const Case cases[] = {
      {"Books backup.bvgz", true, ""},
      {"Sales_North_Books backup.bvgz", true, "/Sales/North"},
      {"__Sales__Books.bvgz", true, "/Sales"},
      {"_\\Sales_Books.bvgz", true, "/Sales"},
      {".._Books.bvgz", false, ""},
      {"a_.._.._Books.bvgz", false, ""},
      {"._Books.bvgz", false, ""},
  };
  for (const Case& c : cases) {
    CFileSpec folder;
    EXPECT_EQ(RestoreFolderForArchive(dest, c.name, &folder), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_EQ(folder.GetPathString(), scratch + c.folder) << c.name;
      EXPECT_TRUE(fs::is_directory(folder.GetPathString())) << c.name;
    }
  }
  fs::remove_all(scratch + "/Sales");
  fs::remove_all(scratch + "/a");
  EXPECT_TRUE(fs::is_empty(scratch));
  fs::remove_all(scratch);
}

TEST(BackupSeriesTest, AFolderRestoreTakesTheNewestOfEachSeriesInDescendingOrder) {
  const std::string scratch = MakeScratchFolder();
  struct File {
    const char* name;
    long age;  // seconds before now
  };
  const File files[] = {
      {"Books 1.bvgz", 300}, {"Books 2.bvgz", 100}, {"Books.bvgz", 500},   {"Beta 1.bvgz", 50},
      {"Beta 2.bvgz", 50},   {"Ab.bvgz", 10},   {"notes.txt.bak", 10}, {"Sales pics.0.bvgz", 10},
      {"Sales pics.bvgz", 20},
  };
  const time_t now = time(nullptr);
  for (const File& file : files) {
    const std::string path = scratch + "/" + file.name;
    WriteTextFile(path, "x");
    const utimbuf times = {now - file.age, now - file.age};
    utime(path.c_str(), &times);
  }
  fs::create_directory(scratch + "/sub");
  WriteTextFile(scratch + "/sub/Inner 1.bvgz", "x");
  CFileSpec folder;
  folder.SetPath(scratch.c_str());
  std::vector<std::string> names;
  for (const CFileSpec& archive : CollectBackupFiles(folder))
    names.push_back(fs::path(archive.GetPathString()).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"Sales pics.0.bvgz", "Books.bvgz", "Books 2.bvgz", "Beta 2.bvgz",
                                             "Beta 1.bvgz"}));
  fs::remove_all(scratch);
}

}  // namespace
