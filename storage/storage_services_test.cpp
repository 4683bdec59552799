/*
 * Runs the start-up installation, then checks its effects through the foundation's and storage
 * layer's ordinary calls. A temporary file, a display name and three folder kinds are each asked
 * for after it. The expected program folder comes from /proc/self/exe, so the second test needs
 * Linux.
 */
#include "storage/storage_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/name_utils.h"
#include "foundation/pstring.h"
#include "storage/file_spec.h"
#include "storage/special_folders.h"

TEST(StorageServices, InstallsTemporaryFilesAndKnownExtensions) {
  InstallStorageServices();

  std::string path = TempFileFor("pdf");
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  EXPECT_EQ(std::filesystem::path(path).extension(), ".pdf");
  EXPECT_EQ(std::filesystem::file_size(path), 0u);

  Str255 name;
  // The extension is dropped because the installed test counts bvd3 as known.
  DisplayNameOfPath("/books/Smith Trading.bvd3", name);
  EXPECT_EQ(PStrToString(name), "Smith Trading");
}

// The program's own folder is where files go beside the program, and beside the document
// while none is open.
TEST(StorageServices, FindsTheProgramsOwnFolder) {
  InstallStorageServices();
  const std::filesystem::path beside =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "x.txt";
  for (int kind : {kMagicBesideProgram, kMagicBesideDocument, kMagicProgramFolder}) {
    CFileSpec spec;
    ASSERT_TRUE(spec.SpecifyInMagicFolderC(kind, "x.txt", kMagicMayBeNew)) << kind;
    EXPECT_EQ(spec.GetPathString(), beside.string()) << kind;
  }
}
