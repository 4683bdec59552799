// CReport: the one output device through which every tabular report is written - custom
// reports, list prints, enquiries and the built-in reports of other subsystems. A caller
// sets it up, opens it for a destination, makes rulers current, writes lines whose fields
// are separated by TAB (LF ends a line) and closes it, which delivers the output:
//
//   CReport report;
//   report.Setup("Trial Balance", nullptr, nullptr);
//   report.outputFile = "/home/me/tb.pdf";            // or textResult / pdfData
//   if (report.OpenReport(kReportPDF, 0)) {
//     report.SetRuler(ruler);                          // a CRepRuler the caller keeps
//     report.Printf("%s\t%$\n", "Sales", 1234.5);
//     report.CloseReport(true);
//   }
//
// Destinations (ReportOutputKind; the kind in effect after opening in brackets):
//   0, 3  printer (0): the pages become a PDF that goes to the CUPS queue of the print
//         record (output/printers.h); without a dialog in headless runs
//   1     preview spool (1): an XML spool document in a private temporary file, kept for
//         the caller (spoolPath) until the preview window exists
//   2     text file (2, or 5 when its name ends in ".htm"/".html"); 15 a temporary one
//   4     text in memory (4): into *textResult at close
//   5     HTML file (5, or 2 for a text name); 16 without the style sheet; 8, 9 HTML in a
//         temporary file for the word processor or spreadsheet (left for the caller)
//   6     e-mail attachment: a PDF named after the title in the temporary folder (11)
//   10, 11 PDF through the canvas's PDF writer (11): at outputFile, or into *pdfData
//   14    XML spool document at outputFile (14)
//   17    nothing is prepared (17)
//   7, 12, 13 refused
//
// Geometry is in points. Headless runs use the fixed page 0, 0, 576, 800 so output does not
// depend on the machine. Text and HTML have no pages: page operations only end lines. Every
// failure of outside things (a file, the PDF, the queue) goes to errorCode and the output is
// discarded (no partial file, no partial PDF, nothing delivered); a caller's breach of the
// calling order is logged "[FAIL]" and ends the operation, not the process. Main thread.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/object.h"
#include "foundation/rect.h"
#include "output/canvas.h"
#include "output/hot_rect.h"
#include "output/print_options.h"
#include "reports/report_ruler.h"
#include "storage/destination_file.h"

class CSpoolFile;
class CSelection;

// Makes the print record name a printer that exists now (output/printer_chooser.h's
// PreparePrinter: a queue that went is replaced by the default, the user told once); the
// program's own PDF printer is always there, so the answer is true.
bool CheckPrintersAvailable(PrintRecord& record);

enum ReportOutputKind : std::int32_t {
  kReportPrinter = 0,
  kReportPreview = 1,
  kReportTextFile = 2,
  kReportPrinterNoDialog = 3,
  kReportTextInMemory = 4,
  kReportHTMLFile = 5,
  kReportEmail = 6,
  kReportWordHTML = 8,
  kReportSpreadsheetHTML = 9,
  kReportSystemPDF = 10,
  kReportPDF = 11,
  kReportXMLSpool = 14,
  kReportTemporaryText = 15,
  kReportPlainHTML = 16,
  kReportCallerFile = 17,
};

constexpr std::int16_t kReportCancelled = 128;
constexpr COLORREF kDefaultStripeColour = RGBColour(255, 238, 160);
constexpr int kReportLinkColumns = 40;
constexpr std::size_t kReportMaxLine = 1999;

// A picture for one column of an HTML row (PNG or JPEG bytes).
struct CCellObject {
  std::int16_t column = 0;
  std::string picture;
  std::int16_t height = 0;
  std::int16_t width = 0;
};

class CReport : public MCanvas {
 public:
  CReport();
  ~CReport() override;

