// CReport set-up, page geometry, rulers, and the opening and closing of destinations.
#include "reports/report_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "output/font_names.h"
#include "output/mail_sending.h"
#include "output/mail_values.h"
#include "output/preview_output.h"
#include "output/printer_chooser.h"
#include "output/printers.h"
#include "output/spool_file.h"
#include "output/spool_wait.h"
#include "platform/external_process.h"
#include "reports/report_preferences.h"
#include "storage/temp_folder.h"
#include "storage/xml_writer.h"

namespace {

// Text bound for a file gathers in memory until it reaches this many bytes; WriteOut then flushes
// it in one write.
constexpr std::size_t kTextBufferSize = 16384;
// Left, top, right, bottom: with the standard margins of 54 and 72 this leaves 468 by 656 units to
// print on.
constexpr Rect kHeadlessPage{0, 0, 576, 800};

// The scale is a percentage that enlarges the page as it shrinks: 576 units at scale 80 become
// 720. The callers must not pass 0, as it is the divisor.
std::int32_t RoundScaled(std::int32_t value, std::int16_t scale) {
  return std::int32_t(std::lround(double(value) * 100.0 / scale));
}

bool EndsWithHTML(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.ends_with(".htm") || name.ends_with(".html");
}

// A temporary file in the private folder named after the title; its path, empty on failure.
std::string MakeTemporaryOutput(const std::string& title, const char* fallback, const char* suffix) {
  std::string base = title.empty() ? fallback : title;
  // The title becomes part of a file name, so a slash, which would separate folders, and control
  // characters turn into underscores: "Sales 1/2" becomes "Sales 1_2".
  for (char& c : base) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  std::string path;
  const int fd = CreatePrivateTempFile((base + " ").c_str(), suffix, path);
  if (fd < 0) return {};
  // Only the name is wanted: the empty file stays on disk to hold it, and the writer opens it
  // again by path.
  close(fd);
  return path;
}

}  // namespace

// The canvas's font scale (0.75) stays: the report's units are points, and fonts are made
// and measured on the canvas's 96-dpi graphics, so a size-s font is s points high on every
// destination (the PDF writes it at s points).
CReport::CReport() = default;

// CloseReport clears the stream and the spool file, so either one still set here belongs to a
// report that never closed; its spool file is deleted.
CReport::~CReport() {
  if (mOut) std::fclose(mOut);
  if (mSpoolFile) mSpoolFile->Delete();
  // A report left open (its caller failed on the way) takes its wait window with it.
  if (ownsWaitWindow && SpoolWaitWindow()) SpoolWaitWindow()->Close();
  SetGraphics(nullptr);
}

// Set-up and geometry ------------------------------------------------------------------------

void CReport::Setup(const char* newTitle, const PrintRecord* record, const std::array<std::int32_t, 4>* newMargins) {
  fixedScale = 100;
  // The word "null" means that no recipient was given. MailPDF then looks for an address
  // elsewhere, and CloseReport opens word processor and spreadsheet files on the desktop only in
  // this state.
  recipient = "null";
  shadingMode = 0;
  stripeColour = kDefaultStripeColour;
  mPrintOptions.reset();
  mLeading = gReportPreferences.leading;
  // Headless runs get a fixed page so that layout does not depend on a print record or a printer.
  if (HeadlessFlag) {
    fixedPage = true;
    fixedPageRect = fixedPaperRect = pageRect = paperRect = kHeadlessPage;
  }
  htmlStyles = true;
  SetTitle(newTitle);
  printRecord = record ? *record : PrintRecord();
  // In the order left, top, right, bottom, as GetPrintableRect applies them.
  margins = newMargins ? *newMargins : std::array<std::int32_t, 4>{54, 72, 54, 72};
  mRuler = nullptr;
  outputKind = kReportPreview;
  printTitle = printDate = printPageNumbers = true;
  hasHeader = hasFooter = false;
  headerHeight = footerHeight = 0;
  ReleaseRulers();
  // The page number doubles as the state of the report: -1 is closed, 0 is open with no page yet,
  // and above 0 pages have been started.
  pageNumber = -1;
}

