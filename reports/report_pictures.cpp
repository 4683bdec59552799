// CReport pictures in cells, and the printer check and page set-up of printing windows.
#include <algorithm>

#include "foundation/log.h"
#include "output/printer_chooser.h"
#include "reports/report_device.h"

bool CheckPrintersAvailable(PrintRecord& record) {
  // The program's own PDF printer is always there, so a record can always be made usable;
  // a stored queue that went is replaced (and the user told) by the chooser.
  PreparePrinter(record);
  return true;
}

// The page set-up window (printer, paper, orientation) on the device's print record; fixed
// pages (headless and caller-sized runs) never ask and answer false, as on cancel.
bool CReport::PageSetup() {
  if (!fixedPage) CheckPrintersAvailable(printRecord);
  const bool accepted = !fixedPage && AskPageSetup(printRecord);
  GetPageRects(paperRect, pageRect);
  return accepted;
}

bool CReport::EditMargins() {
  if (!fixedPage) CheckPrintersAvailable(printRecord);
  return false;
}

bool CReport::DrawPictureCell(std::string_view picture, std::int32_t column, PictureSize* size, bool measureOnly) {
  if (pageNumber == -1) return false;
  if (!mPageBegun) BeginPage();
  if (errorCode != 0 || TextOutput()) return false;
  if (HTMLOutput() && !measureOnly) return false;
  if (!measureOnly && LinesLeft() < 1) NewPage();
  mHeadingPrinted = false;
  const std::unique_ptr<ImageSurface> image = DecodeImage(picture);
  if (!image || image->Width() <= 0 || image->Height() <= 0) return false;
  const double w = image->Width();
  const double h = image->Height();
  Rect target{};
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Rect r = CellRect(column);
    const double cellWidth = r.right - r.left;
    double bottom = r.top + h / w * cellWidth;
    if (!measureOnly) bottom = std::min<double>(bottom, bodyHeight - footerHeight);
    const double scale = std::min({(bottom - r.top) / h, cellWidth / w, 1.0});
    const std::int32_t drawnWidth = std::int32_t(w * scale);
    const std::int32_t drawnHeight = std::int32_t(h * scale);
    const std::int32_t left = r.left + std::int32_t((cellWidth - drawnWidth) / 2);
    const std::int32_t top = r.top + std::int32_t(((bottom - r.top) - drawnHeight) / 2);
    target = Rect{left, top, left + drawnWidth, top + drawnHeight};
    if (measureOnly) break;
    // At the top of a page the picture is drawn even when it does not fit.
    const std::int16_t lineHeight = DeviceLineHeight();
    const bool pageTop = lineHeight + headerHeight >= lineTop;
    if (attempt == 1 || pageTop || lineHeight <= 0 || LinesLeft() >= drawnHeight / lineHeight) break;
    NewPage();
  }
  if (size) *size = PictureSize{target.right - target.left, target.bottom - target.top};
  if (measureOnly) return true;
  DrawImage(picture, target, 0);
  return true;
}

void CReport::PrintLogo(std::string_view picture, const std::string& company) {
  PictureSize size;
  const bool drawsPictures = DrawnOutput() && outputKind != kReportEmail;
  if (drawsPictures && !picture.empty() && DrawPictureCell(picture, 0, &size) && size.height > 0) {
    // The line does not advance past a picture: the lines it covers are moved over.
    const std::int32_t lineHeight = std::max<std::int32_t>(1, DeviceLineHeight());
    for (std::int32_t covered = 0; covered < size.height; covered += lineHeight) NewLine();
    return;
  }
  if (!mRuler || mRuler->tabs.empty()) return;
  const std::int16_t fontSize = mRuler->tabs.front().fontSize;
  mRuler->tabs.front().fontSize = 18;
  PutLine(company + "\n");
  mRuler->tabs.front().fontSize = fontSize;
}
