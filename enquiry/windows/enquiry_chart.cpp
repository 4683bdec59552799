#include "enquiry/windows/enquiry_chart.h"

#include <cstdio>
#include <filesystem>
#include <numeric>

#include "controls/picture.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "lists/list_pane.h"
#include "lists/list_print.h"
#include "output/canvas.h"
#include "output/chart.h"
#include "platform/window/clipboard.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "ui/framework/item_help.h"
#include "ui/framework/view.h"

CGraphPane::CGraphPane() = default;
CGraphPane::~CGraphPane() = default;

void CGraphPane::Init(CView* enclosure, CBureaucrat* supervisor, const Rect& place) {
  InitPane(enclosure, supervisor, std::int16_t(place.Width()), std::int16_t(place.Height()), place.left, place.top,
           ELASTIC, ELASTIC);
  shown = active = activeLook = wantsClicks = true;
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

bool CGraphPane::PointAt(Point where, std::string& name, std::int32_t& index) {
  index = -1;
  if (!mChart) return false;
  mChart->SetBounds(frame);
  // The first series shown that has a point there decides.
  for (const auto& curve : mChart->GetPlot().curves)
    if (curve->visible && curve->HitTest(where, name, index)) return index >= 0;
  return false;
}

std::string CGraphPane::TipAt(Point where, std::int32_t& index) {
  std::string name;
  if (!PointAt(where, name, index) || name == "Budget") {
    index = -1;
    return {};
  }
  const std::vector<std::string>& labels = mChart->Labels()->labels;
  const std::string label = std::size_t(index) < labels.size() ? labels[std::size_t(index)] : std::string();
  char value[64];
  std::snprintf(value, sizeof value, " = %0.2f", mChart->GetPlot().GetValue(name, index));
  std::string text = name + " " + label + value;
  // Columns of a breakdown also tell the total of their period.
  if (mData.bars && mData.series.size() > 1) {
    double total = 0;
    for (const GraphSeries& series : mData.series)
      if (std::size_t(index) < series.values.size()) total += series.values[std::size_t(index)];
    std::snprintf(value, sizeof value, ", Total = %0.2f", total);
    text += value;
  }
  return CutUTF8(text, 255);
}

void CGraphPane::AdjustCursor(Point point, const CRegion* region) {
  CPane::AdjustCursor(point, region);
  if (!mChart || gMouseButtonDown) return;
  std::int32_t h = 0, v = 0;
  GetOrigin(h, v);
  const Point where{point.x + h, point.y + v};
  std::string name;
  std::int32_t index = -1;
  if (!PointAt(where, name, index)) {
    // Off every point the tip closes.
    if (mTipIndex >= 0 && CurrentToolTip()) DisposeToolTip();
    mTipIndex = -1;
    return;
  }
  // A budget point opens nothing new (an open tip stays); the point of the open tip keeps it.
  if (name == "Budget" || (index == mTipIndex && name == mTipSeries && CurrentToolTip())) return;
  const std::string text = TipAt(where, index);
  mTipIndex = index;
  mTipSeries = name;
  DisposeToolTip();
  gTipBuffer = text;
  // Beside a small square round the point, in window coordinates.
  OpenToolTipWindow(this, Rect{point.x - 2, point.y - 2, point.x + 2, point.y + 2}, false, 0);
}

bool CGraphPane::DoClick(Point, const CMachineEvent&) {
  BecomeTarget();
  return true;
}

void CGraphPane::Dispose() {
  if (mTipIndex >= 0 && CurrentToolTip()) DisposeToolTip();
  mTipIndex = -1;
  mChart.reset();
  CPane::Dispose();
}

bool CGraphPane::CopyToClipboard() const {
  const std::string picture = Picture();
  MClipboard* clipboard = ListClipboard();
  if (picture.empty() || !clipboard) return false;
  clipboard->Clear();
  if (clipboard->SetData(kPictureClipFormat, picture)) return true;
  LogMessage("[ERROR] the chart could not be put on the clipboard");
  return false;
}

std::string CGraphPane::Print(const std::string& title, const std::string& outputFile) const {
  const std::string picture = Picture();
  if (picture.empty()) return {};
  CReport report;
  report.Setup(title.c_str(), nullptr, nullptr);
  report.outputFile = outputFile.empty() ? DefaultListPrintPath(title) : outputFile;
  // One column across the page: the chart as wide as the page takes it.
  CRepRuler ruler;
  CRepTab whole;
  whole.width = -1;
  ruler.AddTab(whole);
  report.LayoutColumns(ruler);
  if (!report.OpenReport(kReportPDF, 0)) return {};
  const std::string written = report.outputFile;
  report.SetRuler(&ruler);
  report.SetReportFont();
  const bool drawn = report.DrawPictureCell(picture, 0, nullptr);
  report.SetRuler(nullptr);
  report.CloseReport(drawn && report.errorCode == 0);
  return drawn && std::filesystem::exists(written) ? written : std::string();
}
