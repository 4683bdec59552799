#include "output/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/process_state.h"
#include "foundation/pstring.h"

namespace {

constexpr COLORREF kBlack = RGBColour(0, 0, 0);
constexpr COLORREF kGrey = RGBColour(192, 192, 192);
constexpr double kPi = 3.14159265358979323846;
constexpr double kTiny = 0.0001;

constexpr COLORREF kFixedPalette[14] = {
    RGBColour(255, 102, 102), RGBColour(51, 102, 255), RGBColour(255, 204, 0),  RGBColour(0, 136, 0),
    RGBColour(153, 51, 255),  RGBColour(255, 51, 204), RGBColour(0, 51, 153),   RGBColour(153, 102, 0),
    RGBColour(0, 153, 153),   RGBColour(255, 102, 0),  RGBColour(221, 0, 0),    RGBColour(0, 238, 0),
    RGBColour(136, 136, 136), RGBColour(102, 0, 153)};

std::uint8_t gSaturation = 255;
std::uint8_t gLightness = 192;
const ProcessStateReset kResetChartTone([] {
  gSaturation = 255;
  gLightness = 192;
});

double HueChannel(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t < 1) return p + (q - p) * 6 * t;
  if (2 * t < 1) return q;
  if (3 * t < 2) return p + (q - p) * (2.0 / 3.0 - t) * 6;
  return p;
}

int Channel(double value) { return int(std::uint32_t(value * 65535) >> 8) & 0xFF; }

void DrawTextIn(MDrawingCanvas& canvas, const std::string& text, const Rect& r, char alignment) {
  if (text.empty()) return;
  canvas.DrawText(text.c_str(), std::int16_t(std::min<std::size_t>(text.size(), 255)), r, alignment);
}

Rect Normalised(double left, double top, double right, double bottom) {
  Rect r{std::int32_t(std::lround(std::min(left, right))), std::int32_t(std::lround(std::min(top, bottom))),
         std::int32_t(std::lround(std::max(left, right))), std::int32_t(std::lround(std::max(top, bottom)))};
  return r;
}

bool Inside(Point p, const Rect& r) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// A swatch filled in the colour and framed in black.
void DrawFilledSwatch(Chart& chart, const Rect& box, COLORREF colour) {
  MDrawingCanvas& canvas = *chart.canvas;
  canvas.SetForeColour(colour, chart.fillOpacity);
  canvas.FillRect(box);
  canvas.SetForeColour(kBlack, 1.0f);
  canvas.FrameRect(box);
}

// Legend lines of a series with several colours: a swatch and a name each, from the box's
// top; the height used.
std::int32_t DrawSwatchList(Chart& chart, const Rect& box, const std::vector<std::string>& names,
                            const std::vector<COLORREF>& colours) {
  const float s = chart.scale;
  const std::int32_t gap = std::int32_t((chart.GetLegend() ? chart.GetLegend()->gap : 10) * s);
  std::int32_t y = box.top;
  for (std::size_t i = 0; i < names.size() && i < colours.size(); ++i) {
    const Rect swatch{box.left, y, box.left + std::int32_t(16 * s), y + std::int32_t(14 * s)};
    DrawFilledSwatch(chart, swatch, colours[i]);
    const std::int32_t lift = (std::int32_t(14 * s) - chart.lineHeight) / 2;
    chart.canvas->SetForeColour(kBlack, 1.0f);
    DrawTextIn(*chart.canvas, names[i],
               Rect{swatch.right + gap, swatch.bottom - chart.lineHeight - lift, box.right, swatch.bottom - lift},
               kAlignLeft);
    y += gap + chart.lineHeight;
  }
  return y - box.top - gap;
}

// A number of the value axis: whole numbers over a wide range, up to 8 decimals otherwise.
std::string TickText(double value, bool whole) {
  char text[64];
  if (whole) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.8f", value);
    char* end = text + std::strlen(text);
    while (end > text && end[-1] == '0') *--end = 0;
    if (end > text && end[-1] == '.') *--end = 0;
  }
  if (std::strcmp(text, "-0") == 0) return "0";
  return text;
}

}  // namespace

