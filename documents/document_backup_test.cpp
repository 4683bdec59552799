// Backups of a document the program made: which files of the plug-ins folder go in, the
// pictures apart with their rotated archive, a failed backup leaving the old archive, the
// suggested names and the settings archive.
#include "documents/document_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/gzip_archive.h"
#include "foundation/dates.h"
#include "storage/data_file.h"
#include "storage/file_spec.h"
#include "storage/file_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;
using document_test::DocumentTest;

// The files an archive extracts to, relative to a fresh folder.
std::vector<std::string> ArchiveFiles(const std::string& archivePath, const std::string& scratch) {
  const std::string into = scratch + "/extracted";
  fs::remove_all(into);
  fs::create_directory(into);
  CDataFile archive(archivePath.c_str());
  EXPECT_EQ(archive.Open(GENERIC_READ), noErr);
  CXDataFile target(into.c_str());
  EXPECT_EQ(ExtractGzipArchive(&archive, &target, 0, false, false), noErr);
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(into))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), into).string());
  std::sort(files.begin(), files.end());
  return files;
}

class DocumentBackupTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    SetDocumentCompanyName("Acme");
    SetUpPlugInFolders();
    // Made after the open, as a user adds plug-ins to an open document's folder.
    plugins = folder + "/" + kCustomPlugInsName;
    for (const char* sub : {"/Reports", "/Pictures for Acme/Products", "/Pictures for Beta", "/Sqlite"})
      fs::create_directories(plugins + sub);
    WriteTextFile(plugins + "/Reports/Sales.crep", "report");
    WriteTextFile(plugins + "/Reports/.DS_Store", "finder");
    WriteTextFile(plugins + "/Reports/._Sales.crep", "fork");
    WriteTextFile(plugins + "/Reports/Old backup.bvgz", "archive");
    WriteTextFile(plugins + "/Pictures for Acme/Products/A1.png", "png");
    WriteTextFile(plugins + "/Pictures for Beta/B1.png", "png");
    WriteTextFile(plugins + "/Sqlite/cache.db", "db");
  }
  void TearDown() override {
    SetDocumentCompanyName("");
    DocumentTest::TearDown();
  }

  bool Backup(const std::string& to, const BackupContents& contents) {
    CFileSpec destination;
    destination.SetPath(to.c_str());
    return BackupDocument(&destination, contents, nullptr);
  }

  std::string plugins;
};

