// Record pictures in a real pictures folder beside a document file: names, round trips of
// real pictures, replacement across extensions, and refusals that keep the old picture.
#include "documents/record_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/picture_test_util.h"
#include "storage/file_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"

namespace {

namespace fs = std::filesystem;

using picture_test::Fixture;

std::string ReadFile(const fs::path& path) { return picture_test::FileBytes(path.string()); }

// Gives each test its own scratch folder holding a small document file, with the process-wide
// folder settings pointed at it. The tests then compare what the picture functions report with
// what really lies on disk.
class RecordPicturesTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = MakeScratchFolder();
    std::ofstream(folder + "/Duvi.brantovale") << "doc";
    DocumentFileSpec.SetPath((folder + "/Duvi.brantovale").c_str());
    SetDocumentCompanyName("Duvi Ltd");
    // Runs after the document path and company name are set, because the pictures folder the tests
    // expect lies beside the document and carries that name.
    SetUpPlugInFolders();
  }
  // The folder settings are shared by the whole process, so they are cleared here or the next test
  // would start with this one's document.
  void TearDown() override { ResetWellKnownFolders(); }

  CFileSpec Source(const std::string& name, const std::string& bytes) {
    return picture_test::SourceFile(folder, name, bytes);
  }
  // The path is spelled out by hand instead of being asked of the code under test, so a change in
  // the folder layout makes the tests fail.
  fs::path Pictures(const char* sub) const {
    return fs::path(folder) / kCustomPlugInsName / "Pictures for Duvi Ltd" / sub;
  }
  // The names in a pictures folder.
  std::vector<std::string> Files(const char* sub) const {
    std::vector<std::string> names;
    // With an error code the iterator of a missing folder is simply empty instead of throwing, so
    // an empty list means either no pictures or no folder yet.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(Pictures(sub), ignored)) names.push_back(entry.path().filename());
    // Directory order is unspecified, so the names are sorted to make lists comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder;
};

TEST_F(RecordPicturesTest, NamesAreEscaped) {
  // An escape is '@' and the byte's two lowercase hex digits: '/' is 0x2f and ':' is 0x3a, so they
  // become "@2f" and "@3a" while letters and digits stay.
  EXPECT_EQ(EscapePictureName("A/B:1"), "A@2fB@3a1");
  EXPECT_EQ(EscapePictureName("*<>|\\ok"), "@2a@3c@3e@7c@5cok");
  // The explicit length of 3 keeps the zero byte in the string; built from the bare literal it
  // would end after "a".
  EXPECT_EQ(EscapePictureName(std::string("a\0b", 3)), "a@00b");
  // Escaped in full, 300 slashes would take 900 characters. The result stops at 255, which is
  // exactly 85 escapes of three characters.
  EXPECT_EQ(EscapePictureName(std::string(300, '/')).size(), 255u);

  ASSERT_TRUE(LoadPictureFile("A/B:1", Source("logo.png", Fixture("logo.png")), kProductPictureKind));
  EXPECT_EQ(Files("Products"), std::vector<std::string>{"A@2fB@3a1.png"});
}

TEST_F(RecordPicturesTest, PicturesRoundTripByteForByte) {
  struct Case {
    const char* fixture;
    const char* code;
    std::string_view kind;
    const char* sub;
    const char* stored;
  } cases[] = {
      {"receipt.jpg", "P1", kProductPictureKind, "Products", "P1.jpg"},
      {"logo.png", "P2", kProductPictureKind, "Products", "P2.png"},
      {"receipt.pdf", "P3", kProductPictureKind, "Products", "P3.pdf"},
      {"logo.png", "banner", kUserPictureKind, "User", "banner.png"},
  };
  for (const Case& c : cases) {
    const std::string bytes = Fixture(c.fixture);
    ASSERT_TRUE(LoadPictureFile(c.code, Source(c.fixture, bytes), c.kind)) << c.fixture;
    // The stored file is compared directly as well as through the getter below, so matching
    // mistakes in writing and reading cannot cancel out.
    EXPECT_EQ(ReadFile(Pictures(c.sub) / c.stored), bytes) << c.stored;
    std::string back;
    ASSERT_TRUE(c.kind == kProductPictureKind ? GetProductImage(c.code, back) : GetUserImage(c.code, back));
    EXPECT_EQ(back, bytes) << c.fixture;
  }
  // Product codes and user keys live apart.
  std::string none;
  // Both keys were stored by the loop above, each under the other kind, so a lookup that ignored
  // the kind would find them.
  EXPECT_FALSE(GetUserImage("P1", none));
  EXPECT_FALSE(GetProductImage("banner", none));
}

