// Printers on CUPS.
#include "output/printers.h"

#include <cups/cups.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "foundation/log.h"
#include "platform/ui_port.h"
#include "storage/special_folders.h"
#include "storage/text_file_prompts.h"

// Lists CUPS queues, measures their default paper, submits print jobs and saves finished PDFs.
// When a job is refused, SubmitPrintJob leaves a sentence in message; OfferPdfInstead shows that
// sentence and, if the user agrees, passes the same PDF to SavePrintedPdf. That function asks for
// a path, copies the file and reports the result. Failure texts depend on the last CUPS error, so
// they must be built before another request is made.
const char kPDFPrinterName[] = "Brantovale PDF";

namespace {

constexpr Rect kA4{0, 0, 595, 842};

// Rounds to the nearest point: a Letter width of 21590 gives exactly 612.
std::int32_t PointsFromHundredthsOfMM(int value) { return std::int32_t(std::lround(value * 72.0 / 2540.0)); }

// Whether CUPS failed for want of a running server.
bool NoServer() {
  const ipp_status_t status = cupsLastError();
  return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

// A message for a job CUPS refused, naming the missing server plainly.
std::string CupsFailure(const std::string& printer) {
  if (NoServer())
    return "No print server (CUPS) is running on this computer, so the printer \"" + printer + "\" cannot be reached.";
  // The text may be null, and adding a null pointer to a string is undefined, hence the fallback.
  const char* text = cupsLastErrorString();
  return "The printer \"" + printer + "\" refused the job: " + (text ? text : "unknown error");
}

}  // namespace

std::vector<PrinterInfo> ListPrinters() {
  std::vector<PrinterInfo> printers;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance) continue;
    const char* info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options);
    printers.push_back(PrinterInfo{dests[i].name, info ? info : "", dests[i].is_default != 0});
  }
  cupsFreeDests(count, dests);
  return printers;
}

// Asks CUPS again on each call, so a changed default is seen at once; without a default queue the
// PDF printer is the answer.
std::string DefaultPrinterName() {
  for (const PrinterInfo& printer : ListPrinters()) {
    if (printer.isDefault) return printer.name;
  }
  return kPDFPrinterName;
}

bool GetPrinterPageRects(const std::string& printer, Rect& paper, Rect& printable) {
  // Set first, so that A4 without margins stands on each path that does not replace it.
  paper = printable = kA4;
  if (printer.empty() || printer == kPDFPrinterName) return true;
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
  if (!dest) {
    // Fixed sizes for a queue that cannot be found: a 760 by 1060 sheet with 30 points of margin
    // on each side.
    printable = Rect{0, 0, 700, 1000};
    paper = Rect{-30, -30, 730, 1030};
    return false;
  }
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  cups_size_t size;
  // size is read only after this call succeeds. If it fails, A4 stays and the result is still
  // true: true means the queue was found, not that it named a paper.
  if (info && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, 0, &size)) {
    const std::int32_t width = PointsFromHundredthsOfMM(size.width);
    const std::int32_t length = PointsFromHundredthsOfMM(size.length);
    const std::int32_t left = PointsFromHundredthsOfMM(size.left), top = PointsFromHundredthsOfMM(size.top);
    const std::int32_t right = PointsFromHundredthsOfMM(size.right);
    const std::int32_t bottom = PointsFromHundredthsOfMM(size.bottom);
    printable = Rect{0, 0, width - left - right, length - top - bottom};
    paper = Rect{-left, -top, width - left, length - top};
  }
  if (info) cupsFreeDestInfo(info);
  cupsFreeDests(1, dest);
  return true;
}

int SubmitPrintJob(const std::string& printer, const std::string& path, const std::string& title, int copies,
                   bool landscape, std::string& message, bool* noServer) {
  if (noServer) *noServer = false;
  cups_option_t* options = nullptr;
  int count = 0;
  const std::string copyText = std::to_string(copies < 1 ? 1 : copies);
  // cupsAddOption may move the array and returns the new count, so both must be carried into the
  // next call.
  count = cupsAddOption("copies", copyText.c_str(), count, &options);
  if (landscape) count = cupsAddOption("landscape", "true", count, &options);
  const int job = cupsPrintFile(printer.c_str(), path.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  // Zero means refusal. Freeing the options sends no request, so the error read below is still
  // that of cupsPrintFile.
  if (job == 0) {
    message = CupsFailure(printer);
    if (noServer) *noServer = NoServer();
    LogMessage("[ERROR] %s", message.c_str());
  }
  return job;
}

std::string AskPdfSavePath(const std::string& name) {
  return AskSaveFilePath("Please name the PDF file", name, UserDocumentsFolder());
}

void ShowPdfWritten(const std::string& path) {
  const std::string detail = "It is at " + path + ".";
  DoAlert("The PDF has been saved.", detail.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// message goes both ways: it comes in as the reason shown in the alert, stays as it is on a
// cancel, and is replaced if saving fails.
bool OfferPdfInstead(const std::string& pdf, const std::string& title, std::string& message, std::string& kept) {
  kept.clear();
  // Button 1 is "Save as PDF"; any other answer counts as a refusal.
  if (DoAlert("The document could not be printed.", message.c_str(), 2, nullptr, "Save as PDF", "Cancel", nullptr, 0) != 1)
    return false;
  return SavePrintedPdf(pdf, title, message, kept);
}

bool SavePrintedPdf(const std::string& pdf, const std::string& title, std::string& message, std::string& kept) {
  kept.clear();
  const std::string path = AskPdfSavePath((title.empty() ? std::string("Untitled") : title) + ".pdf");
  // An empty path means no file was chosen; this is reported to the caller but not logged.
  if (path.empty()) {
    message = "No PDF file was named for the PDF printer";
    return false;
  }
  std::error_code error;
  // With an error code passed, file system failures are returned instead of thrown. An existing
  // file at the path is replaced.
  std::filesystem::copy_file(pdf, path, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    message = "The PDF " + path + " could not be written: " + error.message();
    LogMessage("[ERROR] %s", message.c_str());
    return false;
  }
  // Set only after the copy has worked, so a filled kept names a written file. message is not
  // touched on success, so callers must go by the result.
  kept = path;
  ShowPdfWritten(path);
  return true;
}