// ---- Data ----

void ChartLabels::Add(const std::string& label) {
  labels.push_back(label);
  const std::size_t n = labels.size();
  if (n >= 2 && std::strcmp(labels[n - 2].c_str(), labels[n - 1].c_str()) > 0) ascending = false;
}

bool ChartValuePresent(double value) { return std::isfinite(value); }

COLORREF NextChartColour(std::uint8_t& counter) {
  if (counter < 14) return kFixedPalette[counter++];
  const double hue = counter / 255.0;
  const double s = gSaturation / 255.0, l = gLightness / 255.0;
  COLORREF colour;
  if (s == 0) {
    const int grey = Channel(l);
    colour = RGBColour(grey, grey, grey);
  } else {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    colour = RGBColour(Channel(HueChannel(p, q, hue + 1.0 / 3)), Channel(HueChannel(p, q, hue)),
                       Channel(HueChannel(p, q, hue - 1.0 / 3)));
  }
  if (counter > 195) {
    gSaturation = std::uint8_t(gSaturation - 16);
    gLightness = std::uint8_t(gLightness - 16);
  }
  counter = std::uint8_t(counter + 60);
  return colour;
}

void SetChartPaletteTone(std::uint8_t saturation, std::uint8_t lightness) {
  gSaturation = saturation;
  gLightness = lightness;
}

// ---- Curve ----

double Curve::Y(double value) const {
  const Axes* axes = chart->GetAxes();
  if (!axes) return 0;
  return axes->zeroY - value * axes->pixelsPerUnit;
}

double Curve::X(std::size_t index) const {
  const Axes* axes = chart->GetAxes();
  const double width = axes ? axes->categoryWidth : 30 * chart->scale;
  const double origin = axes ? axes->originX : chart->GetPlot().rect.left;
  return origin + double(index) * width + width / 2;
}

std::pair<double, double> Curve::ColumnSpan(std::size_t i) const {
  const Axes* axes = chart->GetAxes();
  const double category = axes ? axes->categoryWidth : 30 * chart->scale;
  const std::int32_t n = std::max(1, plot->ColumnCount());
  const std::int32_t k = std::max(0, plot->ColumnSlot(this));
  const double f = category * 0.9 / n;
  const double centre = X(i) + f * (k - (n - 1) / 2.0);
  const double half = f * 0.9 / 2;
  return {centre - half, centre + half};
}

std::int32_t Curve::DrawLegendEntry(const Rect& box) {
  const float s = chart->scale;
  const Legend* legend = chart->GetLegend();
  const std::int32_t gap = std::int32_t((legend ? legend->gap : 10) * s);
  const Rect swatch{box.left, box.top, box.left + std::int32_t(16 * s), box.top + std::int32_t(14 * s)};
  DrawSwatch(swatch);
  const std::int32_t lift = (std::int32_t(14 * s) - chart->lineHeight) / 2;
  const Rect text{swatch.right + gap, swatch.bottom - chart->lineHeight - lift, box.right, swatch.bottom - lift};
  chart->canvas->SetForeColour(kBlack, 1.0f);
  DrawTextIn(*chart->canvas, data ? data->name : std::string(), text, kAlignLeft);
  return chart->lineHeight;
}

bool Curve::GetValue(const std::string& name, std::int32_t index, double& value) const {
  if (!data || data->name != name) return false;
  value = index >= 0 && std::size_t(index) < data->values.size() ? data->values[std::size_t(index)] : 0;
  return true;
}

bool Curve::SetHighlight(const std::string& name, std::int32_t index) {
  if (!visible || !data) return false;
  if (data->name == name || name == "@@@") {
    highlighted = index;
    return true;
  }
  highlighted = -1;
  return index == -1;
}

