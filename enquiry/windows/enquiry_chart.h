// CGraphPane: the account enquiry's chart: one value per period of the chart's range for
// each series (the actual figures, or one series per breakdown group), with the budget as
// a second series when asked and an average level line, drawn as columns or as lines by
// the chart engine (output/chart.h) into the pane. Pointing at a point shows its value in a
// tip; the enquiry windows' Copy and Print take the chart as a picture. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/framework/pane.h"

class Chart;
class MCanvas;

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
  void Init(CView* enclosure, CBureaucrat* supervisor, const Rect& place);
  void SetData(GraphData data);
  const GraphData& Data() const { return mData; }
  void Draw(const Rect& r) override;
  // Pointing at a point (the budget's excepted) opens a tip of its series, period and value;
  // pointing at none closes it.
  void AdjustCursor(Point point, const CRegion* region) override;
  void Dispose() override;
  // A click makes the chart the target: the window's Copy and Print then take the chart.
  bool DoClick(Point point, const CMachineEvent& event) override;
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
  // The first shown series with a point at where (pane coordinates): its name and index.
  bool PointAt(Point where, std::string& name, std::int32_t& index);
  std::int32_t mTipIndex = -1;  // the point whose tip is open (-1 none)
  std::string mTipSeries;
  std::unique_ptr<Chart> MakeChart(MCanvas* canvas) const;
  GraphData mData;
  std::unique_ptr<Chart> mChart;
};
