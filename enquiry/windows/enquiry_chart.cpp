/*
 * Shows an enquiry's figures as a bar or line chart in a pane with a resizing grip, tips and
 * clickable points. SetData stores the figures and builds the chart through MakeChart, which also
 * serves Picture on an offscreen canvas, so screen, clipboard and print share the same data.
 * DoClick decides whether a press holds the grip or a point, Track follows the pointer, and
 * DoMouseUp ends the press and may send the period to the enquiry window. The chart area is kept
 * as insets from the pane's frame, so it follows the pane's size.
 */
#include "enquiry/windows/enquiry_chart.h"

#include <cstdio>
#include <filesystem>
#include <numeric>

#include "controls/picture.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_print.h"
#include "output/canvas.h"
#include "output/chart.h"
#include "enquiry/windows/enquiry_base.h"
#include "platform/window/clipboard.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "ui/framework/item_help.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"

namespace {

constexpr COLORREF kAreaFrame = RGBColour(127, 127, 127);
// The smallest chart area the grip leaves, before scaling.
constexpr double kLeastAreaWidth = 200, kLeastAreaHeight = 160;

}  // namespace

CGraphPane::CGraphPane() = default;
CGraphPane::~CGraphPane() = default;

void CGraphPane::Init(CView* enclosure, CBureaucrat* supervisor, const Rect& place, std::int16_t item) {
  mItem = item;
  InitPane(enclosure, supervisor, std::int16_t(place.Width()), std::int16_t(place.Height()), place.left, place.top,
           ELASTIC, ELASTIC);
  shown = active = activeLook = wantsClicks = true;
  // Draw has to cover the whole frame, since the pane answers for its own background.
  opaque = drawsOwnBackground = true;
}

void CGraphPane::SetData(GraphData data) {
  mData = std::move(data);
  Build();
  Refresh();
}

// Null when there are no labels or no series; the other methods test mChart for this before they
// use it.
void CGraphPane::Build() { mChart = MakeChart(this); }

Rect CGraphPane::ChartArea() {
  const auto area = [this] {
    return Rect{frame.left + mInsets[0], frame.top + mInsets[1], frame.right - mInsets[2], frame.bottom - mInsets[3]};
  };
  Rect r = area();
  // Asking for the area can change the insets. With insets of 40 all round, a pane 120 wide leaves
  // 40, under the limit of 50, so all four become 1 and the area is 118 wide. They stay at 1 when
  // the pane grows again, and the test for 1 keeps a tiny pane from repeating this.
  if ((r.Width() < 50 || r.Height() < 50) && mInsets[0] != 1) {
    for (std::int32_t& inset : mInsets) inset = 1;
    r = area();
  }
  return r;
}

Rect CGraphPane::Grip() {
  const Rect area = ChartArea();
  const std::int32_t side = ScaledUp(5);
  return {area.right - side, area.top, area.right, area.top + side};
}

Rect CGraphPane::ChartBounds(const Rect& area) {
  // Leaves one pixel for the frame on each side and a strip on the right that clears the grip. At
  // scale 1 an area of 300 by 200 at the origin gives {1, 1, 289, 199}.
  return {area.left + 1, area.top + 1, area.right - 1 - ScaledUp(10), area.bottom - 1};
}

std::string CGraphPane::Picture() const {
  Rect area = const_cast<CGraphPane*>(this)->ChartArea();
  const int width = area.Width(), height = area.Height();
  if (width <= 0 || height <= 0) return {};
  std::unique_ptr<COffscreenCanvas> canvas = MakeOffscreenCanvas(width, height, true);
  // A second chart is built because a chart draws on the canvas it was made with; the highlight of
  // a pressed point belongs to mChart and does not appear in the picture.
  std::unique_ptr<Chart> chart = MakeChart(canvas.get());
  if (!chart) return {};
  canvas->SetForeColour(RGBColour(255, 255, 255), 1.0f);
  canvas->FillRect(Rect{0, 0, width, height});
  chart->SetBounds(ChartBounds(Rect{0, 0, width, height}));
  chart->Draw();
  return SaveCanvasAsPNG(*canvas);
}