void Curve::ExtendRange(Axes& axes) const {
  if (!visible || !data) return;
  for (double v : data->values) {
    if (!ChartValuePresent(v)) continue;
    axes.minimum = std::min(axes.minimum, v);
    axes.maximum = std::max(axes.maximum, v);
  }
}

// ---- Columns ----

Rect Column::ColumnRect(std::size_t i) const {
  const Axes* axes = chart->GetAxes();
  const auto [left, right] = ColumnSpan(i);
  Rect r = Normalised(left, axes ? axes->zeroY : 0, right, Y(data->values[i]));
  if (r.right - r.left < 2) {
    --r.left;
    ++r.right;
  }
  return r;
}

void Column::Draw() {
  if (!data) return;
  MDrawingCanvas& canvas = *chart->canvas;
  for (std::size_t i = 0; i < data->values.size(); ++i) {
    if (!ChartValuePresent(data->values[i])) continue;
    const Rect r = ColumnRect(i);
    canvas.SetPenWidth(chart->penWidth * chart->scale);
    canvas.SetForeColour(colour, chart->fillOpacity);
    canvas.FillRect(r);
    if (decorated) {
      canvas.SetForeColour(kBlack, 1.0f);
      canvas.FrameRect(r);
    }
    if (std::int32_t(i) == highlighted) canvas.HiliteRect(r);
  }
  canvas.SetForeColour(kBlack, 1.0f);
}

void Column::DrawSwatch(const Rect& box) {
  MDrawingCanvas& canvas = *chart->canvas;
  canvas.SetForeColour(colour, chart->fillOpacity);
  canvas.FillRect(box);
  if (decorated) {
    canvas.SetForeColour(kBlack, 1.0f);
    canvas.FrameRect(box);
  }
}

bool Column::HitTest(Point where, std::string& name, std::int32_t& index) {
  if (!data) return false;
  for (std::size_t i = 0; i < data->values.size(); ++i) {
    if (!ChartValuePresent(data->values[i])) continue;
    Rect r = ColumnRect(i);
    ++r.bottom;
    if (!Inside(where, r)) continue;
    name = data->name;
    index = std::int32_t(i);
    return true;
  }
  return false;
}

// ---- Stacked columns ----

Stacked::Stacked(Chart* chart, std::size_t points)
    : Curve(chart, std::make_shared<ChartSeries>(ChartSeries{"", std::vector<double>(points, 0.0)})) {}

void Stacked::AddSeries(ChartSeriesRef series, COLORREF colour) {
  for (std::size_t i = 0; i < data->values.size() && i < series->values.size(); ++i)
    if (ChartValuePresent(series->values[i])) data->values[i] += series->values[i];
  members.push_back(std::move(series));
  colours.push_back(colour);
}

bool Stacked::Segment(std::size_t i, std::size_t member, Rect& r) const {
  const auto [left, right] = ColumnSpan(i);
  double positive = 0, negative = 0;
  for (std::size_t m = 0; m <= member; ++m) {
    const std::vector<double>& values = members[m]->values;
    const double v = i < values.size() ? values[i] : NAN;
    if (!ChartValuePresent(v)) {
      if (m == member) return false;
      continue;
    }
    const double from = v >= 0 ? positive : negative;
    (v >= 0 ? positive : negative) += v;
    if (m == member) r = Normalised(left, Y(from), right, Y(from + v));
  }
  return true;
}

void Stacked::Draw() {
  MDrawingCanvas& canvas = *chart->canvas;
  canvas.SetPenWidth(chart->penWidth * chart->scale);
  for (std::size_t i = 0; i < data->values.size(); ++i) {
    for (std::size_t m = 0; m < members.size(); ++m) {
      Rect r;
      if (!Segment(i, m, r)) continue;
      canvas.SetForeColour(colours[m], chart->fillOpacity);
      canvas.FillRect(r);
      canvas.SetForeColour(kBlack, 1.0f);
      canvas.FrameRect(r);
    }
    if (std::int32_t(i) == highlighted) {
      const Axes* axes = chart->GetAxes();
      Rect r{0, 0, 0, 0};
      if (!members.empty() && Segment(i, 0, r)) {
        const Rect whole = Normalised(r.left, axes ? axes->zeroY : 0, r.right, Y(data->values[i]));
        canvas.HiliteRect(whole);
      }
    }
  }
  canvas.SetForeColour(kBlack, 1.0f);
}

