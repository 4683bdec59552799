// The chart engine: business charts (columns, stacked columns, lines, moving averages,
// level lines and pies) with a title, a value axis, category labels and a legend, drawn on
// any drawing canvas (a pane's too). A caller builds a Chart from labels and series,
// attaches a Legend and the axes, lays it out in a rectangle (SetBounds) and draws it
// (Draw), as often as it likes:
//
//   Chart chart("Sales", std::move(labels), &canvas);
//   chart.GetPlot().Add(std::make_unique<Column>(&chart, series, NextChartColour(counter)));
//   chart.SetLegend(std::make_unique<Legend>(&chart));
//   chart.MakeAxes();
//   chart.SetBounds(Rect{0, 0, 400, 264});
//   chart.Draw();
//
// Pixel constants are multiplied by the chart's scale. Missing values (NaN, infinities)
// are skipped by every drawing, range and sum. The engine writes no spool element of its
// own: a chart reaches the spool, the PDF or a picture as the canvas's drawing. Colours
// are COLORREF values (red in the lowest byte). The engine reports nothing: a zero range
// or span becomes 1, a chart without labels uses categories 30 wide. One thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/rect.h"
#include "output/canvas.h"

class Chart;
class Plot;
class Axes;

// The data of one series; shared by every series object that shows it (the graph pane
// draws the same data as a line and as columns).
struct ChartSeries {
  std::string name;
  std::vector<double> values;  // one per category
};
using ChartSeriesRef = std::shared_ptr<ChartSeries>;

// The category labels. Add clears ascending when a label sorts before the one before it.
struct ChartLabels {
  std::string name;
  std::vector<std::string> labels;
  bool ascending = true;
  void Add(const std::string& label);
};

// Whether a value is drawn (not NaN, not infinite).
bool ChartValuePresent(double value);

// The chart palette: the first 14 colours are fixed, later ones generated from the hue
// counter / 255 with the process-wide saturation and lightness (255 and 192 at start;
// each drops by 16 once the counter wraps past 195). Advances the caller's counter.
COLORREF NextChartColour(std::uint8_t& counter);
void SetChartPaletteTone(std::uint8_t saturation, std::uint8_t lightness);

// The base of the frame elements.
class ChartElem {
 public:
  explicit ChartElem(Chart* chart) : chart(chart) {}
  virtual ~ChartElem() = default;
  virtual void Draw() = 0;
  Rect rect{0, 0, 0, 0};
  Chart* chart;
};

// The base of every series.
class Curve {
 public:
  Curve(Chart* chart, ChartSeriesRef data) : chart(chart), data(std::move(data)) {}
  virtual ~Curve() = default;
  virtual int Kind() const = 0;  // 0 columns, 1 line, 2 pie, 3 level line, 4 moving average
  virtual void Draw() = 0;
  virtual void DrawSwatch(const Rect& box) = 0;
  // Draws the entry at (box.left, box.top); the height used (negative: no line taken).
  virtual std::int32_t DrawLegendEntry(const Rect& box);
  virtual bool HitTest(Point where, std::string& name, std::int32_t& index) = 0;
  virtual bool GetValue(const std::string& name, std::int32_t index, double& value) const;
  virtual bool SetHighlight(const std::string& name, std::int32_t index);
  virtual void ExtendRange(Axes& axes) const;

  Chart* chart;
  Plot* plot = nullptr;
  bool visible = true;
  ChartSeriesRef data;
  std::int32_t highlighted = -1;

 protected:
  double Y(double value) const;  // the pixel row of a value
  double X(std::size_t index) const;  // the pixel column of a category's centre
  // The left and right pixel columns of this series' column at category i.
  std::pair<double, double> ColumnSpan(std::size_t i) const;
};

class Column : public Curve {
 public:
  Column(Chart* chart, ChartSeriesRef data, COLORREF colour) : Curve(chart, std::move(data)), colour(colour) {}
  int Kind() const override { return 0; }
  void Draw() override;
  void DrawSwatch(const Rect& box) override;
  bool HitTest(Point where, std::string& name, std::int32_t& index) override;
  // The column of point i, normalised.
  Rect ColumnRect(std::size_t i) const;
  COLORREF colour;
  bool decorated = true;  // a black frame round each column
};

class Stacked : public Curve {
 public:
  Stacked(Chart* chart, std::size_t points);
  int Kind() const override { return 0; }
  void AddSeries(ChartSeriesRef series, COLORREF colour);
  void Draw() override;
  void DrawSwatch(const Rect&) override {}
  std::int32_t DrawLegendEntry(const Rect& box) override;
  bool HitTest(Point where, std::string& name, std::int32_t& index) override;
  bool GetValue(const std::string& name, std::int32_t index, double& value) const override;
  void ExtendRange(Axes& axes) const override;
  void DrawSubSwatch(const Rect& box, std::size_t series);
  std::vector<COLORREF> colours;
  std::vector<ChartSeriesRef> members;

