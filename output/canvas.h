// MCanvas: the one drawing interface of the system. Panes, devices, reports, forms and
// charts draw through it whatever the destination. A canvas holds the drawing state
// (colours, pen, font, origin) and carries out each operation in one of two modes, chosen
// in this fixed order:
//   spool mode  - a spool writer is attached (BeginSpoolDocument): the operation becomes one
//                 element of the XML spool document (format: output/spool_format.h);
//   PDF mode    - a PDF document is attached (BeginPDFDocument): the operation is drawn on
//                 its current page (output/pdf_document.h), laid out as in graphics mode;
//   graphics mode - a Graphics of the drawing layer is attached (SetGraphics, or an
//                 offscreen canvas): the operation paints.
// With none attached an operation does nothing. Spool and PDF output also attach a graphics
// on a private 96-dpi reference image so that measuring (TextWidth, line heights,
// MeasureWrappedText) works the same in both modes. A canvas for a destination whose cells
// are characters (plain text) measures in character cells instead and draws nothing, so it
// needs no drawing surface at all (MeasureInCharacterCells).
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

class CPdfDocument;
class GraphicsPainter;
class Painter;
class XMLWriter;

// Process-wide values the canvas reads (main thread).
extern float TextScale;  // font sizes are multiplied by it (1.0)

// Alignment codes of the text operations.
constexpr char kAlignLeft = 0;
// Metafiles are drawn on pictures of this many pixels a unit (288 dpi on a page in
// points), fewer where the picture would pass kMostMetafilePixels.
constexpr double kMetafilePixelsPerUnit = 4;
constexpr double kMostMetafilePixels = 16.0 * 1024 * 1024;
constexpr char kAlignCentre = 1;
constexpr char kAlignRight = -1;

using COLORREF = std::uint32_t;
constexpr COLORREF RGBColour(int red, int green, int blue) {
  return COLORREF(red & 0xFF) | (COLORREF(green & 0xFF) << 8) | (COLORREF(blue & 0xFF) << 16);
}

class MCanvas {
 public:
  MCanvas();
  virtual ~MCanvas();
  MCanvas(const MCanvas&) = delete;
  MCanvas& operator=(const MCanvas&) = delete;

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
  // Draws an enhanced metafile's bits (platform/drawing/metafile.h) scaled into r: in spool
  // mode an emf element; otherwise the metafile is drawn onto a picture of up to
  // kMetafilePixelsPerUnit pixels a unit and that is placed as an image. A metafile the
  // player refuses draws nothing (logged with the reason).
  virtual void DrawMetafile(std::string_view bits, const Rect& r, std::int32_t pdfPage);
  // Draws a decoded picture; nothing in spool mode.
  virtual void DrawLoadedImage(ImageSurface& image, const Rect& r, float alpha, bool dim, const COLORREF* tint,
                               float tintAlpha);
  virtual bool IsListPane() const { return false; }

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

  // Shadow layers (inside one page; they do not nest): the drawing between Begin and End
  // gets a blurred drop shadow offset by hOffset to the right and vOffset upward. In spool
  // mode a transparencylayer element; in graphics mode recorded privately and painted
  // when the layer ends. r (origin applied) bounds the drawing; null: from 0, 0.
  void BeginShadowLayer(std::int16_t hOffset, std::int16_t vOffset, std::int16_t size, const Rect* r);
  void EndShadowLayer();