void CReport::SetTitle(const char* newTitle) { title = newTitle ? newTitle : ""; }

void CReport::UsePrintOptions(const CPrintOptions& options) {
  mPrintOptions = std::make_unique<CPrintOptions>(options);
}

// Which of the two scales counts depends on fixedPage; a zero or negative one reads as 100, so the
// result can be used as a divisor.
std::int16_t CReport::CurrentScale() const {
  const std::int16_t scale = fixedPage ? fixedScale : printScale;
  return scale > 0 ? scale : 100;
}

Rect CReport::Scaled(const Rect& r, std::int16_t scale) const {
  return Rect{RoundScaled(r.left, scale), RoundScaled(r.top, scale), RoundScaled(r.right, scale),
              RoundScaled(r.bottom, scale)};
}

std::array<std::int32_t, 4> CReport::ScaledMargins() const {
  std::array<std::int32_t, 4> out{};
  for (std::size_t i = 0; i < 4; ++i) out[i] = RoundScaled(margins[i], CurrentScale());
  return out;
}

// Takes the rectangles from the print record, or from the fixed page when both of its rectangles
// have a width, or else from a 600 by 800 sheet that serves as paper and page alike. Each is
// enlarged by its scale.
void CReport::GetPageRects(Rect& paper, Rect& page) {
  if (!fixedPage) {
    GetPrintRecordPageRects(printRecord, paper, page);
    paper = Scaled(paper, printScale > 0 ? printScale : 100);
    page = Scaled(page, printScale > 0 ? printScale : 100);
    return;
  }
  if (fixedPageRect.left < fixedPageRect.right && fixedPaperRect.left < fixedPaperRect.right) {
    page = Scaled(fixedPageRect, fixedScale);
    paper = Scaled(fixedPaperRect, fixedScale);
    return;
  }
  page = paper = Scaled(Rect{0, 0, 600, 800}, printScale > 0 ? printScale : 100);
}

Rect CReport::GetPrintableRect() {
  // While the report is closed the rectangles are worked out on each call, so a changed scale
  // shows at once. After opening, those set by OpenReport stay for the whole run.
  if (pageNumber == -1) GetPageRects(paperRect, pageRect);
  // The margins are enlarged with the paper, so they keep their printed size once the page is
  // shrunk back by the scale.
  const auto m = ScaledMargins();
  return Rect{paperRect.left + m[0], paperRect.top + m[1], paperRect.right - m[2], paperRect.bottom - m[3]};
}

// Fits a layout of the given width onto the page, by centring it with wider margins when there is
// room and by lowering the scale when there is not. The scale changes only while the report is
// closed; on an open report only the margins can still move.
void CReport::CheckPageFit(std::int32_t width) {
  if (!HeadlessFlag && !gReportPreferences.autoScale) return;
  const bool closed = pageNumber == -1;
  // A reference to the scale in force, so that each change below is seen by the next
  // GetPrintableRect.
  std::int16_t& scale = fixedPage ? fixedScale : printScale;
  if (closed) {
    const Rect r = GetPrintableRect();
    const bool portrait = (r.bottom - r.top) > (r.right - r.left);
    // A scale left very small by an earlier, wider layout is dropped, so that this layout is
    // measured from full size.
    if (scale < (portrait ? 60 : 80)) scale = 100;
  }
  // Each round measures again after a change; the limit of four ends the loop even if the
  // measurements never settle.
  for (int round = 0; round < 4; ++round) {
    Rect r = GetPrintableRect();
    std::int32_t printable = r.right - r.left;
    if (width < printable - 1) {
      // The layout may fit without shrinking, so full size is tried again. If it turns out too
      // wide there, the steps below work out a new scale.
      if (scale < 100 && closed) {
        scale = 100;
        r = GetPrintableRect();
        printable = r.right - r.left;
      } else if (scale >= 100 && autoCentre) {
        // Half of the spare width goes to each side: 400 units on a printable 468 add 34 to each
        // margin, making 88.
        margins[0] += (printable - width) / 2;
        margins[2] += (printable - width) / 2;
        return;
      }
    }
    if (width <= printable) return;
    // Margins widened for an earlier, narrower layout take up room. They go back to the standard
    // ones and the width is measured again before any shrinking.
    if (autoCentre && (margins[0] > 54 || margins[2] > 54 || margins[1] > 72 || margins[3] > 72)) {
      margins = {54, 72, 54, 72};
      continue;
    }
    if (closed && width > 0) {
      // For 936 units on a printable 468 at scale 100 this gives 50. The 576 paper then measures
      // 1152 and its margins 108 each, which leaves exactly 936.
      scale = std::int16_t(std::clamp<std::int32_t>(std::int32_t(double(printable) / width * scale), 10, 1000));
      if (fixedPage) printScale = scale;
    }
    return;
  }
}