std::unique_ptr<Chart> CGraphPane::MakeChart(MDrawingCanvas* canvas) const {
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
    // This name is how TipAt, AdjustCursor, DoClick and Track recognise the budget line, so it
    // cannot be changed here alone.
    data->name = "Budget";
    data->values = mData.budgets;
    chart->GetPlot().Add(std::make_unique<ZigZag>(chart, data, NextChartColour(counter)));
  }
  // The average of a single series (bars, or one line) as a level line.
  if (mData.showAverage && mData.series.size() == 1 && !mData.series[0].values.empty()) {
    const std::vector<double>& values = mData.series[0].values;
    // Every period counts, zeros included: 10, 20 and 60 put the line at 30. The test for empty
    // values above prevents a division by zero.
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
  const Rect area = ChartArea();
  // Button face round the chart area; the area on the window colour, framed, with its grip.
  SetForeColour(gWindowSystem->GetSysColor(COLOR_BTNFACE), 1.0f);
  // Four bands that do not overlap: the top and bottom ones run the full width, the side ones only
  // between them.
  FillRect({frame.left, frame.top, frame.right, area.top});
  FillRect({frame.left, area.bottom, frame.right, frame.bottom});
  FillRect({frame.left, area.top, area.left, area.bottom});
  FillRect({area.right, area.top, frame.right, area.bottom});
  SetForeColour(gWindowSystem->GetSysColor(COLOR_WINDOW), 1.0f);
  FillRect(area);
  SetForeColour(kAreaFrame, 1.0f);
  FrameRect(area);
  SetForeColour(RGBColour(0, 0, 0), 1.0f);
  FillRect(Grip());
  // Tested after the background is painted, so a pane without data still shows its framed area and
  // grip.
  if (!mChart || mData.labels.empty()) return;
  mChart->SetBounds(ChartBounds(area));
  mChart->Draw();
}

bool CGraphPane::PointAt(Point where, std::string& name, std::int32_t& index) {
  index = -1;
  if (!mChart) return false;
  // Set again here because the pane or its insets may have changed since the last drawing; the hit
  // test must use the current bounds.
  mChart->SetBounds(ChartBounds(ChartArea()));
  // The first series shown that has a point there decides.
  for (const auto& curve : mChart->GetPlot().curves)
    if (curve->visible && curve->HitTest(where, name, index)) return index >= 0;
  return false;
}

// Builds, for example, "Net Sales Mar = 1250.00" from series name, label and value. A miss or a
// budget point gives "" and an index of -1.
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
    // A series too short to have this period adds nothing. Two groups with 100 and 50 append ",
    // Total = 150.00".
    for (const GraphSeries& series : mData.series)
      if (std::size_t(index) < series.values.size()) total += series.values[std::size_t(index)];
    std::snprintf(value, sizeof value, ", Total = %0.2f", total);
    text += value;
  }
  return CutUTF8(text, 255);
}

void CGraphPane::AdjustCursor(Point point, const CRegion* region) {
  CPane::AdjustCursor(point, region);
  // While a button is down the pointer belongs to the press, which Track follows.
  if (!mChart || gMouseButtonDown) return;
  std::int32_t h = 0, v = 0;
  GetOrigin(h, v);
  // The chart is hit-tested in the pane's own coordinates, hence the added origin; the unshifted
  // point is still needed below to place the tip.
  const Point where{point.x + h, point.y + v};
  std::string name;
  std::int32_t index = -1;
  // The window hears the pointer is over the chart (its help on the status line) before
  // the tip is opened, so that the help's own tip handling leaves the chart's tip alone.
  if (supervisor && mItem > 0) supervisor->DoCommand(std::int32_t(kItemHelpBit | std::uint16_t(mItem)));
  if (!PointAt(where, name, index)) {
    // Off every point the tip closes.
    if (mTipIndex >= 0 && CurrentToolTip()) DisposeToolTip();
    // Forgotten even if the tip had already gone, so that coming back to the same point opens it
    // again.
    mTipIndex = -1;
    return;
  }
  // A budget point opens nothing new (an open tip stays); the point of the open tip keeps it.
  if (name == "Budget" || (index == mTipIndex && name == mTipSeries && CurrentToolTip())) return;
  const std::string text = TipAt(where, index);
  // Index and series are both remembered: in a breakdown, another group of the same period needs
  // its own tip.
  mTipIndex = index;
  mTipSeries = name;
  DisposeToolTip();
  // Beside a small square round the point, in window coordinates.
  OpenToolTipWindow(this, Rect{point.x - 2, point.y - 2, point.x + 2, point.y + 2}, false, 0, text);
}

bool CGraphPane::DoClick(Point point, const CMachineEvent&) {
  BecomeTarget();
  mPressing = Pressing::kNone;
  // The grip is tested before the points, so a press there always starts resizing.
  if (Grip().Contains(point)) {
    mPressing = Pressing::kGrip;
    mPressedAt = point;
    // The area is frozen at the press because DraggedArea applies the whole distance from the
    // press, not the step since the last move.
    mAreaAtPress = ChartArea();
    return true;
  }
  std::string name;
  std::int32_t index = -1;
  // A press on empty space or the budget line is taken but leaves mPressing at kNone, so the moves
  // and the release that follow do nothing here.
  if (!PointAt(point, name, index) || name == "Budget") return true;
  mPressing = Pressing::kPoint;
  mPressedIndex = index;
  mOverPressed = true;
  Highlight(index);
  return true;
}

// An index of -1 takes the highlight away.
void CGraphPane::Highlight(std::int32_t index) {
  if (!mChart) return;
  // The actual figures' point, or the breakdown groups' at that period.
  mChart->GetPlot().SetHighlight(mData.series.size() > 1 ? std::string() : std::string("Actual"), index);
  Refresh();
}

