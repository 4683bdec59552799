#include "enquiry/windows/enquiry_chart.h"

#include <numeric>

#include "output/chart.h"

CGraphPane::CGraphPane() = default;
CGraphPane::~CGraphPane() = default;

void CGraphPane::Init(CView* enclosure, CBureaucrat* supervisor, const Rect& place) {
  InitPane(enclosure, supervisor, std::int16_t(place.Width()), std::int16_t(place.Height()), place.left, place.top,
           ELASTIC, ELASTIC);
  shown = active = activeLook = true;
  opaque = drawsOwnBackground = true;
}

void CGraphPane::SetData(GraphData data) {
  mData = std::move(data);
  Build();
  Refresh();
}

void CGraphPane::Build() {
  mChart.reset();
  if (mData.labels.empty() || mData.series.empty()) return;
  auto labels = std::make_unique<ChartLabels>();
  for (const std::string& label : mData.labels) labels->Add(label);
  mChart = std::make_unique<Chart>(mData.title, std::move(labels), this);
  std::uint8_t counter = 0;
  for (const GraphSeries& series : mData.series) {
    auto data = std::make_shared<ChartSeries>();
    data->name = series.name;
    data->values = series.values;
    const COLORREF colour = NextChartColour(counter);
    if (mData.bars)
      mChart->GetPlot().Add(std::make_unique<Column>(mChart.get(), data, colour));
    else
      mChart->GetPlot().Add(std::make_unique<ZigZag>(mChart.get(), data, colour));
  }
  if (mData.showBudgets) {
    auto data = std::make_shared<ChartSeries>();
    data->name = "Budget";
    data->values = mData.budgets;
    mChart->GetPlot().Add(std::make_unique<ZigZag>(mChart.get(), data, NextChartColour(counter)));
  }
  // The average of a single series (bars, or one line) as a level line.
  if (mData.showAverage && mData.series.size() == 1 && !mData.series[0].values.empty()) {
    const std::vector<double>& values = mData.series[0].values;
    const double average = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    mChart->GetPlot().Add(std::make_unique<Watermark>(mChart.get(), RGBColour(200, 0, 0), average));
  }
  auto legend = std::make_unique<Legend>(mChart.get());
  legend->width = 160;
  mChart->SetLegend(std::move(legend));
  mChart->MakeAxes();
}

void CGraphPane::Draw(const Rect&) {
  SetForeColour(RGBColour(255, 255, 255), 1.0f);
  FillRect(frame);
  if (!mChart) return;
  mChart->SetBounds(frame);
  mChart->Draw();
}
