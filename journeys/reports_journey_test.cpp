// Journeys of the Reports menu: a report to PDF is asked where (the save dialog in the
// Documents folder), prints without its zero accounts in its 10-point font; the GST return
// to PDF likewise; a report by e-mail is addressed in the Mail Attachment window.
//
// journey: button "Settings for “^0”" "Print One"
#include "journeys/journey.h"

#include <filesystem>
#include <string>

#include <cups/cups.h>

#include "output/pdf_test_util.h"
#include "platform/testing/run_tool.h"

namespace fs = std::filesystem;

class ReportsJourney : public CJourney {
 protected:
  void SetUp() override {
    CJourney::SetUp();
    fs::create_directories(Documents());
  }
  std::string Documents() const { return Home() + "/Documents"; }
  // Reports > report: its settings window (of that title) sends it to output with button.
  void RunTo(const std::string& report, const std::string& settings, const std::string& output,
             const std::string& button) {
    ASSERT_NO_FATAL_FAILURE(Choose({"Reports", report}));
    ASSERT_TRUE(WaitForWindow(settings));
    Click("Preview", settings);
    Click(output);
    Click(button, settings);
  }
};

TEST_F(ReportsJourney, ATrialBalanceToPdfIsSavedWhereAskedWithoutItsZeroAccounts) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(RunTo("Trial Balance", "Settings for \"Trial Balance\"", "PDF File", "Print One"));
  ASSERT_TRUE(WaitForWindow("Please name the PDF file"));
  EXPECT_TRUE(ShowsText(Documents(), "Please name the PDF file")) << Screen();
  EXPECT_TRUE(ShowsText("Trial Balance.pdf", "Please name the PDF file")) << Screen();
  const std::string pdf = Documents() + "/Trial Balance.pdf";
  AnswerFileDialog("Please name the PDF file", pdf);
  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_TRUE(fs::exists(pdf)) << Screen();
  const std::string text = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  EXPECT_NE(text.find("Widget Sales"), std::string::npos) << text;
  EXPECT_EQ(text.find("Computer Equipment"), std::string::npos) << "a zero account printed\n" << text;
  const double height = FirstPdfWordHeight(pdf);
  EXPECT_GT(height, 10.0);
  EXPECT_LT(height, 12.5) << "the report's 10-point font";
  ExpectSoundBooks();
}

TEST_F(ReportsJourney, TheGSTReturnToPdfIsSavedWhereAsked) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Choose({"Reports", "GST Return"}));
  ASSERT_TRUE(WaitForWindow("Settings for “GST Return”"));
  EXPECT_TRUE(ShowsText("Prepare GST Report for 2 month period ending 01/31/25."));
  Keys("Escape");
  ASSERT_NO_FATAL_FAILURE(RunTo("GST Return", "Settings for “GST Return”", "PDF", "Print"));
  ASSERT_TRUE(WaitForWindow("Please name the PDF file"));
  EXPECT_TRUE(ShowsText(Documents(), "Please name the PDF file")) << Screen();
  const std::string pdf = Documents() + "/GST Return.pdf";
  AnswerFileDialog("Please name the PDF file", pdf);
  ASSERT_TRUE(WaitForWindow("Finalise GST"));
  Click("Don’t Finalise", "Finalise GST", 1);
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::string text = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  EXPECT_NE(text.find("2 month period ending 01/31/25"), std::string::npos) << text;
  EXPECT_NE(text.find("Transactions in Currency NZD"), std::string::npos) << text;
  ExpectSoundBooks();
}

TEST_F(ReportsJourney, AReportByEmailIsAddressedInTheMailWindow) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(RunTo("Profit and Loss", "Settings for \"Profit and Loss\"", "Email", "Print One"));
  // The report's PDF waits for its address in the program's mail window, which says how the
  // mail leaves (here: not yet set up) and offers the names' addresses.
  ASSERT_TRUE(WaitForWindow("Mail Attachment")) << Screen();
  EXPECT_TRUE(ShowsText("Send To:", "Mail Attachment"));
  EXPECT_TRUE(ShowsText("Meera Patel <meera@alpinehardware.ex…", "Mail Attachment"));
  EXPECT_TRUE(ShowsText("E-mail is not set up: turn on sending through an SMTP server (useSmtp) in the preferences.",
                        "Mail Attachment"));
  Click("Cancel", "Mail Attachment");
  ASSERT_TRUE(WaitUntilGone("Mail Attachment"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// Printing where no print server runs: the only printer is the program's own PDF printer,
// whose pages go where the save dialog says, and the user is told where.
TEST_F(ReportsJourney, WithoutAPrintServerAPrintedReportIsKeptAsAPdf) {
  const std::string socket = Home() + "/no-print-server.sock";  // nothing listens there
  cupsSetServer(socket.c_str());
  struct StServer {
    ~StServer() { cupsSetServer(nullptr); }
  } restore;
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(RunTo("Trial Balance", "Settings for \"Trial Balance\"", "Printer", "Print One"));
  ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
  const std::string pdf = Documents() + "/Printed Trial Balance.pdf";
  AnswerFileDialog("Please name the PDF file", pdf);
  EXPECT_TRUE(ShowsText("The PDF has been saved.")) << Screen();
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::string text = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  EXPECT_NE(text.find("Widget Sales"), std::string::npos) << text;
  ExpectSoundBooks();
}

// A printed report's footer names the company (not the program) before the page, after the
// date it was printed.
TEST_F(ReportsJourney, AReportsFooterNamesTheCompany) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(RunTo("Trial Balance", "Settings for \"Trial Balance\"", "PDF File", "Print One"));
  ASSERT_TRUE(WaitForWindow("Please name the PDF file"));
  const std::string pdf = Documents() + "/Footer Trial Balance.pdf";
  AnswerFileDialog("Please name the PDF file", pdf);
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::string text = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  const std::size_t footer = text.find("Printed: ");
  ASSERT_NE(footer, std::string::npos) << text;
  const std::string line = text.substr(footer, text.find('\n', footer) - footer);
  EXPECT_NE(line.find("Duvi Widgets Ltd - Page 1"), std::string::npos) << line;
  EXPECT_EQ(line.find("Brantovale"), std::string::npos) << line;
  ExpectSoundBooks();
}
