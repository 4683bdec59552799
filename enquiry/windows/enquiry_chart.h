// CGraphPane: the account enquiry's chart: one value per period of the chart's range for
// each series (the actual figures, or one series per breakdown group), with the budget as
// a second series when asked and an average level line, drawn as columns or as lines by
// the chart engine (output/chart.h) into the chart area of the pane. Pointing at a point
// shows its value in a tip and tells the window the pointer is over the chart; clicking a
// point shows that period's movements; the black square at the area's top right corner
// resizes the area. The enquiry windows' Copy and Print take the chart as a picture. Main
// thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/framework/pane.h"

class Chart;
class MDrawingCanvas;

struct GraphSeries {
  std::string name;
  std::vector<double> values;  // one per label
};

struct GraphData {
  std::string title;
  std::vector<std::string> labels;
  std::vector<GraphSeries> series;  // the first is "Actual" or the breakdown's groups
  std::vector<double> budgets;      // one per label
  bool bars = true, showBudgets = false, showAverage = false;
};

class CGraphPane : public CPane {
 public:
  CGraphPane();
  ~CGraphPane() override;
  // item: the chart's item of its window, sent with the pointer-over notice.
  void Init(CView* enclosure, CBureaucrat* supervisor, const Rect& place, std::int16_t item);
  void SetData(GraphData data);
  const GraphData& Data() const { return mData; }
  void Draw(const Rect& r) override;
  // Pointing at a point (the budget's excepted) opens a tip of its series, period and value;
  // pointing at none closes it.
  void AdjustCursor(Point point, const CRegion* region) override;
  void Dispose() override;
  // A click makes the chart the target: the window's Copy and Print then take the chart. A
  // press on a point (a budget's excepted) highlights it while the pointer is over it; a
  // release there asks the enquiry window to show that period (10000 + the point's index).
  // A press on the grip drags the chart area about its centre.
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  // The pane's rectangle less the insets; all four insets 1 when that is under 50 by 50.
  Rect ChartArea();
  // The resize grip: the black square at the chart area's top right corner.
  Rect Grip();
  // The chart as a PNG picture of the pane's size on white ("" without data).
  std::string Picture() const;
  // Edit > Copy: the picture on the clipboard; false without data or clipboard.
  bool CopyToClipboard() const;
  // File > Print: the chart across one page of a report titled so, written as a PDF to
  // outputFile (the list print path when empty): the file, "" when nothing was printed.
  std::string Print(const std::string& title, const std::string& outputFile = {}) const;
  // The text of the tip for the point under where (pane coordinates): "" when no point
  // or a budget point is there; index: the point's.
  std::string TipAt(Point where, std::int32_t& index);

 private:
  void Build();
  // The first shown series with a point at where (pane coordinates): its name and index;
  // none on a budget point.
  bool PointAt(Point where, std::string& name, std::int32_t& index);
  // Where the chart lies within a chart area: 1 inside it, a further 10 off the right.
  static Rect ChartBounds(const Rect& area);
  // The area the grip dragged by (dx, dy) gives: false when it would be too small.
  bool DraggedArea(std::int32_t dx, std::int32_t dy, Rect& area) const;
  void Highlight(std::int32_t index);
  void Track(Point where);  // pane coordinates, the button held
  enum class Pressing { kNone, kPoint, kGrip };
  Pressing mPressing = Pressing::kNone;
  Point mPressedAt{0, 0};
  Rect mAreaAtPress{0, 0, 0, 0};
  std::int32_t mPressedIndex = -1;
  bool mOverPressed = false;
  std::int32_t mInsets[4] = {0, 0, 0, 0};  // left, top, right, bottom
  std::int16_t mItem = 0;
  std::int32_t mTipIndex = -1;  // the point whose tip is open (-1 none)
  std::string mTipSeries;
  std::unique_ptr<Chart> MakeChart(MDrawingCanvas* canvas) const;
  GraphData mData;
  std::unique_ptr<Chart> mChart;
};