std::int32_t Stacked::DrawLegendEntry(const Rect& box) {
  std::vector<std::string> names;
  for (const ChartSeriesRef& member : members) names.push_back(member->name);
  return DrawSwatchList(*chart, box, names, colours);
}

void Stacked::DrawSubSwatch(const Rect& box, std::size_t series) { DrawFilledSwatch(*chart, box, colours[series]); }

bool Stacked::HitTest(Point where, std::string& name, std::int32_t& index) {
  for (std::size_t i = 0; i < data->values.size(); ++i)
    for (std::size_t m = 0; m < members.size(); ++m) {
      Rect r;
      if (!Segment(i, m, r) || !Inside(where, r)) continue;
      name = members[m]->name;
      index = std::int32_t(i);
      return true;
    }
  return false;
}

bool Stacked::GetValue(const std::string& name, std::int32_t index, double& value) const {
  if (Curve::GetValue(name, index, value)) return true;
  for (const ChartSeriesRef& member : members) {
    if (member->name != name) continue;
    value = index >= 0 && std::size_t(index) < member->values.size() ? member->values[std::size_t(index)] : 0;
    return true;
  }
  return false;
}

void Stacked::ExtendRange(Axes& axes) const {
  if (!visible) return;
  Curve::ExtendRange(axes);
  for (std::size_t i = 0; i < data->values.size(); ++i) {
    double up = 0, down = 0;
    for (const ChartSeriesRef& member : members) {
      const double v = i < member->values.size() ? member->values[i] : NAN;
      if (!ChartValuePresent(v)) continue;
      (v > 0 ? up : down) += v;
    }
    axes.maximum = std::max(axes.maximum, up);
    axes.minimum = std::min(axes.minimum, down);
  }
}

// ---- Lines ----

bool ZigZag::MarkersShown() const {
  return decorated && double(data->values.size()) < (plot->rect.right - plot->rect.left) / 4.0;
}

void ZigZag::DrawMarker(double x, double y, bool highlight) {
  MDrawingCanvas& canvas = *chart->canvas;
  const float s = chart->scale;
  const Rect r{std::int32_t(x - 3 * s), std::int32_t(y - 3 * s), std::int32_t(x + 3 * s + 1),
               std::int32_t(y + 3 * s + 1)};
  canvas.SetForeColour(chart->windowColour, 1.0f);
  canvas.FillRoundRect(r, std::int16_t(3 * s));
  canvas.SetForeColour(colour, 1.0f);
  canvas.FrameRoundRect(r, std::int16_t(3 * s));
  if (highlight) canvas.HiliteRect(r);
}

void ZigZag::Draw() {
  if (!data) return;
  MDrawingCanvas& canvas = *chart->canvas;
  canvas.SetForeColour(colour, 1.0f);
  canvas.SetPenWidth(3 * chart->scale);
  bool started = false;
  for (std::size_t i = 0; i < data->values.size(); ++i) {
    if (!ChartValuePresent(data->values[i])) continue;
    const std::int32_t x = std::int32_t(std::lround(X(i))), y = std::int32_t(std::lround(Y(data->values[i])));
    if (started)
      canvas.LineTo(x, y);
    else
      canvas.MoveTo(x, y);
    started = true;
  }
  if (MarkersShown())
    for (std::size_t i = 0; i < data->values.size(); ++i)
      if (ChartValuePresent(data->values[i])) DrawMarker(X(i), Y(data->values[i]), std::int32_t(i) == highlighted);
  canvas.SetForeColour(kBlack, 1.0f);
  canvas.SetPenWidth(chart->penWidth * chart->scale);
}

