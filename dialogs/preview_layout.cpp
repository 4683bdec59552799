/*
 * Turns paper, pane and zoom figures into pixel positions, with no state kept between calls.
 * LayoutSheets scales the paper into a SheetLayout, whose methods then place the sheets in one
 * column and convert between scroll rows and 1-based pages. PageToSheet scales and rounds in the
 * same way, so a rectangle as large as the paper lands exactly on its sheet.
 */
#include "dialogs/preview_layout.h"

#include <algorithm>
#include <cmath>

float ZoomForRequest(std::int16_t request, float current, std::int32_t paneWidth, std::int32_t paneHeight,
                     std::int32_t paperWidth, std::int32_t paperHeight, bool& fitted) {
  fitted = false;
  if (request > 0) return float(request);
  if (request == kZoomKeep) return current;
  // Paper without a size would make the divisions below divide by zero, so the current zoom stays
  // and fitted remains false.
  if (paperWidth <= 0 || paperHeight <= 0) return current;
  fitted = true;
  if (request == kZoomFitPage)
    return float(std::min(paneWidth * 100 / paperWidth, paneHeight * 100 / paperHeight));
  // Integer division drops the fraction: 640 pixels for 600 points give 101, not 101.67.
  return float((paneWidth - 30) * 100 / paperWidth);
}

std::int16_t ZoomModeOf(std::int16_t request) {
  if (request > 0) return 0;
  if (request == kZoomKeep || request == kZoomFitPage) return request;
  return kZoomFitWidth;
}

std::int16_t ZoomedIn(std::int32_t zoom, bool shift) {
  if (zoom >= 400) return 400;
  return std::int16_t(zoom + (shift ? 4 : 25));
}

std::int16_t ZoomedOut(std::int32_t zoom, bool shift) {
  // The limit is tested a full step above 25, so no step can go below it: 51 gives 26. Shift
  // follows the same limit, so 50 goes to 25 and not to 46.
  if (zoom <= 50) return 25;
  return std::int16_t(zoom - (shift ? 4 : 25));
}

Rect SheetLayout::Sheet(std::int32_t page) const {
  const std::int32_t top = kSheetGap + (height + kSheetGap) * (page - 1);
  return {left, top, left + width, top + height};
}

std::int32_t SheetLayout::PageAt(std::int32_t top, std::int32_t paneHeight) const {
  if (pageCount <= 0) return 0;
  // Each page owns the gap above its sheet. At height 396 the pitch is 416, so middle row 500
  // gives 500 / 416 + 1 = 2.
  const std::int32_t page = (top + paneHeight / 2) / std::max(1, height + kSheetGap) + 1;
  return std::clamp(page, 1, pageCount);
}

std::int32_t SheetLayout::TopForPage(std::int32_t page, double percent, std::int32_t paneHeight) const {
  std::int32_t target = (height + kSheetGap) * (page - 1) + kSheetGap / 2;
  // For page 1, 10 percent, height 396 and a pane of 400, this is 10 + 41 - 200 = -149, which the
  // clamp turns into 0.
  if (percent > 0) target += std::int32_t(percent / 100 * (height + kSheetGap)) - paneHeight / 2;
  return std::max(0, target);
}

SheetLayout LayoutSheets(const Rect& paper, float zoom, std::int32_t pageCount) {
  SheetLayout layout;
  layout.width = std::int32_t(std::lround(paper.Width() * zoom / 100));
  layout.height = std::int32_t(std::lround(paper.Height() * zoom / 100));
  layout.pageCount = pageCount;
  return layout;
}

Rect PageToSheet(const Rect& r, const Rect& paper, float zoom, Point sheetOrigin) {
  const auto at = [&](std::int32_t value, std::int32_t origin, std::int32_t base) {
    return base + std::int32_t(std::lround((value - origin) * zoom / 100));
  };
  return {at(r.left, paper.left, sheetOrigin.x), at(r.top, paper.top, sheetOrigin.y),
          at(r.right, paper.left, sheetOrigin.x), at(r.bottom, paper.top, sheetOrigin.y)};
}

std::string PageText(std::int32_t page, std::int32_t count) {
  return (count > 100 ? std::string() : std::string("Page ")) + std::to_string(page) + " of " + std::to_string(count);
}

std::string PreviewTitle(const std::string& title, const std::string& when) {
  if (title.find('@') != std::string::npos) return title;
  return (title.empty() ? std::string("Untitled Report") : title) + " @ " + when;
}

PageRange PrintedPages(std::int32_t from, std::int32_t to, std::int32_t count) {
  PageRange range;
  range.first = std::max(from, 1);
  range.last = std::min(to, count);
  if (range.last < range.first) range.last = count;
  return range;
}
