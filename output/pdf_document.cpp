// The PDF mode of the canvas on libharu.
#include "output/pdf_document.h"

#include <hpdf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/drawing/font_file.h"
#include "platform/startup_code.h"
#include "storage/data_file.h"
#include "storage/destination_file.h"

std::string gPdfCreator = "Brantovale";

BV_STARTUP_CODE void InstallPdfCreator(const char* programVersionText) { gPdfCreator = programVersionText; }

namespace {

const ProcessStateReset kResetPdfCreator([] { gPdfCreator = "Brantovale"; });

constexpr double kPi = 3.14159265358979323846;
constexpr char kDefaultFamily[] = "Arial";
constexpr char kFallbackFont[] = "Helvetica";
constexpr char kEllipsis[] = "\xE2\x80\xA6";
// The largest side of a picture resampled for smoothing.
constexpr int kMaxResampledSide = 2048;
// Dash entries the library accepts.
constexpr double kMinDash = 1;
constexpr double kMaxDash = 100;

void ReportPDFError(HPDF_STATUS error, HPDF_STATUS detail, void*) {
  LogMessage("[ERROR] pdf error %x %x", unsigned(error), unsigned(detail));
}

HPDF_Doc Doc(void* doc) { return static_cast<HPDF_Doc>(doc); }
HPDF_Page Page(void* page) { return static_cast<HPDF_Page>(page); }

double Channel(std::uint32_t argb, int shift) { return ((argb >> shift) & 0xFF) / 255.0; }

// Characters of a fallback (WinAnsi) font: ASCII kept, anything else a question mark.
std::string AsciiOnly(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += char(c);
    } else if ((c & 0xC0) != 0x80) {
      out += '?';
    }
  }
  return out;
}

}  // namespace

// A font loaded into the document: its handle and whether it takes UTF-8.
struct CPdfDocument::LoadedFont {
  HPDF_Font font = nullptr;
  bool utf8 = false;
};

CPdfDocument::CPdfDocument(const Rect& paper, const Rect& page, float scale, std::string path)
    : mPaper(paper), mScale(scale > 0 ? scale : 1.0f), mOutputPath(std::move(path)) {
  (void)page;
  mFlipY = paper.bottom / double(mScale);
  HPDF_Doc doc = HPDF_New(&ReportPDFError, this);
  if (!doc) {
    LogMessage("[ERROR] failed to create pdf object");
    return;
  }
  mDoc = doc;
  HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
  HPDF_UseUTFEncodings(doc);
  HPDF_SetInfoAttr(doc, HPDF_INFO_CREATOR, gPdfCreator.c_str());
  CheckError("document");
}

CPdfDocument::~CPdfDocument() {
  if (mDoc) HPDF_Free(Doc(mDoc));
}

void CPdfDocument::CheckError(const char* what) {
  if (!mDoc) return;
  const HPDF_STATUS error = HPDF_GetError(Doc(mDoc));
  if (error == HPDF_OK) return;
  LogMessage("[ERROR] pdf error %x in %s: element left out", unsigned(error), what);
  HPDF_ResetError(Doc(mDoc));
  ++mLeftOut;
}

void CPdfDocument::BeginPage() {
  if (!mDoc) return;
  HPDF_Page page = HPDF_AddPage(Doc(mDoc));
  mPage = page;
  if (!page) return CheckError("page");
  ++mPages;
  HPDF_Page_SetWidth(page, HPDF_REAL(mPaper.right - mPaper.left));
  HPDF_Page_SetHeight(page, HPDF_REAL(mPaper.bottom - mPaper.top));
  HPDF_Page_Concat(page, mScale, 0, 0, mScale, HPDF_REAL(-mPaper.left), 0);
  mFillAlpha = mStrokeAlpha = 255;
  mPath.clear();
  CheckError("page");
}

