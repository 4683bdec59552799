// CRGRuler: the strip above the report designer's body. Under a measuring scale it shows,
// for every report column left to right, a tab with the column's ident and a strip as wide
// as the column holding its heading, so it is the header row of the body grid and scrolls
// horizontally with it. A click selects a column, Shift-click a range, a double click opens
// the column's settings. Column edges are computed from the widths on each query. Main
// thread.
#pragma once

#include <cstdint>
#include <vector>

#include "reports/report_document.h"
#include "ui/framework/panorama.h"

class CRGForm;

// Left edges in points of columns 1..n, and one more entry: the right edge of the last.
std::vector<std::int32_t> ColumnEdges(const std::vector<CRGColumn>& columns);
// The column c (1-based) with scale×left(c) <= x < scale×right(c), or 0.
std::int32_t ColumnAtPixel(const std::vector<CRGColumn>& columns, double scale, std::int32_t x);
// The selection's look over a background: navy at 15 % opacity, blended here so that every
// host draws the same pixels.
std::uint32_t SelectionWash(std::uint32_t background);
// Points times the screen scale, rounded up.
std::int32_t ScaledUp(double scale, std::int32_t points);

class CRGRuler : public CPanorama {
 public:
  void InitRuler(CView* enclosure, CRGForm* form, const Rect& frame);

  void Draw(const Rect& r) override;
  bool HasContextMenu() const override { return true; }
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;

  // The column under a pane x, 0 when none.
  std::int32_t ColumnAt(std::int32_t x) const;
  // The column whose right edge (within scale×2 pixels, in the tab and strip bands) holds
  // the pane point; 0 when none.
  std::int32_t DividerAt(Point point) const;
  // While a boundary is dragged: the column's width follows the pane x (whole points, at
  // least 1); with Ctrl pressed on a boundary inside the column range, so do the range's.
  void TrackColumnWidth(std::int32_t x);
  // Opens the column settings of the column.
  void EditColumn(std::int32_t column);

 private:
  std::int32_t OriginX() const;
  CRGForm* mForm = nullptr;
  // Gives every column of the selected range the width; true when one changed.
  bool WidenSelected(std::int16_t width);
  std::int32_t mResizing = 0;  // the column whose boundary is dragged
  bool mAllSelected = false;   // Ctrl held on a boundary in the range: the range follows
  std::int32_t mLastX = 0;     // the pane x the width last followed
  std::int32_t mAnchor = 0;    // while selecting with the button down: the range's anchor
  bool mShift = false;
};
