// Backup then restore of a document the program made: the restored file is the backed-up
// one byte for byte and opens with its records; a restore next to a document of the same
// name keeps its ".restore" name; a damaged backup restores nothing.
#include "documents/backup_restore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "documents/document_backup.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/gzip_archive.h"
#include "storage/file_spec.h"
#include "storage/file_test_util.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;
using document_test::DocumentTest;

class BackupRestoreTest : public DocumentTest {
 protected:
  // A backup of the open document at folder/name; the bytes it holds (the working copy
  // as the backup flushed it).
  std::string BackUp(const std::string& name) {
    CFileSpec destination;
    destination.SetPath((folder + "/" + name).c_str());
    BackupContents contents;
    EXPECT_TRUE(BackupDocument(&destination, contents, nullptr));
    return ReadTextFile(CurrentDocumentFile->GetPath());
  }
  std::string NewFolder(const std::string& name) {
    fs::create_directory(folder + "/" + name);
    return folder + "/" + name;
  }
  OSErr Restore(const std::string& archive, const std::string& into) {
    CFileSpec source, destination;
    source.SetPath((folder + "/" + archive).c_str());
    destination.SetPath(into.c_str());
    return RestoreBackup(source, &destination);
  }
};

TEST_F(BackupRestoreTest, ARestoreGivesBackTheDocumentByteForByte) {
  New();
  gGlobal->SetText("name", "Acme Trading");
  const std::string backedUp = BackUp("Backup of Books [251212].bvgz");
  ASSERT_GT(backedUp.size(), 0u);

  // With a document open the restored one is not opened.
  const std::string into = NewFolder("restored");
  ASSERT_EQ(Restore("Backup of Books [251212].bvgz", into), noErr);
  EXPECT_EQ(ReadTextFile(into + "/Books.brantovale"), backedUp);
  EXPECT_EQ(DocumentFileSpec.GetPathString(), path);

  // Next to a document of the stored name the restored one keeps its ".restore" name.
  ASSERT_EQ(Restore("Backup of Books [251212].bvgz", into), noErr);
  EXPECT_EQ(ReadTextFile(into + "/Backup of Books [251212].restore"), backedUp);
  EXPECT_EQ(ReadTextFile(into + "/Books.brantovale"), backedUp);
}

TEST_F(BackupRestoreTest, WithNoDocumentOpenTheRestoredOneOpensWithItsData) {
  New();
  gGlobal->SetText("name", "Acme Trading");
  ASSERT_TRUE(CloseDocument(true));
  ASSERT_EQ(Open().opened, true);
  BackUp("B.bvgz");
  ASSERT_TRUE(CloseDocument(true));
  gGlobal->SetDefaults();

  const std::string into = NewFolder("restored");
  ASSERT_EQ(Restore("B.bvgz", into), noErr);
  EXPECT_TRUE(LocalDocumentIsOpen());
  EXPECT_EQ(DocumentFileSpec.GetPathString(), into + "/Books.brantovale");
  EXPECT_EQ(gGlobal->Text("name"), "Acme Trading");
  EXPECT_NE(gGlobal->Long(kLongLastBackup), 0);
}

TEST_F(BackupRestoreTest, ADamagedBackupRestoresNothing) {
  New();
  BackUp("B.bvgz");
  const std::string whole = ReadTextFile(folder + "/B.bvgz");
  const std::string into = NewFolder("restored");
  for (std::size_t cut : {std::size_t(20), whole.size() / 2, whole.size() - 1}) {
    WriteTextFile(folder + "/Cut.bvgz", whole.substr(0, cut));
    EXPECT_NE(Restore("Cut.bvgz", into), noErr) << cut;
    EXPECT_TRUE(fs::is_empty(into)) << cut;
  }
}

TEST_F(BackupRestoreTest, GunzipIntoAFolderPutsEveryMemberBelowIt) {
  New();
  BackUp("B.bvgz");
  const std::string into = NewFolder("unpacked");
  CFileSpec archive, destination;
  archive.SetPath((folder + "/B.bvgz").c_str());
  destination.SetPath((into + "/").c_str());
  ASSERT_EQ(GunzipFile(archive, &destination, kCreatorCode, 0, false), noErr);
  EXPECT_TRUE(fs::exists(into + "/Books.brantovale"));
}

}  // namespace