void CPdfDocument::AddURILink(double x, double y, double width, double height, std::string_view uri) {
  if (!Drawable()) return;
  // Annotations are placed in the page's own space: the drawing matrix is applied here.
  const std::string text(uri.substr(0, uri.find('\0')));
  const double left = x * mScale - mPaper.left;
  const double right = (x + width) * mScale - mPaper.left;
  const double top = Y(y) * mScale;
  const double bottom = Y(y + height) * mScale;
  const HPDF_Rect rect{HPDF_REAL(left), HPDF_REAL(bottom), HPDF_REAL(right), HPDF_REAL(top)};
  HPDF_Annotation link = HPDF_Page_CreateURILinkAnnot(Page(mPage), rect, text.c_str());
  if (!link) return CheckError("link");
  HPDF_LinkAnnot_SetHighlightMode(link, HPDF_ANNOT_INVERT_BORDER);  // /H /O
  HPDF_LinkAnnot_SetBorderStyle(link, 0, 0, 0);
  CheckError("link");
}

bool CPdfDocument::Save() {
  if (!mDoc) return false;
  if (mPages == 0) BeginPage();
  if (mLeftOut > 0) LogMessage("[ERROR] %d elements left out of %s", mLeftOut, mOutputPath.c_str());
  // The whole PDF is made in memory, then written as the destination's new file: the file
  // at the path is replaced only once the new one is complete (a link or device there is
  // refused and left as it is).
  CDestinationFile destination(mOutputPath);
  OSErr error = destination.Begin();
  if (error == noErr && HPDF_SaveToStream(Doc(mDoc)) != HPDF_OK) error = ioErr;
  if (error == noErr) error = WriteStream(destination.Descriptor());
  if (error == noErr) error = destination.Commit();
  if (error == noErr) return true;
  LogMessage("[ERROR] Error generating PDF %x at %s", unsigned(HPDF_GetError(Doc(mDoc))), mOutputPath.c_str());
  HPDF_ResetError(Doc(mDoc));
  return false;
}

OSErr CPdfDocument::WriteStream(int fd) {
  HPDF_ResetStream(Doc(mDoc));
  std::uint32_t left = HPDF_GetStreamSize(Doc(mDoc));
  std::vector<std::uint8_t> chunk(64 * 1024);
  CDescriptorDataFile file(mOutputPath.c_str(), fd);
  while (left > 0) {
    // Exactly what is left is read last: a read past the end would count as an error.
    HPDF_UINT32 size = std::min<std::uint32_t>(left, std::uint32_t(chunk.size()));
    if (HPDF_ReadFromStream(Doc(mDoc), chunk.data(), &size) != HPDF_OK || size == 0) return ioErr;
    if (const OSErr written = file.WriteSome(chunk.data(), size); written != noErr) return written;
    left -= size;
  }
  return noErr;
}

// Colours and pens --------------------------------------------------------------------------

void CPdfDocument::SetOpacity(std::uint8_t alpha, bool stroke) {
  int& current = stroke ? mStrokeAlpha : mFillAlpha;
  if (current == alpha) return;
  // One graphics state object per alpha and kind, made once per document.
  void*& state = mExtGStates[alpha * 2 + (stroke ? 1 : 0)];
  if (!state) {
    HPDF_ExtGState made = HPDF_CreateExtGState(Doc(mDoc));
    if (!made) return CheckError("opacity");
    if (stroke) {
      HPDF_ExtGState_SetAlphaStroke(made, HPDF_REAL(alpha / 255.0));
    } else {
      HPDF_ExtGState_SetAlphaFill(made, HPDF_REAL(alpha / 255.0));
    }
    state = made;
  }
  HPDF_Page_SetExtGState(Page(mPage), static_cast<HPDF_ExtGState>(state));
  current = alpha;
}

void CPdfDocument::SetFillColour(std::uint32_t argb) {
  SetOpacity(std::uint8_t(argb >> 24), false);
  HPDF_Page_SetRGBFill(Page(mPage), HPDF_REAL(Channel(argb, 16)), HPDF_REAL(Channel(argb, 8)),
                       HPDF_REAL(Channel(argb, 0)));
}

