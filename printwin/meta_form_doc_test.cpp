// The Form Group window on the headless host over the sample: File > New > Custom Form with
// Multi-Page Form Group checked opens an untitled group offering the layouts of the chosen
// type; layouts and a pause are added (a double click adds once), moved and removed, the
// group is saved in the custom forms folder and File > Open shows it again; a name that
// would make the group text too long is refused; a standard group offers a copy before
// anything is written; closing a modified group asks to save it; an unreadable group file
// opens no window.
#include "printwin/meta_form_doc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/command_dispatch.h"
#include "app/document_commands.h"
#include "dialogs/new_form_type.h"
#include "forms/form_print_test_util.h"
#include "dialogs/string_list_panes.h"
#include "platform/ui_port.h"
#include "dialogs/report_folder_test_fixture.h"
#include "storage/plugin_folders.h"
#include "storage/x_data_file.h"
#include "ui/framework/control.h"

namespace {

constexpr std::int32_t kCloseWindow = 4;  // File > Close Window
constexpr std::int32_t kNewCustomForm = 12609;
using Names = std::vector<std::string>;

class MetaFormDocTest : public ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    if (HasFatalFailure()) return;
    forms = PlugInFolderSpec(PlugInFolder::CustomForms).GetPathString();
    ASSERT_FALSE(forms.empty());
    for (const char* name : {"Alpha.invc", "Beta.invc"}) WriteLayout(forms + "/" + name, "INVC");
    WriteLayout(forms + "/Gamma.stmt", "STMT");
  }
  // The forms folders outlive a test: what it wrote goes, so the next test's list is its own.
  void TearDown() override {
    std::error_code ignored;
    if (!forms.empty())
      for (const auto& entry : std::filesystem::directory_iterator(forms, ignored)) std::filesystem::remove(entry, ignored);
    std::filesystem::remove(StandardGroupPath(), ignored);
    ReportFolderTest::TearDown();
  }
  static std::string StandardGroupPath() {
    return PlugInFolderSpec(PlugInFolder::StandardForms).GetPathString() + "/Standard Pack.invc";
  }
  static void WriteLayout(const std::string& path, const char (&type)[5]) {
    FormLayout layout = form_test::Layout(type);
    form_test::WriteLayoutFile(path, layout);
  }
  static CMetaFormDoc* FrontGroup() {
    for (CBureaucrat* b = gGopher; b; b = b->supervisor)
      if (auto* group = dynamic_cast<CMetaFormDoc*>(b)) return group;
    return nullptr;
  }
  static std::int32_t RowOf(const CTextRowsPane& pane, const std::string& text) {
    for (std::size_t i = 0; i < pane.rows.size(); ++i)
      if (pane.rows[i] == text) return std::int32_t(i);
    return -1;
  }
  static Names Members(CMetaFormDoc& group) {
    EXPECT_EQ(group.Group().members, group.Members()->rows) << "the member list shows the members";
    return group.Group().members;
  }
  static void Copy(CMetaFormDoc& group, const std::string& form) {
    const std::int32_t row = RowOf(*group.Forms(), form);
    ASSERT_GE(row, 0) << form << " is offered";
    group.HighlightRow(CMetaFormDoc::L_FORMS, row);
    EXPECT_TRUE(group.GetPane(CMetaFormDoc::B_COPY)->active);
    group.DoCommand(std::int32_t(kItemHitBit | CMetaFormDoc::B_COPY));
  }
  // A Form Group file written as the window writes it.
  static void WriteGroup(const std::string& path, const Names& members) {
    FormGroup group;
    group.members = members;
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    ASSERT_EQ(WriteFormGroup(*file, MakeFourCharCode("INVC"), group), noErr);
  }

  std::string forms;
};

TEST_F(MetaFormDocTest, ANewGroupIsBuiltSavedAndReopened) {
  // File > New > Custom Form..., Invoice/Receipt with Multi-Page Form Group.
  ASSERT_TRUE(RunAnswering<CForm>(
      [](CForm& form) {
        dynamic_cast<CControl*>(form.GetPane(4))->Hit(true);
        dynamic_cast<CControl*>(form.GetPane(9))->Hit(true);
      },
      VK_RETURN, [] { return DispatchAppCommand(kNewCustomForm).ran; }));
  CMetaFormDoc* group = FrontGroup();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(CWindow::GetTitle(group->window), "Untitled Form Group");
  EXPECT_EQ(group->FormType(), MakeFourCharCode("INVC"));
  EXPECT_GE(RowOf(*group->Forms(), "Alpha.invc"), 0);
  EXPECT_EQ(RowOf(*group->Forms(), "Gamma.stmt"), -1) << "only layouts of the group's type";
  for (auto item : {CMetaFormDoc::B_COPY, CMetaFormDoc::B_CLEAR, CMetaFormDoc::B_OPEN, CMetaFormDoc::B_OPENCR})
    EXPECT_FALSE(group->GetPane(item)->active) << item;

  ASSERT_NO_FATAL_FAILURE(Copy(*group, "Alpha.invc"));
  group->DoCommand(std::int32_t(kItemHitBit | CMetaFormDoc::B_PAUSE));
  group->HighlightRow(CMetaFormDoc::L_FORMS, RowOf(*group->Forms(), "Beta.invc"));
  group->Forms()->DoubleClick(RowOf(*group->Forms(), "Beta.invc"));
  EXPECT_EQ(Members(*group), (Names{"Alpha.invc", "#", "Beta.invc"})) << "a double click adds once";
  EXPECT_EQ(group->Members()->selection.First(), 2) << "the new member is highlighted";
  EXPECT_TRUE(group->GetPane(CMetaFormDoc::B_CLEAR)->active);
  EXPECT_TRUE(group->modified);

  // Beta dragged to the top, the pause removed.
  group->MoveMember(3, 1);
  EXPECT_EQ(Members(*group), (Names{"Beta.invc", "Alpha.invc", "#"}));
  group->HighlightRow(CMetaFormDoc::L_ORDER, 2);
  group->DoCommand(std::int32_t(kItemHitBit | CMetaFormDoc::B_CLEAR));
  EXPECT_EQ(Members(*group), (Names{"Beta.invc", "Alpha.invc"}));
  EXPECT_FALSE(group->GetPane(CMetaFormDoc::B_CLEAR)->active) << "nothing highlighted after removing";
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "form_group_window", "printwin");

  const std::string path = forms + "/Pack.invc";
  ASSERT_TRUE(group->SaveTo(path));
  EXPECT_FALSE(group->modified);
  EXPECT_EQ(CWindow::GetTitle(group->window), "Pack");
  group->DoCommand(kCloseWindow);
  EXPECT_EQ(FrontGroup(), nullptr) << "a saved group closes without a question";

  // File > Open shows the group in its window, not as a layout.
  ASSERT_TRUE(OpenDocumentCommand(path));
  CMetaFormDoc* again = FrontGroup();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Path(), path);
  EXPECT_EQ(Members(*again), (Names{"Beta.invc", "Alpha.invc"}));
  EXPECT_FALSE(again->modified);
  EXPECT_EQ(CWindow::GetTitle(again->window), "Pack");
  EXPECT_GE(RowOf(*again->Forms(), "Pack.invc"), 0) << "a group is offered among its type's forms";
}

