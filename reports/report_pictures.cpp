// CReport pictures in cells, and the printer check and page set-up of printing windows.
#include <algorithm>
#include <cmath>

#include "foundation/log.h"
#include "output/printer_chooser.h"
#include "platform/drawing/metafile.h"
#include "reports/report_device.h"

namespace {

// Logos are drawn at most this high, in points.
constexpr double kMostLogoHeight = 72;

}  // namespace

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
  // E-mail attachments are PDF output once open: the kind asked for tells them.
  const bool drawsPictures = DrawnOutput() && requestedKind != kReportEmail;
  if (drawsPictures && !picture.empty()) {
    if (LooksLikeMetafile(picture)) size.height = DrawMetafile(picture);
    else if (!DrawPictureCell(picture, 0, &size)) size.height = 0;
  }
  if (size.height > 0) {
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

std::int32_t CReport::DrawMetafile(std::string_view bits) {
  if (pageNumber == -1 || !DrawnOutput() || errorCode != 0) return 0;
  MetafileFrame frame;
  std::string error;
  if (!ReadMetafile(bits, &frame, &error)) {
    LogMessage("[ERROR] the logo is not drawn: %s", error.c_str());
    return 0;
  }
  if (!mPageBegun) BeginPage();
  if (errorCode != 0) return 0;
  double width = frame.WidthInPoints(), height = frame.HeightInPoints();
  Rect cell = CellRect(0);
  const double cellWidth = cell.right - cell.left;
  if (!picturesInPlace && width > cellWidth && cellWidth > 0) height *= cellWidth / width, width = cellWidth;
  if (height > kMostLogoHeight) width *= kMostLogoHeight / height, height = kMostLogoHeight;
  const std::int32_t drawnWidth = std::max<std::int32_t>(1, std::int32_t(std::lround(width)));
  const std::int32_t drawnHeight = std::max<std::int32_t>(1, std::int32_t(std::lround(height)));
  const auto m = ScaledMargins();
  const std::int32_t printLeft = paperRect.left + m[0], printRight = paperRect.right - m[2];
  const char alignment = mRuler && !mRuler->tabs.empty() ? mRuler->tabs.front().alignment : 'L';
  std::int32_t left = cell.left;
  if (alignment == 'C') left = printLeft + (printRight - printLeft - drawnWidth) / 2;
  if (alignment == 'R' || alignment == 'D') left = printRight - drawnWidth;
  if (!picturesInPlace && LinesLeft() < 1) {
    // At the top of a page the picture is drawn even when it does not fit.
    const bool pageTop = DeviceLineHeight() + headerHeight >= lineTop;
    if (!pageTop) NewPage();
    cell = CellRect(0);
  }
  MCanvas::DrawMetafile(bits, Rect{left, cell.top, left + drawnWidth, cell.top + drawnHeight}, pageNumber);
  return drawnHeight;
}
