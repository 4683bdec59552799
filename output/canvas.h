// MCanvas: the one drawing interface of the system. Reports, forms, charts and the output
// devices draw through it whatever the destination; it is the drawing canvas
// (foundation/drawing_canvas.h) with two modes of output beside its graphics mode, chosen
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
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/drawing_canvas.h"

class CPdfDocument;
class XMLWriter;

class MCanvas : public MDrawingCanvas {
 public:
  MCanvas();
  ~MCanvas() override;

  void SetForeColour(COLORREF colour, float alpha) override;
  void SetBackColour(COLORREF colour) override;
  void HiliteRect(const Rect& r) override;
  void FillRect(const Rect& r) override;
  void FrameRect(const Rect& r) override;
  void FillRoundRect(const Rect& r, std::int16_t radius) override;
  void FrameRoundRect(const Rect& r, std::int16_t radius) override;
  void EraseRect(const Rect& r) override;
  void MoveTo(std::int32_t h, std::int32_t v) override;
  void LineTo(std::int32_t h, std::int32_t v) override;
  void DrawLine(std::int32_t fromH, std::int32_t fromV, std::int32_t toH, std::int32_t toV, bool headAtTo,
                bool headAtFrom) override;
  void DrawText(const char* text, std::int16_t length, const Rect& r, char alignment) override;
  void DrawWrappedText(const char* text, std::int16_t length, const Rect& r, char alignment) override;
  void DrawArc(const Rect& r, double start, double finish) override;
  double SetPenWidth(float width) override;
  void SetPenStyle(bool dotted, bool dashed, std::int16_t cap, std::int16_t join) override;
  // In spool mode the bytes are kept whole in the document (a PDF's with its page).
  void DrawImage(std::string_view bytes, const Rect& r, std::int32_t pdfPage) override;
  // In spool mode an emf element.
  void DrawMetafile(std::string_view bits, const Rect& r, std::int32_t pdfPage) override;
  // Nothing in spool mode.
  void DrawLoadedImage(ImageSurface& image, const Rect& r, float alpha, bool dim, const COLORREF* tint,
                       float tintAlpha) override;

  // Shadow layers (inside one page; they do not nest): the drawing between Begin and End
  // gets a blurred drop shadow offset by hOffset to the right and vOffset upward. In spool
  // mode a transparencylayer element; in graphics mode recorded privately and painted
  // when the layer ends. r (origin applied) bounds the drawing; null: from 0, 0.
  void BeginShadowLayer(std::int16_t hOffset, std::int16_t vOffset, std::int16_t size, const Rect* r) override;
  void EndShadowLayer() override;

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

  std::int32_t mPageCount = 0;
  // Set on the canvas that paints a shadow: layers met inside start no private spool.
  bool mHoldsShadowSpool = false;

 protected:
  bool Attached() const override { return mSpool || MDrawingCanvas::Attached(); }
  void ResetState() override;
  void FontChanging() override;

 private:
  struct PrivateLayer;
  void SpoolRect(const char* element, const Rect& r);
  void SpoolColour(const char* attribute, std::uint32_t packed, std::uint32_t& last);
  void SpoolFontState();
  void SpoolText(const char* element, const char* text, std::int16_t length, const Rect& r, char alignment);

  std::unique_ptr<CPdfDocument> mPdf;
  std::unique_ptr<XMLWriter> mSpool;
  std::unique_ptr<PrivateLayer> mPrivateLayer;  // the layer being recorded in graphics mode
  int mSpoolLayers = 0;                         // transparencylayer elements open in the spool
  bool mFontStateChanged = false;
  std::uint32_t mSpoolFore = 0;          // last recorded fg (alpha in the top byte)
  std::uint32_t mSpoolBack = 0xFFFFFF;   // last recorded bg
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
