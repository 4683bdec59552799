// Test scenes drawn through the canvas, and the comparison of rendered pictures with the
// reference PNGs in output/testdata (BV_REGENERATE_REFERENCES=1 rewrites them).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "output/canvas.h"
#include "platform/drawing/metafile_test_util.h"

namespace canvas_test {

// The test font configuration, in force before the first font is looked up.
inline const bool kFontsConfigured = [] {
  const char* root = std::getenv("BV_SOURCE_DIR");
  const std::string path = std::string(root ? root : BV_SOURCE_DIR) + "/output/testdata/fonts.conf";
  return setenv("FONTCONFIG_FILE", path.c_str(), 1) == 0;
}();

constexpr int kWidth = 240;
constexpr int kHeight = 160;

// A picture of 4 x 4 cells in red, blue and transparency, made through an offscreen canvas.
inline std::string CheckerPNG() {
  auto canvas = MakeOffscreenCanvas(4, 4, false);
  canvas->SetForeColour(RGBColour(220, 0, 0), 1.0f);
  canvas->FillRect(Rect{0, 0, 2, 2});
  canvas->FillRect(Rect{2, 2, 4, 4});
  canvas->SetForeColour(RGBColour(0, 0, 200), 1.0f);
  canvas->FillRect(Rect{2, 0, 4, 2});
  return SaveCanvasAsPNG(*canvas);
}

inline void Rectangles(MDrawingCanvas& c) {
  c.SetForeColour(RGBColour(30, 120, 200), 1.0f);
  c.FillRect(Rect{10, 10, 70, 50});
  c.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  c.SetPenWidth(2.0f);
  c.FrameRect(Rect{90, 10, 150, 50});
  c.SetForeColour(RGBColour(0, 150, 0), 0.5f);
  c.FillRoundRect(Rect{170, 10, 230, 70}, 10);
  c.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  c.SetPenWidth(1.0f);
  c.FrameRoundRect(Rect{10, 70, 110, 110}, 40);
  c.SetPenStyle(false, true, 1, 0);
  c.FrameRect(Rect{130, 80, 220, 140});
  c.SetPenStyle(false, false, 0, 0);
}

inline void Lines(MDrawingCanvas& c) {
  c.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  c.MoveTo(10, 10);
  c.LineTo(110, 60);
  c.LineTo(10, 110);
  c.SetPenWidth(2.0f);
  c.SetForeColour(RGBColour(200, 0, 0), 1.0f);
  c.DrawLine(130, 20, 230, 20, true, true);
  c.DrawLine(130, 60, 230, 100, true, false);
  c.SetPenStyle(true, false, 0, 0);
  c.DrawLine(130, 140, 230, 140, false, false);
  c.SetPenStyle(false, false, 0, 0);
  c.SetPenWidth(0.5f);
  c.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  c.DrawLine(10, 150, 110, 150, false, false);
}

inline void Arcs(MDrawingCanvas& c) {
  c.SetForeColour(RGBColour(240, 180, 0), 1.0f);
  c.DrawArc(Rect{10, 10, 110, 110}, 0.0, 1.5);
  c.SetForeColour(RGBColour(40, 160, 220), 1.0f);
  c.DrawArc(Rect{10, 10, 110, 110}, 1.5, 4.0);
  c.SetForeColour(RGBColour(200, 60, 60), 0.7f);
  c.DrawArc(Rect{130, 30, 230, 130}, 4.0, 6.283);
}

inline void Texts(MDrawingCanvas& c) {
  c.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  c.CreateFont("Arial", 12, 0);
  c.DrawText("Left", 4, Rect{10, 5, 230, 25}, kAlignLeft);
  c.DrawText("Centred", 7, Rect{10, 25, 230, 45}, kAlignCentre);
  c.CreateFont("Times New Roman", 12, kFontBold);
  c.DrawText("Right", 5, Rect{10, 45, 230, 65}, kAlignRight);
  c.CreateFont("DejaVu Sans", 10, kFontItalic | kFontUnderline);
  c.DrawText("1234.50", 7, Rect{10, 65, 230, 85}, 'D');
  c.DrawText("7.25", 4, Rect{10, 85, 230, 105}, 'D');
  c.SetForeColour(RGBColour(0, 0, 160), 1.0f);
  c.CreateFont("Courier New", 11, 0);
  c.DrawText("Cut\rhere", 8, Rect{10, 110, 230, 130}, kAlignLeft);
  c.DrawText("A text far too long for its little box", 38, Rect{10, 132, 120, 152}, kAlignLeft);
}

inline void WrappedTexts(MDrawingCanvas& c) {
  c.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  c.CreateFont("Arial", 10, 0);
  const char text[] = "Pay within thirty days of the invoice date to the account shown below.";
  c.DrawWrappedText(text, std::int16_t(sizeof text - 1), Rect{10, 10, 110, 150}, kAlignLeft);
  c.DrawWrappedText(text, std::int16_t(sizeof text - 1), Rect{120, 10, 230, 70}, kAlignCentre);
  c.DrawWrappedText("A\r\rB", 4, Rect{120, 80, 230, 150}, kAlignRight);
}

inline void Pictures(MDrawingCanvas& c) {
  const std::string png = CheckerPNG();
  c.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  c.DrawImage(png, Rect{10, 10, 90, 90}, 1);
  c.SetForeColour(RGBColour(0, 0, 0), 0.5f);
  c.DrawImage(png, Rect{110, 10, 230, 70}, 1);
  c.DrawImage("not a picture", Rect{110, 90, 230, 150}, 1);
}

// Metafiles: one drawn through DrawMetafile, one through DrawImage (which hands it on), and
// a damaged one that draws nothing.
inline void Metafiles(MDrawingCanvas& c) {
  const std::string boxes =
      metafile_test::BoxesMetafile(200, 100, {{0, 0, 100, 100, 0x2020D0}, {100, 0, 200, 100, 0xD04020}});
  c.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  c.DrawMetafile(boxes, Rect{10, 10, 110, 60}, 1);
  c.DrawImage(boxes, Rect{120, 10, 220, 110}, 1);
  c.DrawMetafile(boxes.substr(0, boxes.size() - 20), Rect{10, 80, 110, 130}, 1);
}

inline void Shadows(MCanvas& c) {
  const Rect box{20, 20, 120, 80};
  c.BeginShadowLayer(6, -6, 4, &box);
  c.SetForeColour(RGBColour(250, 250, 210), 1.0f);
  c.FillRect(box);
  c.SetForeColour(RGBColour(0, 0, 0), 1.0f);
  c.FrameRect(box);
  c.CreateFont("Arial", 12, 0);
  c.DrawText("Shadow", 6, Rect{20, 40, 120, 60}, kAlignCentre);
  c.EndShadowLayer();
  c.SetForeColour(RGBColour(200, 0, 0), 1.0f);
  c.FillRect(Rect{150, 20, 200, 70});
}

// A scene the drawing canvas draws alone (drawingOnly), or one that needs the output
// canvas's own operations (onOutput).
struct Scene {
  const char* name;
  void (*drawingOnly)(MDrawingCanvas&);
  void (*onOutput)(MCanvas&) = nullptr;
  void draw(MCanvas& c) const { drawingOnly ? drawingOnly(c) : onOutput(c); }
};

inline const Scene kScenes[] = {{"rectangles", Rectangles}, {"lines", Lines},
                                {"arcs", Arcs},             {"text", Texts},
                                {"wrapped", WrappedTexts},  {"pictures", Pictures},
                                {"shadows", nullptr, Shadows}, {"metafiles", Metafiles}};

// A white offscreen canvas of the scene size.
inline std::unique_ptr<COffscreenCanvas> WhiteCanvas() {
  auto canvas = MakeOffscreenCanvas(kWidth, kHeight, true);
  canvas->EraseRect(Rect{0, 0, kWidth, kHeight});
  return canvas;
}

inline std::string ReferencePath(const std::string& name) {
  const char* root = std::getenv("BV_SOURCE_DIR");
  return std::string(root ? root : BV_SOURCE_DIR) + "/output/testdata/canvas_" + name + ".png";
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every channel of every pixel within tolerance; the first difference is reported.
inline ::testing::AssertionResult SamePixels(ImageSurface& a, ImageSurface& b, int tolerance) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const std::uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
        if (d > tolerance) {
          return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex << p << " vs " << q;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace canvas_test