// With {100, 100, 400, 300} at the press, a drag of 20 right and 10 up gives {80, 90, 420, 310}:
// the area grows on both sides by the distance dragged.
bool CGraphPane::DraggedArea(std::int32_t dx, std::int32_t dy, Rect& area) const {
  // About its centre: wider by dx on both sides, its top down by dy and its bottom up by dy.
  Rect next{mAreaAtPress.left - dx, mAreaAtPress.top + dy, mAreaAtPress.right + dx, mAreaAtPress.bottom - dy};
  const Rect room{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
  // Moved to lie within the pane, cut where it is larger.
  if (next.left < room.left) next = next.Offset(room.left - next.left, 0);
  // Shifting comes before cutting so that the size survives where it fits: in a room from 1 to
  // 499, an area from -20 to 380 becomes 1 to 401, still 400 wide.
  if (next.right > room.right) next = next.Offset(room.right - next.right, 0);
  if (next.top < room.top) next = next.Offset(0, room.top - next.top);
  if (next.bottom > room.bottom) next = next.Offset(0, room.bottom - next.bottom);
  next = next.Intersect(room);
  const double s = UIScaleFactor();
  // Below the least size area is left untouched, so the drag stops at the last size that was
  // accepted.
  if (next.Width() < kLeastAreaWidth * s || next.Height() < kLeastAreaHeight * s) return false;
  area = next;
  return true;
}

void CGraphPane::Track(Point where) {
  if (mPressing == Pressing::kGrip) {
    Rect area;
    if (!DraggedArea(where.x - mPressedAt.x, where.y - mPressedAt.y, area)) return;
    const Rect now = ChartArea();
    if (area == now) return;
    // Stored as distances from the frame, the form from which ChartArea works the area out again.
    mInsets[0] = area.left - frame.left;
    mInsets[1] = area.top - frame.top;
    mInsets[2] = frame.right - area.right;
    mInsets[3] = frame.bottom - area.bottom;
    Refresh();
  } else if (mPressing == Pressing::kPoint) {
    std::string name;
    std::int32_t index = -1;
    // Only the period is compared, not the series, so sliding to another group of the same period
    // still counts as being over the pressed point.
    const bool over = PointAt(where, name, index) && name != "Budget" && index == mPressedIndex;
    // Repaints only when the pointer enters or leaves the point, not on every move.
    if (over == mOverPressed) return;
    mOverPressed = over;
    Highlight(over ? mPressedIndex : -1);
  }
}

void CGraphPane::MouseMoved(Point point, const CRegion* region) {
  if (mPressing == Pressing::kNone || !gMouseButtonDown) return CPane::MouseMoved(point, region);
  std::int32_t h = 0, v = 0;
  GetOrigin(h, v);
  Track({point.x + h, point.y + v});
}

void CGraphPane::DoMouseUp(const CMachineEvent& event) {
  const Pressing pressing = mPressing;
  if (pressing == Pressing::kNone) return;
  std::int32_t h = 0, v = 0;
  GetOrigin(h, v);
  // The release position is tracked too, so a last movement without its own move event still
  // counts.
  Track({event.where.x + h, event.where.y + v});
  mPressing = Pressing::kNone;
  if (pressing == Pressing::kGrip) {
    Refresh();
    return;
  }
  // The index limit below keeps the sum within 16 bits: 0x7FFF - 10000 is 22767, so the highest
  // index passed is 22766, giving 32766. Index 3 is sent as 10003.
  const bool over = mOverPressed;
  Highlight(-1);
  // Released over the point pressed: the window shows that period.
  if (over && mPressedIndex >= 0 && mPressedIndex < 0x7FFF - kChartPointBase)
    if (auto* owner = dynamic_cast<CEnquiryBase*>(supervisor))
      owner->ShowPeriodMovements(std::int16_t(kChartPointBase + mPressedIndex));
}

void CGraphPane::Dispose() {
  if (mTipIndex >= 0 && CurrentToolTip()) DisposeToolTip();
  mTipIndex = -1;
  // The chart draws on this pane, so it goes before the base class disposes of the pane.
  mChart.reset();
  CPane::Dispose();
}

bool CGraphPane::CopyToClipboard() const {
  // Made before the clipboard is cleared, so with nothing to draw the old contents stay. If
  // SetData fails, they have already been cleared.
  const std::string picture = Picture();
  MClipboard* clipboard = ListClipboard();
  if (picture.empty() || !clipboard) return false;
  clipboard->Clear();
  if (clipboard->SetData(kPictureClipFormat, picture)) return true;
  LogMessage("[ERROR] the chart could not be put on the clipboard");
  return false;
}

// Gives the path of the PDF written, or "" when there was no picture, the report did not open,
// drawing failed or no file resulted.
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
  // The ruler is a local object the report only points to, so it is detached before the report
  // closes.
  report.SetRuler(nullptr);
  // The report is told it succeeded only if the picture was drawn and no error was recorded.
  report.CloseReport(drawn && report.errorCode == 0);
  return drawn && std::filesystem::exists(written) ? written : std::string();
}