// Rulers -----------------------------------------------------------------------------------

CRepRuler* CReport::NewRuler() {
  auto ruler = std::make_unique<CRepRuler>();
  const Rect printable = GetPrintableRect();
  CRepTab tab;
  // The default ruler is a single column across the whole printable width.
  tab.width = tab.designWidth = std::int16_t(printable.right - printable.left);
  tab.fontSize = gReportPreferences.fontSize;
  ruler->AddTab(tab);
  stretchColumn = -1;
  // The pointer is taken before the move. mDeviceRulers owns the ruler from then on, and callers
  // only borrow it.
  CRepRuler* made = ruler.get();
  mDeviceRulers.push_back(std::move(ruler));
  // An open HTML table has to be switched to the new columns, which SetRuler does; other outputs
  // just make the ruler current.
  if (HTMLOutput()) return SetRuler(made);
  mRuler = made;
  return made;
}

// Makes a ruler current without owning it. A caller must set another ruler, or null, before
// destroying the one it passed, as PrintMovements does by putting mColumnRuler back.
CRepRuler* CReport::SetRuler(CRepRuler* ruler) {
  if (!ruler) {  // the caller's rulers are going away: none stays current
    mRuler = nullptr;
    return nullptr;
  }
  // Changes are counted by identity and not by address, so a copy of the same ruler does not
  // count, nor does the first ruler after none.
  if (mRuler && mRuler->identity != ruler->identity) ++rulerChanges;
  // This has to come before mRuler is replaced, because the test compares the old ruler with the
  // new one.
  if (HTMLOutput() && mHTMLTableOpen && (ruler != mRuler || (mRuler && ruler->identity != mRuler->identity))) {
    WriteHTMLTableSwitch();
  }
  mRuler = ruler;
  LayoutColumns(*ruler);
  return ruler;
}

// Turns the column marked by a negative width into one that takes up the spare room, and shifts
// the columns after it. The sign is removed on the way, so a second call on the same ruler leaves
// its widths and starts as they are and resets stretchColumn to -1. If several columns are marked,
// the last one stretches.
void CReport::LayoutColumns(CRepRuler& ruler) {
  stretchColumn = -1;
  std::int32_t sum = 0;
  for (std::size_t i = 0; i < ruler.tabs.size(); ++i) {
    CRepTab& tab = ruler.tabs[i];
    if (tab.width < 0) {
      tab.width = std::int16_t(-tab.width);
      stretchColumn = std::int16_t(i);
    }
    sum += tab.width;
  }
  if (stretchColumn < 0) return;
  CRepTab& stretch = ruler.tabs[std::size_t(stretchColumn)];
  const Rect printable = GetPrintableRect();
  // Columns of 90, 100 (stretching) and 90 on a printable 468 leave 188 spare, so the middle one
  // becomes 288. When the others are too wide already, the stretching column shrinks to 0 at the
  // least.
  std::int32_t delta = std::max<std::int32_t>(printable.right - printable.left - sum, -stretch.width);
  std::int32_t width = stretch.width + delta;
  if (gReportPreferences.autoScale && pageNumber == -1) {
    // Before opening, when the page may still be rescaled, the width is held between 200 and a
    // limit that falls with the number of columns: 600 for up to three, 400 for four or five, 200
    // from six on.
    const std::int32_t n = std::clamp<std::int32_t>(std::int32_t(ruler.tabs.size()) / 2, 1, 3);
    width = std::clamp<std::int32_t>(width, 200, std::max(200, 800 - 200 * n));
    delta = width - stretch.width;
  }
  stretch.width = std::int16_t(width);
  for (std::size_t i = std::size_t(stretchColumn) + 1; i < ruler.tabs.size(); ++i) {
    ruler.tabs[i].start = std::int16_t(ruler.tabs[i].start + delta);
  }
}

