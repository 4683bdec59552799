// The file dialogs' filters from the file-type table, the extension a save takes from the
// chosen filter, and the refusal of a run without windows; on the headless host, several
// files chosen at once queued for opening (one document at most) and the folder a caller
// names for the next dialog.
#include "ui/framework/file_dialogs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "foundation/dialog_utils.h"
#include "storage/file_spec.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

constexpr FourCharCode kText = MakeFourCharCode("TEXT");
constexpr FourCharCode kCSV = MakeFourCharCode("CSV ");
constexpr FourCharCode kAny = MakeFourCharCode("crap");

TEST(FileDialogsTest, FiltersFromTheFileTypeTable) {
  const FourCharCode one[] = {kText};
  ASSERT_EQ(BuildFileFilter(one, 1, "").size(), 1u);  // no "All Readable Files" for one type
  EXPECT_EQ(BuildFileFilter(one, 1, "")[0].label, "Text file");
  EXPECT_EQ(BuildFileFilter(one, 1, "")[0].patterns, "*.txt");
  const FourCharCode two[] = {kText, kCSV};
  const std::vector<FileFilter> filters = BuildFileFilter(two, 2, "");
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].label, "All Readable Files");
  EXPECT_EQ(filters[0].patterns, "*.txt;*.csv");
  EXPECT_EQ(BuildFileFilter(two, 2, "report.csv").size(), 2u);  // a name: no combined entry
  const FourCharCode any[] = {kAny};
  EXPECT_EQ(BuildFileFilter(any, 1, "notes.md")[0].patterns, "*.md");
  EXPECT_EQ(BuildFileFilter(any, 1, "notes")[0].label, "Any file");
}

TEST(FileDialogsTest, TheChosenFilterDecidesTheExtension) {
  const FileFilter text{"Text file", "*.txt"}, csv{"Comma Separated Values file", "*.csv"}, any{"Any file", "*.*"};
  const struct {
    const char* typed;
    FileFilter filter;
    const char* path;
  } cases[] = {
      {"/tmp/report.csv", text, "/tmp/report.txt"},
      {"/tmp/report", csv, "/tmp/report.csv"},
      {"/tmp/report.", csv, "/tmp/report.csv"},
      {"/tmp/report", any, "/tmp/report.txt"},
      {"/tmp/report.md", any, "/tmp/report.md"},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveDialogPath(c.typed, c.filter), c.path) << c.typed;
}

TEST(FileDialogsTest, ARunWithoutWindowsShowsNoDialog) {
  const bool saved = HeadlessFlag;
  SetHeadlessFlag(true);
  CFileSpec spec;
  Str255 name;
  StringToPStr("report.txt", name);
  const FourCharCode types[] = {kText};
  EXPECT_FALSE(AskSaveFile(spec, nullptr, name, types, 1));
  EXPECT_FALSE(AskOpenFile(spec, nullptr, types, 1));
  SetHeadlessFlag(saved);
}

namespace fs = std::filesystem;

std::vector<std::string> gQueued;
int gBeeps = 0;

class FileDialogsWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    folder = fs::path(testing::TempDir()) / "file_dialogs_window";
    fs::remove_all(folder);
    fs::create_directories(folder / "Reports");
    for (const char* name : {"a.brantovale", "b.brantovale", "Reports/r.rept", "Reports/notes.txt"})
      std::ofstream(folder / name) << "x";
    gQueued.clear();
    gBeeps = 0;
    SetOpenFileQueue([](const std::string& path) { gQueued.push_back(path); });
    SetBeepHook([] { ++gBeeps; });
    NextDialogFolder = nullptr;
  }
  void TearDown() override {
    SetOpenFileQueue(nullptr);
    SetBeepHook(nullptr);
    NextDialogFolder = nullptr;
    fs::current_path(saved);
    fs::remove_all(folder);
    FrameworkTest::TearDown();
  }
  void Type(std::string_view text) {
    for (char c : text) host.Key(std::toupper(static_cast<unsigned char>(c)), static_cast<unsigned char>(c));
  }
  fs::path folder;
  fs::path saved = fs::current_path();
};

TEST_F(FileDialogsWindowTest, SeveralFilesChosenAreQueuedWithOneDocumentAtMost) {
  const FourCharCode types[] = {MakeFourCharCode("BVD8"), MakeFourCharCode("REPT"), MakeFourCharCode("TQDH")};
  CFileSpec spec;
  spec.SetPath((folder / "Reports" / "r.rept").c_str());  // where the dialog starts
  NextDialogFolder = &spec;
  Type("..");
  host.Key(VK_RETURN);
  Type("\"a.brantovale\" \"b.brantovale\" \"Reports/r.rept\"");
  host.Key(VK_RETURN);
  EXPECT_FALSE(AskOpenFile(spec, nullptr, types, 3));
  EXPECT_FALSE(spec.valid);
  EXPECT_EQ(gQueued, (std::vector<std::string>{(folder / "a.brantovale").string(), (folder / "Reports/r.rept").string()}));
  EXPECT_EQ(gBeeps, 1);  // the second document
  EXPECT_EQ(NextDialogFolder, nullptr);
  EXPECT_EQ(fs::current_path(), folder / "Reports");

  // A type not opened several at a time: the quoted names are one name, not there.
  const FourCharCode text[] = {MakeFourCharCode("TEXT"), MakeFourCharCode("REPT")};
  gQueued.clear();
  Type("\"r.rept\" \"notes.txt\"");
  host.Key(VK_RETURN);
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(AskOpenFile(spec, nullptr, text, 2));
  EXPECT_TRUE(gQueued.empty());
}

TEST_F(FileDialogsWindowTest, TheNextDialogFolderIsTakenOnlyWhenItExistsAndASaveClearsIt) {
  const FourCharCode types[] = {MakeFourCharCode("TEXT")};
  CFileSpec start, missing, spec;
  start.SetPath((folder / "Reports").c_str());
  NextDialogFolder = &start;
  Type("notes.txt");
  host.Key(VK_RETURN);
  ASSERT_TRUE(AskOpenFile(spec, nullptr, types, 1));
  EXPECT_EQ(spec.GetPathString(), (folder / "Reports" / "notes.txt").string());
  EXPECT_EQ(NextDialogFolder, nullptr);

  missing.SetPath((folder / "Gone").c_str());
  NextDialogFolder = &missing;
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(AskOpenFile(spec, nullptr, types, 1));
  EXPECT_EQ(NextDialogFolder, &missing);  // not there: kept for a later dialog
  Str255 name;
  StringToPStr("out", name);
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(AskSaveFile(spec, nullptr, name, types, 1));
  EXPECT_EQ(NextDialogFolder, nullptr);  // a save clears it in any case
}

}  // namespace
