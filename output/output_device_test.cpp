// Output devices driven by a small form printer that prints numbered records: pages and
// cells of the grid, copies, skipped labels, job markers through the XML spooler and their
// replay into one PDF per job, a PDF through the printer device, and CUPS queues where a
// server runs.
#include "output/output_device.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "output/pdf_device.h"
#include "output/printers.h"
#include "output/spool_reader.h"
#include "output/pdf_test_util.h"
#include "platform/testing/private_cups.h"
#include "platform/testing/run_tool.h"
#include "storage/temp_folder.h"
#include "storage/text_file_prompts.h"
#include "foundation/app_flags.h"
#include "platform/ui_port.h"

namespace {

// Prints records 1..count, each as a framed box with "Record n" in it; every record is one
// job for recipient n@example.com when markJobs is set.
class NumberedRecords : public MFormPrinter {
 public:
  NumberedRecords(int count, std::int32_t width, std::int32_t height, int copies = 1)
      : mCount(count), mCopies(copies) {
    formWidth = width;
    formHeight = height;
  }
  bool MoreToPrint() override { return needsFirstRecord ? mCount > 0 : mRecord <= mCount; }
  void NextRecord() override { ++mRecord; }
  void StartRecord() override {
    copiesLeft = std::int16_t(mCopies);
    if (markJobs && mRecord <= mCount) {
      mailtoText = "mailto:" + std::to_string(mRecord) + "@example.com";
      jobText = "job:Record " + std::to_string(mRecord);
    }
  }
  void AfterRecord() override {}
  void PrintCell(MCanvas& canvas) override {
    canvas.SetForeColour(RGBColour(0, 0, 0), 1.0f);
    canvas.FrameRect(Rect{0, 0, formWidth, formHeight});
    canvas.CreateFont("Arial", 12, 0);
    const std::string text = "Record " + std::to_string(mRecord) + " copy " + std::to_string(copyNumber);
    canvas.DrawText(text.c_str(), std::int16_t(text.size()), Rect{4, 4, formWidth - 4, 24}, kAlignLeft);
    printed.push_back(text);
    // Every page counts as its section's last, as in a section without page-bound items.
    lastPage = true;
    if (++mPage < pagesPerRecord) {
      recordComplete = false;
      return;
    }
    mPage = 0;
    --copiesLeft;
    ++copyNumber;
  }

  bool markJobs = false;
  int pagesPerRecord = 1;
  std::vector<std::string> printed;