// Takes ownership of the ruler. The first call after ReleaseRulers sets the heading, the second
// the sub-heading, and later ones replace the sub-heading.
void CReport::SetPageHeading(std::unique_ptr<CRepRuler> ruler, std::string text) {
  if (!ruler) return;
  ruler->rulerFlags |= kRulerPageHeading;
  LayoutColumns(*ruler);
  if (!mHeadingRuler) {
    mHeadingRuler = std::move(ruler);
    mHeadingText = std::move(text);
  } else {
    // The old sub-heading ruler is destroyed by the next assignment, so it must not stay current.
    if (mRuler == mSubHeadingRuler.get()) mRuler = nullptr;
    mSubHeadingRuler = std::move(ruler);
    mSubHeadingText = std::move(text);
  }
}

void CReport::ReleaseRulers() {
  // Compared before the rulers are freed, so that mRuler is not left pointing at a destroyed one.
  if (mRuler && (mRuler == mHeadingRuler.get() || mRuler == mSubHeadingRuler.get())) mRuler = nullptr;
  mHeadingRuler.reset();
  mSubHeadingRuler.reset();
  mHeadingText.clear();
  mSubHeadingText.clear();
}

// Opening ----------------------------------------------------------------------------------

bool CReport::OpenTextFile(bool html) {
  mBuffer.clear();
  mHTMLTableOpen = false;
  // With no stream open, WriteOut just lets the buffer grow, and CloseReport hands it over as the
  // result.
  if (requestedKind == kReportTextInMemory) return true;
  // Written beside outputFile, and put in its place when the report closes whole.
  mDestination = std::make_unique<CDestinationFile>(outputFile);
  // The stream gets its own copy of the descriptor, so closing it, which flushes it, leaves the
  // destination's descriptor open for the commit that follows.
  const int fd = mDestination->Begin() == noErr ? fcntl(mDestination->Descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
  mOut = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!mOut) {
    // When fdopen fails, the copied descriptor has no stream to close it.
    if (fd >= 0) close(fd);
    mDestination.reset();
    LogMessage("[ERROR] could not open the report file %s", outputFile.c_str());
    errorCode = ioErr;
    return false;
  }
  if (html) WriteHTMLHead();
  return true;
}

bool CReport::OpenPDF(const std::string& path) {
  mPdfPath = path;
  // The PDF page is the sheet itself; the drawing, laid out on pages enlarged by 100 /
  // scale, is shrunk back by the page scale.
  const std::int16_t scale = CurrentScale();
  // Scaling by 10000 / scale undoes the enlargement: at scale 50 the factor is 200, and a paper
  // width of 1152 goes back to 576.
  const Rect paper = Scaled(paperRect, std::int16_t(10000 / scale));
  const Rect page = Scaled(pageRect, std::int16_t(10000 / scale));
  if (!BeginPDFDocument(paper, page, float(scale) / 100.0f, path)) {
    LogMessage("[ERROR] could not start the PDF %s", path.c_str());
    // Only a file made for this run is removed; one at a path the caller gave is left alone.
    if (mPdfIsTemporary) std::remove(path.c_str());
    return false;
  }
  return true;
}

