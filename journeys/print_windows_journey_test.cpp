// Journeys of the print windows of printed forms: Print Statements sends the debtors'
// statements to a PDF file in the Documents folder; Test Form prints a layout of the forms
// folders over the document's records to the printer, where no print server runs the
// program's own PDF printer, whose pages go where the save dialog says; a form without
// records chosen from the Reports menu (the standard Fax Cover Sheet) prints from the Print
// Form window, which shows the value of its description's expression; a Form Group of such
// forms prints each member to a PDF of its own, and its Edit button opens the group.
//
// journey: command 2017 "&Print &Statements..."
// journey: button "Print Statements" "Print"
// journey: command 12610 "&Test Form..."
// journey: button "Test Form..." "Print"
// journey: button "Print Form..." "Print"
#include "journeys/journey.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "forms/form_group_file.h"
#include "output/pdf_test_util.h"
#include "storage/x_data_file.h"

namespace fs = std::filesystem;

class PrintWindowsJourney : public CPrintingJourney {
 protected:
  static std::string Text(const std::string& pdf) { return PdfText(pdf); }
};

TEST_F(PrintWindowsJourney, StatementsGoToAPdfInTheDocumentsFolder) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(PrintStatementsToPdf());
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::string pdf = Documents() + "/Statements.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  // A statement for each debtor, one a page at least.
  EXPECT_GE(PdfPages(pdf), 5);
  const std::string text = Text(pdf);
  for (const char* debtor : {"Alpine", "Bayside", "Corner", "Delta", "Edge"})
    EXPECT_NE(text.find(debtor), std::string::npos) << debtor << " in\n" << text;
  ExpectSoundBooks();
}

TEST_F(PrintWindowsJourney, TestFormPrintsALayoutToThePrinter) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Choose({"Reports", "Test Form..."}));
  ASSERT_TRUE(WaitForWindow("Test Form...")) << Screen();
  Click("Asset Labels.asst", "Test Form...", 1);
  Click("Invoice.invc");
  Click("Preview", "Test Form...");
  Click("Printer");
  Click("Print", "Test Form...");
  ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
  EXPECT_TRUE(ShowsText("Invoice.pdf", "Please name the PDF file")) << Screen();
  const std::string pdf = Documents() + "/Test invoice.pdf";
  AnswerFileDialog("Please name the PDF file", pdf);
  ASSERT_TRUE(ShowsText("The PDF has been saved.")) << Screen();
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::string text = Text(pdf);
  EXPECT_NE(text.find("Invoice"), std::string::npos) << text;
  EXPECT_NE(text.find("Duvi Widgets Ltd"), std::string::npos) << text;
  ExpectSoundBooks();
}

TEST_F(PrintWindowsJourney, AFormWithoutRecordsPrintsFromTheReportsMenu) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Choose({"Reports", "Fax Cover Sheet"}));
  ASSERT_TRUE(WaitForWindow("Print Form...")) << Screen();
  // The description is an expression: its value shows, with the company's name.
  EXPECT_TRUE(ShowsText("A fax cover sheet from Duvi Widgets Ltd", "Print Form...", true)) << Joined("Print Form...");
  EXPECT_FALSE(ShowsText("Company_Name", "Print Form...", true)) << Joined("Print Form...");
  Click("Preview", "Print Form...");
  Click("PDF File");
  Click("Print", "Print Form...");
  ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
  EXPECT_TRUE(ShowsText("Fax Cover Sheet.pdf", "Please name the PDF file")) << Screen();
  const std::string pdf = Documents() + "/Fax.pdf";
  AnswerFileDialog("Please name the PDF file", pdf);
  ASSERT_TRUE(ShowsText("The PDF has been saved.")) << Screen();
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(PdfPages(pdf), 1);
  const std::string text = Text(pdf);
  for (const char* shown : {"Duvi Widgets Ltd", "Fax", "To:", "Pages:"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
  ExpectSoundBooks();
}

TEST_F(PrintWindowsJourney, AFormGroupWithoutRecordsPrintsEachMemberAndOpensForEditing) {
  // A group of the custom Reports folder: the standard Fax Cover Sheet twice.
  const std::string reports = DataFolder() + "/Brantovale Custom Plug-Ins/Reports";
  fs::create_directories(reports);
  FormGroup group;
  group.members = {"Fax Cover Sheet.rept", "Fax Cover Sheet.rept"};
  group.comment = "Two cover sheets";
  Owned<CXDataFile> file(new CXDataFile((reports + "/Cover Pack.rept").c_str()));
  ASSERT_EQ(WriteFormGroup(*file, MakeFourCharCode("REPT"), group), noErr);
  file.reset();

  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Choose({"Reports", "Cover Pack"}));
  ASSERT_TRUE(WaitForWindow("Print Form...")) << Screen();
  EXPECT_TRUE(ShowsText("Two cover sheets", "Print Form...", true)) << Joined("Print Form...");
  EXPECT_TRUE(ShowsText("Edit", "Print Form...")) << "a group has no page of its own: " << Joined("Print Form...");
  Click("Preview", "Print Form...");
  Click("PDF File");
  Click("Print", "Print Form...");
  ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
  AnswerFileDialog("Please name the PDF file", Documents() + "/Pack.pdf");
  ASSERT_TRUE(ShowsText("The PDF has been saved.")) << Screen();
  Answer("OK");

  ASSERT_NO_FATAL_FAILURE(Choose({"Reports", "Cover Pack"}));
  ASSERT_TRUE(WaitForWindow("Print Form...")) << Screen();
  Click("Edit", "Print Form...");
  ASSERT_TRUE(WaitUntilGone("Print Form...")) << Screen();
  Wait(500);
  bool opened = false;
  for (const std::string& title : Titles()) opened = opened || title.find("Cover Pack") != std::string::npos;
  EXPECT_TRUE(opened) << "the group opens for editing: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  for (const char* member : {"/Pack.pdf", "/Pack-2.pdf"}) {
    EXPECT_EQ(PdfPages(Documents() + member), 1) << member;
    EXPECT_NE(Text(Documents() + member).find("Duvi Widgets Ltd"), std::string::npos) << member;
  }
  ExpectSoundBooks();
}
