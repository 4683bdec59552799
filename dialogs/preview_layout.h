// The arithmetic of the preview: how sheets of paper lie one below the other at a zoom,
// which zoom a fit request gives, the zoom steps of the Zoom In and Zoom Out tools, the
// page text under the pages, the title a new preview gets and the pages a print takes.
// Pure functions: the preview pane and window draw and scroll with them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/geometry.h"

// Zoom requests besides a percentage.
constexpr std::int16_t kZoomFitWidth = -1, kZoomKeep = -2, kZoomFitPage = -4;
// The gap around and between the sheets, in pixels.
constexpr std::int32_t kSheetGap = 20;

// The zoom a request gives in a pane of paneWidth x paneHeight pixels for paper of
// paperWidth x paperHeight points: fit width (and every request of 0 or below other than
// keep and fit page) leaves 30 pixels beside the sheet; fit page takes the smaller of the
// two ratios; keep answers current; a percentage is itself. fitted tells whether a fit
// mode computed it.
float ZoomForRequest(std::int16_t request, float current, std::int32_t paneWidth, std::int32_t paneHeight,
                     std::int32_t paperWidth, std::int32_t paperHeight, bool& fitted);
// The zoom mode a request leaves: 0 for a percentage, else the request (any other request
// of 0 or below being fit width).
std::int16_t ZoomModeOf(std::int16_t request);
// Zoom In and Zoom Out from a zoom (percent): steps of 25 (4 with Shift); in stops at 400
// (from below 400 one step may pass it), out at 25.
std::int16_t ZoomedIn(std::int32_t zoom, bool shift);
std::int16_t ZoomedOut(std::int32_t zoom, bool shift);

// Sheets at a zoom: W x H is the paper scaled and rounded.
struct SheetLayout {
  std::int32_t width = 0, height = 0;  // W and H
  std::int32_t pageCount = 0;
  std::int32_t left = kSheetGap;       // the sheets' left edge
  // Sheet i (1-based) in document pixels.
  Rect Sheet(std::int32_t page) const;
  // The document's size: W + 40 wide, (H + 20) x pages + 20 high.
  std::int32_t DocumentWidth() const { return width + 2 * kSheetGap; }
  std::int32_t DocumentHeight() const { return (height + kSheetGap) * pageCount + kSheetGap; }
  // The page under the vertical middle of a pane whose top shows document row top.
  std::int32_t PageAt(std::int32_t top, std::int32_t paneHeight) const;
  // The document row to show at the top so that page (with per-cent of it in the middle
  // of the pane when per-cent > 0) comes into view; never negative.
  std::int32_t TopForPage(std::int32_t page, double percent, std::int32_t paneHeight) const;
};
SheetLayout LayoutSheets(const Rect& paper, float zoom, std::int32_t pageCount);
// A rectangle in page points (the printable area's origin) on the sheet at sheetOrigin.
Rect PageToSheet(const Rect& r, const Rect& paper, float zoom, Point sheetOrigin);

// "Page 3 of 12"; beyond 100 pages without "Page ".
std::string PageText(std::int32_t page, std::int32_t count);
// A new preview's title: a title holding "@" as it is; else "<title> @ <when>" ("Untitled
// Report" for an empty title).
std::string PreviewTitle(const std::string& title, const std::string& when);

// The pages a print of From..To takes on a preview of count pages: from max(From, 1) to
// min(To, count), and to count when that end lies before the start.
struct PageRange {
  std::int32_t first = 1, last = 0;
};
PageRange PrintedPages(std::int32_t from, std::int32_t to, std::int32_t count);
