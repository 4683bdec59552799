// Output devices: page set-up, the cell grid and page loop, and the jobs of the printer,
// previewer and XML spooler.
#include "output/output_device.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/log.h"
#include "output/printer_chooser.h"
#include "output/printers.h"
#include "storage/temp_folder.h"
#include "storage/xml_writer.h"

namespace {

Rect ScaleRect(const Rect& r, double factor) {
  auto scale = [factor](std::int32_t v) { return std::int32_t(std::lround(v * factor)); };
  return Rect{scale(r.left), scale(r.top), scale(r.right), scale(r.bottom)};
}

}  // namespace

CXPrinter::CXPrinter() = default;

CXPrinter::~CXPrinter() = default;

void CXPrinter::AttachFormPrinter(MFormPrinter* formPrinter) {
  SetOrigin(0, 0);
  // Without caller geometry this replaces the whole print record, so a printer name of the
  // caller's own has to be set after attaching.
  if (!callerGeometry) printRecord = PrintRecord{DefaultPrinterName(), "", false};
  mFormPrinter = formPrinter;
}

void CXPrinter::GetPageRect(Rect& paperOut, Rect& printableOut) {
  if (!callerGeometry) GetPrintRecordPageRects(printRecord, paper, printable);
  paperOut = paper;
  printableOut = printable;
}

bool CXPrinter::SetupPage() {
  margins = mFormPrinter->layoutMargins;
  GetPageRect(paper, printable);
  if (!mFormPrinter->autoScale) {
    printScale = 100;
    return true;
  }
  // A scale of 80 gives 1.25: an A4 sheet of 595 x 842 is measured as 744 x 1053 points, which is
  // the room a form has before it is shrunk. A scale of zero or less counts as 100.
  const double factor = 100.0 / (printScale > 0 ? printScale : 100);
  const Rect sheet = ScaleRect(paper, factor);
  if (!OutputAppliesScale()) {
    paper = sheet;
    printable = ScaleRect(printable, factor);
  }
  // Centred: equal margins on opposite sides, negative when the form is wider.
  const auto across = std::int16_t(sheet.right - mFormPrinter->formWidth - sheet.left);
  const auto down = std::int16_t(sheet.bottom - sheet.top - mFormPrinter->formHeight);
  // With a sheet 744 wide and a form 700 wide, 44 points are left over and each side gets 22.
  margins = {across / 2, down / 2, across / 2, down / 2};
  mFormPrinter->layoutMargins = margins;
  return true;
}

CellCounts CountCells(const Rect& paper, const std::array<std::int32_t, 4>& margins, std::int32_t w, std::int32_t h,
                      std::int32_t horizontalGap, std::int32_t verticalGap) {
  const std::int32_t cellWidth = std::max(1, w + horizontalGap);
  const std::int32_t cellHeight = std::max(1, h + verticalGap);
  // The gap is added to the room once because the last cell needs none after it. Across A4 with
  // side margins of 20, cells 185 wide fit 555 / 185 = 3 times without a gap, and 565 / 195 = 2
  // times with a gap of 10.
  return {std::max(1, (paper.right + horizontalGap - margins[2] - margins[0] - paper.left) / cellWidth),
          std::max(1, (paper.bottom + verticalGap - margins[3] - paper.top - margins[1]) / cellHeight)};
}

CXPrinter::CellGrid CXPrinter::ComputeCellGrid() {
  const MFormPrinter& form = *mFormPrinter;
  CellGrid grid;
  grid.first = Rect{paper.left + margins[0], paper.top + margins[1], paper.left + margins[0] + form.formWidth,
                    paper.top + margins[1] + form.formHeight};
  const CellCounts counts = CountCells(paper, margins, form.formWidth, form.formHeight, horizontalGap, verticalGap);
  grid.across = counts.across;
  grid.down = counts.down;
  mFormPrinter->cellsPerPage = grid.across * grid.down;
  return grid;
}