  // Set-up: title (null: none), print record (null: the default printer), margins left,
  // top, right, bottom (null: 54, 72, 54, 72). Must precede every OpenReport.
  void Setup(const char* title, const PrintRecord* printRecord, const std::array<std::int32_t, 4>* margins);
  void SetTitle(const char* title);
  // The print options stored for the caller's dialog, read when an output opens: their
  // title when they hold one, the title, date and page-number flags and the stripes (mode
  // and colour). Their destination is the caller's to pass to OpenReport.
  void UsePrintOptions(const CPrintOptions& options);
  // Adapts scale or margins so content of width points fits the page (Auto Scale).
  void CheckPageFit(std::int32_t width);
  void GetPageRects(Rect& paper, Rect& page);
  Rect GetPrintableRect();
  std::int16_t CurrentScale() const;

  // Destinations. OpenReport: printDialog 0 prints without a dialog, 1 asks (no dialog in
  // headless runs: as 0), others fail. CloseReport(false) discards the output.
  bool OpenReport(std::int32_t kind, std::int16_t printDialog);
  void CloseReport(bool ok);

  // Rulers. NewRuler makes a one-tab ruler across the printable width current; it belongs
  // to the device. SetRuler makes the caller's ruler current (it must outlive its use);
  // null leaves none current, as a caller must before its rulers go.
  CRepRuler* NewRuler();
  CRepRuler* SetRuler(CRepRuler* ruler);
  // Leaves none current if `ruler` is, for a caller whose ruler is going away.
  void ForgetRuler(const CRepRuler* ruler) {
    if (mRuler == ruler) mRuler = nullptr;
  }
  void LayoutColumns(CRepRuler& ruler);
  // Registers a page heading (first call) or sub-heading; the device owns them.
  void SetPageHeading(std::unique_ptr<CRepRuler> ruler, std::string text);
  void ReleaseRulers();
  CRepRuler* CurrentRuler() const { return mRuler; }

  // Pages.
  virtual void BeginPage();
  virtual void EndPage();
  void PrintFooter();
  void NewLine(bool viaLine = false);
  std::int32_t LinesLeft();
  void NewPage();
  void ForcePageBreak();
  // Whether a page has been begun since the device opened (drawn output).
  bool PageBegun() const { return mPageBegun; }
  // Whether lines go to text (2, 4) or HTML (5), which draw no pictures.
  bool WritesText() const { return TextOutput(); }
  bool WritesHTML() const { return HTMLOutput(); }
  void FillPage(std::int32_t n);
  void PrintPageHeading();
  Rect CellRect(std::int32_t column);
  void SetReportFont();
  std::int16_t DeviceLineHeight();

  // Lines. Printf's own conversions: %#s (Str255), %s, %d, %ld, %c, %%, %0.nf and %1.nf
  // (double), %$ and %& (a double in the number format of the current column's tab; %&
  // prints nothing below 0.00001), %#$ and %#& (a double, then a Str255 prefix).
  std::int16_t Printf(const char* format, ...);
  std::int16_t VPrintf(const char* format, va_list arguments);
  std::int16_t PutLine(std::string_view text, const std::vector<CCellObject>* cellObjects = nullptr);
  void PrintLine(const char* format, ...);
  void PrintRule(float penWidth, COLORREF colour);
  void DrawHRule(std::int32_t x, std::int32_t y, std::int32_t length, float penWidth);

  // Marks for the spool's e-mail, job by job ("mailto:", "namecode:", "job:", "eject:";
  // preview and spool output only, others ignore them): written on the open page, else on
  // the next page begun.
  void AddSpoolMeta(const std::string& text);

  // Links (preview spool and PDF only).
  void SetCellLink(std::string_view text, std::int32_t column);
  void SetCellLinkSet(std::int16_t fileNum, std::vector<std::int32_t> records, std::int32_t column);
  void FlushCellLinks();
  void PutLink(std::string_view text, std::int32_t first, std::int32_t last);

  // Transaction lists (report_transaction_list.cpp): prints the detail lines of details
  // (the selection is sorted by their transactions' date, posting time and reference) one
  // line each on the current ruler: the first column (the status letter P or U, the line's
  // department or its period's name), type, date, an empty field, reference ("ours
  // [theirs]"), description, with taxColumns the tax amount and code, then debit and
  // credit; moveNegatives moves a negative amount to the other side. Preview and PDF lines
  // link to their detail line. A line whose transaction is not found exactly once is
  // logged and left out. True when the output was cancelled, else false.
  enum class TransactionListColumn { kStatus, kDepartment, kPeriod };
  bool PrintTransactionList(CSelection& details, TransactionListColumn first, bool taxColumns, bool moveNegatives);

