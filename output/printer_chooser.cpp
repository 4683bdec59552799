// The printer chooser over CUPS.
#include "output/printer_chooser.h"

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "output/data/pdf_printer_papers_table.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"

using output_data::kPdfPrinterPapersTable;

// Turns what CUPS reports about its queues and papers into printer lists, paper lists and page
// rectangles, and serves the PDF printer from a built-in table instead. The chosen paper travels
// inside the record's settings, where the page lookup reads it back. PreparePrinter takes a new
// printer list for each record that names a queue and may rewrite that record, so it has to run
// before the page is measured for output. Process-wide state holds the notices already shown and
// the installed page set-up function. CUPS destinations and their info are freed in the function
// that got them.
const char kNoSchedulerNotice[] =
    "No print server (CUPS) is running on this computer, so nothing can go to a printer. Output can still be saved "
    "as a PDF file through the Brantovale PDF printer.";

namespace {

constexpr char kMediaKey[] = "media=";

// The printers whose going the user has been told of, and whether the missing scheduler
// has been told: each once a process.
std::set<std::string> sToldGone;
bool sToldNoScheduler = false;
PageSetupAsker sPageSetupAsker = nullptr;
// The callback forgets the notices shown, so they can appear again; the installed page set-up
// function is not cleared.
const ProcessStateReset kReset([] {
  sToldGone.clear();
  sToldNoScheduler = false;
});

// An inch is 2540 hundredths of a millimetre and 72 points. A4's 21000 by 29700 gives 595.28 by
// 841.89, rounded to 595 by 842.
std::int32_t Points(int hundredthsOfMM) { return std::int32_t(std::lround(hundredthsOfMM * 72.0 / 2540.0)); }

// Reads the error of the latest CUPS call, so it must be asked before another call is made.
bool SchedulerMissing() {
  const ipp_status_t status = cupsLastError();
  return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

// The origin is the printable corner, so the sheet's own corner is negative when there are
// margins. A4 with margins of 635 (18 points) gives printable 0, 0, 559, 806 and paper -18, -18,
// 577, 824.
PrinterPaper PaperOf(const cups_size_t& size, const char* label) {
  const std::int32_t width = Points(size.width), length = Points(size.length);
  const std::int32_t left = Points(size.left), top = Points(size.top);
  const std::int32_t right = Points(size.right), bottom = Points(size.bottom);
  PrinterPaper paper;
  paper.media = size.media;
  paper.label = label && *label ? label : size.media;
  paper.printable = Rect{0, 0, width - left - right, length - top - bottom};
  paper.paper = Rect{-left, -top, width - left, length - top};
  return paper;
}

// Keeps the table's row order, and the first row serves as the default paper. The sizes are used
// as points without conversion, and both rectangles are the whole sheet.
std::vector<PrinterPaper> PdfPrinterPapers() {
  std::vector<PrinterPaper> papers;
  const TsvTable& t = kPdfPrinterPapersTable;
  for (std::size_t row = 0; row < t.rows; ++row) {
    const std::int32_t width = std::atoi(t.Cell(row, t.Column("width")));
    const std::int32_t height = std::atoi(t.Cell(row, t.Column("height")));
    papers.push_back({t.Cell(row, t.Column("media")), t.Cell(row, t.Column("label")), Rect{0, 0, width, height},
                      Rect{0, 0, width, height}});
  }
  return papers;
}

// The queue's paper of that media name ("" its default); false when the queue cannot be
// reached or gives none.
bool QueuePaper(const std::string& printer, const std::string& media, PrinterPaper& out) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
  if (!dest) return false;
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  cups_size_t size{};
  bool found = false;
  if (info && !media.empty())
    found = cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, media.c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
  // Reached for an empty name and also for a paper the queue does not take, so a record moved
  // between printers still gets a page.
  if (info && !found) found = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size) != 0;
  // The label lookup needs both dest and info, so it has to come before they are freed.
  if (found) out = PaperOf(size, cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, 0, &size));
  if (info) cupsFreeDestInfo(info);
  cupsFreeDests(1, dest);
  return found;
}

void Tell(const std::string& message, const std::string& detail) {
  DoAlert(message.c_str(), detail.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

}  // namespace

PrinterList CurrentPrinters() {
  PrinterList list;
  list.printers.push_back(PrinterInfo{kPDFPrinterName, "Saves the output as a PDF file", false});
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  // No queues does not by itself mean no scheduler: one may be running with none set up. The error
  // is read here, before any other request can replace it.
  list.scheduler = count > 0 || !SchedulerMissing();
  std::vector<PrinterInfo> queues;
  for (int i = 0; i < count; ++i) {
    // An instance is a saved set of options for the same queue, so listing it would show the
    // printer twice.
    if (dests[i].instance) continue;
    const char* info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options);
    queues.push_back(PrinterInfo{dests[i].name, info ? info : "", dests[i].is_default != 0});
    if (dests[i].is_default) list.defaultPrinter = dests[i].name;
  }
  cupsFreeDests(count, dests);
  // Only the queues are sorted, apart from the list, so that the PDF printer stays in front.
  std::sort(queues.begin(), queues.end(), [](const PrinterInfo& a, const PrinterInfo& b) { return a.name < b.name; });
  list.printers.insert(list.printers.end(), queues.begin(), queues.end());
  if (list.defaultPrinter.empty()) {
    list.defaultPrinter = kPDFPrinterName;
    // Relies on the PDF printer having been added first.
    list.printers.front().isDefault = true;
  }
  return list;
}