// Dots are a pen width long, dashes three; gaps a pen width. Entries stay within 1..100,
// which the library requires (a thinner pen gets 1-unit dots rather than a failed page).
void CPdfDocument::SetStrokePen(const Pen& pen) {
  HPDF_Page page = Page(mPage);
  SetOpacity(std::uint8_t(pen.argb >> 24), true);
  HPDF_Page_SetRGBStroke(page, HPDF_REAL(Channel(pen.argb, 16)), HPDF_REAL(Channel(pen.argb, 8)),
                         HPDF_REAL(Channel(pen.argb, 0)));
  HPDF_Page_SetLineWidth(page, HPDF_REAL(std::max(pen.width, 0.0)));
  const LineCap cap = pen.dash == DashStyle::kSolid ? pen.cap : pen.dashCap;
  HPDF_Page_SetLineCap(page, cap == LineCap::kRound    ? HPDF_ROUND_END
                             : cap == LineCap::kSquare ? HPDF_PROJECTING_SCUARE_END
                                                       : HPDF_BUTT_END);
  if (pen.dash == DashStyle::kSolid) {
    HPDF_Page_SetDash(page, nullptr, 0, 0);
    return;
  }
  const double w = std::max(pen.width, 0.1);
  double on = pen.dash == DashStyle::kDot ? w : 3 * w;
  double off = w;
  if (cap != LineCap::kFlat) {
    // Round and square caps grow each dash by half the width at both ends.
    on -= w;
    off += w;
  }
  const HPDF_UINT16 pattern[2] = {HPDF_UINT16(std::clamp(std::round(on), kMinDash, kMaxDash)),
                                  HPDF_UINT16(std::clamp(std::round(off), kMinDash, kMaxDash))};
  HPDF_Page_SetDash(page, pattern, 2, 0);
}

// Shapes -----------------------------------------------------------------------------------

void CPdfDocument::FillRectangle(const Brush& brush, double x, double y, double width, double height) {
  if (!Drawable()) return;
  SetFillColour(brush.argb);
  HPDF_Page_Rectangle(Page(mPage), HPDF_REAL(x), HPDF_REAL(Y(y + height)), HPDF_REAL(width), HPDF_REAL(height));
  HPDF_Page_Fill(Page(mPage));
  CheckError("fill rectangle");
}

void CPdfDocument::StrokeRectangle(const Pen& pen, double x, double y, double width, double height) {
  if (!Drawable()) return;
  SetStrokePen(pen);
  HPDF_Page_Rectangle(Page(mPage), HPDF_REAL(x), HPDF_REAL(Y(y + height)), HPDF_REAL(width), HPDF_REAL(height));
  HPDF_Page_Stroke(Page(mPage));
  CheckError("frame rectangle");
}

void CPdfDocument::StrokeLine(const Pen& pen, double x1, double y1, double x2, double y2) {
  if (!Drawable()) return;
  SetStrokePen(pen);
  HPDF_Page_MoveTo(Page(mPage), HPDF_REAL(x1), HPDF_REAL(Y(y1)));
  HPDF_Page_LineTo(Page(mPage), HPDF_REAL(x2), HPDF_REAL(Y(y2)));
  HPDF_Page_Stroke(Page(mPage));
  CheckError("line");
}

void CPdfDocument::PathMoveTo(double x, double y) {
  mPath.push_back({PathStep::kMove, {x}, {y}});
  mPenX = x;
  mPenY = y;
}

void CPdfDocument::PathLineTo(double x, double y) {
  if (mPath.empty()) PathMoveTo(mPenX, mPenY);
  mPath.push_back({PathStep::kLine, {x}, {y}});
  mPenX = x;
  mPenY = y;
}

