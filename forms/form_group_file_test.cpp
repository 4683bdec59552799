// Form Group files: the group text is split and built as the members' names joined by ';'
// after "00//", never passing 254 bytes; a group written to a file reads back with its
// members, comment and version, its header holding what older readers expect; layouts,
// damaged files and too new files are no groups.
#include "forms/form_group_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "forms/form_layout_file.h"
#include "forms/form_layout_test_util.h"
#include "foundation/blob_list.h"
#include "foundation/memory.h"
#include "foundation/resource.h"
#include "storage/file_test_util.h"
#include "storage/x_data_file.h"

namespace {

using Members = std::vector<std::string>;

TEST(FormGroupFileTest, GroupTextsSplitIntoTheirMembers) {
  const struct {
    const char* text;
    Members members;
  } cases[] = {
      {"00//", {}},
      {"00//A;B", {"A", "B"}},  // the last name counts even when it is one byte long
      {"00//Invoice.invc;#;Remittance.remt", {"Invoice.invc", "#", "Remittance.remt"}},
      {"00//A;;B", {"A", "", "B"}},
      {"0//A;B", {}},
      {"", {}},
      {"Copies * 2", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitGroupList(c.text), c.members) << c.text;
}

TEST(FormGroupFileTest, TheGroupTextNeverPasses254Bytes) {
  std::string text;
  ASSERT_TRUE(BuildGroupText({"A", "#", "B"}, text));
  EXPECT_EQ(text, "00//A;#;B");
  ASSERT_TRUE(BuildGroupText({}, text));
  EXPECT_EQ(text, "00//");

  // "00//" + 200 + ";" + 49 = 254 bytes fit; one byte more (the separator counted) does not.
  const std::string first(200, 'x');
  ASSERT_TRUE(BuildGroupText({first, std::string(49, 'y')}, text));
  EXPECT_EQ(text.size(), 254u);
  EXPECT_FALSE(BuildGroupText({first, std::string(50, 'y')}, text));
  EXPECT_EQ(text, "00//" + first) << "the text keeps the names that fit";
  EXPECT_FALSE(BuildGroupText({std::string(251, 'z')}, text));
}

TEST(FormGroupFileTest, AGroupWrittenToAFileReadsBackWhole) {
  const std::string path = MakeScratchFolder() + "/Pack.invc";
  FormGroup group;
  group.members = {"A.invc", "#", "B.invc"};
  group.comment = "Invoice, then the delivery docket";
  group.version = "1.2";
  {
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    ASSERT_EQ(WriteFormGroup(*file, MakeFourCharCode("INVC"), group), noErr);
  }
  FormGroup read;
  ASSERT_TRUE(ReadFormGroupFile(path, read));
  EXPECT_EQ(read.members, group.members);
  EXPECT_EQ(read.comment, group.comment);
  EXPECT_EQ(read.version, group.version);
  EXPECT_TRUE(IsFormGroupFile(path));

  // The header as the layout reader sees it: no items, the page values, the group text.
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  EXPECT_EQ(file->GetShortResource(MakeFourCharCode("META"), 1, 0), 1);
  FormLayout layout;
  std::string error;
  ASSERT_TRUE(ReadFormLayout(*file, layout, false, error)) << error;
  EXPECT_EQ(layout.formWidth, 500);
  EXPECT_EQ(layout.formHeight, 700);
  EXPECT_EQ(layout.printOrder, 1);
  EXPECT_EQ(layout.copiesFunction, "00//A.invc;#;B.invc");
  ASSERT_EQ(layout.sections.size(), 1u);
  EXPECT_TRUE(layout.sections[0].empty());

  // Members that do not fit are refused before anything is written.
  const std::string tooLong = MakeScratchFolder() + "/Long.invc";
  FormGroup big;
  big.members.assign(30, std::string(10, 'm'));
  Owned<CXDataFile> longFile(new CXDataFile(tooLong.c_str()));
  EXPECT_EQ(WriteFormGroup(*longFile, MakeFourCharCode("INVC"), big), kFormGroupTooLong);
  EXPECT_FALSE(std::filesystem::exists(tooLong));
}

TEST(FormGroupFileTest, LayoutsAndDamagedFilesAreNoGroups) {
  StBlobList map;
  FormGroup group;
  std::string error;

  // A plain layout: read, but no group, and no error.
  FormLayout layout = form_test::SampleLayout();
  WriteFormLayoutMap(map.list, layout);
  EXPECT_FALSE(ReadFormGroupMap(map.list, group, error));
  EXPECT_TRUE(error.empty()) << error;

  // A group's map with a version word too new, or without its header.
  FormGroup written;
  written.members = {"A"};
  ASSERT_TRUE(WriteFormGroupMap(map.list, written));
  ASSERT_TRUE(ReadFormGroupMap(map.list, group, error));
  NewResource(&map.list, MakeFourCharCode("VERS"), 0)->PutShort(5);
  EXPECT_FALSE(ReadFormGroupMap(map.list, group, error));
  EXPECT_NE(error.find("Wrong file version"), std::string::npos);
  EXPECT_TRUE(group.members.empty());
  ASSERT_TRUE(WriteFormGroupMap(map.list, written));
  map.list.RemoveAllOfType(MakeFourCharCode("FHDR"));
  error.clear();
  EXPECT_FALSE(ReadFormGroupMap(map.list, group, error));
  EXPECT_FALSE(error.empty());

  // A header cut short within its text reads as no group.
  ASSERT_TRUE(WriteFormGroupMap(map.list, written));
  SetHandleSize(map.list.FindResource(MakeFourCharCode("FHDR"), 0)->data, 16);
  error.clear();
  EXPECT_FALSE(ReadFormGroupMap(map.list, group, error));

  // A file that is not there, or not a resource file.
  const std::string folder = MakeScratchFolder();
  EXPECT_FALSE(IsFormGroupFile(folder + "/Missing.invc"));
  { std::ofstream(folder + "/Text.invc") << "00//A;B"; }
  EXPECT_FALSE(IsFormGroupFile(folder + "/Text.invc"));
}

}  // namespace
