// MDrawingCanvas: what a pane, a control and a picture draw with - colours, pens, brushes,
// fonts and text, clipping, the origin and pictures - on a Graphics of the drawing layer.
// It holds the drawing state and knows nothing of where a drawing ends up beyond that: the
// output canvas (output/canvas.h, MCanvas) implements it again with its spool and PDF
// modes, and the panes with the window's device context.
//
// An operation paints when a graphics is attached (SetGraphics); with none it does
// nothing. A canvas may instead measure in character cells (a destination of plain text)
// or on a private 96-dpi reference image made when first asked.
//
// Units are those of the surface (pixels at 96 dpi); a font of size s is created at
// s x TextScale x font scale points, so with the default font scale 0.75 a size-s font is
// s units high. Colours are COLORREF values (red in the lowest byte); opacity is separate.
// Arc angles are radians clockwise from twelve o'clock. A canvas belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/rect.h"
#include "foundation/types.h"
#include "platform/drawing/graphics.h"

class GraphicsPainter;
class Painter;

// Process-wide values the canvas reads (main thread).
extern float TextScale;  // font sizes are multiplied by it (1.0)

// Alignment codes of the text operations.
constexpr char kAlignLeft = 0;
constexpr char kAlignCentre = 1;
constexpr char kAlignRight = -1;
// Metafiles are drawn on pictures of this many pixels a unit (288 dpi on a page in
// points), fewer where the picture would pass kMostMetafilePixels.
constexpr double kMetafilePixelsPerUnit = 4;
constexpr double kMostMetafilePixels = 16.0 * 1024 * 1024;

using COLORREF = std::uint32_t;
constexpr COLORREF RGBColour(int red, int green, int blue) {
  return COLORREF(red & 0xFF) | (COLORREF(green & 0xFF) << 8) | (COLORREF(blue & 0xFF) << 16);
}

class MDrawingCanvas {
 public:
  MDrawingCanvas();
  virtual ~MDrawingCanvas();
  MDrawingCanvas(const MDrawingCanvas&) = delete;
  MDrawingCanvas& operator=(const MDrawingCanvas&) = delete;

  // Fonts: the family name (UTF-8), size and style bits (kFontBold, kFontItalic,
  // kFontUnderline). Does nothing when nothing changed or nothing is attached.
  virtual void CreateFontPString(ConstStr255Param name, float size, std::int16_t style);
  virtual void CreateFont(const char* name, float size, std::int16_t style);
  // The bare canvas has no font registry: a broken invariant (logged "[FAIL]").
  virtual void CanvasCreateFont(std::int16_t fontNumber, float size, std::int16_t style);

  virtual void SetClipRect(const Rect& r);
  virtual void SetOrigin(std::int32_t h, std::int32_t v);
  virtual void SetForeColour(COLORREF colour, float alpha);
  virtual COLORREF GetForeColour(COLORREF* out) const;
  virtual void SetBackColour(COLORREF colour);
  virtual COLORREF GetBackColour(COLORREF* out) const;
  virtual void HiliteRect(const Rect& r);
  virtual void FillRect(const Rect& r);
  virtual void FrameRect(const Rect& r);
  virtual void FillRoundRect(const Rect& r, std::int16_t radius);
  virtual void FrameRoundRect(const Rect& r, std::int16_t radius);
  virtual void EraseRect(const Rect& r);
  virtual void MoveTo(std::int32_t h, std::int32_t v);
  virtual void LineTo(std::int32_t h, std::int32_t v);
  // A line with an arrow head at "to" and/or at "from".
  virtual void DrawLine(std::int32_t fromH, std::int32_t fromV, std::int32_t toH, std::int32_t toV, bool headAtTo,
                        bool headAtFrom);
  virtual void DrawText(const char* text, std::int16_t length, const Rect& r, char alignment);
  virtual void DrawString(ConstStr255Param text, const Rect& r, char alignment);
  virtual std::int16_t StringWidth(ConstStr255Param text);
  virtual void DrawWrappedText(const char* text, std::int16_t length, const Rect& r, char alignment);
  // Sets r.bottom to the height the wrapped text needs (origin not applied).
  virtual void MeasureWrappedText(const char* text, std::int16_t length, Rect& r, char alignment);
  virtual void DrawArc(const Rect& r, double start, double finish);
  virtual double SetPenWidth(float width);
  virtual void SetPenStyle(bool dotted, bool dashed, std::int16_t cap, std::int16_t join);
  // Draws encoded picture bytes (PNG, JPEG, or an enhanced metafile, which goes to
  // DrawMetafile) scaled into r; bytes that do not decode draw nothing.
  virtual void DrawImage(std::string_view bytes, const Rect& r, std::int32_t pdfPage);
  // Draws an enhanced metafile's bits (platform/drawing/metafile.h) scaled into r, onto a
  // picture of up to kMetafilePixelsPerUnit pixels a unit that is placed as an image. A
  // metafile the player refuses draws nothing (logged with the reason).
  virtual void DrawMetafile(std::string_view bits, const Rect& r, std::int32_t pdfPage);
  // Draws a decoded picture.
  virtual void DrawLoadedImage(ImageSurface& image, const Rect& r, float alpha, bool dim, const COLORREF* tint,
                               float tintAlpha);
  virtual bool IsListPane() const { return false; }
  // Shadow layers: the drawing canvas draws a layer's content flat; the output canvas
  // gives it its drop shadow (output/canvas.h).
  virtual void BeginShadowLayer(std::int16_t /*hOffset*/, std::int16_t /*vOffset*/, std::int16_t /*size*/,
                                const Rect* /*r*/) {}
  virtual void EndShadowLayer() {}

