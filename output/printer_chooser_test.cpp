#include "output/printer_chooser.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/testing/private_cups.h"
#include "platform/ui_port.h"

namespace {

// Points CUPS at a scheduler for the test's length (null: nowhere that answers).
struct StServer {
  explicit StServer(const char* socket) { cupsSetServer(socket ? socket : "/nonexistent/brantovale-cups.sock"); }
  ~StServer() { cupsSetServer(nullptr); }
};

std::vector<std::string> Names(const PrinterList& list) {
  std::vector<std::string> names;
  for (const PrinterInfo& p : list.printers) names.push_back(p.name);
  return names;
}

std::size_t AlertsSoFar() { return TheHeadlessUIPort().Alerts().size(); }

// No scheduler: only the PDF printer is offered and is the default; a record naming a
// queue takes the PDF printer and the user is told why, once.
TEST(PrinterChooserTest, WithoutASchedulerOnlyThePdfPrinterIsOffered) {
  StServer nowhere(nullptr);
  const PrinterList list = CurrentPrinters();
  EXPECT_FALSE(list.scheduler);
  EXPECT_EQ(Names(list), std::vector<std::string>{kPDFPrinterName});
  EXPECT_EQ(list.defaultPrinter, kPDFPrinterName);

  const std::size_t before = AlertsSoFar();
  PrintRecord record{"Office Laser", "media=na_letter_8.5x11in", false};
  const PrinterCheckResult check = PreparePrinter(record);
  EXPECT_EQ(check.outcome, PrinterCheck::kNoScheduler);
  EXPECT_EQ(record.printerName, kPDFPrinterName);
  EXPECT_EQ(check.gone, "Office Laser");
  ASSERT_EQ(AlertsSoFar(), before + 1);
  EXPECT_NE(TheHeadlessUIPort().Alerts().back().detail.find("No print server (CUPS) is running"), std::string::npos);

  PrintRecord again{"Office Laser", "", false};
  EXPECT_EQ(PreparePrinter(again).outcome, PrinterCheck::kNoScheduler);
  EXPECT_EQ(AlertsSoFar(), before + 1) << "the missing scheduler is told once";

  PrintRecord pdf{kPDFPrinterName, "", false}, byDefault;
  EXPECT_EQ(PreparePrinter(pdf).outcome, PrinterCheck::kKept);
  EXPECT_EQ(PreparePrinter(byDefault).outcome, PrinterCheck::kKept);
  EXPECT_TRUE(byDefault.printerName.empty()) << "an empty name stays the default printer";
}

// The PDF printer's papers, chosen through the record and turned for landscape.
TEST(PrinterChooserTest, TheRecordsPaperAndOrientationGiveThePage) {
  StServer nowhere(nullptr);
  const std::vector<PrinterPaper> papers = PrinterPapers(kPDFPrinterName);
  ASSERT_FALSE(papers.empty());
  EXPECT_EQ(papers.front().label, "A4");
  struct Case {
    const char* media;
    bool landscape;
    Rect printable;
  };
  const Case cases[] = {
      {"", false, {0, 0, 595, 842}},
      {"na_letter_8.5x11in", false, {0, 0, 612, 792}},
      {"na_letter_8.5x11in", true, {0, 0, 792, 612}},
      {"no_such_paper", false, {0, 0, 595, 842}},
  };
  for (const Case& c : cases) {
    PrintRecord record{kPDFPrinterName, "", c.landscape};
    SetPrintRecordPaper(record, c.media);
    EXPECT_EQ(PrintRecordPaper(record), c.media);
    Rect paper, printable;
    EXPECT_TRUE(GetPrintRecordPageRects(record, paper, printable));
    EXPECT_EQ(printable, c.printable) << c.media << (c.landscape ? " landscape" : "");
    EXPECT_EQ(paper, c.printable) << "the PDF printer prints the whole sheet";
  }
  PrintRecord foreign{kPDFPrinterName, std::string("\x01\x02settings of another kind", 26), false};
  EXPECT_EQ(PrintRecordPaper(foreign), "") << "settings of another form mean the default paper";
}

// A scheduler of the test's own with two queues, one the default: both are listed after the
// PDF printer; a stored queue that is there stays, one that went takes the default with a
// notice told once; a queue gives its own default paper.
TEST(PrinterChooserTest, AGoneQueueFallsBackToTheDefaultWithANotice) {
  CPrivateCups cups;
  if (!cups.Start("Front_Desk")) GTEST_SKIP() << cups.missing;
  ASSERT_TRUE(cups.AddQueue("Accounts_Laser", true));
  StServer scheduler(cups.socket.c_str());

  const PrinterList list = CurrentPrinters();
  EXPECT_TRUE(list.scheduler);
  EXPECT_EQ(Names(list), (std::vector<std::string>{kPDFPrinterName, "Accounts_Laser", "Front_Desk"}));
  EXPECT_EQ(list.defaultPrinter, "Accounts_Laser");

  PrintRecord kept{"Front_Desk", "", false};
  EXPECT_EQ(PreparePrinter(kept).outcome, PrinterCheck::kKept);
  EXPECT_EQ(kept.printerName, "Front_Desk");

  ASSERT_TRUE(cups.RemoveQueue("Front_Desk"));
  const std::size_t before = AlertsSoFar();
  PrintRecord gone{"Front_Desk", "media=iso_a3_297x420mm", true};
  const PrinterCheckResult check = PreparePrinter(gone);
  EXPECT_EQ(check.outcome, PrinterCheck::kReplaced);
  EXPECT_EQ(gone.printerName, "Accounts_Laser");
  EXPECT_EQ(PrintRecordPaper(gone), "") << "the old printer's paper is not carried over";
  EXPECT_TRUE(gone.landscape);
  ASSERT_EQ(AlertsSoFar(), before + 1);
  EXPECT_NE(check.notice.find("\u201cFront_Desk\u201d is no longer set up"), std::string::npos) << check.notice;
  EXPECT_NE(check.notice.find("\u201cAccounts_Laser\u201d, the default printer"), std::string::npos) << check.notice;
  PrintRecord goneAgain{"Front_Desk", "", false};
  PreparePrinter(goneAgain);
  EXPECT_EQ(AlertsSoFar(), before + 1) << "each gone printer is told once";

  Rect paper, printable;
  EXPECT_TRUE(GetPrintRecordPageRects(PrintRecord{"Accounts_Laser", "", false}, paper, printable));
  EXPECT_GT(printable.right, 0);
  EXPECT_LE(paper.left, 0);
}

}  // namespace
