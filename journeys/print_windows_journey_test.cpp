// Journeys of the print windows of printed forms: Print Statements sends the debtors'
// statements to a PDF file in the Documents folder; Test Form prints a layout of the forms
// folders over the document's records to the printer, where no print server runs the
// program's own PDF printer, whose pages go where the save dialog says.
//
// journey: command 2017 "&Print &Statements..."
// journey: button "Print Statements" "Print"
// journey: command 12610 "&Test Form..."
// journey: button "Test Form..." "Print"
#include "journeys/journey.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "output/pdf_test_util.h"

namespace fs = std::filesystem;

class PrintWindowsJourney : public CJourney {
 protected:
  void SetUp() override {
    CJourney::SetUp();
    fs::create_directories(Documents());
    // No print server: the program's own PDF printer is the printer.
    setenv("CUPS_SERVER", (Home() + "/no-print-server.sock").c_str(), 1);
  }
  std::string Documents() const { return Home() + "/Documents"; }
  static std::string Text(const std::string& pdf) { return RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or(""); }
};

TEST_F(PrintWindowsJourney, StatementsGoToAPdfInTheDocumentsFolder) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Choose({"Command", "Print Statements..."}));
  ASSERT_TRUE(WaitForWindow("Print Statements")) << Screen();
  Click("Preview", "Print Statements");
  Click("PDF File");
  Click("Print", "Print Statements");
  ASSERT_TRUE(WaitUntilGone("Print Statements")) << Screen();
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
