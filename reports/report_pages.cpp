// CReport pages: the body height, page start and end with the title band and the footer,
// line advance, page breaks and the page heading repeated on every page.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "accounting/tax_table.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "output/spool_file.h"
#include "output/spool_wait.h"
#include "reports/report_device.h"
#include "reports/report_preferences.h"
#include "storage/xml_writer.h"

namespace {

constexpr std::int16_t kMinBodyHeight = 216;
constexpr char kUnpostedNotice[] = "  * may include unposted items - subject to change or omissions * ";
constexpr char kCashBasisNotice[] = "  * prepared on cash basis * ";
constexpr char kBothNotices[] = "  * cash basis, and may include unposted items * ";

std::string FormatDateNow(std::int32_t style) {
  Str255 text;
  StartNumFormatter().FormatDate(style, DateTimeNow(), text);
  return PStrToString(text);
}

}  // namespace

std::int16_t CReport::DeviceLineHeight() {
  if (!DrawnOutput() || !mRuler) return 16;
  return mRuler->LineHeight(*this);
}

std::int16_t CReport::HeadingRulerHeight(CRepRuler* ruler) {
  if (!ruler) return 0;
  return DrawnOutput() ? ruler->LineHeight(*this) : 16;
}

void CReport::SetReportFont() {
  if (!DrawnOutput()) return;
  CreateFont(gReportPreferences.fontName.c_str(), gReportPreferences.fontSize, 0);
}

// Works out the body height first, opens the canvas page, then counts it. On an error or with
// undrawn output it stops there: the page is begun and numbered but gets no title, callback or
// heading.
void CReport::BeginPage() {
  const auto m = ScaledMargins();
  lineTop = 0;
  // m holds the left, top, right and bottom margins. With paper 792 high, margins of 36, a footer
  // of 20 and one heading ruler of 16, the body is 792 - 36 - 36 - 20 - 16 = 684.
  std::int32_t body = (paperRect.bottom - paperRect.top) - m[1] - m[3] - (hasFooter ? footerHeight : 0) -
                      HeadingRulerHeight(mHeadingRuler.get()) - HeadingRulerHeight(mSubHeadingRuler.get());
  bodyHeight = std::int16_t(std::max<std::int32_t>(body, kMinBodyHeight));
  if (outputKind == kReportPreview || outputKind == kReportXMLSpool) {
    if (pageNumber == 0 && mSpoolFile) mSpoolFile->RecordFirstPageStart();
    BeginCanvasPage();
    for (const std::string& text : mPendingMeta)
      if (SpoolWriter()) SpoolWriter()->WriteText("x_meta", text.data(), std::int32_t(text.size()));
    mPendingMeta.clear();
  } else if (outputKind == kReportPDF || outputKind == kReportPrinter) {
    BeginCanvasPage();
  }
  SetOrigin(0, 0);
  // Must be on before the callback and the heading write lines: NewLine calls BeginPage whenever
  // it is off and would start another page inside this one.
  mPageBegun = true;
  ++pageNumber;
  SetReportFont();
  if (errorCode != 0 || !DrawnOutput()) return;
  if (printTitle && !title.empty()) {
    const Rect band{paperRect.left + m[0], paperRect.top + m[1], paperRect.right - m[2],
                    paperRect.top + m[1] + headerHeight};
    SetForeColour(RGBColour(0, 0, 0), 1.0f);
    DrawText(title.data(), std::int16_t(std::min<std::size_t>(title.size(), 255)), band, kAlignCentre);
  }
  if (pageStartCallback) pageStartCallback(*this);
  if (mHeadingRuler) PrintPageHeading();
}

// Text that comes before a page is open waits in mPendingMeta until BeginPage has begun the canvas
// page; output kinds other than these two ignore it.
void CReport::AddSpoolMeta(const std::string& text) {
  if ((outputKind != kReportPreview && outputKind != kReportXMLSpool) || text.empty()) return;
  if (mPageBegun && SpoolWriter()) {
    SpoolWriter()->WriteText("x_meta", text.data(), std::int32_t(text.size()));
  } else {
    mPendingMeta.push_back(text);
  }
}

