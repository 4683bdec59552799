// CRGBar: the narrow pane along the left of the report designer window, one row per part
// of the report, level with the body's rows: the part's number in a shaded box, then,
// indented by the part's nesting, a one-line description of what the part does, with a
// stripe and a suffix for running page headers and footers. A click selects a part,
// Shift-click a range, a double click opens the part's settings. It scrolls vertically
// with the body, which drives it. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "reports/report_document.h"
#include "ui/framework/panorama.h"

class CRGForm;

// The description the bar shows for a part; the table's name of a For Each loop over a
// table comes from the schema.
std::string PartDescription(const CRGPart& part);
// The badge of the time the part took in the last trial run ("0.4ms"); "" when it did not run.
std::string PartTimingText(const CRGPart& part);
// The part number as the bar shows it: "007" below 1000, "1000" from there on.
std::string PartNumberText(std::int32_t part);

class CRGBar : public CPanorama {
 public:
  void InitBar(CView* enclosure, CRGForm* form, const Rect& frame);

  void Draw(const Rect& r) override;
  bool HasContextMenu() const override { return true; }
  void ShowContextMenu(Point point, const CMachineEvent& event) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  bool ScrollWheel(bool vertical, std::int32_t amount) override;
  // Dragging with the button down moves the single selected part along, or with Shift
  // stretches the range from its anchor.
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;

  // The row (1-based) under a point in pane coordinates; 0 outside the parts.
  std::int32_t RowAt(Point point) const;
  // The rectangle of row n in pane coordinates.
  Rect RowRect(std::int32_t n) const;
  // Opens the part settings of part n.
  void EditPart(std::int32_t n);

 private:
  CRGForm* mForm = nullptr;
  std::int32_t mAnchor = 0;  // while the button is down: the part the range stretches from
  bool mShift = false;
};