TEST_F(RecordPicturesTest, ANewPictureReplacesTheOldOfAnyExtension) {
  ASSERT_TRUE(LoadPictureFile("P1", Source("a.png", Fixture("logo.png")), kProductPictureKind));
  // The source extension ".JPEG" is stored as ".jpg", and the single name expected next shows that
  // P1.png was removed, not left beside it.
  ASSERT_TRUE(LoadPictureFile("P1", Source("Scan.JPEG", Fixture("receipt.jpg")), kProductPictureKind));
  EXPECT_EQ(Files("Products"), std::vector<std::string>{"P1.jpg"});
  CFileSpec found;
  ASSERT_TRUE(FindPictureFile("P1", found));
  EXPECT_EQ(found.GetPathString(), (Pictures("Products") / "P1.jpg").string());

  // From memory: the kind comes from the first bytes, unrecognised data is kept as jpg.
  ASSERT_TRUE(StorePictureData("P1", Fixture("receipt.pdf"), kProductPictureKind));
  EXPECT_EQ(Files("Products"), std::vector<std::string>{"P1.pdf"});
  // These are the opening bytes of a little-endian TIFF. The length is given because the data
  // contains zero bytes.
  ASSERT_TRUE(StorePictureData("P1", std::string("II*\0\x08\0\0\0", 8), kProductPictureKind));
  EXPECT_EQ(Files("Products"), std::vector<std::string>{"P1.tif"});
  ASSERT_TRUE(StorePictureData("P1", "opaque bytes", kProductPictureKind));
  EXPECT_EQ(Files("Products"), std::vector<std::string>{"P1.jpg"});

  // No data, or no source, removes the picture.
  ASSERT_TRUE(StorePictureData("P1", "", kProductPictureKind));
  EXPECT_TRUE(Files("Products").empty());
  ASSERT_TRUE(LoadPictureFile("P2", Source("b.png", Fixture("logo.png")), kProductPictureKind));
  // An empty spec asks for removal and counts as success. A spec that names a file which does not
  // exist is a failure instead and keeps the picture, as ARefusedPictureKeepsTheOldOne checks.
  ASSERT_TRUE(LoadPictureFile("P2", CFileSpec(), kProductPictureKind));
  EXPECT_TRUE(Files("Products").empty());
  EXPECT_FALSE(FindPictureFile("P2", found));
}

TEST_F(RecordPicturesTest, ARefusedPictureKeepsTheOldOne) {
  const std::string png = Fixture("logo.png");
  ASSERT_TRUE(LoadPictureFile("P1", Source("old.png", png), kProductPictureKind));
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"layers.psd", "8BPS layers"},                         // found, but never imported
      {"cut.png", png.substr(0, png.size() - 20)},           // a broken download
      {"named.jpg", png},                                    // not what its name says
      {"empty.gif", ""},
      {"notes.txt", "text"},
  };
  // All cases run against the same stored picture, so each one also relies on the refusals before
  // it having changed nothing. The listing would show a stray second file, the byte comparison an
  // overwritten one.
  for (const Case& c : cases) {
    EXPECT_FALSE(LoadPictureFile("P1", Source(c.name, c.bytes), kProductPictureKind)) << c.name;
    EXPECT_EQ(Files("Products"), std::vector<std::string>{"P1.png"}) << c.name;
    EXPECT_EQ(ReadFile(Pictures("Products") / "P1.png"), png) << c.name;
  }
  CFileSpec missing;
  missing.SetPath((folder + "/missing.png").c_str());
  EXPECT_FALSE(LoadPictureFile("P1", missing, kProductPictureKind));
  // The first 500 bytes still begin like a JPEG, so this is refused as a damaged picture, whereas
  // data of no known kind is accepted and kept as jpg.
  EXPECT_FALSE(StorePictureData("P1", Fixture("receipt.jpg").substr(0, 500), kProductPictureKind));
  EXPECT_EQ(ReadFile(Pictures("Products") / "P1.png"), png);
}

// The logo is kept as what it is: a metafile as "logo.emf" and told as one, image data as
// 'GRAF'; a damaged metafile file is refused and the logo kept.
TEST_F(RecordPicturesTest, TheLogoKeepsItsKind) {
  std::string data;
  FourCharCode kind = 0;
  EXPECT_FALSE(GetLogoPicture(data, &kind));
  // The kind started at 0, so this shows that it is filled in even when there is no logo and the
  // call returns false.
  EXPECT_EQ(kind, kLogoImageKind);
  const std::string emf = Fixture("logo.emf");
  // The stored name comes from the key and a lowercase extension, not from the source file's own
  // spelling.
  ASSERT_TRUE(LoadPictureFile(kLogoPictureKey, Source("Logo.EMF", emf), kUserPictureKind));
  EXPECT_EQ(Files("User"), std::vector<std::string>{"logo.emf"});
  ASSERT_TRUE(GetLogoPicture(data, &kind));
  EXPECT_EQ(data, emf);
  EXPECT_EQ(kind, kLogoMetafileKind);
  // A metafile only four bytes short is refused from a file, and one cut to 120 bytes is refused
  // from memory on the next line, so both ways in are covered.
  EXPECT_FALSE(LoadPictureFile(kLogoPictureKey, Source("cut.emf", emf.substr(0, emf.size() - 4)), kUserPictureKind));
  EXPECT_FALSE(StorePictureData(kLogoPictureKey, emf.substr(0, 120), kUserPictureKind));
  ASSERT_TRUE(GetLogoPicture(data, &kind));
  EXPECT_EQ(data, emf);
  // A logo of another kind replaces the metafile altogether: logo.emf must be gone, and the kind
  // told must change with it.
  ASSERT_TRUE(StorePictureData(kLogoPictureKey, Fixture("logo.png"), kUserPictureKind));
  EXPECT_EQ(Files("User"), std::vector<std::string>{"logo.png"});
  ASSERT_TRUE(GetLogoPicture(data, &kind));
  EXPECT_EQ(kind, kLogoImageKind);
}

TEST_F(RecordPicturesTest, NoPicturesFolderFindsAndStoresNothing) {
  // Undoes the document that SetUp installed, then sets the folders up again without one.
  ResetWellKnownFolders();
  SetUpPlugInFolders();  // no document open
  EXPECT_FALSE(LoadPictureFile("P1", Source("a.png", Fixture("logo.png")), kProductPictureKind));
  std::string data;
  EXPECT_FALSE(GetProductImage("P1", data));
  // A refused store must not create the plug-ins folder as a side effect either.
  EXPECT_FALSE(fs::exists(fs::path(folder) / kCustomPlugInsName));
}

}  // namespace
