// CRGBodyPane: the grid of the report designer window, one row per part (level with the
// part bar) and one slot per column (level with the ruler). Each row shows what its part
// prints: a heading's text, a line, markers of page breaks and loops; each slot either the
// cell that overrides it (framed, with its ident and text) or a grey placeholder saying
// what the column shows there ("Act/TP/TY", "Code", "=[calc]"). A click selects a cell
// position, a double click opens the cell's settings. Its scrolling moves the bar and the
// ruler with it. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "reports/report_document.h"
#include "ui/framework/panorama.h"

class CRGForm;

// The placeholder a slot shows for the part and column ("" for none).
std::string PlaceholderText(const CRGPart& part, const CRGColumn& column);
// What the body row itself shows for a part ("" for none): a heading's or remark's text.
std::string BodyRowText(const CRGPart& part);

class CRGBodyPane : public CPanorama {
 public:
  void InitBody(CView* enclosure, CRGForm* form, const Rect& frame);

  void Draw(const Rect& r) override;
  bool HasContextMenu() const override { return true; }
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw, bool updateNow) override;
  using CPanorama::ScrollByUnits;

  // Scrollable size: one row per part, the columns' width plus 100 points.
  void UpdateBounds();
  // The slot of (column, part) in pane coordinates; empty for numbers below 1.
  Rect CellRect(std::int32_t column, std::int32_t part) const;
  // Creates the cell when missing and opens its settings; a part that takes no cells beeps.
  void EditCell(std::int32_t column, std::int32_t part);
  // The cell drawn under a pane point (a wide cell over the slots it covers), or null.
  CRGCell* CellAt(Point point);
  // Whether the point is on the last 3 pixels of a cell, where a press drags its width
  // (true throughout a drag).
  bool IsOnCellEdge(Point point);
  // While a cell's edge is dragged, its width follows the pane x: never narrower than its
  // column, never past the next cell of its part.
  void TrackCellWidth(std::int32_t x);
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  Point Origin() const;

 private:
  void DrawRow(std::int32_t part, const Rect& row);
  CRGForm* mForm = nullptr;
  struct {
    std::int32_t columnNumber = 0, partNumber = 0;  // the cell whose edge is dragged; 0 none
  } mResizing;
};