// True means the grid was filled and the data may go on; false means the data ended, timed out or
// the job was stopped. Either way the page may still be open, and the caller closes it.
bool CXPrinter::FillPage(const CellGrid& grid) {
  MFormPrinter& form = *mFormPrinter;
  const std::int32_t outerCount = form.downFirst ? grid.across : grid.down;
  const std::int32_t innerCount = form.downFirst ? grid.down : grid.across;
  for (std::int32_t outer = 0; outer < outerCount; ++outer) {
    // The header does not advance the cell: only a skipped or used cell does, so a record that
    // prints nothing leaves its cell to the next one.
    for (std::int32_t inner = 0; inner < innerCount;) {
      if (mStopState != 0 || aborted) return false;
      if (!form.MoreToPrint() || form.TimedOut()) return false;
      // Skipping opens no page, and the count carries over: with 30 to skip on a 24-cell grid, the
      // first pass uses up 24 without output and the next pass skips the other 6.
      if (cellsToSkip > 0) {
        --cellsToSkip;
        ++inner;
        continue;
      }
      if (form.needsFirstRecord) {
        form.copyNumber = 1;
        form.NextRecord();
        form.StartRecord();
        form.needsFirstRecord = false;
      }
      // A record with nothing (left) to print does not use the cell: the next record is
      // tried in it.
      const bool used = form.copiesLeft > 0;
      if (used) {
        // Assumed complete until PrintCell clears it, which it does when the same record continues
        // in the next cell.
        form.recordComplete = true;
        BeforeCell();
        // Opened only once a cell has something to print, so trailing records without output add
        // no blank page.
        if (!mPageOpen) {
          BeginPage();
          SetOrigin(0, 0);
          // Counted after BeginPage, which recognises the first page by a count still at zero.
          ++pagesOutput;
        }
        const std::int32_t column = form.downFirst ? outer : inner;
        const std::int32_t row = form.downFirst ? inner : outer;
        // The origin is negated so that drawing at 0 lands in the cell: column 1 of labels 185
        // wide with a left margin of 20 and no gap gives -205.
        SetOrigin(-(grid.first.left + column * (form.formWidth + horizontalGap)),
                  -(grid.first.top + row * (form.formHeight + verticalGap)));
        form.PrintCell(*this);
      }
      const bool completed = used && form.recordComplete;
      if (completed && form.copiesLeft == 0) mRecordEnded = true;
      // Before the next record is read: a record's own mail is expanded with its fields.
      if (used) AfterCell(completed);
      if (form.recordComplete) {
        if (form.copiesLeft != 0) {
          // StartRecord may set the copy count afresh, so the remaining count is put back after
          // it; otherwise a record of two copies could start over at two each time.
          const std::int16_t left = form.copiesLeft;
          form.StartRecord();
          form.copiesLeft = left;
        } else {
          form.AfterRecord();
          form.NextRecord();
          form.copyNumber = 1;
          form.StartRecord();
        }
      }
      if (used) ++inner;
    }
  }
  return true;
}

// The printer ignores the range: pages follow until the data ends or the job stops.
void CXPrinter::PrintPages(std::int16_t, std::int16_t) {
  pagesOutput = 0;
  const CellGrid grid = ComputeCellGrid();
  bool more = true;
  while (more && !aborted) {
    more = FillPage(grid);
    if (mPageOpen) EndPage();
  }
}

void CXPrinter::BeginPage() {
  BeginCanvasPage();
  mPageOpen = true;
}

void CXPrinter::EndPage() { mPageOpen = false; }

bool CXPrinter::WritePDF(const std::string& path, bool madeForTheJob) {
  bool written = BeginPDFDocument(paper, printable, float(printScale / 100.0), path);
  if (written) {
    PrintPages(1, 9999);
    written = EndCanvasOutput();
  }
  if (!written) {
    message = "The PDF could not be generated";
    // Only a file made for this job is removed; a path the caller named is left alone.
    if (madeForTheJob) std::remove(path.c_str());
  }
  return written;
}

// The pages become a PDF in the private temporary folder that goes to the CUPS queue; with
// an output file the PDF is written there and kept.
bool CXPrinter::RunJob(bool, const std::string& title) {
  SetupPage();
  const std::string printer = printRecord.printerName.empty() ? DefaultPrinterName() : printRecord.printerName;
  // The program's own PDF printer keeps the pages where the user says.
  const bool toPdfPrinter = outputFile.empty() && printer == kPDFPrinterName;
  std::string path = outputFile;
  if (path.empty()) {
    // This creates the file as well as naming it; the descriptor is closed at once because the PDF
    // is written by path.
    const int fd = CreatePrivateTempFile("Print ", ".pdf", path);
    if (fd < 0) {
      message = "No temporary file could be made for printing";
      return false;
    }
    close(fd);
  }
  if (!WritePDF(path, outputFile.empty())) return false;
  if (!outputFile.empty()) return true;
  if (toPdfPrinter) {
    std::string kept;
    const bool saved = SavePrintedPdf(path, title.empty() ? "Custom Form(s)" : title, message, kept);
    std::remove(path.c_str());
    return saved;
  }
  bool printed = true;
  // A job without pages is not submitted and still counts as printed.
  if (pagesOutput > 0) {
    const std::string job = title.empty() ? "Custom Form(s)" : title;
    bool noServer = false;
    printed = SubmitPrintJob(printer, path, job, copies, printRecord.landscape, message, &noServer) != 0;
    // Without a print server the pages may still be kept, as a PDF the user names.
    std::string kept;
    // Only a missing server leads to this offer; a job refused for another reason fails with its
    // message.
    if (!printed && noServer && OfferPdfInstead(path, job, message, kept)) printed = true;
  }
  std::remove(path.c_str());
  return printed;
}

