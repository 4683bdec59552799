// MCanvas: the spool mode that records each operation as one element of the spool
// document, the PDF mode that paints on a PDF document's pages, and shadow layers; the
// graphics mode is the drawing canvas's.
#include "output/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/base64.h"
#include "foundation/draw_utils.h"
#include "foundation/log.h"
#include "output/pdf_document.h"
#include "output/shadow_layer.h"
#include "platform/drawing/metafile.h"
#include "storage/xml_writer.h"

namespace {

std::uint32_t ARGB(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

Rect Offset(const Rect& r, std::int32_t h, std::int32_t v) { return {r.left - h, r.top - v, r.right - h, r.bottom - v}; }

std::string AlignText(char alignment) {
  switch (alignment) {
    case kAlignLeft: return "L";
    case kAlignCentre: return "C";
    case kAlignRight: return "R";
    default: return std::string(1, alignment);
  }
}

void AddRect(XMLWriter& writer, const Rect& r) {
  writer.AddIntAttribute("l", r.left);
  writer.AddIntAttribute("t", r.top);
  writer.AddIntAttribute("r", r.right);
  writer.AddIntAttribute("b", r.bottom);
}

void AddDouble(XMLWriter& writer, const char* name, double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  writer.attributes.Add(std::string(name), std::string(text));
}

}  // namespace

// A layer recorded in graphics mode: its private spool text and the shadow it gets.
struct MCanvas::PrivateLayer {
  std::string text;
  ShadowRecord record;
};

MCanvas::MCanvas() = default;

MCanvas::~MCanvas() = default;

void MCanvas::ResetState() {
  mSpoolBack = 0xFFFFFF;
  mSpoolFore = 0;
  mFontStateChanged = false;
  MDrawingCanvas::ResetState();
}

void MCanvas::FontChanging() {
  if (mSpool) mFontStateChanged = true;
}

// State ------------------------------------------------------------------------------------

// A state element of one colour, when it differs from the last one recorded: fg as alpha,
// red, green, blue; bg as red, green, blue.
void MCanvas::SpoolColour(const char* attribute, std::uint32_t packed, std::uint32_t& last) {
  if (packed == last) return;
  char text[16];
  if (std::strcmp(attribute, "fg") == 0) {
    std::snprintf(text, sizeof text, "#%08x", packed);
  } else {
    std::snprintf(text, sizeof text, "#%06x", packed & 0xFFFFFF);
  }
  mSpool->attributes.Add(std::string(attribute), std::string(text));
  mSpool->WriteEmptyElement("state");
  last = packed;
}

// A spooled colour is recorded as given, a shadow's too: the replay greys it.
void MCanvas::SetForeColour(COLORREF colour, float alpha) {
  if (!mSpool) return MDrawingCanvas::SetForeColour(colour, alpha);
  const bool shadow = mShadow;
  mShadow = false;
  MDrawingCanvas::SetForeColour(colour, alpha);
  mShadow = shadow;
  SpoolColour("fg", ARGB(mForeAlpha, mForeRed, mForeGreen, mForeBlue), mSpoolFore);
}

void MCanvas::SetBackColour(COLORREF colour) {
  MDrawingCanvas::SetBackColour(colour);
  if (mSpool) SpoolColour("bg", ARGB(0, mBackRed, mBackGreen, mBackBlue), mSpoolBack);
}

double MCanvas::SetPenWidth(float width) {
  if (mSpool && double(width) != mPenWidth) {
    mSpool->AddFloatAttribute("penWidth", width);
    mSpool->WriteEmptyElement("state");
  }
  return MDrawingCanvas::SetPenWidth(width);
}

void MCanvas::SetPenStyle(bool dotted, bool dashed, std::int16_t cap, std::int16_t join) {
  if (mSpool && (dotted != mDotted || dashed != mDashed || cap != mCap || join != mJoin)) {
    mSpool->attributes.Add(std::string("penstyle"), std::string(dotted ? "dotted" : dashed ? "dashed" : "solid"));
    mSpool->AddIntAttribute("cap", cap);
    mSpool->WriteEmptyElement("state");
  }
  MDrawingCanvas::SetPenStyle(dotted, dashed, cap, join);
}

// Rectangles -------------------------------------------------------------------------------

void MCanvas::SpoolRect(const char* kind, const Rect& r) {
  AddRect(*mSpool, Offset(r, mOriginH, mOriginV));
  mSpool->attributes.Add(std::string(kind), std::string("yes"));
  mSpool->WriteEmptyElement("rect");
}

void MCanvas::FillRect(const Rect& r) {
  if (mSpool) return SpoolRect("fill", r);
  MDrawingCanvas::FillRect(r);
}

void MCanvas::FrameRect(const Rect& r) {
  if (mSpool) return SpoolRect("stroke", r);
  MDrawingCanvas::FrameRect(r);
}

void MCanvas::EraseRect(const Rect& r) {
  if (!mSpool) MDrawingCanvas::EraseRect(r);
}

void MCanvas::HiliteRect(const Rect& r) {
  if (!mSpool) MDrawingCanvas::HiliteRect(r);
}

void MCanvas::FillRoundRect(const Rect& r, std::int16_t radius) {
  if (!mSpool) return MDrawingCanvas::FillRoundRect(r, radius);
  AddRect(*mSpool, Offset(r, mOriginH, mOriginV));
  mSpool->AddIntAttribute("radius", radius);
  mSpool->attributes.Add(std::string("fill"), std::string("yes"));
  mSpool->WriteEmptyElement("roundrect");
}

void MCanvas::FrameRoundRect(const Rect& r, std::int16_t radius) {
  if (!mSpool) return MDrawingCanvas::FrameRoundRect(r, radius);
  AddRect(*mSpool, Offset(r, mOriginH, mOriginV));
  mSpool->AddIntAttribute("radius", radius);
  mSpool->attributes.Add(std::string("stroke"), std::string("yes"));
  mSpool->WriteEmptyElement("roundrect");
}

// Lines ------------------------------------------------------------------------------------

void MCanvas::MoveTo(std::int32_t h, std::int32_t v) {
  if (!mSpool) return MDrawingCanvas::MoveTo(h, v);
  mSpool->AddIntAttribute("h", h - mOriginH);
  mSpool->AddIntAttribute("v", v - mOriginV);
  mSpool->WriteEmptyElement("moveto");
}

void MCanvas::LineTo(std::int32_t h, std::int32_t v) {
  if (!mSpool) return MDrawingCanvas::LineTo(h, v);
  mSpool->AddIntAttribute("h", h - mOriginH);
  mSpool->AddIntAttribute("v", v - mOriginV);
  mSpool->WriteEmptyElement("lineto");
}

void MCanvas::DrawLine(std::int32_t fromH, std::int32_t fromV, std::int32_t toH, std::int32_t toV, bool headAtTo,
                       bool headAtFrom) {
  if (!mSpool) return MDrawingCanvas::DrawLine(fromH, fromV, toH, toV, headAtTo, headAtFrom);
  AddRect(*mSpool, Rect{fromH - mOriginH, fromV - mOriginV, toH - mOriginH, toV - mOriginV});
  // "end" marks a head at the to point alone, "start" one at the from point alone.
  if (headAtTo && headAtFrom) {
    mSpool->attributes.Add(std::string("arrow"), std::string("both"));
  } else if (headAtTo || headAtFrom) {
    mSpool->attributes.Add(std::string("arrow"), std::string(headAtTo ? "end" : "start"));
  }
  mSpool->WriteEmptyElement("line");
}

void MCanvas::DrawArc(const Rect& r, double start, double finish) {
  if (!mSpool) return MDrawingCanvas::DrawArc(r, start, finish);
  AddRect(*mSpool, Offset(r, mOriginH, mOriginV));
  AddDouble(*mSpool, "start", start);
  AddDouble(*mSpool, "finish", finish);
  mSpool->attributes.Add(std::string("stroke"), std::string("yes"));
  mSpool->attributes.Add(std::string("fill"), std::string("yes"));
  mSpool->WriteEmptyElement("segment");
}

// Text -------------------------------------------------------------------------------------

void MCanvas::SpoolFontState() {
  if (!mFontStateChanged) return;
  mSpool->attributes.Add(std::string("font"), mFontName);
  mSpool->AddIntAttribute("size", std::int32_t(mFontSize));
  mSpool->AddIntAttribute("style", mFontStyle);
  mSpool->AddIntAttribute("leading", mLeading);
  mSpool->WriteEmptyElement("state");
  mFontStateChanged = false;
}

void MCanvas::SpoolText(const char* element, const char* text, std::int16_t length, const Rect& r, char alignment) {
  if (length <= 0) return;
  SpoolFontState();
  AddRect(*mSpool, Offset(r, mOriginH, mOriginV));
  mSpool->attributes.Add(std::string("align"), AlignText(alignment));
  if (std::strcmp(element, "text") == 0) {
    mSpool->AddIntAttribute("leading", mLeading);
    if (alignment == 'D' && !mDecimalAlignSample.empty()) {
      mSpool->attributes.Add(std::string("format"), mDecimalAlignSample);
    }
  } else {
    mSpool->AddIntAttribute("lineheight", mLineHeight);
    mSpool->AddIntAttribute("leading", mLeading);
  }
  mSpool->WriteText(element, text, length);
}

void MCanvas::DrawText(const char* text, std::int16_t length, const Rect& r, char alignment) {
  if (mSpool) return SpoolText("text", text, length, r, alignment);
  MDrawingCanvas::DrawText(text, length, r, alignment);
}

void MCanvas::DrawWrappedText(const char* text, std::int16_t length, const Rect& r, char alignment) {
  if (mSpool) return SpoolText("wrapped_text", text, length, r, alignment);
  MDrawingCanvas::DrawWrappedText(text, length, r, alignment);
}

// Pictures ---------------------------------------------------------------------------------

void MCanvas::DrawImage(std::string_view bytes, const Rect& r, std::int32_t pdfPage) {
  if (!mSpool || LooksLikeMetafile(bytes)) return MDrawingCanvas::DrawImage(bytes, r, pdfPage);
  const bool pdf = bytes.substr(0, 4) == "%PDF";
  AddRect(*mSpool, Offset(r, mOriginH, mOriginV));
  if (pdf) mSpool->AddIntAttribute("pdfpage", pdfPage);
  const char* element = pdf ? "pdf" : "image";
  mSpool->OpenTag(element);
  mSpool->Write(HexEncodeBytes(bytes.data(), bytes.size()));
  mSpool->CloseTag(element);
}

void MCanvas::DrawMetafile(std::string_view bits, const Rect& r, std::int32_t pdfPage) {
  if (!mSpool) return MDrawingCanvas::DrawMetafile(bits, r, pdfPage);
  AddRect(*mSpool, Offset(r, mOriginH, mOriginV));
  mSpool->OpenTag("emf");
  mSpool->Write(HexEncodeBytes(bits.data(), bits.size()));
  mSpool->CloseTag("emf");
}

void MCanvas::DrawLoadedImage(ImageSurface& image, const Rect& r, float alpha, bool dim, const COLORREF* tint,
                              float tintAlpha) {
  if (!mSpool) MDrawingCanvas::DrawLoadedImage(image, r, alpha, dim, tint, tintAlpha);
}

// Spool documents --------------------------------------------------------------------------

void MCanvas::BeginSpoolDocument(const Rect& paper, const Rect& page, std::unique_ptr<XMLWriter> writer,
                                 std::int16_t scalePercent) {
  mSpool = std::move(writer);
  if (scalePercent > 0 && scalePercent != 100) mSpool->AddIntAttribute("scale", scalePercent);
  mSpool->StartElement("document");
  for (const auto& [name, r] : {std::pair{"paperrect", paper}, std::pair{"pagerect", page}}) {
    mSpool->AddIntAttribute("left", r.left);
    mSpool->AddIntAttribute("top", r.top);
    mSpool->AddIntAttribute("right", r.right);
    mSpool->AddIntAttribute("bottom", r.bottom);
    mSpool->WriteEmptyElement(name);
  }
  AttachReferenceGraphics();
}

bool MCanvas::BeginPDFDocument(const Rect& paper, const Rect& page, float scale, const std::string& path) {
  mPdf = std::make_unique<CPdfDocument>(paper, page, scale, path);
  if (!mPdf->Ok()) {
    mPdf.reset();
    return false;
  }
  PaintThrough(mPdf.get());
  AttachReferenceGraphics();
  return true;
}

void MCanvas::BeginCanvasPage() {
  ++mPageCount;
  if (mPdf) mPdf->BeginPage();
  if (!mSpool) return;
  mSpool->AddIntAttribute("pageNum", mPageCount);
  mSpool->AddIntAttribute("decimal_sep", DecimalSeparatorOfText());
  mSpool->StartElement("page");
}

void MCanvas::EndCanvasPage() {
  if (mSpool) mSpool->EndElement("page");
}

bool MCanvas::EndCanvasOutput(bool keep) {
  if (mPdf) {
    const bool saved = keep && mPdf->Save();
    PaintThrough(nullptr);
    mPdf.reset();
    DetachReferenceGraphics();
    return saved;
  }
  if (!mSpool) return true;
  mSpool->EndElement("document");
  mSpool.reset();
  DetachReferenceGraphics();
  return true;
}

// Shadow layers ----------------------------------------------------------------------------

void MCanvas::BeginShadowLayer(std::int16_t hOffset, std::int16_t vOffset, std::int16_t size, const Rect* r) {
  Rect bounds = r ? Offset(*r, mOriginH, mOriginV) : Rect{0, 0, 0, 0};
  bounds = {bounds.left - size, bounds.top - size, bounds.right + size + hOffset, bounds.bottom + size - vOffset};
  if (mSpool) {
    mSpool->AddFloatAttribute("sh_hoff", hOffset);
    mSpool->AddFloatAttribute("sh_voff", vOffset);
    mSpool->AddFloatAttribute("sh_size", size);
    AddRect(*mSpool, bounds);
    mSpool->StartElement("transparencylayer");
    ++mSpoolLayers;
    // The first pen width and font inside the layer are recorded again.
    mPenWidth = -1.0;
    SetForeColour(0, 1.0f);
    mFontSize = 0.5f;
    return;
  }
  if (!mGraphics || mHoldsShadowSpool) return;
  mPrivateLayer = std::make_unique<PrivateLayer>();
  mPrivateLayer->record = ShadowRecord{hOffset, vOffset, size, bounds, mFontScale};
  auto writer = std::make_unique<XMLWriter>(nullptr, true, true, true);
  writer->capture = &mPrivateLayer->text;
  writer->StartElement("document");
  writer->AddFloatAttribute("sh_hoff", hOffset);
  writer->AddFloatAttribute("sh_voff", vOffset);
  writer->AddFloatAttribute("sh_size", size);
  AddRect(*writer, bounds);
  writer->StartElement("page");
  writer->StartElement("shadowspool");
  mSpool = std::move(writer);
  mSpoolFore = 0;
  mSpoolBack = 0xFFFFFF;
  mSpoolLayers = 0;
  mPenWidth = -1.0;
  SetPenWidth(1.0f);
  SetForeColour(0, 1.0f);
  mFontName.clear();
  mHaveFont = false;
}

void MCanvas::EndShadowLayer() {
  if (mSpool && mSpoolLayers > 0) {
    --mSpoolLayers;
    mSpool->EndElement("transparencylayer");
    return;
  }
  if (!mPrivateLayer) return;
  mSpool->EndElement("shadowspool");
  mSpool->EndElement("page");
  mSpool->EndElement("document");
  mSpool.reset();
  std::unique_ptr<PrivateLayer> layer = std::move(mPrivateLayer);
  const std::int32_t h = mOriginH, v = mOriginV;
  mOriginH = mOriginV = 0;
  RenderSpoolToPNG(layer->text, *this, &layer->record);
  // Layers inside the content draw flat: replaying them as layers again would double the
  // work at every level of nesting.
  const bool holds = mHoldsShadowSpool;
  mHoldsShadowSpool = true;
  RenderSpoolToPNG(layer->text, *this, nullptr);
  mHoldsShadowSpool = holds;
  mOriginH = h;
  mOriginV = v;
}

// Offscreen canvases -----------------------------------------------------------------------

COffscreenCanvas::COffscreenCanvas(int width, int height, bool antialias)
    : mImage(std::make_unique<ImageSurface>(width, height)), mOwnGraphics(std::make_unique<Graphics>(*mImage)) {
  SetGraphics(mOwnGraphics.get());
  mOwnGraphics->SetAntialias(antialias);
  mFontScale = float(0.75 / (gDisplayScale > 0 ? gDisplayScale : 1.0));
}

COffscreenCanvas::~COffscreenCanvas() { SetGraphics(nullptr); }

std::unique_ptr<COffscreenCanvas> MakeOffscreenCanvas(int width, int height, bool antialias) {
  return std::make_unique<COffscreenCanvas>(width, height, antialias);
}

std::string SaveCanvasAsPNG(COffscreenCanvas& canvas) { return canvas.Image().EncodePNG(); }

std::string ConvertCRToCRLF(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    out += c;
    if (c == '\r') out += '\n';
  }
  return out;
}