TEST_F(MetaFormDocTest, ANameThatWouldPassTheTextLimitIsRefused) {
  CMetaFormDoc* group = OpenFormGroupWindow(MakeFourCharCode("INVC"), "");
  ASSERT_NE(group, nullptr);
  // "00//" + 240 bytes = 244; ";" and ten bytes make 255, one too many; nine fit.
  ASSERT_TRUE(group->AddMember(std::string(240, 'a')));
  EXPECT_FALSE(group->AddMember(std::string(10, 'b')));
  EXPECT_EQ(Members(*group), Names{std::string(240, 'a')});
  EXPECT_TRUE(group->AddMember(std::string(9, 'c')));
  group->closeDecided = true;
  group->Close(false);
}

TEST_F(MetaFormDocTest, ClosingAModifiedGroupAsksToSaveIt) {
  CMetaFormDoc* group = OpenFormGroupWindow(MakeFourCharCode("INVC"), "");
  ASSERT_NE(group, nullptr);
  ASSERT_NO_FATAL_FAILURE(Copy(*group, "Alpha.invc"));
  TheHeadlessUIPort().QueueAnswer(2);  // Cancel
  group->DoCommand(kCloseWindow);
  ASSERT_EQ(FrontGroup(), group);
  TheHeadlessUIPort().QueueAnswer(3);  // Don't Save
  group->DoCommand(kCloseWindow);
  EXPECT_EQ(FrontGroup(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(forms + "/Untitled Form Group.invc"));
}

TEST_F(MetaFormDocTest, AStandardGroupOffersACopyBeforeAnythingIsWritten) {
  const std::string standard = PlugInFolderSpec(PlugInFolder::StandardForms).GetPathString();
  ASSERT_FALSE(standard.empty());
  std::filesystem::create_directories(standard);
  const std::string path = StandardGroupPath();
  ASSERT_NO_FATAL_FAILURE(WriteGroup(path, {"Alpha.invc"}));
  const auto before = std::filesystem::last_write_time(path);
  CMetaFormDoc* group = OpenFormGroupWindow(0, path);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->FormType(), MakeFourCharCode("INVC")) << "the type of the file";
  ASSERT_TRUE(group->AddMember("Beta.invc"));
  const std::size_t alerts = TheHeadlessUIPort().Alerts().size();
  TheHeadlessUIPort().QueueAnswer(1);  // Save Copy: the Save dialog, which a headless run cancels
  EXPECT_FALSE(group->Save());
  ASSERT_GT(TheHeadlessUIPort().Alerts().size(), alerts);
  EXPECT_NE(TheHeadlessUIPort().Alerts()[alerts].message.find("custom plug-ins"), std::string::npos);
  EXPECT_EQ(std::filesystem::last_write_time(path), before) << "nothing written";
  TheHeadlessUIPort().QueueAnswer(2);  // Save Here
  EXPECT_TRUE(group->Save());
  FormGroup read;
  ASSERT_TRUE(ReadFormGroupFile(path, read));
  EXPECT_EQ(read.members, (Names{"Alpha.invc", "Beta.invc"}));
  group->Close(false);
}

TEST_F(MetaFormDocTest, AnUnreadableOrTooNewGroupOpensNoWindow) {
  const std::string damaged = forms + "/Damaged.invc";
  { std::ofstream(damaged) << "not a resource file at all"; }
  EXPECT_EQ(OpenFormGroupWindow(MakeFourCharCode("INVC"), damaged), nullptr);
  const std::string newer = forms + "/Newer.invc";
  ASSERT_NO_FATAL_FAILURE(WriteGroup(newer, {"Alpha.invc"}));
  {
    Owned<CXDataFile> file(new CXDataFile(newer.c_str()));
    file->PutShortResource(MakeFourCharCode("VERS"), 0, 5);
    ASSERT_EQ(file->WriteResourceMap(MakeFourCharCode("INVC")), noErr);
  }
  EXPECT_EQ(OpenFormGroupWindow(MakeFourCharCode("INVC"), newer), nullptr);
  EXPECT_EQ(FrontGroup(), nullptr);
}

}  // namespace