  // Spool output: the canvas takes the writer and writes the document head; pages follow.
  // scalePercent is the print scale the pages are laid out at; one other than 100 is
  // recorded on the document, so that a replay of the file from disk keeps it.
  void BeginSpoolDocument(const Rect& paper, const Rect& page, std::unique_ptr<XMLWriter> writer,
                          std::int16_t scalePercent = 100);
  void BeginCanvasPage();
  // Ends the page the device began (the device's part, here for callers without one).
  void EndCanvasPage();
  // PDF output: a document of pages of the paper size at page scale s, saved to path when
  // the output ends. False when the document cannot be made.
  bool BeginPDFDocument(const Rect& paper, const Rect& page, float scale, const std::string& path);
  // Ends the document: a spool document is closed and its writer freed (not what it writes
  // to); a PDF is saved, false when it could not be, or with keep false (a run that failed)
  // dropped unsaved, so that what is at its path stays as it was. Frees the reference
  // graphics.
  bool EndCanvasOutput(bool keep = true);
  CPdfDocument* PdfDocument() const { return mPdf.get(); }
  XMLWriter* SpoolWriter() const { return mSpool.get(); }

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
  bool mShadow = false;
  std::int32_t mOriginH = 0;
  std::int32_t mOriginV = 0;
  std::int32_t mPageCount = 0;
  bool mDotted = false;
  bool mDashed = false;
  std::int16_t mCap = 0;
  std::int16_t mJoin = 0;
  double mPenWidth = 1.0;
  // Set on the canvas that paints a shadow: layers met inside start no private spool.
  bool mHoldsShadowSpool = false;

 private:
  struct PrivateLayer;
  bool Attached() const { return mSpool || mGraphics || mCharacterCells || mReferenceWhenAsked; }
  // Makes the reference image of a canvas that measures on it when asked, keeping the
  // drawing state.
  void AttachReferenceWhenAsked();
  // The width of one line of text in the current font (its cells in character cells).
  double LineWidth(std::string_view text);
  void AttachReferenceGraphics();
  void DetachReferenceGraphics();
  Pen MakePen() const;
  Brush ForeBrush() const;
  void SpoolRect(const char* element, const Rect& r);
  void SpoolColour(const char* attribute, std::uint32_t packed, std::uint32_t& last);
  void SpoolFontState();
  void SpoolText(const char* element, const char* text, std::int16_t length, const Rect& r, char alignment);
  void ResetState();
  void DrawArrowHead(double tipX, double tipY, double fromX, double fromY, double& baseX, double& baseY);
  void RoundRectPath(const Rect& r, std::int16_t radius);
  double DecimalStart(const std::string& text, double right);

  Graphics* mGraphics = nullptr;
  bool mCharacterCells = false;
  bool mReferenceWhenAsked = false;
  std::unique_ptr<GraphicsPainter> mGraphicsPainter;
  std::unique_ptr<CPdfDocument> mPdf;
  Painter* mPainter = nullptr;  // where drawing goes: the PDF document or the graphics
  std::unique_ptr<XMLWriter> mSpool;
  std::unique_ptr<PrivateLayer> mPrivateLayer;  // the layer being recorded in graphics mode
  int mSpoolLayers = 0;                         // transparencylayer elements open in the spool
  // The reference image and graphics that measure in spool mode.
  std::unique_ptr<ImageSurface> mReferenceImage;
  std::unique_ptr<Graphics> mReferenceGraphics;

  std::string mFontName;
  float mFontSize = -1.0f;
  std::int16_t mFontStyle = -1;
  std::int16_t mFontLeading = 0;
  bool mFontStateChanged = false;
  bool mHaveFont = false;

  std::uint8_t mForeRed = 0, mForeGreen = 0, mForeBlue = 0, mForeAlpha = 255;
  std::uint8_t mBackRed = 255, mBackGreen = 255, mBackBlue = 255;
  std::uint32_t mSpoolFore = 0;          // last recorded fg (alpha in the top byte)
  std::uint32_t mSpoolBack = 0xFFFFFF;   // last recorded bg
  std::int32_t mPenH = 0;
  std::int32_t mPenV = 0;
};

// A canvas with its own ARGB image and graphics: pictures, barcodes, tests. Transparent at
// first; painters erase it first.
class COffscreenCanvas : public MCanvas {
 public:
  COffscreenCanvas(int width, int height, bool antialias);
  ~COffscreenCanvas() override;
  ImageSurface& Image() { return *mImage; }

 private:
  std::unique_ptr<ImageSurface> mImage;
  std::unique_ptr<Graphics> mOwnGraphics;
};

std::unique_ptr<COffscreenCanvas> MakeOffscreenCanvas(int width, int height, bool antialias);
// The PNG bytes of an offscreen canvas's picture.
std::string SaveCanvasAsPNG(COffscreenCanvas& canvas);
// A copy of the text with a line feed after every carriage return.
std::string ConvertCRToCRLF(std::string_view text);
