// Journeys of printing to a print queue: a CUPS scheduler of the journey's own with one
// queue, the default, whose jobs land in a file. A sales invoice printed from the
// Transactions list to the printer goes to that queue as one job, a PDF of the invoice.
//
// journey: button "Print Transaction Forms" "Print"
#include "journeys/journey.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "output/pdf_test_util.h"
#include "platform/testing/private_cups.h"

namespace fs = std::filesystem;

namespace {

constexpr char kList[] = "Transactions for Duvi Widgets Zint";
constexpr char kQueue[] = "BrantovaleJourney";

// One scheduler for the whole test program, which every journey of this process prints
// through. It stops when the program ends.
CPrivateCups& Scheduler() {
  static CPrivateCups cups;
  static const bool started = [] {
    if (!cups.Start(kQueue)) return false;
    // The queue is the scheduler's default.
    RunOracle({"/usr/sbin/lpadmin", "-h", cups.socket, "-d", kQueue});
    return true;
  }();
  (void)started;
  return cups;
}

}  // namespace

class PrintQueueJourney : public CJourney {
 protected:
  void SetUp() override {
    CJourney::SetUp();
    if (Scheduler().socket.empty() || !Scheduler().missing.empty()) GTEST_SKIP() << Scheduler().missing;
    // The program reaches it as a user's CUPS_SERVER names it.
    SetEnvironment("CUPS_SERVER", Scheduler().socket);
    std::error_code ignored;
    fs::remove(Scheduler().output, ignored);  // the job of an earlier journey of this process
  }
};

TEST_F(PrintQueueJourney, AnInvoicePrintedToThePrinterIsAJobOfTheDefaultQueue) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList));
  Click("Sales Invoices", kList);
  Click("2,875.00", kList);  // the first sales invoice, to Alpine
  ASSERT_NO_FATAL_FAILURE(Choose({"Command", "Print Sales Invoice..."}));
  ASSERT_TRUE(WaitForWindow("Print Sales Invoices")) << Screen();
  Click("Preview", "Print Sales Invoices");
  Click("Printer");
  Click("Print", "Print Sales Invoices");
  ASSERT_TRUE(WaitUntilGone("Print Sales Invoices")) << Screen();
  const std::string job = Scheduler().Output();
  ASSERT_EQ(job.rfind("%PDF-", 0), 0u) << job.size() << " bytes\n" << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::string pdf = Home() + "/job.pdf";
  std::ofstream(pdf, std::ios::binary) << job;
  const std::string text = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  EXPECT_NE(text.find("Alpine"), std::string::npos) << text;
  EXPECT_NE(text.find("2,875.00"), std::string::npos) << text;
  ExpectSoundBooks();
}
