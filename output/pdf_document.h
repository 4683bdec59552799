// CPdfDocument: the PDF mode of the canvas - a libharu document whose current page receives
// the canvas's drawing through the Painter calls. Pages are the paper size; text is drawn
// in TrueType fonts that are embedded in the file (fontconfig finds the file of each
// family, metric-compatible with the names forms use), so the PDF shows the same glyphs on
// every machine and keeps every character.
//
// Coordinates. A canvas point (x, y) (points, origin applied, y downward from the top of
// the printable area) is written as (x, P.bottom / s - y) on a page whose matrix is
// (s, 0, 0, s, -P.left, 0), where P is the paper rectangle (relative to the printable
// area's corner, so its left and top are minus the hardware margins) and s the page scale.
// The page is P.right - P.left wide and P.bottom - P.top high.
//
// Faults do not lose the document: a drawing call the library refuses is logged, its error
// cleared and that element left out; the document is saved with the rest and the count of
// left-out elements is reported. Arcs are drawn as Bézier curves (any sweep, a full
// circle included), dash entries are kept within what the library takes, and a line always
// starts from the remembered pen position. One thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/rect.h"
#include "foundation/types.h"
#include "platform/drawing/painter.h"

// The Creator entry of PDF documents: the program's name and version, set at start-up
// ("Brantovale" until then).
extern std::string gPdfCreator;
void InstallPdfCreator(const char* programVersionText);

class CPdfDocument : public Painter {
 public:
  // Creates the document for the output file at path; Ok() is false when the library
  // could not make one ("[ERROR] failed to create pdf object").
  CPdfDocument(const Rect& paper, const Rect& page, float scale, std::string path);
  ~CPdfDocument() override;
  CPdfDocument(const CPdfDocument&) = delete;
  CPdfDocument& operator=(const CPdfDocument&) = delete;

  bool Ok() const { return mDoc != nullptr; }
  // A new page; drawing goes to it until the next.
  void BeginPage();
  // Saves the document to its path by the rule of storage/destination_file.h (a file there
  // is replaced once the new one is whole; a link, folder, device, FIFO or socket is refused
  // and left as it is). False when nothing could be saved ("[ERROR] Error generating PDF %x
  // at %s"): what was at the path stays as it was.
  bool Save();
  // Drawing calls the library refused since the document began.
  int ElementsLeftOut() const { return mLeftOut; }
  std::int32_t PageCount() const { return mPages; }

  // Painter.
  void SetFont(const FontSpec& font) override;
  void SetClip(double, double, double, double) override {}
  void FillRectangle(const Brush& brush, double x, double y, double width, double height) override;
  void StrokeRectangle(const Pen& pen, double x, double y, double width, double height) override;
  void StrokeLine(const Pen& pen, double x1, double y1, double x2, double y2) override;
  void BeginPath() override { mPath.clear(); }
  void PathMoveTo(double x, double y) override;
  void PathLineTo(double x, double y) override;
  void PathArc(double x, double y, double width, double height, double startDegrees, double sweepDegrees) override;
  void ClosePath() override;
  void FillPath(const Brush& brush) override;
  void StrokePath(const Pen& pen) override;
  void DrawTextLine(std::string_view text, double x, double y, double boxWidth, bool farAligned,
                    std::uint32_t argb) override;
  void DrawImage(ImageSurface& image, double x, double y, double width, double height,
                 const ImageDrawOptions& options) override;

  // A link annotation without a visible border over the rectangle (canvas units) of the
  // current page that opens uri (cut at its first NUL).
  void AddURILink(double x, double y, double width, double height, std::string_view uri);

  // Width of text in the current PDF font, in canvas units.
  double TextWidth(std::string_view text);

 private:
  struct PathStep {
    enum Kind { kMove, kLine, kCurve, kClose } kind;
    double x[3];
    double y[3];
  };
  struct LoadedFont;

  double Y(double y) const { return mFlipY - y; }
  bool Drawable() const { return mDoc && mPage; }
  void SetFillColour(std::uint32_t argb);
  void SetStrokePen(const Pen& pen);
  void SetOpacity(std::uint8_t alpha, bool stroke);
  void EmitPath();
  // The saved document's bytes (HPDF_SaveToStream) written to fd: 0 or the error.
  OSErr WriteStream(int fd);
  void CheckError(const char* what);
  LoadedFont* LoadFont(const std::string& family, std::uint16_t style);

  void* mDoc = nullptr;   // HPDF_Doc
  void* mPage = nullptr;  // HPDF_Page
  Rect mPaper;
  float mScale;
  double mFlipY;
  std::string mOutputPath;
  std::int32_t mPages = 0;
  int mLeftOut = 0;
  std::vector<PathStep> mPath;
  double mPenX = 0, mPenY = 0;
  std::map<std::string, std::unique_ptr<LoadedFont>> mFonts;  // by "family style"
  LoadedFont* mFont = nullptr;
  double mFontSize = 10;
  std::map<int, void*> mExtGStates;  // by alpha and kind
  int mFillAlpha = 255;
  int mStrokeAlpha = 255;
};