// mPageBegun stays on until callback and footer are done, so NewLine opens no new page meanwhile,
// and LinesLeft answers 1, so it does not call NewPage either. After an error the page is closed
// without callback or footer.
void CReport::EndPage() {
  if (!mPageBegun || mEndingPage || !DrawnOutput()) return;
  mEndingPage = true;  // lines written now never break the page
  if (errorCode == 0) {
    if (pageEndCallback) pageEndCallback(*this);
    if (printDate || printPageNumbers || includesUnposted || cashBasis) PrintFooter();
  }
  mPageBegun = false;
  mEndingPage = false;
  if ((outputKind == kReportPreview || outputKind == kReportXMLSpool) && SpoolWriter()) {
    EndCanvasPage();
    if (mSpoolFile) mSpoolFile->RecordPageEnd();
  }
  if (MSpoolWaitWindow* wait = SpoolWaitWindow()) wait->ShowProgress(pageNumber);
}

void CReport::PrintFooter() {
  const auto m = ScaledMargins();
  SetReportFont();
  SetForeColour(RGBColour(0, 0, 0), 1.0f);
  const std::int32_t bottom = paperRect.bottom - m[3];
  const std::int32_t top = bottom - mLineHeight;
  const std::int32_t left = paperRect.left + m[0];
  const std::int32_t right = paperRect.right - m[2];
  const char* notice = includesUnposted && cashBasis ? kBothNotices
                       : includesUnposted            ? kUnpostedNotice
                       : cashBasis                   ? kCashBasisNotice
                                                     : nullptr;
  // The page number keeps its measured width at the right; the date takes the rest, in
  // the longest of its forms that fits whole.
  std::string pageText;
  if (printPageNumbers) {
    // "<company> - Page n", the company's name where the document has one; "Page n" beside
    // the notices, which need the room.
    std::string format = "Page %d ";
    const std::size_t at = format.find("%d");
    format.replace(at, 2, std::to_string(pageNumber));
    Str255 text;
    StringToPStr(format, text);
    LocaliseSpelling(text);
    pageText.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    const std::string company = TaxDocumentSettings().CompanyName();
    if (!includesUnposted && !cashBasis && !company.empty()) pageText = company + " - " + pageText;
  }
  const auto width = [this](const std::string& text) {
    return std::int32_t(std::ceil(TextWidth(text.data(), std::int32_t(text.size()))));
  };
  const std::int32_t gap = width("M");
  // With left 36, right 576, a page text 58 wide and a gap of 8, pageWidth is 66: the date gets 36
  // to 509 and the page number 509 to 575.
  const std::int32_t pageWidth = pageText.empty() ? 0 : width(pageText) + gap;
  if (printDate) {
    const Rect r{left, top, right - 1 - pageWidth, bottom};
    const std::string tail = notice ? notice : "";
    std::string text;
    // The notice counts in the width of each form. If none fits, the loop ends with the last form
    // in text and that one is drawn.
    for (const std::string& form :
         {"Printed: " + FormatDateNow(-2), FormatDateNow(-2), FormatDateNow(-3)}) {
      text = form + tail;
      if (width(text) <= r.right - r.left) break;
    }
    DrawText(text.data(), std::int16_t(std::min<std::size_t>(text.size(), 255)), r, kAlignLeft);
  }
  if (!pageText.empty()) {
    const Rect r{right - 1 - pageWidth, top, right - 1, bottom};
    DrawText(pageText.data(), std::int16_t(pageText.size()), r, kAlignRight);
  }
  if (notice && !printDate) {
    const Rect r{left, top, right, bottom};
    DrawText(notice, std::int16_t(std::strlen(notice)), r, kAlignCentre);
  }
}

std::int32_t CReport::LinesLeft() {
  if (mEndingPage) return 1;
  if (!DrawnOutput()) return 9999;
  std::int32_t h = DeviceLineHeight();
  if (h == 0) {
    LogMessage("[ERROR] zero lineheight: 'can not happen'");
    h = 12;
  }
  // Whole lines, less the reserved ones and one more. With bodyHeight 684, footerHeight 20, lines
  // of 16 and none reserved, lineTop 600 gives 64 / 16 - 1 = 3; at 648 the result is 0 and NewLine
  // breaks the page.
  return (bodyHeight - lineTop - footerHeight) / h - reservedLines - 1;
}