void ZigZag::DrawSwatch(const Rect& box) {
  MDrawingCanvas& canvas = *chart->canvas;
  canvas.SetForeColour(colour, 1.0f);
  canvas.SetPenWidth(3 * chart->scale);
  const std::int32_t middle = (box.top + box.bottom) / 2;
  canvas.MoveTo(box.left, middle);
  canvas.LineTo(box.right, middle);
  if (MarkersShown()) DrawMarker((box.left + box.right) / 2.0, middle, false);
  canvas.SetForeColour(kBlack, 1.0f);
  canvas.SetPenWidth(chart->penWidth * chart->scale);
}

bool ZigZag::HitTest(Point where, std::string& name, std::int32_t& index) {
  if (!data) return false;
  const float s = chart->scale;
  for (std::size_t i = 0; i < data->values.size(); ++i) {
    if (!ChartValuePresent(data->values[i])) continue;
    const double x = X(i), y = Y(data->values[i]);
    const Rect r{std::int32_t(x - 3 * s), std::int32_t(y - 3 * s), std::int32_t(x + 3 * s + 1),
                 std::int32_t(y + 3 * s + 1)};
    if (!Inside(where, r)) continue;
    name = data->name;
    index = std::int32_t(i);
    return true;
  }
  return false;
}

// ---- Moving average and level line ----

void Smooth::Draw() {
  if (!data || window <= 0) return;
  MDrawingCanvas& canvas = *chart->canvas;
  canvas.SetForeColour(colour, 1.0f);
  canvas.SetPenWidth(2 * chart->scale);
  const std::size_t n = std::size_t(window);
  for (std::size_t i = n; i < data->values.size(); ++i) {
    double sum = 0;
    for (std::size_t j = i + 1 - n; j <= i; ++j)
      if (ChartValuePresent(data->values[j])) sum += data->values[j];
    const std::int32_t x = std::int32_t(std::lround(X(i))), y = std::int32_t(std::lround(Y(sum / double(n))));
    if (i == n)
      canvas.MoveTo(x, y);
    else
      canvas.LineTo(x, y);
  }
  canvas.SetForeColour(kBlack, 1.0f);
  canvas.SetPenWidth(chart->penWidth * chart->scale);
}

std::int32_t Smooth::DrawLegendEntry(const Rect&) {
  const Legend* legend = chart->GetLegend();
  return -std::int32_t((legend ? legend->gap : 10) * chart->scale);
}

void Watermark::Draw() {
  const Axes* axes = chart->GetAxes();
  if (!axes) return;
  MDrawingCanvas& canvas = *chart->canvas;
  canvas.SetForeColour(colour, 1.0f);
  const std::int32_t y = std::int32_t(std::lround(Y(level)));
  canvas.MoveTo(std::int32_t(axes->originX), y);
  canvas.LineTo(plot->rect.right, y);
  canvas.SetForeColour(kBlack, 1.0f);
}

std::int32_t Watermark::DrawLegendEntry(const Rect&) {
  const Legend* legend = chart->GetLegend();
  return -std::int32_t((legend ? legend->gap : 10) * chart->scale);
}

// ---- Pie ----

Pavlova::Pavlova(Chart* chart, ChartSeriesRef series) : Curve(chart, std::move(series)) {
  std::uint8_t counter = 0;
  for (std::size_t i = 0; data && i < data->values.size(); ++i) colours.push_back(NextChartColour(counter));
}

