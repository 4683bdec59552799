/*
 * Edits a working copy of a print record in a modal form. EditPageSetup passes the record in a
 * Request, Before copies it and fills the controls, ItemHit changes only the copy, and After
 * writes the copy back. A change of printer runs through the papers to the sizes, since FillPapers
 * ends in ShowSize.
 */
#include "previewwin/page_setup_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "controls/popup.h"
#include "ui/framework/modal_forms.h"

namespace {

// A point is 1/72 inch, and the result is rounded to whole millimetres: 595 points give 209.9,
// shown as 210.
std::string Millimetres(std::int32_t points) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", std::lround(points * 25.4 / 72.0));
  return text;
}

std::string Size(std::int32_t width, std::int32_t height) {
  return Millimetres(width) + " \u00d7 " + Millimetres(height) + " mm";
}

}  // namespace

// The steps build on each other: the printer is settled first, because the papers, the sizes and
// the description are all looked up from mWorking.
bool CPageSetupForm::Before(void* parameter) {
  mRequest = static_cast<Request*>(parameter);
  if (mRequest && mRequest->record) mWorking = *mRequest->record;
  if (mRequest && !mRequest->okTitle.empty()) ForceButtonName(B_OK, mRequest->okTitle);
  // The record's printer must be one that is there; the window says what stood in for it.
  const PrinterCheckResult check = PreparePrinter(mWorking, false);
  mNotice = check.notice;
  mPrinters = CurrentPrinters();
  if (auto* printers = dynamic_cast<CPopup*>(GetPane(M_PRINTER, 0))) {
    printers->DeleteAllItems();
    std::int16_t current = 0;
    // An empty printer name in the record means the default printer.
    const std::string shown = mWorking.printerName.empty() ? mPrinters.defaultPrinter : mWorking.printerName;
    for (std::size_t i = 0; i < mPrinters.printers.size(); ++i) {
      const PrinterInfo& printer = mPrinters.printers[i];
      printers->AppendLiteralItem(printer.isDefault ? printer.name + " (default)" : printer.name);
      if (printer.name == shown) current = std::int16_t(i + 1);
    }
    // Popup lines count from 1, so 0 means that no printer matched and the first line is shown.
    printers->SetValue(current ? current : 1);
  }
  mWorking.printerName = mPrinters.printers[std::size_t(std::max<std::int16_t>(GetPopupItem(M_PRINTER), 1) - 1)].name;
  SelectRadio(mWorking.landscape ? R_LANDSCAPE : R_PORTRAIT);
  FillPapers();
  ShowPrinter();
  return CForm::Before(parameter);
}

// A notice about a replaced printer comes before the missing scheduler, and that before the
// printer's description.
void CPageSetupForm::ShowPrinter() {
  std::string text;
  if (!mNotice.empty()) text = mNotice;
  else if (!mPrinters.scheduler) text = kNoSchedulerNotice;
  else {
    for (const PrinterInfo& printer : mPrinters.printers)
      if (printer.name == mWorking.printerName) text = printer.description;
  }
  SetTextString(T_PRINTER, text);
}

void CPageSetupForm::FillPapers() {
  mPapers = PrinterPapers(mWorking.printerName);
  auto* papers = dynamic_cast<CPopup*>(GetPane(M_PAPER, 0));
  if (!papers) return;
  papers->DeleteAllItems();
  const std::string chosen = PrintRecordPaper(mWorking);
  std::int16_t current = 1;
  for (std::size_t i = 0; i < mPapers.size(); ++i) {
    papers->AppendLiteralItem(mPapers[i].label);
    if (mPapers[i].media == chosen) current = std::int16_t(i + 1);
  }
  // The placeholder has no entry in mPapers, so the range check in ItemHit turns it away.
  if (mPapers.empty()) {
    papers->AppendLiteralItem("The printer's own paper");
    DisableItem(M_PAPER);
  } else {
    EnableItem(M_PAPER);
  }
  papers->SetValue(current);
  // A paper the printer does not take falls back to its default.
  if (!mPapers.empty() && mPapers[std::size_t(current - 1)].media != chosen)
    SetPrintRecordPaper(mWorking, current == 1 ? std::string() : mPapers[std::size_t(current - 1)].media);
  ShowSize();
}

void CPageSetupForm::ShowSize() {
  Rect paper, printable;
  GetPrintRecordPageRects(mWorking, paper, printable);
  // The paper is measured from the corner of the printable area, so its left and top are zero or
  // negative. With paper from -18 to 577 and the printable area ending at 559, both side margins
  // are 18 points (6 mm) and the width is 595 (210 mm).
  const std::int32_t left = -paper.left, top = -paper.top;
  const std::int32_t right = paper.right - printable.right, bottom = paper.bottom - printable.bottom;
  std::string text = "Paper: " + Size(paper.right - paper.left, paper.bottom - paper.top) + "\r" +
                     "Printable area: " + Size(printable.right, printable.bottom);
  if (left || top || right || bottom)
    text += "\rPrinter margins: " + Millimetres(left) + ", " + Millimetres(top) + ", " + Millimetres(right) + ", " +
            Millimetres(bottom) + " mm";
  SetTextString(T_SIZE, text);
}

void CPageSetupForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case M_PRINTER: {
      const std::int16_t line = GetPopupItem(M_PRINTER);
      if (line < 1 || std::size_t(line) > mPrinters.printers.size()) return;
      const std::string chosen = mPrinters.printers[std::size_t(line - 1)].name;
      // Choosing the same printer again keeps the paper and the notice.
      if (chosen == mWorking.printerName) return;
      mWorking.printerName = chosen;
      // Must come before FillPapers, which reads the paper from the record to find the line to
      // select.
      SetPrintRecordPaper(mWorking, "");  // papers are the printer's own
      mNotice.clear();
      FillPapers();
      ShowPrinter();
      return;
    }
    case M_PAPER: {
      const std::int16_t line = GetPopupItem(M_PAPER);
      if (line < 1 || std::size_t(line) > mPapers.size()) return;
      SetPrintRecordPaper(mWorking, line == 1 ? std::string() : mPapers[std::size_t(line - 1)].media);
      ShowSize();
      return;
    }
    case R_PORTRAIT:
    case R_LANDSCAPE:
      mWorking.landscape = item == R_LANDSCAPE;
      ShowSize();
      return;
    default: return;
  }
}

// Replaces the whole record, including the printer and paper that Before settled without the user
// touching them.
void CPageSetupForm::After() {
  if (mRequest && mRequest->record) *mRequest->record = mWorking;
  CForm::After();
}

// The request lives in this call's frame and the form keeps a pointer to it, so the form must be
// finished before this returns.
bool EditPageSetup(PrintRecord& record, const std::string& okTitle) {
  CPageSetupForm::Request request{&record, okTitle};
  return RunModalFormInCall(new CPageSetupForm, kPageSetupForm, &request, nullptr);
}