// An arc of the ellipse in the box as Bézier curves of at most 90 degrees each; it joins
// the path with a line from the pen, as GDI+ does.
void CPdfDocument::PathArc(double x, double y, double width, double height, double startDegrees,
                           double sweepDegrees) {
  if (width <= 0 || height <= 0 || sweepDegrees == 0) return;
  sweepDegrees = std::clamp(sweepDegrees, -360.0, 360.0);
  const double rx = width / 2, ry = height / 2, cx = x + rx, cy = y + ry;
  const int pieces = int(std::ceil(std::fabs(sweepDegrees) / 90));
  const double step = sweepDegrees / pieces * kPi / 180;
  double a = startDegrees * kPi / 180;
  auto point = [&](double angle, double& px, double& py) {
    px = cx + rx * std::cos(angle);
    py = cy + ry * std::sin(angle);
  };
  double px, py;
  point(a, px, py);
  if (mPath.empty()) {
    PathMoveTo(px, py);
  } else {
    PathLineTo(px, py);
  }
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < pieces; ++i, a += step) {
    const double b = a + step;
    PathStep curve{PathStep::kCurve, {}, {}};
    curve.x[0] = cx + rx * (std::cos(a) - k * std::sin(a));
    curve.y[0] = cy + ry * (std::sin(a) + k * std::cos(a));
    curve.x[1] = cx + rx * (std::cos(b) + k * std::sin(b));
    curve.y[1] = cy + ry * (std::sin(b) - k * std::cos(b));
    point(b, curve.x[2], curve.y[2]);
    mPath.push_back(curve);
    mPenX = curve.x[2];
    mPenY = curve.y[2];
  }
}

void CPdfDocument::ClosePath() {
  if (!mPath.empty()) mPath.push_back({PathStep::kClose, {}, {}});
}

void CPdfDocument::EmitPath() {
  HPDF_Page page = Page(mPage);
  for (const PathStep& s : mPath) {
    switch (s.kind) {
      case PathStep::kMove: HPDF_Page_MoveTo(page, HPDF_REAL(s.x[0]), HPDF_REAL(Y(s.y[0]))); break;
      case PathStep::kLine: HPDF_Page_LineTo(page, HPDF_REAL(s.x[0]), HPDF_REAL(Y(s.y[0]))); break;
      case PathStep::kCurve:
        HPDF_Page_CurveTo(page, HPDF_REAL(s.x[0]), HPDF_REAL(Y(s.y[0])), HPDF_REAL(s.x[1]), HPDF_REAL(Y(s.y[1])),
                          HPDF_REAL(s.x[2]), HPDF_REAL(Y(s.y[2])));
        break;
      case PathStep::kClose: HPDF_Page_ClosePath(page); break;
    }
  }
  mPath.clear();
}

void CPdfDocument::FillPath(const Brush& brush) {
  if (!Drawable() || mPath.empty()) return mPath.clear();
  SetFillColour(brush.argb);
  EmitPath();
  HPDF_Page_Eofill(Page(mPage));
  CheckError("fill path");
}

void CPdfDocument::StrokePath(const Pen& pen) {
  if (!Drawable() || mPath.empty()) return mPath.clear();
  SetStrokePen(pen);
  EmitPath();
  HPDF_Page_Stroke(Page(mPage));
  CheckError("stroke path");
}

// Text -------------------------------------------------------------------------------------

// The embedded TrueType font of the family and style; the default family's when the
// family's file does not load; the base-14 Helvetica (ASCII only) when none loads.
CPdfDocument::LoadedFont* CPdfDocument::LoadFont(const std::string& family, std::uint16_t style) {
  const std::string suffix = std::string((style & kFontBold) ? " Bold" : "") + ((style & kFontItalic) ? " Italic" : "");
  const std::string key = family + suffix;
  std::unique_ptr<LoadedFont>& entry = mFonts[key];
  if (entry) return entry.get();
  entry = std::make_unique<LoadedFont>();
  HPDF_Doc doc = Doc(mDoc);
  for (const std::string& candidate : {family, std::string(kDefaultFamily)}) {
    // The installed face of that full name first; else the file fontconfig draws with.
    std::string face, file;
    if (!FindFontFile(candidate + suffix, face, file)) file = FontFilePath(candidate, style);
    if (file.empty()) continue;
    const char* name = HPDF_LoadTTFontFromFile(doc, file.c_str(), HPDF_TRUE);
    if (name) entry->font = HPDF_GetFont(doc, name, "UTF-8");
    if (entry->font) {
      entry->utf8 = true;
      return entry.get();
    }
    LogMessage("[ERROR] could not load font file %s", file.c_str());
    HPDF_ResetError(doc);
  }
  entry->font = HPDF_GetFont(doc, kFallbackFont, "WinAnsiEncoding");
  CheckError("font");
  return entry.get();
}

