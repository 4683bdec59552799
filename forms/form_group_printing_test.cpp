// Printing a Form Group prints its members in turn, each into an output file of its own; a
// pause asks before going on and Stop ends the run; a missing member is named and left out;
// a member that is itself a group is refused rather than printed without end.
#include "forms/form_group_printing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "forms/form_group_file.h"
#include "forms/form_print_test_util.h"
#include "forms/form_printer.h"
#include "forms/layout_printing.h"
#include "platform/ui_port.h"
#include "script/builtins/book_document_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/temp_folder.h"
#include "storage/x_data_file.h"

namespace {

class FormGroupPrintingTest : public form_test::BookWithPlugInsTest {
 protected:
  void SetUp() override {
    form_test::BookWithPlugInsTest::SetUp();
    if (HasFatalFailure()) return;
    forms = PlugInFolderSpec(PlugInFolder::CustomForms).GetPathString();
    book_test::AddTransaction("INV1", 202, {{"1000", 10}});
    book_test::AddTransaction("INV2", 202, {{"1000", 20}});
  }
  // A layout of the custom forms folder that prints text on each record's page.
  void WriteMember(const std::string& name, const std::string& text) {
    FormLayout layout = form_test::Layout("INVC");
    layout.sections[0].push_back(form_test::Text(text));
    form_test::WriteLayoutFile(forms + "/" + name, layout);
  }
  std::string WriteGroup(const std::string& name, const std::vector<std::string>& members) {
    FormGroup group;
    group.members = members;
    const std::string path = forms + "/" + name;
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    EXPECT_EQ(WriteFormGroup(*file, MakeFourCharCode("INVC"), group), noErr);
    return path;
  }
  // Prints the group file into spool files beside output; PrintLayoutFile's answer.
  bool Print(const std::string& path, std::string& error) {
    Owned<CSelection> transactions(NewSelection(kTransactionTable));
    transactions->SelectAll();
    Owned<CFormPrinter> printer(MakeFormPrinter(MakeFourCharCode("INVC")));
    printer->Init();
    form_test::TitleRecorder device;
    device.callerGeometry = true;
    device.paper = device.printable = Rect{0, 0, 595, 842};
    device.outputFile = output;
    const bool printed = PrintLayoutFile(*printer, path, transactions.get(), nullptr, kFormOutputSpool, false, &device,
                                         error);
    EXPECT_EQ(device.outputFile, output) << "the caller's file is given back";
    return printed;
  }
  // The number of spooled pages of the file that hold text.
  static int PagesWith(const std::string& file, const std::string& text) {
    int n = 0;
    for (const std::string& page : form_test::TakeSpoolPages(file)) n += page.find(text) != std::string::npos;
    return n;
  }
  static bool AlertSaid(const std::string& text) {
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts())
      if ((alert.message + " " + alert.detail).find(text) != std::string::npos) return true;
    return false;
  }

  std::string forms;
  const std::string stem = PrivateTempFolder() + "group-" + RandomNameSuffix();
  const std::string output = stem + ".xml";
};

TEST_F(FormGroupPrintingTest, MembersPrintInTurnPastPausesAndMissingForms) {
  WriteMember("A.invc", "Page A");
  WriteMember("B.invc", "Page B");
  const std::string group = WriteGroup("Pack.invc", {"A.invc", "#", "Missing.invc", "B.invc"});
  std::string error;
  ASSERT_TRUE(Print(group, error)) << error;
  EXPECT_EQ(PagesWith(output, "Page A"), 2);
  EXPECT_EQ(PagesWith(stem + "-2.xml", "Page B"), 2) << "the second member's pages replace none of the first's";
  EXPECT_TRUE(AlertSaid("Print Run Paused"));
  EXPECT_TRUE(AlertSaid("Missing.invc")) << "the pause names the next member, the missing one is named";
}

TEST_F(FormGroupPrintingTest, StopAtAPauseEndsTheRun) {
  WriteMember("A.invc", "Page A");
  WriteMember("B.invc", "Page B");
  const std::string group = WriteGroup("Pack.invc", {"A.invc", "#", "B.invc"});
  TheHeadlessUIPort().QueueAnswer(2);
  std::string error;
  EXPECT_FALSE(Print(group, error));
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_EQ(PagesWith(output, "Page A"), 2);
  EXPECT_FALSE(std::filesystem::exists(stem + "-2.xml"));
}

TEST_F(FormGroupPrintingTest, NestedGroupsAndEmptyGroupsPrintNothing) {
  WriteMember("A.invc", "Page A");
  WriteGroup("Inner.invc", {"A.invc"});
  const std::string outer = WriteGroup("Outer.invc", {"Inner.invc", "Missing.invc"});
  std::string error;
  EXPECT_FALSE(Print(outer, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