 private:
  // The segments of point i, one per member: false when the member's value is missing.
  bool Segment(std::size_t i, std::size_t member, Rect& r) const;
};

class ZigZag : public Curve {
 public:
  ZigZag(Chart* chart, ChartSeriesRef data, COLORREF colour) : Curve(chart, std::move(data)), colour(colour) {}
  int Kind() const override { return 1; }
  void Draw() override;
  void DrawSwatch(const Rect& box) override;
  bool HitTest(Point where, std::string& name, std::int32_t& index) override;
  COLORREF colour;
  bool decorated = true;  // point markers

 private:
  bool MarkersShown() const;
  void DrawMarker(double x, double y, bool highlight);
};

class Pavlova : public Curve {
 public:
  Pavlova(Chart* chart, ChartSeriesRef data);
  int Kind() const override { return 2; }
  void Draw() override;
  void DrawSwatch(const Rect&) override {}
  std::int32_t DrawLegendEntry(const Rect& box) override;
  bool HitTest(Point, std::string&, std::int32_t&) override { return false; }
  void DrawSubSwatch(const Rect& box, std::size_t value);
  std::vector<COLORREF> colours;  // one per value
};

class Watermark : public Curve {
 public:
  Watermark(Chart* chart, COLORREF colour, double level) : Curve(chart, nullptr), colour(colour), level(level) {}
  int Kind() const override { return 3; }
  void Draw() override;
  void DrawSwatch(const Rect&) override {}
  std::int32_t DrawLegendEntry(const Rect& box) override;
  bool HitTest(Point, std::string&, std::int32_t&) override { return false; }
  COLORREF colour;
  double level;
};

class Smooth : public Curve {
 public:
  Smooth(Chart* chart, ChartSeriesRef data, COLORREF colour, std::int32_t window)
      : Curve(chart, std::move(data)), colour(colour), window(window) {}
  int Kind() const override { return 4; }
  void Draw() override;
  void DrawSwatch(const Rect&) override {}
  std::int32_t DrawLegendEntry(const Rect& box) override;
  bool HitTest(Point, std::string&, std::int32_t&) override { return false; }
  COLORREF colour;
  std::int32_t window;
};

// The plot area; owns the series, drawn in list order with the lines (kind 1) last.
class Plot : public ChartElem {
 public:
  explicit Plot(Chart* chart) : ChartElem(chart) {}
  void Draw() override;
  Curve* Add(std::unique_ptr<Curve> curve);
  // Marks point index (-1 clears) of the series called name; see the engine's rules.
  void SetHighlight(const std::string& name, std::int32_t index);
  double GetValue(const std::string& name, std::int32_t index) const;
  std::int32_t ColumnCount() const;
  std::int32_t ColumnSlot(const Curve* curve) const;
  std::vector<std::unique_ptr<Curve>> curves;
  bool shadow = true;
};

class Axes : public ChartElem {
 public:
  explicit Axes(Chart* chart);
  void Draw() override;
  void Layout();
  std::int32_t tickLabelHeight;
  double categoryWidth = 0;
  double originX = 0;
  double minimum = 0, maximum = 0, step = 1;
  double pixelsPerUnit = 0;
  std::int32_t zeroY = 0;
};

class Legend : public ChartElem {
 public:
  explicit Legend(Chart* chart) : ChartElem(chart) {}
  void Draw() override;
  bool visible = true;
  std::int16_t width = 90;
  std::int16_t gap = 10;
};

class Chart : public ChartElem {
 public:
  Chart(std::string title, std::unique_ptr<ChartLabels> labels, MDrawingCanvas* canvas);
  void Draw() override;
  void SetBounds(const Rect& r);
  void MakeAxes();
  void SetLegend(std::unique_ptr<Legend> legend) { mLegend = std::move(legend); }
  Plot& GetPlot() { return *mPlot; }
  Legend* GetLegend() const { return mLegend.get(); }
  Axes* GetAxes() const { return mAxes.get(); }
  const ChartLabels* Labels() const { return mLabels.get(); }
  // The height of the chart's rectangle.
  std::int32_t Height() const { return rect.bottom - rect.top; }

  std::string title;
  MDrawingCanvas* canvas;  // not owned; a caller may swap it between draws
  std::int32_t lineHeight = 14;
  float scale = 1.0f;
  std::int32_t labelColumnWidth = 0;
  std::int16_t titleHeight = 30;
  float fillOpacity = 0.6f;
  float penWidth = 0.5f;
  COLORREF windowColour = RGBColour(255, 255, 255);  // marker fill

 private:
  std::unique_ptr<ChartLabels> mLabels;
  std::unique_ptr<Plot> mPlot;
  std::unique_ptr<Legend> mLegend;
  std::unique_ptr<Axes> mAxes;
};