void CPdfDocument::SetFont(const FontSpec& font) {
  if (!mDoc) return;
  mFont = LoadFont(font.family, font.style);
  // Graphics sizes are points at 96 dpi; canvas units here are points.
  mFontSize = font.points * kScreenDpi / 72.0;
}

double CPdfDocument::TextWidth(std::string_view text) {
  if (!mFont || !mFont->font || text.empty()) return 0;
  const std::string bytes = mFont->utf8 ? std::string(text) : AsciiOnly(text);
  const HPDF_TextWidth width =
      HPDF_Font_TextWidth(mFont->font, reinterpret_cast<const HPDF_BYTE*>(bytes.data()), HPDF_UINT(bytes.size()));
  return width.width * mFontSize / 1000.0;
}

void CPdfDocument::DrawTextLine(std::string_view text, double x, double y, double boxWidth, bool farAligned,
                                std::uint32_t argb) {
  if (!Drawable() || !mFont || !mFont->font || text.empty()) return;
  std::string line(text);
  double width = TextWidth(line);
  if (boxWidth > 0 && width > boxWidth) {
    // The longest prefix that fits with the ellipsis after it, cut between characters.
    std::size_t keep = line.size();
    while (keep > 0) {
      do --keep;
      while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80);
      if (TextWidth(line.substr(0, keep) + kEllipsis) <= boxWidth) break;
    }
    line = line.substr(0, keep) + kEllipsis;
    width = TextWidth(line);
  }
  if (boxWidth > 0 && farAligned) x += boxWidth - width;
  const double ascent = HPDF_Font_GetAscent(mFont->font) * mFontSize / 1000.0;
  const std::string bytes = mFont->utf8 ? line : AsciiOnly(line);
  HPDF_Page page = Page(mPage);
  SetFillColour(argb);
  HPDF_Page_BeginText(page);
  HPDF_Page_SetFontAndSize(page, mFont->font, HPDF_REAL(mFontSize));
  HPDF_Page_TextOut(page, HPDF_REAL(x), HPDF_REAL(Y(y + ascent)), bytes.c_str());
  HPDF_Page_EndText(page);
  CheckError("text");
}

// Pictures ---------------------------------------------------------------------------------

void CPdfDocument::DrawImage(ImageSurface& image, double x, double y, double width, double height,
                             const ImageDrawOptions& options) {
  if (!Drawable() || width <= 0 || height <= 0) return;
  ImageSurface* source = &image;
  std::unique_ptr<ImageSurface> dimmed;
  if (options.dim) {
    dimmed = ScaledColourCopy(image, 0.5, 0.5, 0.5);
    source = dimmed.get();
  }
  // Viewers enlarge pictures without smoothing: a smoothed enlargement is resampled here,
  // at twice the page resolution, as the drawing layer smooths it on screen.
  std::unique_ptr<ImageSurface> resampled;
  const int targetWidth = std::min(int(std::ceil(width * 2)), kMaxResampledSide);
  const int targetHeight = std::min(int(std::ceil(height * 2)), kMaxResampledSide);
  if (options.smooth && (targetWidth > 2 * source->Width() || targetHeight > 2 * source->Height())) {
    resampled = std::make_unique<ImageSurface>(targetWidth, targetHeight);
    Graphics painter(*resampled);
    painter.DrawImage(*source, 0, 0, targetWidth, targetHeight);
    source = resampled.get();
  }
  const std::string png = source->EncodePNG();
  HPDF_Image picture =
      HPDF_LoadPngImageFromMem(Doc(mDoc), reinterpret_cast<const HPDF_BYTE*>(png.data()), HPDF_UINT(png.size()));
  if (!picture) return CheckError("picture");
  SetOpacity(std::uint8_t(std::clamp(options.opacity, 0.0, 1.0) * 255), false);
  HPDF_Page_DrawImage(Page(mPage), picture, HPDF_REAL(x), HPDF_REAL(Y(y + height)), HPDF_REAL(width),
                      HPDF_REAL(height));
  CheckError("picture");
}
