// Painter: the drawing calls the canvas makes on its destination once it has laid out an
// operation - shapes, paths, text lines and pictures in canvas units. Two destinations
// implement it: the drawing layer's Graphics (screen, images; GraphicsPainter below) and a
// PDF document (output/pdf_document.h). Measuring stays with the canvas's Graphics, so
// both destinations get the same layout.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/drawing/graphics.h"

class Painter {
 public:
  virtual ~Painter() = default;
  virtual void SetFont(const FontSpec& font) = 0;
  virtual void SetClip(double x, double y, double width, double height) = 0;
  virtual void FillRectangle(const Brush& brush, double x, double y, double width, double height) = 0;
  virtual void StrokeRectangle(const Pen& pen, double x, double y, double width, double height) = 0;
  virtual void StrokeLine(const Pen& pen, double x1, double y1, double x2, double y2) = 0;
  // Paths as Graphics builds them (arcs in degrees clockwise from three o'clock).
  virtual void BeginPath() = 0;
  virtual void PathMoveTo(double x, double y) = 0;
  virtual void PathLineTo(double x, double y) = 0;
  virtual void PathArc(double x, double y, double width, double height, double startDegrees, double sweepDegrees) = 0;
  virtual void ClosePath() = 0;
  virtual void FillPath(const Brush& brush) = 0;
  virtual void StrokePath(const Pen& pen) = 0;
  // One line of text with its box top at y (see Graphics::DrawTextLine).
  virtual void DrawTextLine(std::string_view text, double x, double y, double boxWidth, bool farAligned,
                            std::uint32_t argb) = 0;
  virtual void DrawImage(ImageSurface& image, double x, double y, double width, double height,
                         const ImageDrawOptions& options) = 0;
};

// The painter of a Graphics: every call goes straight to it.
class GraphicsPainter : public Painter {
 public:
  explicit GraphicsPainter(Graphics& graphics) : mGraphics(graphics) {}
  void SetFont(const FontSpec& font) override { mGraphics.SetFont(font); }
  void SetClip(double x, double y, double width, double height) override { mGraphics.SetClip(x, y, width, height); }
  void FillRectangle(const Brush& brush, double x, double y, double width, double height) override {
    mGraphics.FillRectangle(brush, x, y, width, height);
  }
  void StrokeRectangle(const Pen& pen, double x, double y, double width, double height) override {
    mGraphics.StrokeRectangle(pen, x, y, width, height);
  }
  void StrokeLine(const Pen& pen, double x1, double y1, double x2, double y2) override {
    mGraphics.StrokeLine(pen, x1, y1, x2, y2);
  }
  void BeginPath() override { mGraphics.BeginPath(); }
  void PathMoveTo(double x, double y) override { mGraphics.PathMoveTo(x, y); }
  void PathLineTo(double x, double y) override { mGraphics.PathLineTo(x, y); }
  void PathArc(double x, double y, double width, double height, double startDegrees, double sweepDegrees) override {
    mGraphics.PathArc(x, y, width, height, startDegrees, sweepDegrees);
  }
  void ClosePath() override { mGraphics.ClosePath(); }
  void FillPath(const Brush& brush) override { mGraphics.FillPath(brush); }
  void StrokePath(const Pen& pen) override { mGraphics.StrokePath(pen); }
  void DrawTextLine(std::string_view text, double x, double y, double boxWidth, bool farAligned,
                    std::uint32_t argb) override {
    mGraphics.DrawTextLine(text, x, y, boxWidth, farAligned, argb);
  }
  void DrawImage(ImageSurface& image, double x, double y, double width, double height,
                 const ImageDrawOptions& options) override {
    mGraphics.DrawImage(image, x, y, width, height, options);
  }

 private:
  Graphics& mGraphics;
};