std::vector<PrinterPaper> PrinterPapers(const std::string& printer) {
  // An empty name means the PDF printer here; it is not looked up as the default queue, as
  // GetPrintRecordPageRects does.
  if (printer.empty() || printer == kPDFPrinterName) return PdfPrinterPapers();
  std::vector<PrinterPaper> papers;
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
  if (!dest) return papers;
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  if (info) {
    cups_size_t size{};
    std::string first;
    // The default is added before the loop so that it comes first; the loop then passes over its
    // name.
    if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size)) {
      papers.push_back(PaperOf(size, cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, 0, &size)));
      first = size.media;
    }
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
      if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size)) continue;
      if (first == size.media) continue;
      // Entries can share a media name, and the first one met is kept, so each name appears once.
      const bool listed = std::any_of(papers.begin(), papers.end(),
                                      [&](const PrinterPaper& p) { return p.media == size.media; });
      if (!listed) papers.push_back(PaperOf(size, cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, dest, info, 0, &size)));
    }
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
  return papers;
}

std::string PrintRecordPaper(const PrintRecord& record) {
  const std::string& s = record.settings;
  if (s.rfind(kMediaKey, 0) != 0) return {};
  const std::size_t end = s.find('\n');
  // sizeof counts the closing zero, so the key's length is 7 - 1 = 6. For "media=iso_a3\n" the
  // newline is at 12, and the 6 characters from position 6 give "iso_a3".
  return s.substr(sizeof kMediaKey - 1, end == std::string::npos ? std::string::npos : end - (sizeof kMediaKey - 1));
}

// Replaces the settings whole: bytes of another form are lost, and an empty name leaves no
// settings.
void SetPrintRecordPaper(PrintRecord& record, const std::string& media) {
  record.settings = media.empty() ? std::string() : kMediaKey + media;
}

bool GetPrintRecordPageRects(const PrintRecord& record, Rect& paper, Rect& printable) {
  const std::string printer = record.printerName.empty() ? DefaultPrinterName() : record.printerName;
  const std::string media = PrintRecordPaper(record);
  bool reached = true;
  if (printer == kPDFPrinterName) {
    const std::vector<PrinterPaper> papers = PdfPrinterPapers();
    auto chosen = std::find_if(papers.begin(), papers.end(), [&](const PrinterPaper& p) { return p.media == media; });
    // An empty or unknown name takes the first row, so the table must have at least one.
    if (chosen == papers.end()) chosen = papers.begin();
    paper = chosen->paper;
    printable = chosen->printable;
  } else if (PrinterPaper found; QueuePaper(printer, media, found)) {
    paper = found.paper;
    printable = found.printable;
  } else {
    // Also reached when the queue answers but gives no paper; the rectangles are then A4 and the
    // result is true.
    reached = GetPrinterPageRects(printer, paper, printable);
  }
  if (record.landscape) {
    // The sheet turned: its width and height change places, and so do the margins beside them.
    paper = Rect{paper.top, paper.left, paper.bottom, paper.right};
    // Both rectangles turn alike, so the paper stays relative to the printable corner: 0, 0, 595,
    // 842 becomes 0, 0, 842, 595.
    printable = Rect{printable.top, printable.left, printable.bottom, printable.right};
  }
  return reached;
}

PrinterCheckResult PreparePrinter(PrintRecord& record, bool notify) {
  PrinterCheckResult result;
  // Returns before CUPS is asked, so these records cost no request.
  if (record.printerName.empty() || record.printerName == kPDFPrinterName) return result;
  const PrinterList list = CurrentPrinters();
  const bool there = std::any_of(list.printers.begin(), list.printers.end(),
                                 [&](const PrinterInfo& p) { return p.name == record.printerName; });
  if (there) return result;
  // Copied before the name is overwritten, since the log aside, the notice and the told set use
  // it.
  result.gone = record.printerName;
  LogMessage("[ERROR] %s could not be opened. Trying default printer", record.printerName.c_str());
  record.printerName = list.defaultPrinter;
  record.settings.clear();  // the paper was the old printer's
  if (!list.scheduler) {
    result.outcome = PrinterCheck::kNoScheduler;
    result.notice = kNoSchedulerNotice;
    // The flag is set only when an alert is shown, so a silent check does not use up the notice.
    if (notify && !sToldNoScheduler) {
      sToldNoScheduler = true;
      Tell("No print server is running", result.notice);
    }
    return result;
  }
  result.outcome = PrinterCheck::kReplaced;
  result.notice = "The printer \u201c" + result.gone + "\u201d is no longer set up on this computer. Output goes to \u201c" +
                  list.defaultPrinter + "\u201d, the default printer, instead.";
  // insert gives true only for a new name, and with notify off it is not run, so a later check can
  // still tell the user.
  if (notify && sToldGone.insert(result.gone).second) Tell("A printer has gone", result.notice);
  return result;
}

void SetPageSetupAsker(PageSetupAsker asker) { sPageSetupAsker = asker; }

bool AskPageSetup(PrintRecord& record, const std::string& okTitle) {
  // With no function installed the answer is false, the same as a cancel.
  return sPageSetupAsker && sPageSetupAsker(record, okTitle);
}