bool CReport::OpenSpool(const std::string* path) {
  mSpoolFile = MakeSpoolFileSpec(path);
  if (!mSpoolFile) {
    LogMessage("[ERROR] could not create spool file");
    return false;
  }
  BeginSpoolDocument(paperRect, pageRect, std::make_unique<XMLWriter>(mSpoolFile.get()), CurrentScale());
  // The writer now belongs to the spool document, so it is fetched back from there to put the
  // metadata ahead of the pages.
  XMLWriter* writer = SpoolWriter();
  writer->StartElement("meta");
  if (!title.empty()) writer->WriteText("title", title.data(), std::int32_t(title.size()));
  writer->WriteString("generator", "Brantovale-Linux-x86_64");
  writer->EndElement("meta");
  return true;
}

void CReport::OpenWaitWindow(std::int32_t kind) {
  ownsWaitWindow = false;
  MSpoolWaitWindow* wait = SpoolWaitWindow();
  if (!wait || HeadlessFlag || !showsWaitWindow) return;
  // What the window says for each destination; none for those that show nothing.
  const char* message = nullptr;
  bool foregroundOnly = false;
  switch (kind) {
    case kReportPrinter: message = "Printing Report"; break;
    case kReportPreview: message = "Spooling Report for Preview"; break;
    case kReportTextFile:
    case kReportHTMLFile:
    case kReportPlainHTML:
      message = "Exporting Report";
      foregroundOnly = !outputFile.empty();
      break;
    case kReportTextInMemory:
      message = "Generating Report";
      foregroundOnly = true;
      break;
    case kReportEmail: message = "Saving as Email Attachment"; break;
    case kReportWordHTML:
    case kReportSpreadsheetHTML:
    case kReportTemporaryText: message = ""; break;
    default: break;  // the XML spool, the PDF kinds and the caller's file show none
  }
  // Only the report that opened the window may close it. If it was open already, for example
  // around several reports, ownsWaitWindow stays false and the window outlives this one.
  if (message && !wait->IsOpen()) ownsWaitWindow = wait->Open(message, title, foregroundOnly);
  if (includesUnposted && wait->IsOpen()) wait->ShowUnpostedNotice();
}