void Pavlova::Draw() {
  if (!data) return;
  MDrawingCanvas& canvas = *chart->canvas;
  const Rect& p = plot->rect;
  const std::int32_t d = std::min(p.right - p.left, p.bottom - p.top);
  const std::int32_t left = (p.left + p.right) / 2 - d / 2, top = (p.top + p.bottom) / 2 - d / 2;
  const Rect square{left, top, left + d - 6, top + d - 6};
  double sum = 0;
  for (double v : data->values)
    if (ChartValuePresent(v)) sum += v;
  if (std::fabs(sum) < kTiny) return;  // nothing to share out
  canvas.SetPenWidth(chart->penWidth * chart->scale * 0.66f);
  double angle = 0;
  for (std::size_t i = 0; i < data->values.size(); ++i) {
    const double v = data->values[i];
    if (!ChartValuePresent(v)) continue;
    const double span = v / sum * 2 * kPi;
    if (span == 0) continue;
    canvas.SetForeColour(colours[i], chart->fillOpacity);
    canvas.DrawArc(square, angle, angle + span);
    angle += span;
  }
  canvas.SetForeColour(kBlack, 1.0f);
}

std::int32_t Pavlova::DrawLegendEntry(const Rect& box) {
  if (!data) return 0;
  const ChartLabels* labels = chart->Labels();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < data->values.size(); ++i)
    names.push_back(labels && i < labels->labels.size() ? labels->labels[i] : std::string());
  return DrawSwatchList(*chart, box, names, colours);
}

void Pavlova::DrawSubSwatch(const Rect& box, std::size_t value) { DrawFilledSwatch(*chart, box, colours[value]); }

// ---- Plot ----

Curve* Plot::Add(std::unique_ptr<Curve> curve) {
  curve->plot = this;
  curves.push_back(std::move(curve));
  return curves.back().get();
}

void Plot::Draw() {
  MDrawingCanvas& canvas = *chart->canvas;
  if (shadow) {
    const Rect around{chart->rect.left - 7, chart->rect.top - 7, chart->rect.right + 7, chart->rect.bottom + 7};
    canvas.BeginShadowLayer(1, -1, 2, &around);
  }
  for (const auto& curve : curves)
    if (curve->visible && curve->Kind() != 1) curve->Draw();
  for (auto it = curves.rbegin(); it != curves.rend(); ++it)
    if ((*it)->visible && (*it)->Kind() == 1) (*it)->Draw();
  if (shadow) canvas.EndShadowLayer();
}

void Plot::SetHighlight(const std::string& name, std::int32_t index) {
  for (const auto& curve : curves)
    if (curve->SetHighlight(name, index) && index != -1) return;
  if (index == -1) return;
  for (const auto& curve : curves) curve->SetHighlight("@@@", index);
}

double Plot::GetValue(const std::string& name, std::int32_t index) const {
  double value = 0;
  for (const auto& curve : curves)
    if (curve->GetValue(name, index, value)) return value;
  return 0;
}

std::int32_t Plot::ColumnCount() const {
  std::int32_t n = 0;
  for (const auto& curve : curves)
    if (curve->visible && curve->Kind() == 0) ++n;
  return n;
}

std::int32_t Plot::ColumnSlot(const Curve* wanted) const {
  std::int32_t slot = 0;
  for (const auto& curve : curves) {
    if (curve.get() == wanted) return curve->visible ? slot : -1;
    if (curve->visible && curve->Kind() == wanted->Kind()) ++slot;
  }
  return -1;
}

// ---- Axes ----

Axes::Axes(Chart* chart) : ChartElem(chart), tickLabelHeight(std::int32_t(12 * chart->scale)) {}

