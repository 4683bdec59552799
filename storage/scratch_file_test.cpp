// Scratch data files: names, place, privacy and the open state they are returned in.
#include "storage/scratch_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/temp_folder.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;

TEST(MakeTempDataFile, MakesAPrivateOpenFileNamedAfterTheCallerAndTheType) {
  struct Case {
    const char* name;
    FourCharCode type;
    const char* start;
    const char* end;
  } cases[] = {
      {"v6conversion", MakeFourCharCode("????"), "bvtemp_v6conversion_", ".tmp"},
      {"v6conversion", MakeFourCharCode("BVD6"), "bvtemp_v6conversion_", ".bvd6"},
      {"odd", MakeFourCharCode("zzzz"), "bvtemp_odd_", "."},
      {"../up/../and", MakeFourCharCode("????"), "bvtemp_..-up-..-and_", ".tmp"},
  };
  std::string previous;
  for (const Case& each : cases) {
    CXDataFile* file = MakeTempDataFile(each.name, each.type);
    ASSERT_NE(file, nullptr) << each.name;
    std::string path = file->GetPath();
    std::string name = fs::path(path).filename().string();
    // Holds only if the file lies directly in the private folder, so the slashes in "../up/../and"
    // must not have acted as a path.
    EXPECT_EQ(path, PrivateTempFolder() + name);
    // With position 0, rfind can match only at the start, so this tests a prefix: the caller's
    // name, then at once the process id.
    EXPECT_EQ(name.rfind(std::string(each.start) + std::to_string(getpid()), 0), 0u) << name;
    // The type zzzz has no extension, so its name ends in the bare dot.
    EXPECT_TRUE(name.ends_with(each.end)) << name;
    EXPECT_NE(path, previous);
    previous = path;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(file->IsOpen());
    // IsOpen alone would not show that the file accepts writes.
    EXPECT_EQ(file->WriteAllFromString("scratch"), noErr);
    // The caller owns both: the file goes from the disk first, then the object is released.
    EXPECT_EQ(file->Delete(), noErr);
    file->Dispose();
  }
}

}  // namespace
