// Output devices: the canvases a form printer draws on, each of which runs a whole output
// job - it places one form after another in a grid of cells on each page, opens and closes
// pages and sends the pages to their destination.
//
//   CXPrinter    a printer: the pages are drawn into a PDF through the canvas's PDF mode
//                and the PDF goes to a CUPS queue (output/printers.h); with an output file
//                ("through the PDF printer") the PDF is kept there instead.
//   CXPreviewer  an XML spool document in a temporary spool file whose page offsets it
//                records as it writes; the caller shows it (the preview window) or takes it.
//   CXMLSpooler  a spool document at a given file, with x_meta job markers that a replay
//                later splits into jobs (output/spool_file.h).
//
// Geometry is in points. A cell is the rectangle of one form (one label, or the whole
// form on a full page). The form printer draws the current record's form at the canvas
// origin; the device moves the origin to each cell. All of it runs on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/object.h"
#include "foundation/rect.h"
#include "output/canvas.h"
#include "output/print_options.h"
#include "output/spool_file.h"

// What a device needs of the form printer that drives it.
class MFormPrinter {
 public:
  virtual ~MFormPrinter() = default;
  virtual bool MoreToPrint() = 0;        // false: the data has ended
  virtual bool TimedOut() { return false; }
  virtual void NextRecord() = 0;
  virtual void StartRecord() = 0;
  virtual void AfterRecord() = 0;
  virtual void PrintCell(MCanvas& canvas) = 0;  // the current record's form at the origin
  virtual void WriteRecordLink(MCanvas&) {}
  // The output name of the current record (names a mailed record's PDF).
  virtual std::string GetTitle() { return "ReadMe"; }

  std::array<std::int32_t, 4> layoutMargins{0, 0, 0, 0};  // left, top, right, bottom
  std::int32_t formWidth = 0;
  std::int32_t formHeight = 0;
  bool downFirst = false;       // cells are filled column by column
  std::int32_t cellsPerPage = 0;  // written by the device
  bool autoScale = false;       // centre the form and apply the print scale
  bool needsFirstRecord = true;
  std::int16_t copyNumber = 1;
  std::int16_t copiesLeft = 1;  // 0: nothing left to print of the current record
  bool recordComplete = false;
  bool lastPage = false;
  std::string mailtoText;       // pending "mailto:" and "job:" markers
  std::string jobText;
  // The e-mail address the output of the current record goes to ("null": none), which a
  // mailing device reads as each recipient's PDF begins.
  std::string recipient = "null";
};

// How many cells of w x h points, gaps apart, fit across and down the paper inside its
// margins (left, top, right, bottom); at least one each way.
struct CellCounts {
  std::int32_t across = 1;
  std::int32_t down = 1;
};
CellCounts CountCells(const Rect& paper, const std::array<std::int32_t, 4>& margins, std::int32_t w, std::int32_t h,
                      std::int32_t horizontalGap, std::int32_t verticalGap);

// The printer device; the base of the others.
class CXPrinter : public MCanvas {
 public:
  CXPrinter();
  ~CXPrinter() override;

  // Prepares the device for a form printer: state reset, the default printer's record
  // unless the caller gave the geometry.
  void AttachFormPrinter(MFormPrinter* formPrinter);

  virtual void BeginPage();
  virtual void EndPage();
  // Margins from the layout; centred on the sheet when the form printer auto-scales (the
  // device's rectangles then scaled by 100 / printScale, unless the device's output
  // applies the scale itself), else printScale becomes 100.
  virtual bool SetupPage();
  virtual void GetPageRect(Rect& paper, Rect& printable);
  // Runs the job; false when it cannot start or the printer refused it (message).
  virtual bool RunJob(bool askUser, const std::string& title);
  virtual void PrintPages(std::int16_t first, std::int16_t last);
  virtual bool AddMetaTag(const std::string&) { return false; }
  bool IsPageOpen() const { return mPageOpen; }

  // Geometry and choices the caller sets before RunJob.
  PrintRecord printRecord;
  std::int32_t horizontalGap = 0;
  std::int32_t verticalGap = 0;
  std::int16_t cellsToSkip = 0;
  bool callerGeometry = false;
  Rect paper{0, 0, 0, 0};
  Rect printable{0, 0, 0, 0};
  std::array<std::int32_t, 4> margins{0, 0, 0, 0};
  std::string outputFile;  // the PDF to keep (through the PDF printer); empty: print it
  std::int16_t copies = 1;
  std::int16_t printScale = 100;  // percent; an auto-scaled form's fits it to the page

  // Results.
  std::int16_t pagesOutput = 0;
  bool aborted = false;
  std::string message;  // why the job failed

 protected:
  // The cell grid of a page: the first cell, and how many across and down.
  struct CellGrid {
    Rect first;
    std::int32_t across;
    std::int32_t down;
  };
  CellGrid ComputeCellGrid();
  // Whether the output scales the page itself (the PDF page), so that an auto-scaled form
  // is measured against scaled copies of the rectangles.
  virtual bool OutputAppliesScale() const { return false; }
  // The pages of the job into a PDF at path at the print scale; false (message set) when it
  // cannot be written: a file madeForTheJob is then removed, any other path stays as it was.
  bool WritePDF(const std::string& path, bool madeForTheJob);
  // The cell loop shared by every device: true while the data goes on.
  bool FillPage(const CellGrid& grid);
  // Around each cell a record uses: before its page is opened, and after the cell (with
  // whether it completed the record).
  virtual void BeforeCell() {}
  virtual void AfterCell(bool /*recordComplete*/) {}

  MFormPrinter* mFormPrinter = nullptr;
  bool mPageOpen = false;
  bool mRecordEnded = false;    // a record's last copy finished on the open page
  std::int16_t mStopState = 0;  // 128 once stopped
};

// Spools to a temporary spool file (then shown by the preview, or taken by the caller).
class CXPreviewer : public CXPrinter {
 public:
  void BeginPage() override;
  void EndPage() override;
  bool RunJob(bool askUser, const std::string& title) override;
  void PrintPages(std::int16_t first, std::int16_t last) override;

  // The spool file of a finished job with at least one page; the caller owns it.
  Owned<CSpoolFile> TakeSpoolFile() { return std::move(mSpoolFile); }

 protected:
  bool SpoolJob(const std::string* path);
  Owned<CSpoolFile> mSpoolFile;
};

// Spools to outputFile (or a temporary file), keeping job markers.
class CXMLSpooler : public CXPreviewer {
 public:
  bool RunJob(bool askUser, const std::string& title) override;
  void GetPageRect(Rect& paper, Rect& printable) override;
  bool AddMetaTag(const std::string& text) override;
};