// Previewer ----------------------------------------------------------------------------------

void CXPreviewer::BeginPage() {
  if (SpoolWriter() && mSpoolFile) {
    // The start has to be noted before the page's first output is written.
    if (pagesOutput == 0) mSpoolFile->RecordFirstPageStart();
    BeginCanvasPage();
    AddMetaTag(mFormPrinter->mailtoText);
    AddMetaTag(mFormPrinter->jobText);
    mFormPrinter->WriteRecordLink(*this);
    // Cleared once written, so a record's second page does not repeat its markers and start
    // another job.
    mFormPrinter->mailtoText.clear();
    mFormPrinter->jobText.clear();
  }
  mPageOpen = true;
}

void CXPreviewer::EndPage() {
  if (!mPageOpen) return;
  if (SpoolWriter() && mSpoolFile) {
    // A record's pages are one job: a section's last page need not end its record.
    if (mRecordEnded) AddMetaTag("eject:");
    EndCanvasPage();
    mSpoolFile->RecordPageEnd();
  }
  mRecordEnded = false;
  mPageOpen = false;
}

void CXPreviewer::PrintPages(std::int16_t first, std::int16_t last) {
  pagesOutput = 0;
  mStopState = 0;
  const CellGrid grid = ComputeCellGrid();
  bool more = true;
  do {
    more = FillPage(grid);
    if (mPageOpen) EndPage();
  } while (pagesOutput <= last - first && more && mStopState == 0);
}

bool CXPreviewer::SpoolJob(const std::string* path) {
  mSpoolFile = MakeSpoolFileSpec(path);
  if (!mSpoolFile) {
    message = "No spool file could be made";
    return false;
  }
  // The writer gets a plain pointer while mSpoolFile keeps ownership, so the file must stay in
  // place until the output has ended.
  BeginSpoolDocument(paper, printable, std::make_unique<XMLWriter>(mSpoolFile.get()), printScale);
  PrintPages(1, 9999);
  EndCanvasOutput();
  if (mSpoolFile->Flush() != noErr || mSpoolFile->Commit() != noErr) {
    message = "The spool file could not be written";
    mSpoolFile->Delete();
    mSpoolFile.reset();
    return false;
  }
  return true;
}

bool CXPreviewer::RunJob(bool, const std::string&) {
  mLeading = 0;
  SetupPage();
  mStopState = 0;
  if (!SpoolJob(nullptr)) return false;
  // A stopped or empty job still returns true but leaves no spool file, so the caller has to check
  // what TakeSpoolFile returns.
  if (mStopState != 0 || pagesOutput == 0) {
    mSpoolFile->Delete();
    mSpoolFile.reset();
  }
  return true;
}

// XML spooler --------------------------------------------------------------------------------

void CXMLSpooler::GetPageRect(Rect& paperOut, Rect& printableOut) {
  // Rectangles already set are kept: only a paper of zero width is filled in from the print
  // record.
  if (paper.right == paper.left) GetPrintRecordPageRects(printRecord, paper, printable);
  paperOut = paper;
  printableOut = printable;
}

bool CXMLSpooler::RunJob(bool, const std::string&) {
  mLeading = 0;
  mStopState = 0;
  // SetupPage is not used here, so the layout margins apply without centring and the caller's
  // printScale goes into the spool document unchanged. Unlike the previewer, a job without pages
  // keeps its file.
  margins = mFormPrinter->layoutMargins;
  GetPageRect(paper, printable);
  return SpoolJob(outputFile.empty() ? nullptr : &outputFile);
}

bool CXMLSpooler::AddMetaTag(const std::string& text) {
  // Markers already cleared arrive here as empty text and must not leave an empty element in the
  // spool.
  if (text.empty() || !SpoolWriter()) return false;
  SpoolWriter()->WriteText("x_meta", text.data(), std::int32_t(text.size()));
  return false;
}
