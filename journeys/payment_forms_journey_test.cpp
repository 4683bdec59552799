// Journeys of a creditor payment run's printed forms: in the run's Payment Run window, Print
// One prints the payments on a remittance layout of the forms folders; on the "Cheque"
// layout, printed on cheque stationery, the program first asks for the stationery, naming
// the run's first and last cheque numbers. Where no print server runs, the printer is the
// program's own PDF printer, whose pages go where the save dialog says.
//
// journey: command 2013 "Batch &Creditor Payments..."
// journey: button "Payment Run" "Print One"
#include "journeys/journey.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "output/pdf_test_util.h"

namespace fs = std::filesystem;

namespace {

constexpr char kRun[] = "Payment Run";

}  // namespace

class PaymentFormsJourney : public CJourney {
 protected:
  void SetUp() override {
    CJourney::SetUp();
    WithoutPrintServer();
    fs::create_directories(Home() + "/Documents");
  }
  // Ctrl+Y, the first two invoices paid in full, the cheque run numbered from 000101: the
  // Payment Run window of the run's two cheques.
  void OpenPaymentRun() {
    Keys("ctrl+y");
    PayTwoInvoicesUpToThePaymentRun("000101");
  }
  // Print One of the layout (the form popup showing shown) to the printer.
  void PrintOne(const std::string& shown, const std::string& layout) {
    Click(shown, kRun);
    Click(layout);
    if (ShowsText("Preview", kRun)) {
      Click("Preview", kRun);
      Click("Printer");
    }
    Click("Print One", kRun);
  }
  // The PDF printer's pages saved at pdf, and the user told where.
  void SavePdf(const std::string& pdf) {
    ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
    AnswerFileDialog("Please name the PDF file", pdf);
    ASSERT_TRUE(ShowsText("The PDF has been saved.")) << Screen();
    Answer("OK");
  }
  std::string Text(const std::string& pdf) const {
    return RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  }
};

TEST_F(PaymentFormsJourney, RemittanceAndChequeOfAPaymentRunPrint) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenPaymentRun());
  // The remittance advices: one page a payment, each with the invoice it pays.
  const std::string remittances = Home() + "/Documents/Remittances.pdf";
  ASSERT_NO_FATAL_FAILURE(PrintOne("Plain Remittance", "Cheque Remittance"));
  ASSERT_NO_FATAL_FAILURE(SavePdf(remittances));
  // The cheques: the stationery is asked for first, by the run's cheque numbers.
  const std::string cheques = Home() + "/Documents/Cheques.pdf";
  ASSERT_NO_FATAL_FAILURE(PrintOne("Cheque Remittance", "Cheque"));
  ASSERT_TRUE(ShowsText("Please ensure that cheque stationery is loaded in your printer.")) << Screen();
  EXPECT_TRUE(ShowsText("Cheque numbers 000101 through to 000102.")) << Screen();
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(SavePdf(cheques));
  Click("Finish", kRun);
  ASSERT_TRUE(ShowsText("Create and post payments?")) << Screen();
  Answer("Create and Post");
  ASSERT_TRUE(WaitUntilGone(kRun)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());

  EXPECT_EQ(PdfPages(remittances), 2);
  const std::string advised = Text(remittances);
  for (const char* shown : {"Remittance Advice", "Payment 000101", "Kiwi Metalworks Ltd", "KM012", "6,152.50",
                            "Payment 000102", "City Power", "CP012", "248.40"})
    EXPECT_NE(advised.find(shown), std::string::npos) << shown << " in\n" << advised;
  EXPECT_EQ(PdfPages(cheques), 2);
  const std::string paid = Text(cheques);
  for (const char* shown : {"Cheque 000101", "Kiwi Metalworks Ltd", "6,152.50", "Cheque 000102", "City Power", "248.40"})
    EXPECT_NE(paid.find(shown), std::string::npos) << shown << " in\n" << paid;
  // The run's payments were posted under the numbers printed.
  EXPECT_EQ(Shell({"=Find(\"Transaction.NameCode\", \"OurRef = `000101`\")",
                   "=Find(\"Transaction.NameCode\", \"OurRef = `000102`\")"}),
            (std::vector<std::string>{"KIWIMET", "POWERCO"}));
  ExpectSoundBooks();
}