// The page must be open before LinesLeft is asked, since BeginPage sets bodyHeight and lineTop.
// The break comes before the advance, so the step down is taken on the new page.
void CReport::NewLine(bool viaLine) {
  if (viaLine) {
    PutLine("\n");
    return;
  }
  ++lineCount;
  if (!mPageBegun) BeginPage();
  if (LinesLeft() <= 0) NewPage();
  if (HTMLOutput()) return;
  if (TextOutput()) {
    if (!rawText) WriteOut("\r\n");
    return;
  }
  lineTop = std::int16_t(lineTop + DeviceLineHeight());
}

// Changes pages in the middle of a line. Callbacks and heading run with a fresh ruler and may add
// others; afterwards mDeviceRulers is cut back to its former length and the interrupted line's
// ruler is set again.
void CReport::NewPage() {
  CRepRuler* putAside = mRuler;
  const std::size_t deviceRulers = mDeviceRulers.size();
  NewRuler();
  // Links pending for the line being written go with it to the next page.
  auto links = std::move(mCellLinks);
  EndPage();
  BeginPage();
  mCellLinks = std::move(links);
  mDeviceRulers.resize(deviceRulers);
  // May point at a ruler the resize just dropped, so it is cleared before SetRuler runs.
  mRuler = nullptr;
  if (putAside) SetRuler(putAside);
}

// Ends no page itself: it moves lineTop so far down that the next NewLine finds no lines left.
// With bodyHeight 684, lines of 16, 2 reserved and no footer, lineTop becomes 636 and LinesLeft 48
// / 16 - 2 - 1 = 0.
void CReport::ForcePageBreak() {
  if (mRuler) {
    lineTop = std::int16_t(bodyHeight - DeviceLineHeight() * (reservedLines + 1));
    return;
  }
  const std::size_t deviceRulers = mDeviceRulers.size();
  NewRuler();
  lineTop = std::int16_t(bodyHeight - DeviceLineHeight() * (reservedLines + 1));
  mDeviceRulers.resize(deviceRulers);
  mRuler = nullptr;
}

void CReport::FillPage(std::int32_t n) {
  if (!DrawnOutput()) {
    NewLine();
    return;
  }
  while (LinesLeft() > n && errorCode == 0) NewLine();
}

// mHeadingPrinted holds back a second heading until body output, such as DrawPictureCell, clears
// it. It is set again at the end so that the heading's own lines leave it on.
void CReport::PrintPageHeading() {
  if (errorCode != 0 || mHeadingPrinted || !mHeadingRuler) return;
  mHeadingPrinted = true;
  CRepRuler* previous = mRuler;
  mRuler = mHeadingRuler.get();
  PutLine(mHeadingText);
  if (mSubHeadingRuler) {
    mRuler = mSubHeadingRuler.get();
    PutLine(mSubHeadingText);
  }
  mRuler = previous;
  mHeadingPrinted = true;
}

// Turns body coordinates into paper coordinates: on paper starting at 0 with a left margin of 36,
// a tab at 72 of width 100 spans 108 to 208. Without a matching tab the cell takes the full width
// of pageRect.
Rect CReport::CellRect(std::int32_t column) {
  Rect r{pageRect.left, lineTop, pageRect.right, std::int32_t(lineTop + DeviceLineHeight())};
  if (mRuler && column >= 0 && std::size_t(column) < mRuler->tabs.size()) {
    const CRepTab& tab = mRuler->tabs[std::size_t(column)];
    r.left = tab.start;
    r.right = tab.start + tab.width;
  } else {
    LogMessage("[ERROR] report column out of range");
  }
  const auto m = ScaledMargins();
  const std::int32_t dx = m[0] + paperRect.left;
  const std::int32_t dy = (hasHeader ? headerHeight : 0) + paperRect.top + m[1];
  return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