bool CReport::OpenReport(std::int32_t kind, std::int16_t printDialog) {
  // An error left from before refuses the opening, and that includes the one a failed OpenReport
  // sets itself.
  if (errorCode != 0) {
    LogMessage("[ALERT] Could not get printer settings for pagination.");
    return false;
  }
  if (mPrintOptions) {
    const CPrintOptions& options = *mPrintOptions;
    if (!options.title.empty()) title = options.title;
    printTitle = options.showTitle;
    printDate = options.showDate;
    printPageNumbers = options.showPageNumbers;
    shadingMode = options.stripeMode;
    // Stored per 16-bit component; drawing uses the high byte.
    stripeColour = RGBColour(options.stripeColour[0] >> 8, options.stripeColour[1] >> 8, options.stripeColour[2] >> 8);
  }
  hasHeader = printTitle;
  headerHeight = hasHeader ? 20 : 0;
  // The footer also carries the cash basis and unposted notes, so it can be there with the date
  // and the page numbers both switched off.
  hasFooter = printDate || printPageNumbers || cashBasis || includesUnposted;
  footerHeight = hasFooter ? 20 : 0;
  // This must come before pageNumber becomes 0, the point from which GetPrintableRect stops
  // recomputing and the page geometry is settled.
  GetPageRects(paperRect, pageRect);
  if (kind == kReportPrinterNoDialog) {
    kind = kReportPrinter;
    printDialog = 0;
  }
  // requestedKind keeps what the caller asked for, while outputKind may change below to the writer
  // that does the work. CloseReport needs both, for instance to tell an e-mailed PDF from a saved
  // one.
  outputKind = requestedKind = kind;
  pageNumber = 0;
  errorCode = 0;
  lineCount = 0;
  mPageBegun = false;
  OpenWaitWindow(kind);
  bool opened = false;
  switch (kind) {
    case kReportPrinter:
      // No print dialog exists in headless runs: a request for one prints as without.
      if (printDialog != 0 && printDialog != 1) break;
      mPdfIsTemporary = true;
      // The pages are drawn as a PDF, so the kind is PDF while the canvas opens; it then goes back
      // to printer so that CloseReport submits the job.
      outputKind = kReportPDF;
      {
        const std::string path = MakeTemporaryOutput(title, "Print", ".pdf");
        opened = !path.empty() && OpenPDF(path);
      }
      outputKind = kReportPrinter;
      break;
    case kReportPreview:
      opened = OpenSpool(nullptr);
      break;
    case kReportXMLSpool:
      if (outputFile.empty()) {
        LogMessage("[FAIL]  export file required to spool to xml (CReport::OpenReport, %d)", __LINE__);
        break;
      }
      opened = OpenSpool(&outputFile);
      break;
    case kReportTextInMemory:
      opened = OpenTextFile(false);
      break;
    case kReportTemporaryText:
    case kReportWordHTML:
    case kReportSpreadsheetHTML:
    case kReportPlainHTML:
    case kReportTextFile:
    case kReportHTMLFile: {
      bool html = kind == kReportHTMLFile || kind == kReportWordHTML || kind == kReportSpreadsheetHTML ||
                  kind == kReportPlainHTML;
      if (kind == kReportWordHTML || kind == kReportSpreadsheetHTML || kind == kReportPlainHTML) htmlStyles = false;
      mOutputIsTemporary = kind == kReportTemporaryText || kind == kReportWordHTML || kind == kReportSpreadsheetHTML;
      if (mOutputIsTemporary) {
        outputFile = MakeTemporaryOutput(title, "From Brantovale", html ? ".html" : ".txt");
      } else if (!outputFile.empty() && kind == kReportTextFile) {
        // A text export follows its file name: "Sales.HTM" is written as HTML and "Sales.txt" as
        // plain text.
        html = EndsWithHTML(outputFile);
      }
      // Without a file name there would be a save dialog: none in headless runs.
      if (outputFile.empty()) break;
      outputKind = html ? kReportHTMLFile : kReportTextFile;
      if (MSpoolWaitWindow* wait = SpoolWaitWindow(); wait && wait->IsOpen())
        wait->SetProgressText(html ? "Exporting Report as HTML" : "Exporting Report as Text");
      // HTML rows holding pictures are as high as their fonts' lines, which only those rows
      // measure.
      if (html) {
        MeasureOnReferenceWhenAsked();
      } else {
        MeasureInCharacterCells();
      }
      opened = OpenTextFile(html);
      break;
    }
    case kReportEmail:
    case kReportSystemPDF:
    case kReportPDF: {
      // There is no system PDF printer: kinds 6 and 10 take the canvas's PDF writer.
      outputKind = kReportPDF;
      // An e-mailed report ignores outputFile and always goes to a temporary PDF.
      std::string path = kind == kReportEmail ? std::string() : outputFile;
      mPdfIsTemporary = path.empty();
      // Without a path, a PDF needs somewhere to go: the caller's pdfData or a mail. Otherwise the
      // opening is refused.
      if (path.empty() && (pdfData || kind == kReportEmail)) {
        path = MakeTemporaryOutput(title, kind == kReportEmail ? "Attachment" : "Report", ".pdf");
      }
      opened = !path.empty() && OpenPDF(path);
      break;
    }
    case kReportCallerFile:
      opened = true;
      break;
    default:
      break;  // 7, 12, 13 and unknown kinds are refused
  }
  // Text is characters: measured in character cells, it needs no drawing library.
  if (kind == kReportTextInMemory) MeasureInCharacterCells();
  // Headings set before opening are dropped here, so SetPageHeading has to be called after
  // OpenReport.
  ReleaseRulers();
  if (!opened) {
    pageNumber = -1;
    // A more exact error, such as ioErr from OpenTextFile, is kept; any other refusal counts as
    // cancelled.
    if (errorCode == 0) errorCode = kReportCancelled;
    if (ownsWaitWindow) SpoolWaitWindow()->Close();
    ownsWaitWindow = false;
    return false;
  }
  if (MSpoolWaitWindow* wait = SpoolWaitWindow(); wait && wait->IsOpen()) wait->Show(true);
  return true;
}

