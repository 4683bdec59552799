// The chart engine: whole charts compared with reference pictures (columns with lines,
// a level line and a moving average; stacked columns; a pie), and the value axis's range
// over missing and negative values.
#include "output/chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "output/canvas_test_scene.h"

namespace {

using namespace canvas_test;

constexpr int kChartWidth = 400, kChartHeight = 264;

// n runs from 0 to 6, the names at hand. "Feb" sorts before "Jan", so with two or more months Add
// leaves ascending false.
std::unique_ptr<ChartLabels> Months(int n) {
  static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
  auto labels = std::make_unique<ChartLabels>();
  labels->name = "Month";
  for (int i = 0; i < n; ++i) labels->Add(kNames[i]);
  return labels;
}

ChartSeriesRef Series(const std::string& name, std::vector<double> values) {
  return std::make_shared<ChartSeries>(ChartSeries{name, std::move(values)});
}

// build only adds series; DrawScene attaches the legend afterwards, and the axes when axes is set.
// The scene lambdas capture nothing, which lets them convert to a plain function pointer.
struct ChartScene {
  // Serves as the chart's title, as part of the reference picture's file name and as the test's
  // name, for which GoogleTest accepts only letters, digits and underscores. DrawScene also picks
  // the number of labels by it.
  const char* name;
  void (*build)(Chart& chart);
  bool axes;
};

const ChartScene kChartScenes[] = {
    {"columns_lines",
     [](Chart& chart) {
       // The counter starts at 0 for each drawing and stays within the 14 fixed colours, so
       // neither earlier drawings nor the process-wide palette tone can alter these three.
       std::uint8_t colours = 0;
       chart.GetPlot().Add(std::make_unique<Column>(&chart, Series("Sales", {120, 340, 280, 410, 390, 460}),
                                                    NextChartColour(colours)));
       chart.GetPlot().Add(std::make_unique<Column>(&chart, Series("Costs", {-80, 150, 190, 220, 260, 240}),
                                                    NextChartColour(colours)));
       // A missing month leaves a gap in the line.
       chart.GetPlot().Add(std::make_unique<ZigZag>(&chart, Series("Margin", {40, 190, NAN, 190, 130, 220}),
                                                    NextChartColour(colours)));
       chart.GetPlot().Add(std::make_unique<Watermark>(&chart, RGBColour(200, 0, 0), 300));
       chart.GetPlot().Add(std::make_unique<Smooth>(&chart, Series("Trend", {120, 340, 280, 410, 390, 460}),
                                                    RGBColour(160, 160, 255), 3));
     },
     true},
    {"stacked",
     [](Chart& chart) {
       std::uint8_t colours = 0;
       auto stacked = std::make_unique<Stacked>(&chart, 4);
       stacked->AddSeries(Series("North", {10, 20, 30, 40}), NextChartColour(colours));
       // The missing fourth value is left out of its stack: the four totals are 30, 30, 60 and 45,
       // the last being 40 + 5.
       stacked->AddSeries(Series("South", {15, 5, 25, NAN}), NextChartColour(colours));
       stacked->AddSeries(Series("West", {5, 5, 5, 5}), NextChartColour(colours));
       chart.GetPlot().Add(std::move(stacked));
     },
     true},
    {"pie",
     [](Chart& chart) { chart.GetPlot().Add(std::make_unique<Pavlova>(&chart, Series("Share", {50, 25, 15, 10}))); },
     false},
};

std::unique_ptr<COffscreenCanvas> DrawScene(const ChartScene& scene) {
  // The chart keeps a bare pointer to the canvas, so the canvas is made first and outlives it: the
  // chart is destroyed on return, while the canvas goes to the caller.
  auto canvas = MakeOffscreenCanvas(kChartWidth, kChartHeight, true);
  canvas->SetForeColour(RGBColour(255, 255, 255), 1.0f);
  canvas->FillRect(Rect{0, 0, kChartWidth, kChartHeight});
  canvas->CreateFont("Arial", 10, 0);
  const int points = std::string(scene.name) == "columns_lines" ? 6 : 4;
  Chart chart(scene.name, Months(points), canvas.get());
  scene.build(chart);
  chart.SetLegend(std::make_unique<Legend>(&chart));
  if (scene.axes) chart.MakeAxes();
  chart.SetBounds(Rect{0, 0, kChartWidth, kChartHeight});
  chart.Draw();
  return canvas;
}

class ChartSceneTest : public ::testing::TestWithParam<ChartScene> {};

TEST_P(ChartSceneTest, MatchesReferencePicture) {
  const ChartScene& scene = GetParam();
  auto canvas = DrawScene(scene);
  const char* root = std::getenv("BV_SOURCE_DIR");
  const std::string path = std::string(root ? root : BV_SOURCE_DIR) + "/output/testdata/chart_" + scene.name + ".png";
  // With the variable set, the picture just drawn replaces the reference and is then compared with
  // itself. The stream is a temporary, closed at the end of this statement, so the file is
  // complete before it is read back.
  if (std::getenv("BV_REGENERATE_REFERENCES")) std::ofstream(path, std::ios::binary) << SaveCanvasAsPNG(*canvas);
  std::unique_ptr<ImageSurface> reference = DecodeImage(ReadFile(path));
  ASSERT_TRUE(reference) << "no reference picture " << path;
  EXPECT_TRUE(SamePixels(canvas->Image(), *reference, 24)) << scene.name;
  // Drawing the same chart twice gives the same picture.
  auto again = DrawScene(scene);
  EXPECT_TRUE(SamePixels(canvas->Image(), again->Image(), 0));
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartSceneTest, ::testing::ValuesIn(kChartScenes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChartTest, AxisRangeSkipsMissingValuesAndTakesNegatives) {
  auto canvas = MakeOffscreenCanvas(kChartWidth, kChartHeight, true);
  canvas->CreateFont("Arial", 10, 0);
  struct Case {
    std::vector<double> values;
    double low, high;  // the axis must cover these
  };
  // The infinity is skipped like the NaNs, so the first case tops out at 72. The last case expects
  // a low end of 0 although its values start at 0.2: the axis has to take in zero.
  const Case cases[] = {
      {{-35, 10, NAN, INFINITY, 72}, -35, 72},
      {{0, 0, 0}, 0, 1},  // an empty range still gets a span
      {{NAN, NAN}, 0, 1},
      {{0.2, 0.7}, 0, 0.7},
  };
  for (const Case& c : cases) {
    Chart chart("", Months(int(c.values.size())), canvas.get());
    chart.GetPlot().Add(std::make_unique<Column>(&chart, Series("A", c.values), RGBColour(0, 0, 255)));
    chart.MakeAxes();
    chart.SetBounds(Rect{0, 0, kChartWidth, kChartHeight});
    const Axes& axes = *chart.GetAxes();
    EXPECT_LE(axes.minimum, c.low);
    EXPECT_GE(axes.maximum, c.high);
    EXPECT_GT(axes.maximum, axes.minimum);
    EXPECT_GT(axes.step, 0);
    EXPECT_TRUE(std::isfinite(axes.pixelsPerUnit));
    // The axis ends on whole steps.
    EXPECT_NEAR(std::remainder(axes.maximum, axes.step), 0, 1e-9);
    // No picture is compared here; the chart, which has no legend and in the third case no
    // drawable value, just has to draw to its end.
    chart.Draw();
  }
}

}  // namespace