void Axes::Layout() {
  const float s = chart->scale;
  const float size = chart->canvas->CurrentFontSize();
  tickLabelHeight = size > 0 ? std::int32_t(size) : std::int32_t(12 * s);
  double range = maximum - minimum;
  if (range == 0) range = 1;
  const std::int32_t usable = std::int32_t((rect.bottom - rect.top) - 40 * s - tickLabelHeight);
  std::int32_t n = std::int32_t(usable / (15 * s));
  if (n > 5) n = (n + 5) / 2;
  n = std::clamp(n, 1, 10);
  const double raw = range / n;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double figure = std::floor(raw / magnitude);
  step = (figure < 1 ? 1 : figure < 2 ? 2 : figure < 5 ? 5 : 10) * magnitude;
  chart->labelColumnWidth = std::int32_t((std::ceil(std::log10(range)) * 9 + 15) * s);
  minimum = std::floor(minimum / step) * step;
  maximum = std::ceil(maximum / step) * step;
  double span = maximum - minimum;
  if (span == 0) {
    maximum = minimum + 1;
    span = 1;
  }
  pixelsPerUnit = usable / span;
  zeroY = std::int32_t(pixelsPerUnit * minimum + rect.bottom - 40 * s);
  originX = rect.left + chart->labelColumnWidth;
  const ChartLabels* labels = chart->Labels();
  const std::size_t count = labels ? labels->labels.size() : 0;
  categoryWidth = count ? double((std::int32_t(rect.right - originX)) / std::int32_t(count)) : 30 * s;
}

void Axes::Draw() {
  MDrawingCanvas& canvas = *chart->canvas;
  const float s = chart->scale;
  canvas.SetPenWidth(chart->penWidth * s);
  canvas.SetForeColour(kBlack, 1.0f);
  const std::int32_t ox = std::int32_t(originX);
  canvas.MoveTo(ox, std::int32_t(rect.bottom - 40 * s));
  canvas.LineTo(ox, rect.top);
  canvas.MoveTo(ox, zeroY);
  canvas.LineTo(rect.right, zeroY);
  const bool whole = maximum - minimum > 5;
  const std::int32_t h = tickLabelHeight;
  for (double v = minimum; v <= maximum + step * 1e-9; v += step) {
    const std::int32_t y = std::int32_t(std::lround(zeroY - v * pixelsPerUnit));
    if (std::fabs(v) >= kTiny) {
      canvas.SetForeColour(kGrey, 1.0f);
      canvas.MoveTo(ox + 1, y);
      canvas.LineTo(rect.right, y);
    }
    canvas.SetForeColour(kBlack, 1.0f);
    DrawTextIn(canvas, TickText(v, whole), Rect{rect.left, y - h / 2, ox - std::int32_t(4 * s), y + h / 2}, kAlignRight);
  }
  const ChartLabels* labels = chart->Labels();
  if (!labels) return;
  const std::size_t count = labels->labels.size();
  std::string previousGroup;
  bool havePrevious = false, previousFitted = true;
  Rect area{0, 0, 0, 0};
  std::int32_t areaWidth = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::string label = labels->labels[i].substr(0, 255);
    std::string primary = label, group;
    const std::size_t colon = label.find(':');
    const bool hasGroup = colon != std::string::npos;
    if (hasGroup) {
      primary = label.substr(0, colon);
      group = label.substr(colon + 1);
      if (primary.size() < 8 && !primary.empty() && std::isdigit(static_cast<unsigned char>(primary[0])) &&
          !group.empty() && std::isalpha(static_cast<unsigned char>(group[0])))
        std::swap(primary, group);
    }
    const double x = originX + double(i) * categoryWidth + categoryWidth / 2;
    const std::int32_t w = std::int32_t(categoryWidth) - 2;
    const Rect box{std::int32_t(x) - w / 2, std::int32_t(rect.bottom - 36 * s), std::int32_t(x) + w / 2,
                   std::int32_t(rect.bottom - 20 * s)};
    if (w > 29 * s)
      DrawTextIn(canvas, primary, box, kAlignCentre);
    else if (w > 29 * s / 3 + 5)
      DrawTextIn(canvas, primary.substr(0, 1), box, kAlignCentre);
    if (!hasGroup) continue;
    std::size_t span = 1;
    for (std::size_t j = i + 1; j < count && labels->labels[j].find(':') == std::string::npos; ++j) ++span;
    Rect groupBox{box.left, box.top + std::int32_t(16 * s), 0, box.bottom + std::int32_t(16 * s)};
    groupBox.right = std::min(rect.right, groupBox.left + std::int32_t(double(span) * categoryWidth));
    const bool fits = canvas.TextWidth(group.c_str(), std::int32_t(group.size())) <= groupBox.right - groupBox.left;
    if (fits) DrawTextIn(canvas, group, groupBox, kAlignCentre);
    if (!havePrevious) {
      area = groupBox;
    } else {
      Str255 a, b;
      StringToPStr(group, a);
      StringToPStr(previousGroup, b);
      if (PStrMatch(a, b) != 0) {
        const std::int32_t sx = std::int32_t(x - categoryWidth / 2 - 1);
        canvas.SetForeColour(kGrey, 1.0f);
        canvas.MoveTo(sx, groupBox.bottom);
        canvas.LineTo(sx, rect.top);
        canvas.SetForeColour(kBlack, 1.0f);
        if (!previousFitted && canvas.TextWidth(previousGroup.c_str(), std::int32_t(previousGroup.size())) <=
                                   area.right - area.left) {
          DrawTextIn(canvas, previousGroup, area, kAlignCentre);
          areaWidth = area.right - area.left;
        }
        area = groupBox;
      }
    }
    previousGroup = group;
    previousFitted = fits;
    havePrevious = true;
    area.right = groupBox.right;
  }
  if (havePrevious) {
    if (areaWidth > 0) area.right = std::min(rect.right, area.left + areaWidth);
    if (!previousFitted &&
        canvas.TextWidth(previousGroup.c_str(), std::int32_t(previousGroup.size())) <= area.right - area.left)
      DrawTextIn(canvas, previousGroup, area, kAlignCentre);
  }
}