// Closing ----------------------------------------------------------------------------------

void CReport::WriteOut(std::string_view bytes) {
  // After a real error further text is dropped, but a cancelled report may still write.
  if (errorCode != 0 && errorCode != kReportCancelled) return;
  mBuffer.append(bytes);
  if (mOut && mBuffer.size() >= kTextBufferSize) FlushOut();
}

void CReport::FlushOut() {
  if (!mOut || mBuffer.empty()) return;
  // A short write sets ioErr, which makes WriteOut ignore what follows and CloseReport discard the
  // file.
  if (std::fwrite(mBuffer.data(), 1, mBuffer.size(), mOut) != mBuffer.size()) {
    LogMessage("[ERROR] could not write the report file %s", outputFile.c_str());
    errorCode = ioErr;
  }
  mBuffer.clear();
}

// Called for a text or HTML file that failed. The uncommitted destination is abandoned, and a
// temporary name is removed as well.
void CReport::DiscardOutputFile() {
  if (mOut) {
    std::fclose(mOut);
    mOut = nullptr;
  }
  mDestination.reset();
  if (mOutputIsTemporary && !outputFile.empty()) std::remove(outputFile.c_str());
}

void CReport::DeliverPDF(bool success) {
  // A cancelled or failed run saves no PDF: what is at a caller's path stays as it was, and
  // a temporary file made for the run goes.
  const bool saved = EndCanvasOutput(success);
  if (success && !saved) {
    LogMessage("[ERROR] the PDF %s could not be written", mPdfPath.c_str());
    // An earlier error is the cause and is kept; this code is set only when the writing itself was
    // the first thing to fail.
    if (errorCode == 0) errorCode = kPDFNotWrittenErr;
    success = false;
  }
  if (!success) {
    if (mPdfIsTemporary) std::remove(mPdfPath.c_str());
    return;
  }
  if (pdfData) {
    std::ifstream in(mPdfPath, std::ios::binary);
    pdfData->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(mPdfPath.c_str());
  }
  if (requestedKind == kReportEmail) MailPDF();
}

void CReport::MailPDF() {
  SpoolMail mail = CurrentMailValues();
  // A recipient set by the caller skips both the scripts and the mail window.
  if (!recipient.empty() && recipient != "null") {
    mail.recipients = recipient;
  } else {
    const MailPreparation prepared = PrepareMailFromScripts(mail);
    if (prepared == MailPreparation::kAbandoned ||
        (prepared == MailPreparation::kNoHandler && !RunMailAttachmentWindow(mail))) {
      LogMessage("[INFO] the report %s was not e-mailed: nobody addressed it", title.c_str());
      std::remove(mPdfPath.c_str());
      return;
    }
  }
  if (mail.subject.empty()) mail.subject = title;
  std::string file = mPdfPath;
  SendFileByEmail(mail.recipients, file, mail.subject, ProposedPDFName(title), mail.text, mail.html);
}

