// The file dialogs' filters from the file-type table (the program's port answers for it),
// the extension a save takes from the chosen filter, and the refusal of a run without
// windows; on the headless host, several files chosen at once queued for opening (one
// document at most), the folder a caller names for the next dialog and a chosen shortcut
// answered as its target.
#include "ui/framework/file_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/toolkit_books_port.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "ui/framework/file_dialogs_test_fixture.h"

namespace {

constexpr FourCharCode kText = MakeFourCharCode("TEXT");
constexpr FourCharCode kCSV = MakeFourCharCode("CSV ");
constexpr FourCharCode kAny = MakeFourCharCode("crap");

TEST(FileDialogsTest, FiltersFromTheFileTypeTable) {
  InstallProgramToolkitBooks();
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
  // The combined entry holds the kinds of the types opened several at a time, or every type
  // when none is.
  const struct {
    std::vector<FourCharCode> types;
    const char* patterns;
  } combined[] = {
      {{MakeFourCharCode("BVD8"), MakeFourCharCode("REPT"), kText}, "*.brantovale;*.rept"},
      {{MakeFourCharCode("BVD8"), MakeFourCharCode("JPEG")}, "*.brantovale"},
      {{MakeFourCharCode("Form"), kText}, "*.form;*.txt"},
  };
  for (const auto& c : combined)
    EXPECT_EQ(BuildFileFilter(c.types.data(), int(c.types.size()), "")[0].patterns, c.patterns) << c.patterns;
  const FourCharCode any[] = {kAny};
  EXPECT_EQ(BuildFileFilter(any, 1, "notes.md")[0].patterns, "*.md");
  EXPECT_EQ(BuildFileFilter(any, 1, "notes")[0].label, "Any file");
}

TEST(FileDialogsTest, TheChosenFilterDecidesTheExtension) {
  InstallProgramToolkitBooks();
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
  std::string path;
  Str255 name;
  StringToPStr("report.txt", name);
  const FourCharCode types[] = {kText};
  EXPECT_FALSE(AskSavePath(path, nullptr, name, types, 1));
  EXPECT_FALSE(AskOpenPath(path, nullptr, types, 1));
  EXPECT_FALSE(AskFolderPath(path, nullptr));
  EXPECT_EQ(path, "");
  SetHeadlessFlag(saved);
}

namespace fs = std::filesystem;

std::vector<std::string> gQueued;
int gBeeps = 0;

class FileDialogsWindowTest : public FileDialogsFolderTest {
 protected:
  void SetUp() override {
    FileDialogsFolderTest::SetUp();
    gQueued.clear();
    gBeeps = 0;
    SetOpenFileQueue([](const FileToOpen& file) { gQueued.push_back(file.path); });
    SetBeepHook([] { ++gBeeps; });
  }
  void TearDown() override {
    SetOpenFileQueue(nullptr);
    SetBeepHook(nullptr);
    FileDialogsFolderTest::TearDown();
  }
};

TEST_F(FileDialogsWindowTest, SeveralFilesChosenAreQueuedWithOneDocumentAtMost) {
  const FourCharCode types[] = {MakeFourCharCode("BVD8"), MakeFourCharCode("REPT"), MakeFourCharCode("TQDH")};
  NextDialogFolder = (folder / "Reports" / "r.rept").string();  // where the dialog starts
  Type("..");
  host.Key(VK_RETURN);
  Type("\"a.brantovale\" \"b.brantovale\" \"Reports/r.rept\"");
  host.Key(VK_RETURN);
  std::string path;
  EXPECT_FALSE(AskOpenPath(path, nullptr, types, 3));
  EXPECT_EQ(path, "");
  EXPECT_EQ(gQueued, (std::vector<std::string>{(folder / "a.brantovale").string(), (folder / "Reports/r.rept").string()}));
  EXPECT_EQ(gBeeps, 1);  // the second document
  EXPECT_EQ(NextDialogFolder, "");
  EXPECT_EQ(fs::current_path(), folder / "Reports");

  // A type not opened several at a time: the quoted names are one name, not there.
  const FourCharCode text[] = {MakeFourCharCode("TEXT"), MakeFourCharCode("REPT")};
  gQueued.clear();
  Type("\"r.rept\" \"notes.txt\"");
  host.Key(VK_RETURN);
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(AskOpenPath(path, nullptr, text, 2));
  EXPECT_TRUE(gQueued.empty());
}

TEST_F(FileDialogsWindowTest, TheNextDialogFolderIsTakenOnlyWhenItExistsAndASaveClearsIt) {
  const FourCharCode types[] = {MakeFourCharCode("TEXT")};
  NextDialogFolder = (folder / "Reports").string();
  Type("notes.txt");
  host.Key(VK_RETURN);
  std::string path;
  ASSERT_TRUE(AskOpenPath(path, nullptr, types, 1));
  EXPECT_EQ(path, (folder / "Reports" / "notes.txt").string());
  EXPECT_EQ(NextDialogFolder, "");

  const std::string missing = (folder / "Gone").string();
  NextDialogFolder = missing;
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(AskOpenPath(path, nullptr, types, 1));
  EXPECT_EQ(NextDialogFolder, missing);  // not there: kept for a later dialog
  Str255 name;
  StringToPStr("out", name);
  host.Key(VK_ESCAPE);
  EXPECT_FALSE(AskSavePath(path, nullptr, name, types, 1));
  EXPECT_EQ(NextDialogFolder, "");  // a save clears it in any case
}

// The path answered is the one the program takes: a shortcut chosen is followed to its
// target, in the open and the save dialog alike.
TEST_F(FileDialogsWindowTest, AChosenShortcutIsAnsweredAsItsTarget) {
  fs::create_symlink(folder / "Reports" / "notes.txt", folder / "notes.lnk");
  fs::create_symlink(folder / "Reports" / "draft.txt", folder / "draft.lnk");  // a file not written yet
  const FourCharCode any[] = {kAny};
  NextDialogFolder = folder.string();
  Type("notes.lnk");
  host.Key(VK_RETURN);
  std::string path;
  ASSERT_TRUE(AskOpenPath(path, nullptr, any, 1));
  EXPECT_EQ(path, (folder / "Reports" / "notes.txt").string());

  Str255 name;
  StringToPStr("draft.lnk", name);
  path = (folder / "a.brantovale").string();  // the save starts in this file's folder
  host.Key(VK_RETURN);
  ASSERT_TRUE(AskSavePath(path, nullptr, name, any, 1));
  EXPECT_EQ(path, (folder / "Reports" / "draft.txt").string());
}

}  // namespace