  // Attaches a graphics (not owned) and resets the drawing state; null detaches.
  void SetGraphics(Graphics* graphics);
  // Detaches the graphics and measures in character cells until a graphics is attached: a
  // text is as wide as its characters and a line of any font one cell high. Drawing does
  // nothing.
  void MeasureInCharacterCells();
  bool MeasuresInCharacterCells() const { return mCharacterCells; }
  // Detaches the graphics and measures on the private reference image, made when a font or
  // a text is first measured: a destination that seldom measures (HTML: rows holding
  // pictures) makes no drawing surface until it does. Drawing does nothing until then.
  void MeasureOnReferenceWhenAsked();
  Graphics* GetGraphics() const { return mGraphics; }
  float TextWidth(const char* text, std::int32_t length);
  // How far the text's ink advances, without the measuring padding TextWidth adds on each
  // side: where a text drawn at x ends. Aligned text is placed by it, so that right-aligned,
  // decimal-aligned and wrapped texts end at one edge.
  double TextAdvance(std::string_view text);
  void EnsureFont();
  // The size of the current font (after TextScale); 0 before any font was made.
  float CurrentFontSize() const { return mFontSize < 0 ? 0.0f : mFontSize; }

  // The decimal separator of the numbers drawn: the number formatter's unless set (a
  // spool file's pages name the separator of the run that wrote them).
  unsigned char DecimalSeparatorOfText() const;

  // Drawing state, public for the spool reader and the devices.
  std::string mDecimalAlignSample;  // the next 'D' text puts its separator where this sample's is; empty: none
  unsigned char mDecimalSeparator = 0;  // 0: the number formatter's
  std::int16_t mLineHeight = 0;
  std::int16_t mLeading = 2;
  double mAscent = 0;
  float mFontScale = 0.75f;
  float mPixelOffset = 0.0f;
  bool mShadow = false;  // drawing a shadow: every colour grey
  std::int32_t mOriginH = 0;
  std::int32_t mOriginV = 0;
  bool mDotted = false;
  bool mDashed = false;
  std::int16_t mCap = 0;
  std::int16_t mJoin = 0;
  double mPenWidth = 1.0;

 protected:
  // Whether an operation has anywhere to go (a subclass adds destinations of its own).
  virtual bool Attached() const { return mGraphics || mCharacterCells || mReferenceWhenAsked; }
  // Back to the first drawing state (a graphics attached, a mode changed).
  virtual void ResetState();
  // Called when a font other than the current one is about to be made.
  virtual void FontChanging() {}
  // Paints through this painter rather than the graphics (measuring stays with the
  // graphics): a page destination, which neither erases nor highlights and draws hairlines
  // at their width. Null: the graphics paints.
  void PaintThrough(Painter* painter);
  bool PaintsPages() const { return mPagePainter != nullptr; }
  // Measuring on a fixed 96-dpi reference picture, the same on every machine.
  void AttachReferenceGraphics();
  void DetachReferenceGraphics();
  Pen MakePen() const;
  Brush ForeBrush() const;
  std::uint32_t ForeARGB() const;

  Graphics* mGraphics = nullptr;
  Painter* mPainter = nullptr;  // where drawing goes: the page painter or the graphics
  std::string mFontName;
  float mFontSize = -1.0f;
  std::int16_t mFontStyle = -1;
  bool mHaveFont = false;
  std::uint8_t mForeRed = 0, mForeGreen = 0, mForeBlue = 0, mForeAlpha = 255;
  std::uint8_t mBackRed = 255, mBackGreen = 255, mBackBlue = 255;

 private:
  // Makes the reference image of a canvas that measures on it when asked, keeping the
  // drawing state.
  void AttachReferenceWhenAsked();
  // The width of one line of text in the current font (its cells in character cells).
  double LineWidth(std::string_view text);
  void DrawArrowHead(double tipX, double tipY, double fromX, double fromY, double& baseX, double& baseY);
  void RoundRectPath(const Rect& r, std::int16_t radius);
  double DecimalStart(const std::string& text, double right);

  bool mCharacterCells = false;
  bool mReferenceWhenAsked = false;
  std::unique_ptr<GraphicsPainter> mGraphicsPainter;
  Painter* mPagePainter = nullptr;
  // The reference image and graphics that measure.
  std::unique_ptr<ImageSurface> mReferenceImage;
  std::unique_ptr<Graphics> mReferenceGraphics;
  std::int16_t mFontLeading = 0;
  std::int32_t mPenH = 0;
  std::int32_t mPenV = 0;
};
