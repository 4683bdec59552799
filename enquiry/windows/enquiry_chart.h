// CGraphPane: the account enquiry's chart: one value per period of the chart's range for
// each series (the actual figures, or one series per breakdown group), with the budget as
// a second series when asked and an average level line, drawn as columns or as lines by
// the chart engine (output/chart.h) into the pane. Main thread.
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
  // The chart as a PNG picture of the pane's size on white ("" without data).
  std::string Picture() const;

 private:
  void Build();
  std::unique_ptr<Chart> MakeChart(MCanvas* canvas) const;
  GraphData mData;
  std::unique_ptr<Chart> mChart;
};
