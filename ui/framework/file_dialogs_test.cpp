// The file dialogs' filters from the file-type table, the extension a save takes from the
// chosen filter, and the refusal of a run without windows.
#include "ui/framework/file_dialogs.h"

#include <gtest/gtest.h>

#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "storage/file_spec.h"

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

}  // namespace