  // Pictures. DrawPictureCell draws PNG bytes in a cell of the current line, scaled down
  // (never up) to the cell's width and the page, moving to a new page once when it does
  // not fit; with size, only measures. The drawn (or measured) size goes to *size. The
  // line does not advance. False when nothing could be drawn.
  struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
  };
  bool DrawPictureCell(std::string_view picture, std::int32_t column, PictureSize* size, bool measureOnly = false);
  // A heading line across the current ruler's first cell: the logo picture where the output
  // draws pictures (not text, HTML or e-mail), below it the lines it covers; otherwise, and
  // without a picture, the company name in 18-point type. The cell's type size stays as it was.
  // A logo that is an enhanced metafile is drawn by DrawMetafile, image data in the cell.
  void PrintLogo(std::string_view picture, const std::string& company);
  // A logo metafile at the current line, at its frame's size in points, made narrower to the
  // first cell's width (unless picturesInPlace) and lower to 72 points, its proportions
  // kept; centred or right-aligned in the printable width by the first tab's alignment ('C';
  // 'R' or 'D'). On a line with no line left below it, a page that holds more than one line
  // below its header is ended first (unless picturesInPlace). Returns the drawn height; 0
  // when nothing was drawn (not drawn output, an error, a metafile the player refuses).
  using MCanvas::DrawMetafile;
  std::int32_t DrawMetafile(std::string_view bits);
  // Page set-up and margins: no dialogs in fixed-page (headless) runs, which answer false.
  // PageSetup runs the program's page set-up window (output/printer_chooser.h) on the
  // print record; true when accepted, the page rectangles then follow the choice.
  bool PageSetup();
  bool EditMargins();

  // MCanvas: font 0 is the report font, n the registry's n-th name.
  void CanvasCreateFont(std::int16_t fontNumber, float size, std::int16_t style) override;

  // Fields callers set between Setup and OpenReport (see the header comment).
  std::string title;
  PrintRecord printRecord;
  std::array<std::int32_t, 4> margins{54, 72, 54, 72};
  bool printTitle = true;
  bool printDate = true;
  bool printPageNumbers = true;
  bool includesUnposted = false;
  bool cashBasis = false;
  bool picturesInPlace = false;
  std::int16_t shadingMode = 0;
  COLORREF stripeColour = kDefaultStripeColour;  // shaded rows (shadingMode)
  bool autoCentre = false;
  bool keepNarrowColumns = false;
  bool rawText = false;
  bool fixedPage = false;
  std::int16_t printScale = 100;  // percent, of a page the printer gives; auto-fit changes it
  std::int16_t fixedScale = 100;
  Rect fixedPageRect{0, 0, 0, 0};
  Rect fixedPaperRect{0, 0, 0, 0};
  bool htmlStyles = true;
  std::string outputFile;             // the file to write (text, HTML, PDF, spool)
  std::string* textResult = nullptr;  // kind 4: receives the text
  std::string* pdfData = nullptr;     // PDF kinds: receives the PDF bytes, no file is kept
  std::string mailBody;
  std::string recipient = "null";
  std::int16_t reservedLines = 0;
  std::function<void(CReport&)> pageStartCallback;
  std::function<void(CReport&)> pageEndCallback;
  std::vector<std::string> fontRegistry;  // names of font numbers 1, 2, ...

  // State callers read.
  std::int32_t outputKind = 1;
  std::int32_t requestedKind = 1;
  std::int16_t errorCode = 0;
  std::int16_t pageNumber = 0;  // -1 closed, 0 open without a page, n on page n
  std::int16_t lineTop = 0;
  std::int16_t bodyHeight = 0;
  std::int32_t lineCount = 0;
  std::int32_t rulerChanges = 0;
  bool hasHeader = false, hasFooter = false;
  std::int16_t headerHeight = 0, footerHeight = 0;
  Rect pageRect{0, 0, 0, 0};
  Rect paperRect{0, 0, 0, 0};
  std::int16_t stretchColumn = -1;
  std::int16_t subLine = 0;
  std::string spoolPath;  // kind 1: the spool document left for the caller
  // This report opened the spool wait window (output/spool_wait.h), which shows its pages
  // and closes with it; its Cancel (or Escape) stops the output as a failure (errorCode 128).
  bool ownsWaitWindow = false;
  // Whether a run shows the spool wait window at all (not a page drawn in a window's own
  // pane, such as a Navigator panel's).
  bool showsWaitWindow = true;
  std::array<Rect, kReportLinkColumns> cellRects{};

  // Text helpers shared with other output.
  static std::string HTMLEscapeCellText(std::string_view text, std::int16_t style);
  static std::string ColourToHTML(RepColour colour);
  static std::string ConvertLineBreaksForText(std::string_view text);

 private:
  bool TextOutput() const { return outputKind == kReportTextFile || outputKind == kReportTextInMemory; }
  bool HTMLOutput() const { return outputKind == kReportHTMLFile; }
  bool DrawnOutput() const { return !TextOutput() && !HTMLOutput(); }
  bool OpenTextFile(bool html);
  bool OpenPDF(const std::string& path);
  bool OpenSpool(const std::string* path);
  void OpenWaitWindow(std::int32_t kind);
  void WriteOut(std::string_view bytes);
  void WriteLineOut(std::string_view bytes) {
    WriteOut(bytes);
    WriteOut("\r\n");
  }
  void FlushOut();
  void WriteHTMLHead();
  void WriteHTMLTableSwitch();
  std::int16_t PutTextLine(std::string_view text);
  void PutHTMLRow(std::string_view text, const std::vector<CCellObject>* cellObjects);
  void PutDrawnLine(std::string_view text);
  std::int16_t PutWrappedLine(std::string_view text);
  // Appends to line as much of source's cell as fits width; source advances past it.
  void FitCellText(std::size_t column, std::string_view& source, std::string& line, std::int32_t width);
  void DrawCell(const Rect& r, std::size_t column, std::string_view text);
  bool LineShaded() const;
  void DeliverPDF(bool success);
  // A report for e-mail: its PDF goes to the recipient the run named, else to whom the Mail
  // Attachment window (or a mail script handler) addresses it, through the program's mail
  // road as forms go; addressed by nobody, the PDF is removed.
  void MailPDF();
  CHotRect* NewPendingLink(std::int32_t column);
  void WriteLink(const Rect& r, const CHotRect& link);
  void DiscardOutputFile();
  Rect Scaled(const Rect& r, std::int16_t scale) const;
  std::array<std::int32_t, 4> ScaledMargins() const;
  std::int16_t HeadingRulerHeight(CRepRuler* ruler);

  CRepRuler* mRuler = nullptr;
  std::vector<std::unique_ptr<CRepRuler>> mDeviceRulers;  // made by NewRuler
  std::unique_ptr<CRepRuler> mHeadingRuler, mSubHeadingRuler;
  std::string mHeadingText, mSubHeadingText;
  bool mHeadingPrinted = false;
  bool mInWrappedLine = false;
  bool mPageBegun = false;
  bool mEndingPage = false;
  std::array<std::unique_ptr<CHotRect>, kReportLinkColumns> mCellLinks;
  std::unique_ptr<CPrintOptions> mPrintOptions;  // read by OpenReport
  std::vector<std::string> mPendingMeta;  // spool marks waiting for a page

  // Text and HTML output.
  std::FILE* mOut = nullptr;
  bool mHTMLTableOpen = false;  // the head has opened the first table
  std::string mBuffer;  // pending bytes (all of kind 4's text)
  // The text file's new content, put in outputFile's place when the report closes whole
  // (a failed run leaves outputFile as it was).
  std::unique_ptr<CDestinationFile> mDestination;
  bool mOutputIsTemporary = false;  // outputFile was made for the run: a failed run removes it
  // Drawn output.
  std::string mPdfPath;
  bool mPdfIsTemporary = false;
  Owned<CSpoolFile> mSpoolFile;
  std::int32_t mDecimalSampleFormat = -2;  // number format of the cached decimal sample
  // The cached decimal sample, handed to the canvas (which clears its own after each text)
  // before every decimal cell of that format.
  std::string mDecimalSample;
};