// Ends the last page, closes the wait window and then delivers by outputKind. A destination is
// committed only if the caller reports success and no error was recorded; the report is marked
// closed at the end in either case.
void CReport::CloseReport(bool ok) {
  if (pageNumber < 0) {
    LogMessage("[FAIL]  report not open (CReport::CloseReport, %d)", __LINE__);
    return;
  }
  if (pageNumber > 0 && mPageBegun) {
    // Lines reserved on the last page are settled before the page ends.
    if (reservedLines != 0) FillPage(0);
    EndPage();
  }
  // Closed before delivery, which can put up windows of its own, such as the one for mail.
  if (ownsWaitWindow && SpoolWaitWindow()) SpoolWaitWindow()->Close();
  ownsWaitWindow = false;
  bool success = ok && errorCode == 0;
  switch (outputKind) {
    case kReportPrinter: {
      const bool saved = EndCanvasOutput();
      // A report that never started a page sends no job to the printer.
      if (success && saved && pageNumber > 0) {
        std::string message;
        const std::string printer =
            printRecord.printerName.empty() ? DefaultPrinterName() : printRecord.printerName;
        const std::string job = title.empty() ? "Untitled job" : title;
        bool noServer = false;
        std::string kept;
        if (printer == kPDFPrinterName) {
          // The program's own PDF printer keeps the pages where the user says.
          if (!SavePrintedPdf(mPdfPath, job, message, kept)) errorCode = kReportCancelled;
        } else if (SubmitPrintJob(printer, mPdfPath, job, 1, printRecord.landscape, message, &noServer) == 0 &&
                   !(noServer && OfferPdfInstead(mPdfPath, job, message, kept))) {
          // Without a print server the pages may still be kept, as a PDF the user names.
          LogMessage("[ERROR] %s", message.c_str());
          errorCode = ioErr;
        }
      }
      // The PDF was only a carrier for the job and goes on success and on failure alike, so the
      // calls above must have finished with it.
      std::remove(mPdfPath.c_str());
      break;
    }
    case kReportPDF:
      DeliverPDF(success);
      break;
    case kReportPreview:
    case kReportXMLSpool:
      if (!success && errorCode == 0) errorCode = kReportCancelled;
      EndCanvasOutput();
      if (mSpoolFile && mSpoolFile->Flush() != noErr) success = false;
      if (success && mSpoolFile && mSpoolFile->Commit() != noErr) {
        if (errorCode == 0) errorCode = ioErr;
        success = false;
      }
      if (mSpoolFile) {
        // The path is read before the spool file object is released, and only a preview passes it
        // on.
        if (success && outputKind == kReportPreview) spoolPath = mSpoolFile->GetPath();
        if (!success) mSpoolFile->Delete();
        mSpoolFile.reset();
      }
      break;
    case kReportTextInMemory:
      // After a failed run the caller's text is left untouched.
      if (success && textResult) *textResult = mBuffer;
      mBuffer.clear();
      break;
    case kReportHTMLFile:
      // The closing tags go through the buffer, so they have to be written before the flush below.
      for (const char* line : {"</TABLE>", "</div>", "</div>", "</BODY>", "</HTML>"}) WriteLineOut(line);
      [[fallthrough]];
    case kReportTextFile:
      FlushOut();
      // The flush may just have recorded an error, so success is worked out again.
      success = success && errorCode == 0;
      // What the stream still held is written by the close: a full disk shows there.
      if (mOut && std::fclose(mOut) != 0) {
        LogMessage("[ERROR] could not write the report file %s", outputFile.c_str());
        if (errorCode == 0) errorCode = ioErr;
        success = false;
      }
      // Cleared even after a failed close, so that DiscardOutputFile does not close the stream a
      // second time.
      mOut = nullptr;
      if (success && mDestination && mDestination->Commit() != noErr) {
        if (errorCode == 0) errorCode = ioErr;
        success = false;
      }
      if (!success) DiscardOutputFile();
      mDestination.reset();
      // A report for a word processor or a spreadsheet opens in the desktop's application
      // for its kind of file (nobody to show it to in a run without windows).
      if (success && recipient == "null" && !HeadlessFlag &&
          (requestedKind == kReportWordHTML || requestedKind == kReportSpreadsheetHTML) && !OpenWithDesktop(outputFile))
        LogMessage("[ERROR] could not open %s with the desktop's application", outputFile.c_str());
      break;
    default:
      break;
  }
  SetGraphics(nullptr);
  recipient.clear();
  // From here on the geometry is measured afresh, and a second CloseReport only logs.
  pageNumber = -1;
}

void CReport::CanvasCreateFont(std::int16_t fontNumber, float size, std::int16_t style) {
  // The canvas asks for fonts by number but creates them by name, so the number is looked up in
  // the report's own registry.
  const std::string name = GetFontNameFor(fontRegistry, fontNumber, gReportPreferences.fontName);
  CreateFont(name.c_str(), size, style);
}