TEST_F(DocumentBackupTest, TakesTheDocumentAndItsOwnPluginsAndPictures) {
  BackupContents contents;
  contents.withPlugins = true;
  contents.withPictures = true;
  gGlobal->SetLong(kLongLastBackup, 0);
  ASSERT_TRUE(Backup(folder + "/B.bvgz", contents));
  const std::string root = std::string(kCustomPlugInsName) + "/";
  EXPECT_EQ(ArchiveFiles(folder + "/B.bvgz", folder),
            (std::vector<std::string>{"Books.brantovale", root + "Pictures for Acme/Products/A1.png",
                                      root + "Pictures for Acme/last_backup.txt", root + "Reports/Sales.crep",
                                      root + "Sqlite/cache.db"}));
  EXPECT_NE(gGlobal->Long(kLongLastBackup), 0);
  EXPECT_EQ(fs::status(folder + "/B.bvgz").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // An excluded pictures folder stays out; without pictures none is taken.
  WriteTextFile(plugins + "/Pictures for Acme/_EXCLUDE_FROM_BACKUP.TXT", "");
  ASSERT_TRUE(Backup(folder + "/C.bvgz", contents));
  contents.withPictures = false;
  ASSERT_TRUE(Backup(folder + "/D.bvgz", contents));
  for (const char* name : {"/C.bvgz", "/D.bvgz"}) {
    EXPECT_EQ(ArchiveFiles(folder + name, folder),
              (std::vector<std::string>{"Books.brantovale", root + "Reports/Sales.crep", root + "Sqlite/cache.db"}))
        << name;
  }
}

TEST_F(DocumentBackupTest, PicturesApartGoBesideTheBackupAndTheOldOneIsRotated) {
  BackupContents contents;
  contents.withPlugins = true;
  contents.withPictures = true;
  contents.picturesApart = true;
  WriteTextFile(folder + "/Books_pics.bvgz", "older pictures");
  ASSERT_TRUE(Backup(folder + "/Books_3.bvgz", contents));
  EXPECT_EQ(ReadTextFile(folder + "/Books_pics.0.bvgz"), "older pictures");
  const std::string root = std::string(kCustomPlugInsName) + "/";
  EXPECT_EQ(ArchiveFiles(folder + "/Books_3.bvgz", folder),
            (std::vector<std::string>{"Books.brantovale", root + "Reports/Sales.crep", root + "Sqlite/cache.db"}));
  EXPECT_EQ(ArchiveFiles(folder + "/Books_pics.bvgz", folder),
            (std::vector<std::string>{root + "Pictures for Acme/Products/A1.png",
                                      root + "Pictures for Acme/last_backup.txt", root + "Reports/Sales.crep",
                                      root + "Sqlite/cache.db"}));
}

TEST_F(DocumentBackupTest, AFailedBackupLeavesTheEarlierArchiveAndTheDateAlone) {
  WriteTextFile(folder + "/B.bvgz", "earlier backup");
  gGlobal->SetLong(kLongLastBackup, 7);
  CDataFile unreadable((folder + "/missing.brantovale").c_str());
  CFileSpec destination;
  destination.SetPath((folder + "/B.bvgz").c_str());
  BackupContents contents;
  EXPECT_FALSE(BackupDocument(&destination, contents, &unreadable));
  EXPECT_EQ(ReadTextFile(folder + "/B.bvgz"), "earlier backup");
  EXPECT_EQ(gGlobal->Long(kLongLastBackup), 7);
  // No half-written archive is left: the only hidden file is the working copy.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name[0] != '.' || name.rfind(kWorkingCopyPrefix, 0) == 0) << name;
  }
}

TEST_F(DocumentBackupTest, SuggestedNamesCarryTodaysStamp) {
  const Date1904 today = DateToday();
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "[%02d%02d%02d]", DateYear(today) % 100, DateMonth(today), DateDay(today));
  const std::string suffix = std::string(" ") + stamp + ".bvgz";
  EXPECT_EQ(MakeBackupName("Books.brantovale", false), "Backup of Books" + suffix);
  EXPECT_EQ(MakeBackupName("Backup of Books [240101]", false), "Backup of Backup of Books" + suffix);
  // An extension followed by " backup" is no longer an extension and stays.
  EXPECT_EQ(MakeBackupName("Books.brantovale", true), "Books.brantovale backup" + suffix);
  EXPECT_EQ(MakeBackupName("", false), "Backup of Books" + suffix);
  const std::string longName = MakeBackupName(std::string(300, 'n'), false);
  EXPECT_EQ(longName.size(), 250u);
  EXPECT_EQ(longName.substr(0, 13), "Backup of nn-");
}

TEST_F(DocumentBackupTest, SettingsArchivesHoldOnlyConfFilesThreeLevelsDown) {
  const std::string tree = folder + "/settings";
  fs::create_directories(tree + "/a/b/c/d");
  WriteTextFile(tree + "/top.conf", "1");
  WriteTextFile(tree + "/a/b/two.conf", "2");
  WriteTextFile(tree + "/a/b/c/deep.conf", "3");
  WriteTextFile(tree + "/a/b/c/d/four.conf", "4");
  WriteTextFile(tree + "/a/notes.txt", "x");
  ArchiveConfFiles(tree.c_str(), (folder + "/conf.bvgz").c_str());
  EXPECT_EQ(ArchiveFiles(folder + "/conf.bvgz", folder), (std::vector<std::string>{"a/b/c/deep.conf", "a/b/two.conf", "top.conf"}));
}

}  // namespace
