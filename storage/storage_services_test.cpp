#include "storage/storage_services.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/name_utils.h"
#include "foundation/pstring.h"

TEST(StorageServices, InstallsTemporaryFilesAndKnownExtensions) {
  InstallStorageServices();

  std::string path = TempFileFor("pdf");
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  EXPECT_EQ(std::filesystem::path(path).extension(), ".pdf");
  EXPECT_EQ(std::filesystem::file_size(path), 0u);

  Str255 name;
  DisplayNameOfPath("/books/Smith Trading.bvd3", name);
  EXPECT_EQ(PStrToString(name), "Smith Trading");
}