// ---- Legend ----

void Legend::Draw() {
  const float s = chart->scale;
  std::int32_t y = rect.top, previous = 0;
  for (const auto& curve : chart->GetPlot().curves) {
    if (!curve->visible || y + previous >= chart->rect.bottom) continue;
    previous = curve->DrawLegendEntry(Rect{rect.left, y, rect.right, rect.bottom});
    y += std::int32_t(gap * s) + previous;
  }
}

// ---- Chart ----

Chart::Chart(std::string title, std::unique_ptr<ChartLabels> labels, MDrawingCanvas* canvas)
    : ChartElem(nullptr),
      title(std::move(title)),
      canvas(canvas),
      mLabels(std::move(labels)),
      mPlot(std::make_unique<Plot>(this)) {}

void Chart::MakeAxes() { mAxes = std::make_unique<Axes>(this); }

void Chart::SetBounds(const Rect& r) {
  rect = r;
  mPlot->rect = r;
  titleHeight = std::int16_t(canvas->CurrentFontSize() + 2);
  if (!title.empty()) mPlot->rect.top += titleHeight;
  if (mLegend && mLegend->visible) {
    mLegend->rect = mPlot->rect;
    mPlot->rect.right -= std::int32_t(mLegend->gap * scale) + mLegend->width;
    mLegend->rect.left = mPlot->rect.right + std::int32_t(mLegend->gap * scale);
  }
  if (mAxes) {
    mAxes->rect = mPlot->rect;
    mAxes->minimum = mAxes->maximum = 0;
    mAxes->step = 1;
    for (const auto& curve : mPlot->curves) curve->ExtendRange(*mAxes);
    mAxes->Layout();
    mPlot->rect.left = std::int32_t(mAxes->originX);
    mPlot->rect.bottom -= std::int32_t(40 * scale);
  }
}

void Chart::Draw() {
  lineHeight = std::int32_t(canvas->CurrentFontSize()) + 2;
  titleHeight = std::int16_t(lineHeight);
  canvas->SetForeColour(kBlack, 1.0f);
  if (!title.empty()) DrawTextIn(*canvas, title, Rect{rect.left, rect.top, rect.right, rect.top + titleHeight}, kAlignCentre);
  if (mAxes) mAxes->Draw();
  if (mLegend && mLegend->visible) mLegend->Draw();
  mPlot->Draw();
}