 private:
  int mCount;
  int mCopies;
  int mRecord = 0;
  int mPage = 0;
};

std::string Tool(const std::vector<std::string>& argv) { return RunOracle(argv).value_or(""); }

std::string TempPath(const char* suffix) { return PrivateTempFolder() + "device-" + RandomNameSuffix() + suffix; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sheet without margins: A4 as the PDF printer gives it.
constexpr Rect kA4{0, 0, 595, 842};

TEST(OutputDeviceTest, PreviewerSpoolsOnePagePerFullPageForm) {
  NumberedRecords form(3, 500, 700, 2);
  CXPreviewer device;
  device.AttachFormPrinter(&form);
  ASSERT_TRUE(device.RunJob(false, "Invoices"));
  EXPECT_EQ(device.pagesOutput, 6);
  EXPECT_EQ(form.cellsPerPage, 1);
  EXPECT_EQ(form.printed.front(), "Record 1 copy 1");
  EXPECT_EQ(form.printed[1], "Record 1 copy 2");
  EXPECT_EQ(form.printed.back(), "Record 3 copy 2");
  Owned<CSpoolFile> spool = device.TakeSpoolFile();
  ASSERT_TRUE(spool);
  EXPECT_EQ(spool->PageCount(), 6);
  const std::string page4 = spool->ReadPage(4);
  EXPECT_NE(page4.find("Record 2 copy 2"), std::string::npos) << page4;
  std::string error;
  EXPECT_TRUE(PlaySpoolDocument(page4, SpoolPlayback{}, &error)) << error;
  spool->Delete();
}

TEST(OutputDeviceTest, LabelGridSkippedCellsAndNoRecords) {
  struct Case {
    int records;
    std::int16_t skip;
    bool downFirst;
    int pages;
  } cases[] = {{0, 0, false, 0}, {24, 0, false, 1}, {25, 0, false, 2}, {20, 5, true, 2}, {1, 30, false, 1}};
  for (const Case& c : cases) {
    NumberedRecords form(c.records, 185, 100);
    form.layoutMargins = {20, 21, 20, 21};
    form.downFirst = c.downFirst;
    CXPreviewer device;
    device.AttachFormPrinter(&form);
    device.callerGeometry = true;
    device.paper = device.printable = kA4;
    device.cellsToSkip = c.skip;
    ASSERT_TRUE(device.RunJob(false, "Labels"));
    EXPECT_EQ(form.cellsPerPage, 3 * 8) << c.records;
    EXPECT_EQ(device.pagesOutput, c.pages) << c.records << " skip " << c.skip;
    Owned<CSpoolFile> spool = device.TakeSpoolFile();
    EXPECT_EQ(bool(spool), c.pages > 0) << "a job without pages leaves no spool";
    if (spool) spool->Delete();
  }
}

// Records of one or two pages each: a job ends only after a record's last page, so a
// two-page record is mailed as one message.
TEST(OutputDeviceTest, XMLSpoolerMarkersSplitReplayIntoJobs) {
  for (int pagesPerRecord : {1, 2}) {
  NumberedRecords form(3, 500, 700);
  form.markJobs = true;
  form.pagesPerRecord = pagesPerRecord;
  CXMLSpooler device;
  device.AttachFormPrinter(&form);
  device.outputFile = TempPath(".xml");
  ASSERT_TRUE(device.RunJob(false, "Statements"));
  Owned<CSpoolFile> spool = device.TakeSpoolFile();
  ASSERT_TRUE(spool);
  ASSERT_EQ(spool->IndexSpoolPages(), noErr);
  EXPECT_TRUE(spool->HasMetaTags());
  const int pages = 3 * pagesPerRecord;
  ASSERT_EQ(spool->PageCount(), pages);
  const std::string pdf = TempPath(".pdf");
  std::int32_t first = 1;
  for (int job = 1; job <= 3; ++job) {
    std::string name;
    ASSERT_EQ(spool->Replay(spool->PaperRect(), spool->PageRect(), 1.0f, pdf, first, pages, &name), noErr);
    EXPECT_EQ(first, job * pagesPerRecord + 1);
    EXPECT_EQ(name, "Record " + std::to_string(job) + ".pdf");
    EXPECT_EQ(spool->recipient, std::to_string(job) + "@example.com");
    const std::string text = Tool({"pdftotext", pdf, "-"});
    EXPECT_NE(text.find("Record " + std::to_string(job) + " copy 1"), std::string::npos) << text;
    EXPECT_EQ(PdfPages(pdf), pagesPerRecord);
  }
  std::remove(pdf.c_str());
  spool->Delete();
  }
}

TEST(OutputDeviceTest, PrinterWritesThePdfFileItWasGiven) {
  NumberedRecords form(4, 500, 700);
  CXPrinter device;
  device.AttachFormPrinter(&form);
  device.printRecord.printerName = kPDFPrinterName;
  device.outputFile = TempPath(".pdf");
  ASSERT_TRUE(device.RunJob(false, "Invoices")) << device.message;
  const std::string info = Tool({"pdfinfo", device.outputFile});
  EXPECT_EQ(PdfPages(device.outputFile), 4);
  EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;
  const std::string text = Tool({"pdftotext", device.outputFile, "-"});
  EXPECT_LT(text.find("Record 1 copy 1"), text.find("Record 4 copy 1")) << text;
  std::remove(device.outputFile.c_str());

  CXPrinter unnamed;
  unnamed.AttachFormPrinter(&form);
  unnamed.printRecord.printerName = kPDFPrinterName;
  EXPECT_FALSE(unnamed.RunJob(false, "Invoices"));
  EXPECT_EQ(unnamed.message, "No PDF file was named for the PDF printer");
}

// The PDF device: pages straight into the named PDF, or into one named after the output
// name in the private temporary folder.
TEST(OutputDeviceTest, PDFDeviceWritesEachCellAndNamesItsFile) {
  NumberedRecords form(3, 185, 100, 2);
  form.layoutMargins = {20, 21, 20, 21};
  CXPDFer device;
  device.AttachFormPrinter(&form);
  device.callerGeometry = true;
  device.paper = device.printable = kA4;
  device.outputFile = TempPath(".pdf");
  ASSERT_TRUE(device.RunJob(false, "Labels")) << device.message;
  EXPECT_EQ(PdfPages(device.outputFile), 1);
  const std::string text = Tool({"pdftotext", device.outputFile, "-"});
  std::size_t at = 0;
  for (const char* label : {"Record 1 copy 1", "Record 1 copy 2", "Record 2 copy 1", "Record 3 copy 2"}) {
    const std::size_t found = text.find(label, at);
    ASSERT_NE(found, std::string::npos) << label << " in order in " << text;
    at = found;
  }
  std::remove(device.outputFile.c_str());

  gOutputName = "Invoice 7/2";
  NumberedRecords one(1, 500, 700);
  CXPDFer unnamed;
  unnamed.AttachFormPrinter(&one);
  ASSERT_TRUE(unnamed.RunJob(false, "Invoice"));
  EXPECT_EQ(unnamed.outputFile, PrivateTempFolder() + "Invoice 7-2.pdf");
  EXPECT_EQ(PdfPages(unnamed.outputFile), 1);
  // The name is taken: the next ones count on.
  const std::string second = MakePdfFileSpec(false, gOutputName);
  const std::string third = MakePdfFileSpec(true, gOutputName);
  EXPECT_EQ(second, PrivateTempFolder() + "Invoice 7-2 (1).pdf");
  EXPECT_EQ(third, PrivateTempFolder() + "Invoice 7-2 (2).ps");
  for (const std::string& path : {unnamed.outputFile, second, third}) std::remove(path.c_str());
}

// A missing queue is refused with a message; a real queue (a CUPS PDF or file printer) is
// printed to where a CUPS server offers one.
TEST(OutputDeviceTest, CupsQueues) {
  std::string message;
  const std::string pdf = TempPath(".pdf");
  EXPECT_EQ(SubmitPrintJob("Brantovale-no-such-queue", pdf, "Test", 1, false, message), 0);
  EXPECT_FALSE(message.empty());

  const std::vector<PrinterInfo> printers = ListPrinters();
  if (printers.empty()) GTEST_SKIP() << "no CUPS printer on this machine: printing to a queue is not tried";
  NumberedRecords form(1, 500, 700);
  CXPrinter device;
  device.AttachFormPrinter(&form);
  device.printRecord.printerName = printers.front().name;
  EXPECT_TRUE(device.RunJob(false, "Brantovale test page")) << device.message;
}

// A scheduler of the test's own with a queue that writes its jobs to a file: the queue is
// listed, a PDF submitted to it arrives byte for byte, and a form printed to it through the
// printer device arrives as a PDF. Skipped where cupsd cannot be started.
// Printing where no print server runs: the user is told why in a whole sentence and offered
// the pages as a PDF instead; accepted, the PDF the save dialog names holds them and the user
// is told where it is; declined, the job fails with the reason.
TEST(OutputDeviceTest, WithoutAPrintServerThePagesAreOfferedAsAPdf) {
  const std::string socket = TempPath(".sock");  // nothing listens there
  cupsSetServer(socket.c_str());
  struct StServer {
    ~StServer() { cupsSetServer(nullptr); }
  } restore;
  std::string message;
  bool noServer = false;
  EXPECT_EQ(SubmitPrintJob("Office", TempPath(".pdf"), "Test", 1, false, message, &noServer), 0);
  EXPECT_TRUE(noServer);
  EXPECT_EQ(message, "No print server (CUPS) is running on this computer, so the printer \"Office\" cannot be reached.");

  const std::string chosen = TempPath(".pdf");
  static std::string sChosen;
  sChosen = chosen;
  static const TextFileDialogs kDialogs = {
      [](CFileSpec& spec, ConstStr255Param, ConstStr255Param, const FourCharCode*, int) {
        return spec.SetPath(sChosen.c_str());
      },
      nullptr};
  const bool headless = HeadlessFlag;
  HeadlessFlag = false;
  SetTextFileDialogs(&kDialogs);
  for (const int answer : {1, 2}) {  // Save as PDF, Cancel
    SCOPED_TRACE(answer);
    std::remove(chosen.c_str());
    TheHeadlessUIPort().Reset();
    TheHeadlessUIPort().QueueAnswer(answer);
    NumberedRecords form(1, 500, 700);
    CXPrinter device;
    device.AttachFormPrinter(&form);
    device.printRecord.printerName = "Office";
    EXPECT_EQ(device.RunJob(false, "Test page"), answer == 1) << device.message;
    bool offered = false, told = false;
    for (const AlertRequest& alert : TheHeadlessUIPort().Alerts()) {
      offered = offered || (alert.message == "The document could not be printed." && alert.detail == message);
      told = told || (alert.message == "The PDF has been saved." && alert.detail.find(chosen) != std::string::npos);
    }
    EXPECT_TRUE(offered);
    EXPECT_EQ(told, answer == 1);
    EXPECT_EQ(ReadFile(chosen).rfind("%PDF-", 0) == 0, answer == 1);
    if (answer == 2) EXPECT_EQ(device.message, message);
  }
  SetTextFileDialogs(nullptr);
  HeadlessFlag = headless;
  std::remove(chosen.c_str());
}

TEST(OutputDeviceTest, JobsReachATestQueue) {
  CPrivateCups cups;
  if (!cups.Start("BrantovaleTest")) GTEST_SKIP() << cups.missing;
  cupsSetServer(cups.socket.c_str());
  struct StServer {
    ~StServer() { cupsSetServer(nullptr); }
  } restore;
  bool listed = false;
  for (const PrinterInfo& printer : ListPrinters()) listed = listed || printer.name == "BrantovaleTest";
  EXPECT_TRUE(listed);
  EXPECT_EQ(DefaultPrinterName(), kPDFPrinterName);  // the queue is not the default

  NumberedRecords form(1, 500, 700);
  CXPrinter device;
  device.AttachFormPrinter(&form);
  device.printRecord.printerName = "BrantovaleTest";
  ASSERT_TRUE(device.RunJob(false, "Brantovale test page")) << device.message;
  const std::string printed = cups.Output();
  EXPECT_EQ(printed.rfind("%PDF-", 0), 0u) << printed.size() << " bytes";
}

}  // namespace

