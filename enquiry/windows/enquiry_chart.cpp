#include "enquiry/windows/enquiry_chart.h"

#include <numeric>

#include "output/canvas.h"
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

void CGraphPane::Build() { mChart = MakeChart(this); }

std::string CGraphPane::Picture() const {
  const int width = frame.Width(), height = frame.Height();
  if (width <= 0 || height <= 0) return {};
  std::unique_ptr<COffscreenCanvas> canvas = MakeOffscreenCanvas(width, height, true);
  std::unique_ptr<Chart> chart = MakeChart(canvas.get());
  if (!chart) return {};
  canvas->SetForeColour(RGBColour(255, 255, 255), 1.0f);
  canvas->FillRect(Rect{0, 0, width, height});
  chart->SetBounds(Rect{0, 0, width, height});
  chart->Draw();
  return SaveCanvasAsPNG(*canvas);
}

std::unique_ptr<Chart> CGraphPane::MakeChart(MCanvas* canvas) const {
  if (mData.labels.empty() || mData.series.empty()) return nullptr;
  auto labels = std::make_unique<ChartLabels>();
  for (const std::string& label : mData.labels) labels->Add(label);
  auto made = std::make_unique<Chart>(mData.title, std::move(labels), canvas);
  Chart* chart = made.get();
  std::uint8_t counter = 0;
  for (const GraphSeries& series : mData.series) {
    auto data = std::make_shared<ChartSeries>();
    data->name = series.name;
    data->values = series.values;
    const COLORREF colour = NextChartColour(counter);
    if (mData.bars)
      chart->GetPlot().Add(std::make_unique<Column>(chart, data, colour));
    else
      chart->GetPlot().Add(std::make_unique<ZigZag>(chart, data, colour));
  }
  if (mData.showBudgets) {
    auto data = std::make_shared<ChartSeries>();
    data->name = "Budget";
    data->values = mData.budgets;
    chart->GetPlot().Add(std::make_unique<ZigZag>(chart, data, NextChartColour(counter)));
  }
  // The average of a single series (bars, or one line) as a level line.
  if (mData.showAverage && mData.series.size() == 1 && !mData.series[0].values.empty()) {
    const std::vector<double>& values = mData.series[0].values;
    const double average = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    chart->GetPlot().Add(std::make_unique<Watermark>(chart, RGBColour(200, 0, 0), average));
  }
  auto legend = std::make_unique<Legend>(chart);
  legend->width = 160;
  chart->SetLegend(std::move(legend));
  chart->MakeAxes();
  return made;
}

void CGraphPane::Draw(const Rect&) {
  SetForeColour(RGBColour(255, 255, 255), 1.0f);
  FillRect(frame);
  if (!mChart) return;
  mChart->SetBounds(frame);
  mChart->Draw();
}
