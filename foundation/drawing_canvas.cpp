// MDrawingCanvas: the drawing state and the painting of each operation on the drawing
// layer's Graphics (or the page painter a subclass gives).
#include "foundation/drawing_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/wrapped_lines.h"
#include "platform/drawing/metafile.h"
#include "platform/drawing/painter.h"

// Turns drawing calls into painter calls while keeping the current font, colours, pen and origin
// between them. A caller attaches a Graphics, sets state, then draws: rectangles are shifted by
// the origin and handed to mPainter, which is the page painter if one is set and otherwise a
// wrapper round the Graphics. Measuring stays with the Graphics even when a page painter paints,
// so painting still needs a Graphics attached. Two other modes measure without a caller's
// Graphics, in character cells or on a private image made at the first measurement. Attaching a
// Graphics resets the state, so colours and fonts must be set afterwards.
float TextScale = 1.0f;

namespace {

const ProcessStateReset kResetTextScale([] { TextScale = 1.0f; });

constexpr double kPi = 3.14159265358979323846;
constexpr char kDefaultFontName[] = "Arial";
constexpr float kDefaultFontSize = 10.0f;
constexpr char kEllipsisAfterCut[] = "...";

// Each channel is widened before its shift so that no bits are lost: ARGB(255, 0, 128, 255) gives
// 0xFF0080FF. This is the reverse channel order of a COLORREF, whose lowest byte is red.
std::uint32_t ARGB(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

// Moves a rectangle into surface coordinates by subtracting the origin: with an origin of (10,
// 20), a left of 50 becomes 40 and a top of 50 becomes 30. Width and height stay the same.
Rect Offset(const Rect& r, std::int32_t h, std::int32_t v) { return {r.left - h, r.top - v, r.right - h, r.bottom - v}; }

// Alignment arrives either as one of the header's numeric codes or as a letter, so both spellings
// are tested here. Decimal alignment, 'D', has no numeric code and is tested where it is used.
bool IsCentre(char a) { return a == kAlignCentre || a == 'C' || a == 'c'; }
bool IsRight(char a) { return a == kAlignRight || a == 'R'; }

}  // namespace

MDrawingCanvas::MDrawingCanvas() = default;

MDrawingCanvas::~MDrawingCanvas() = default;

// Forgets the font along with the colours, because a font is set on one particular Graphics and
// must be set again on the next. Leading, font scale, dash flags, cap and join are left as they
// were.
void MDrawingCanvas::ResetState() {
  mPenWidth = 1.0;
  mForeRed = mForeGreen = mForeBlue = 0;
  mForeAlpha = 255;
  mBackRed = mBackGreen = mBackBlue = 255;
  mFontName.clear();
  mFontSize = -1.0f;
  mFontStyle = -1;
  mHaveFont = false;
  mOriginH = mOriginV = 0;
  mPixelOffset = 0.0f;
  mShadow = false;
}

void MDrawingCanvas::SetGraphics(Graphics* graphics) {
  mGraphics = graphics;
  // Both measuring modes end here, which is why the methods that start a mode raise their flag
  // after calling SetGraphics and not before.
  mCharacterCells = false;
  mReferenceWhenAsked = false;
  mGraphicsPainter = graphics ? std::make_unique<GraphicsPainter>(*graphics) : nullptr;
  // A page painter outlives a change of graphics: it stays the target, and the new wrapper is used
  // again once PaintThrough is given null.
  mPainter = mPagePainter ? mPagePainter : mGraphicsPainter.get();
  // Detaching returns before the reset, so the old state survives it; the methods that enter a
  // measuring mode therefore call ResetState themselves.
  if (!graphics) return;
  graphics->SetAntialias(true);
  ResetState();
}

void MDrawingCanvas::PaintThrough(Painter* painter) {
  mPagePainter = painter;
  mPainter = mPagePainter ? mPagePainter : mGraphicsPainter.get();
}

void MDrawingCanvas::MeasureInCharacterCells() {
  SetGraphics(nullptr);
  mCharacterCells = true;
  ResetState();
}

void MDrawingCanvas::MeasureOnReferenceWhenAsked() {
  SetGraphics(nullptr);
  mReferenceWhenAsked = true;
  ResetState();
}

void MDrawingCanvas::AttachReferenceWhenAsked() {
  // Runs once per request: attaching the reference clears mReferenceWhenAsked and sets mGraphics,
  // so later calls return here.
  if (!mReferenceWhenAsked || mGraphics) return;
  // Attaching resets the drawing state, yet the caller may have set origin, colours and pen before
  // the first measurement. They are copied out here and put back afterwards. The font needs no
  // copy, since none can have been made on a Graphics yet.
  const std::int32_t originH = mOriginH, originV = mOriginV;
  const std::uint8_t fore[] = {mForeRed, mForeGreen, mForeBlue, mForeAlpha};
  const std::uint8_t back[] = {mBackRed, mBackGreen, mBackBlue};
  const double penWidth = mPenWidth;
  AttachReferenceGraphics();
  mOriginH = originH;
  mOriginV = originV;
  mForeRed = fore[0], mForeGreen = fore[1], mForeBlue = fore[2], mForeAlpha = fore[3];
  mBackRed = back[0], mBackGreen = back[1], mBackBlue = back[2];
  mPenWidth = penWidth;
}

void MDrawingCanvas::AttachReferenceGraphics() {
  // One pixel is enough because the image serves for measuring text, not for showing it. The
  // Graphics is built on the image, so the image must exist first and must outlive it.
  mReferenceImage = std::make_unique<ImageSurface>(1, 1);
  mReferenceGraphics = std::make_unique<Graphics>(*mReferenceImage);
  SetGraphics(mReferenceGraphics.get());
}

void MDrawingCanvas::DetachReferenceGraphics() {
  // The canvas lets go of its pointer and its painter wrapper first, then the Graphics is
  // destroyed, and the image it draws on goes last. Another order would leave one of them
  // referring to a destroyed object.
  SetGraphics(nullptr);
  mReferenceGraphics.reset();
  mReferenceImage.reset();
}

// Fonts ------------------------------------------------------------------------------------

void MDrawingCanvas::CreateFontPString(ConstStr255Param name, float size, std::int16_t style) {
  // The first byte of a Pascal string is its length and the text follows without a terminator, so
  // a terminated copy is made for CreateFont.
  const std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
  CreateFont(text.c_str(), size, style);
}

void MDrawingCanvas::CreateFont(const char* name, float size, std::int16_t style) {
  AttachReferenceWhenAsked();
  if (!Attached()) return;
  const float effective = size * TextScale;
  // A null name becomes an empty one, and a long name is cut at 255 bytes, the most a Pascal
  // string can hold.
  const std::string requested(name ? name : "", name ? std::min<std::size_t>(std::strlen(name), 255) : 0);
  // Leading is part of the comparison because mLineHeight includes it: a change of mLeading alone
  // must pass through here again to give a new line height.
  if (mHaveFont && requested == mFontName && effective == mFontSize && style == mFontStyle &&
      mLeading == mFontLeading) {
    return;
  }
  // Called while mFontName, mFontSize and mFontStyle still describe the old font, so an override
  // can read what is being replaced.
  FontChanging();
  std::string family = requested;
  if (mGraphics) {
    if (!FontFamilyInstalled(family)) family = kDefaultFontName;
    // Size 12 with a TextScale of 1 and the default font scale of 0.75 gives 9 points. A size of
    // zero is replaced by 4 points so that the font has some height.
    double em = double(effective) * mFontScale;
    if (em == 0) em = 4.0;
    const FontSpec spec{family, em, std::uint16_t(style & 7)};
    mGraphics->SetFont(spec);
    // The page painter gets the same font as the measuring Graphics, so that what it paints agrees
    // with the widths used to place it.
    if (mPagePainter) mPagePainter->SetFont(spec);
    const FontMetrics metrics = mGraphics->Metrics();
    // The fraction of the metric height is dropped before the leading is added: 13.8 with a
    // leading of 2 gives a line height of 15.
    mLineHeight = std::int16_t(std::int32_t(metrics.height) + mLeading);
    if (mLineHeight == 0) {
      LogMessage("[ERROR] Bad font: yielded zero lineheight");
      mLineHeight = std::int16_t(em + 2);
    }
    mAscent = metrics.ascent;
  } else if (mCharacterCells) {
    // In character cells the font's size has no effect on height: each line is one cell, and
    // leading is left out here and in MeasureWrappedText.
    mLineHeight = 1;
    mAscent = 1;
  }
  mFontName = family;
  mFontSize = effective;
  mFontStyle = style;
  mFontLeading = mLeading;
  mHaveFont = true;
}

void MDrawingCanvas::CanvasCreateFont(std::int16_t, float, std::int16_t) {
  BV_FAIL("MCanvas::CreateFont(int) should not be used");
}

// Lets text be measured or drawn before a font was chosen, by falling back to Arial 10. State
// resets clear mHaveFont, so a caller that attaches a graphics and sets no font arrives here.
void MDrawingCanvas::EnsureFont() {
  if (mHaveFont) return;
  LogMessage("[ERROR] no current font");
  CreateFont(kDefaultFontName, kDefaultFontSize, 0);
}

float MDrawingCanvas::TextWidth(const char* text, std::int32_t length) {
  // The reference image is made only for text that needs measuring; an empty text has width 0 and
  // does not cause it.
  if (length > 0) AttachReferenceWhenAsked();
  if (length <= 0 || !(mGraphics || mCharacterCells)) return 0;
  EnsureFont();
  float width = float(LineWidth(std::string_view(text, std::size_t(length))));
  if (TextScale != 1.0f && !mCharacterCells) width /= TextScale * TextScale;
  return width;
}

double MDrawingCanvas::TextAdvance(std::string_view text) {
  if (!text.empty()) AttachReferenceWhenAsked();
  if (text.empty() || !(mGraphics || mCharacterCells)) return 0;
  EnsureFont();
  // Character cells have no padding, so the advance and the width are the same number.
  if (mCharacterCells) return LineWidth(text);
  double advance = mGraphics->TextAdvance(text);
  if (TextScale != 1.0f) advance /= TextScale * TextScale;
  return advance;
}

double MDrawingCanvas::LineWidth(std::string_view text) {
  if (!mCharacterCells) return mGraphics->MeasureText(text);
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. An e with an acute accent
  // is the bytes C3 A9 and counts as one cell.
  const auto startsCharacter = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  return double(std::count_if(text.begin(), text.end(), startsCharacter));
}

// State ------------------------------------------------------------------------------------

void MDrawingCanvas::SetClipRect(const Rect& r) {
  if (!mGraphics) return;
  const Rect o = Offset(r, mOriginH, mOriginV);
  mPainter->SetClip(o.left, o.top, o.right - o.left, o.bottom - o.top);
}

void MDrawingCanvas::SetOrigin(std::int32_t h, std::int32_t v) {
  if (!Attached()) return;
  mOriginH = h;
  mOriginV = v;
}

void MDrawingCanvas::SetForeColour(COLORREF colour, float alpha) {
  // Opacity is clamped first, as a value outside 0 to 1 would not fit the byte. The fraction is
  // dropped: 0.5 gives 127.
  mForeAlpha = std::uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255);
  // While a shadow is drawn the requested colour is not kept, so GetForeColour returns the grey;
  // the opacity still applies.
  if (mShadow) {
    mForeRed = mForeGreen = mForeBlue = 128;
  } else {
    mForeRed = std::uint8_t(colour);
    mForeGreen = std::uint8_t(colour >> 8);
    mForeBlue = std::uint8_t(colour >> 16);
  }
}

COLORREF MDrawingCanvas::GetForeColour(COLORREF* out) const {
  const COLORREF colour = RGBColour(mForeRed, mForeGreen, mForeBlue);
  if (out) *out = colour;
  return colour;
}

void MDrawingCanvas::SetBackColour(COLORREF colour) {
  mBackRed = std::uint8_t(colour);
  mBackGreen = std::uint8_t(colour >> 8);
  mBackBlue = std::uint8_t(colour >> 16);
}

COLORREF MDrawingCanvas::GetBackColour(COLORREF* out) const {
  const COLORREF colour = RGBColour(mBackRed, mBackGreen, mBackBlue);
  if (out) *out = colour;
  return colour;
}

double MDrawingCanvas::SetPenWidth(float width) {
  mPenWidth = width;
  return mPenWidth;
}

void MDrawingCanvas::SetPenStyle(bool dotted, bool dashed, std::int16_t cap, std::int16_t join) {
  mDotted = dotted;
  mDashed = dashed;
  mCap = cap;
  mJoin = join;
}

// The pen of the fore colour. A pen thinner than one device pixel on a screen is drawn
// one pixel wide and paler instead.
Pen MDrawingCanvas::MakePen() const {
  Pen pen;
  double factor = 1.0;
  const double m11 = mGraphics->M11();
  // Page destinations and high resolutions can show a thin line as it is, so the one-pixel
  // substitute applies only at a scale below 4 and under 288 dpi.
  const bool hairline = !mPagePainter && mPenWidth < 1 && m11 < 4 && mGraphics->Dpi() < 288;
  // A hairline is drawn paler in proportion to its width; a negative or unknown width or
  // scale (a damaged spool file's) gives the palest, so every channel stays within 0..255.
  if (hairline) {
    const double share = m11 * mPenWidth;
    factor = share > 0 ? std::min(1.0, share) : 0.0;
  }
  // Moves a channel towards 255 by the factor. A black pen 0.5 wide at scale 1 has a factor of
  // 0.5, so each colour channel becomes 127 and an opaque alpha stays 255.
  auto pale = [factor](std::uint8_t c) { return std::uint8_t(255 - (255 - c) * factor); };
  pen.argb = ARGB(pale(mForeAlpha), pale(mForeRed), pale(mForeGreen), pale(mForeBlue));
  // Width is in units before scaling, so one device pixel is 1 / m11: at scale 2 that is 0.5. The
  // test for a positive scale avoids dividing by zero.
  pen.width = hairline && m11 > 0 ? 1.0 / m11 : mPenWidth;
  if (mDotted) pen.dash = DashStyle::kDot;
  // Tested after the dotted flag, so a pen with both flags is dashed.
  if (mDashed) pen.dash = DashStyle::kDash;
  switch (mCap) {
    case 1: pen.cap = pen.dashCap = LineCap::kRound; break;
    case 2: pen.cap = LineCap::kSquare; pen.dashCap = LineCap::kFlat; break;
    case 3: pen.cap = pen.dashCap = LineCap::kFlat; break;
    default: break;
  }
  return pen;
}

std::uint32_t MDrawingCanvas::ForeARGB() const { return ARGB(mForeAlpha, mForeRed, mForeGreen, mForeBlue); }

Brush MDrawingCanvas::ForeBrush() const { return Brush{ForeARGB()}; }

// Rectangles -------------------------------------------------------------------------------

void MDrawingCanvas::FillRect(const Rect& r) {
  if (!mGraphics) return;
  const Rect o = Offset(r, mOriginH, mOriginV);
  // mPixelOffset shifts the position but not the size, so the rectangle keeps its extent.
  mPainter->FillRectangle(ForeBrush(), o.left + mPixelOffset, o.top + mPixelOffset, o.right - o.left, o.bottom - o.top);
}

void MDrawingCanvas::FrameRect(const Rect& r) {
  if (!mGraphics) return;
  const Rect o = Offset(r, mOriginH, mOriginV);
  mPainter->StrokeRectangle(MakePen(), o.left + mPixelOffset, o.top + mPixelOffset, o.right - o.left, o.bottom - o.top);
}

void MDrawingCanvas::EraseRect(const Rect& r) {
  // Returning for a page painter leaves what is already on the page in place. On a screen the
  // background is painted fully opaque, whatever the fore opacity.
  if (mPagePainter || !mGraphics) return;
  const Rect o = Offset(r, mOriginH, mOriginV);
  mPainter->FillRectangle(Brush{ARGB(255, mBackRed, mBackGreen, mBackBlue)}, o.left + mPixelOffset,
                          o.top + mPixelOffset, o.right - o.left, o.bottom - o.top);
}

void MDrawingCanvas::HiliteRect(const Rect& r) {
  if (!mGraphics || mPagePainter) return;
  Pen pen;
  pen.argb = 0xB20080FF;
  pen.width = 3;
  // The frame lies 3 units outside the rectangle on every side: a width of 100 becomes 106.
  mPainter->StrokeRectangle(pen, r.left - 3 + mPixelOffset, r.top - 3 + mPixelOffset, r.right - r.left + 6,
                            r.bottom - r.top + 6);
}

// Four quarter arcs joined and closed; a diameter of exactly 20 uses 21-wide corners for
// the last three, as the forms have always been drawn.
void MDrawingCanvas::RoundRectPath(const Rect& r, std::int16_t radius) {
  const Rect o = Offset(r, mOriginH, mOriginV);
  double width = o.right - o.left;
  double height = o.bottom - o.top;
  // The corner diameter is limited by both sides, so opposite corners cannot overlap: radius 30 in
  // a rectangle 100 by 40 gives 40, not 60.
  double d = std::min({2.0 * radius, width, height});
  double last = d;
  if (d == 20) {
    // One unit less here offsets the wider corners. For a width of 100, the right arc starts at 99
    // - 20 = 79 and ends at 79 + 21 = 100, still on the rectangle's edge.
    width -= 1;
    height -= 1;
    last = 21;
  }
  const double x = o.left, y = o.top;
  mPainter->BeginPath();
  mPainter->PathArc(x, y, d, d, 180, 90);
  mPainter->PathArc(x + width - d, y, last, last, 270, 90);
  mPainter->PathArc(x + width - d, y + height - d, last, last, 0, 90);
  mPainter->PathArc(x, y + height - d, last, last, 90, 90);
  mPainter->ClosePath();
}

void MDrawingCanvas::FillRoundRect(const Rect& r, std::int16_t radius) {
  if (!mGraphics) return;
  RoundRectPath(r, radius);
  mPainter->FillPath(ForeBrush());
}

void MDrawingCanvas::FrameRoundRect(const Rect& r, std::int16_t radius) {
  if (!mGraphics) return;
  RoundRectPath(r, radius);
  mPainter->StrokePath(MakePen());
}

// Lines ------------------------------------------------------------------------------------

void MDrawingCanvas::MoveTo(std::int32_t h, std::int32_t v) {
  // The position is kept with the origin already subtracted, so a later SetOrigin does not move
  // it. mPixelOffset is added in LineTo instead, which keeps it from accumulating along a chain of
  // lines.
  mPenH = h - mOriginH;
  mPenV = v - mOriginV;
}

void MDrawingCanvas::LineTo(std::int32_t h, std::int32_t v) {
  if (!mGraphics) return;
  const double o = mPixelOffset;
  mPainter->StrokeLine(MakePen(), mPenH + o, mPenV + o, h - mOriginH + o, v - mOriginV + o);
  mPenH = h - mOriginH;
  mPenV = v - mOriginV;
}

// A filled triangle with its tip at (tipX, tipY) pointing away from (fromX, fromY); the
// base centre comes back in baseX, baseY.
void MDrawingCanvas::DrawArrowHead(double tipX, double tipY, double fromX, double fromY, double& baseX,
                                   double& baseY) {
  // The head grows with the pen but is never under 7: a pen of 1 gives 7, a pen of 5 gives 11.
  const double length = std::max(7.0, 2.2 * mPenWidth);
  const double dx = tipX - fromX, dy = tipY - fromY;
  const double distance = std::hypot(dx, dy);
  // Set before the zero-distance return, so that a line of no length gets its own tip back as the
  // base and no direction is divided by zero.
  baseX = tipX;
  baseY = tipY;
  if (distance == 0) return;
  const double ux = dx / distance, uy = dy / distance;
  // The distance from tip to base follows from the head's size; for 7 it is about 6.8. The two
  // base corners then lie half of length to either side, along the perpendicular (-uy, ux).
  const double back = length / std::tan(0.8);
  baseX = tipX - ux * back;
  baseY = tipY - uy * back;
  mPainter->BeginPath();
  mPainter->PathMoveTo(tipX, tipY);
  mPainter->PathLineTo(baseX - uy * length / 2, baseY + ux * length / 2);
  mPainter->PathLineTo(baseX + uy * length / 2, baseY - ux * length / 2);
  mPainter->ClosePath();
  mPainter->FillPath(ForeBrush());
}

void MDrawingCanvas::DrawLine(std::int32_t fromH, std::int32_t fromV, std::int32_t toH, std::int32_t toV,
                              bool headAtTo, bool headAtFrom) {
  if (!mGraphics) return;
  double x1 = fromH - mOriginH, y1 = fromV - mOriginV, x2 = toH - mOriginH, y2 = toV - mOriginV;
  // The first call overwrites x2 and y2 and the second x1 and y1, so the starting point is kept
  // and both heads take their direction from the full line. The tip is passed by value, which lets
  // the same variables receive the base.
  const double sx1 = x1, sy1 = y1;
  if (headAtTo) DrawArrowHead(x2, y2, sx1, sy1, x2, y2);
  if (headAtFrom) DrawArrowHead(sx1, sy1, toH - mOriginH, toV - mOriginV, x1, y1);
  // The line runs between the bases, so a thick pen does not show beyond a tip. From (0, 0) to
  // (100, 0) with two heads and a pen of 1, it is stroked from about 6.8 to 93.2.
  mPainter->StrokeLine(MakePen(), x1, y1, x2, y2);
}

void MDrawingCanvas::DrawArc(const Rect& r, double start, double finish) {
  if (!mGraphics) return;
  const Rect o = Offset(r, mOriginH, mOriginV);
  // Arc angles given to the painter start at three o'clock, a quarter turn after the caller's
  // twelve o'clock. A start of 0 becomes -90, and a finish of pi / 2 then gives a sweep of 90.
  const double startDegrees = start * 180 / kPi - 90;
  const double sweepDegrees = (finish - start) * 180 / kPi;
  const double cx = (o.left + o.right) / 2 + mPixelOffset;
  const double cy = (o.top + o.bottom) / 2 + mPixelOffset;
  const double radius = (o.right - o.left) / 2;
  mPainter->BeginPath();
  mPainter->PathMoveTo(cx, cy);
  mPainter->PathArc(o.left + mPixelOffset, o.top + mPixelOffset, o.right - o.left, o.bottom - o.top, startDegrees,
                    sweepDegrees);
  mPainter->ClosePath();
  mPainter->FillPath(ForeBrush());
  Pen outline = MakePen();
  // The fill takes the fore colour, but both radii and the rim are opaque black; width and dash
  // still come from the current pen.
  outline.argb = 0xFF000000;
  // With zero at twelve o'clock and y growing downwards, sine gives the horizontal part and minus
  // cosine the vertical: angle 0 ends straight above the centre.
  mPainter->StrokeLine(outline, cx, cy, cx + std::sin(start) * radius, cy - std::cos(start) * radius);
  mPainter->StrokeLine(outline, cx, cy, cx + std::sin(finish) * radius, cy - std::cos(finish) * radius);
  mPainter->BeginPath();
  mPainter->PathArc(o.left + mPixelOffset, o.top + mPixelOffset, o.right - o.left, o.bottom - o.top, startDegrees,
                    sweepDegrees);
  mPainter->StrokePath(outline);
}

// Text -------------------------------------------------------------------------------------

unsigned char MDrawingCanvas::DecimalSeparatorOfText() const {
  return mDecimalSeparator != 0 ? mDecimalSeparator : DecimalSeparator;
}

// The room past its edge a decimal-aligned text may take (the cell's inset).
constexpr double kDecimalSlack = 2;

// Where decimal-aligned text starts so that its separator sits at a fixed distance from
// the right edge: the integer part and the sample tail, measured as one text, end at the
// edge, as a right-aligned text does.
double MDrawingCanvas::DecimalStart(const std::string& text, double right) {
  const int n = int(text.size());
  const int integerPart = IntegerPartLength(text.c_str(), n);
  std::string sample;
  // A sample from the caller wins. Otherwise the ending of the text selects one: "12.50 DB" has a
  // space third from the end and uses ".00 DB", "(12.50)" uses ".00)" and "(12)" uses ")".
  if (!mDecimalAlignSample.empty()) {
    sample = mDecimalAlignSample;
  } else if (n >= 3 && text[std::size_t(n - 3)] == ' ') {
    sample = ".00 DB";
  } else if (n >= 1 && text.back() == ')') {
    const bool separator = n >= 4 && static_cast<unsigned char>(text[std::size_t(n - 4)]) == DecimalSeparatorOfText();
    sample = separator ? ".00)" : ")";
  } else {
    // With no special ending the text's own tail is the sample, at most 127 bytes of it, so a
    // short number ends at the right edge.
    sample = text.substr(std::size_t(integerPart), std::size_t(std::min(n - integerPart, 127)));
  }
  return right - TextAdvance(text.substr(0, std::size_t(integerPart)) + sample);
}

void MDrawingCanvas::DrawText(const char* text, std::int16_t length, const Rect& r, char alignment) {
  if (!mGraphics || length <= 0) return;
  Rect o = Offset(r, mOriginH, mOriginV);
  o.left += 2;
  o.right -= 2;
  EnsureFont();
  std::string line(text, std::size_t(length));
  const std::size_t cr = line.find('\r');
  const bool cut = cr != std::string::npos;
  // Only the part before the first carriage return is drawn; the flag remembers that more
  // followed, for the ellipsis below.
  if (cut) line.resize(cr);
  double x = o.left;
  const bool right = IsRight(alignment);
  if (IsCentre(alignment)) {
    const int w = int(TextWidth(line.data(), std::int32_t(line.size())));
    // Text wider than the cell starts at the left edge, so its beginning stays visible. Otherwise,
    // in a cell from 0 to 100, inset to 2 and 98, a width of 40 starts at 30.
    x = (o.right - o.left < w) ? o.left : (o.left + o.right - w) / 2;
  } else if (right) {
    x = o.right;
  } else if (alignment == 'D') {
    x = DecimalStart(line, o.right);
  }
  // Centres the line height, then moves down by half the leading it contains. A cell 20 high with
  // a line height of 15 and a leading of 2 puts the top at 2 + 1 = 3.
  const std::int32_t top = o.top + (o.bottom - o.top - mLineHeight) / 2 + mLeading / 2;
  const std::uint32_t colour = ForeARGB();
  if (right) {
    mPainter->DrawTextLine(line, o.left - 4, top, x - (o.left - 4), true, colour);
  } else {
    // A decimal-aligned text ends at the edge by the reference measure; the device's own
    // measure may differ by a fraction, which the cell's inset takes rather than an ellipsis.
    const double slack = alignment == 'D' ? kDecimalSlack : 0;
    // A text starting at or past the right edge would give a zero or negative width, so at least 1
    // is passed.
    mPainter->DrawTextLine(line, x, top, std::max(1.0, o.right + slack - x), false, colour);
    if (cut && o.right - o.left > 9) {
      const double after = x + TextWidth(line.data(), std::int32_t(line.size()));
      mPainter->DrawTextLine(kEllipsisAfterCut, after, (o.top + o.bottom - mLineHeight) / 2, 0, false, colour);
    }
  }
  // The sample serves one text only; left in place, it would shift the next decimal-aligned one.
  mDecimalAlignSample.clear();
}

void MDrawingCanvas::DrawString(ConstStr255Param text, const Rect& r, char alignment) {
  if (!Attached()) return;
  int length = text[0];
  // A full Pascal string may have been cut in the middle of a character. If byte 254 starts a
  // three-byte sequence, 254 + 3 - 1 = 256 passes the end, and the length drops to 253.
  if (length == 255) {
    // Never end inside a UTF-8 sequence.
    int start = length;
    while (start > 1 && (text[start] & 0xC0) == 0x80) --start;
    const unsigned char lead = text[start];
    const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (start + need - 1 > length) length = start - 1;
  }
  DrawText(reinterpret_cast<const char*>(text + 1), std::int16_t(length), r, alignment);
}

std::int16_t MDrawingCanvas::StringWidth(ConstStr255Param text) {
  if (!Attached()) return 0;
  return std::int16_t(TextWidth(reinterpret_cast<const char*>(text + 1), text[0]));
}

void MDrawingCanvas::DrawWrappedText(const char* text, std::int16_t length, const Rect& r, char alignment) {
  if (!mGraphics || length <= 0) return;
  const Rect o = Offset(r, mOriginH, mOriginV);
  // The sides are inset by 2, while the bottom is extended by 9, so a last line may run slightly
  // below the rectangle before the text is cut off.
  const double left = o.left + 2, top = o.top + 1, right = o.right - 2, bottom = o.bottom + 9;
  const double available = right - left;
  EnsureFont();
  const std::string_view all(text, std::size_t(length));
  const std::uint32_t colour = ForeARGB();
  double y = top;
  // Lines are broken by the padded measure but placed by the ink advance, so aligned lines meet
  // the edge without the padding showing.
  ForEachWrappedLine(all, available, [this](std::string_view s) { return mGraphics->MeasureText(s); },
                     [&](std::string_view line) {
                       // The first line is drawn whenever it fits the width; an aligned
                       // line's ink ends at the edge.
                       const double width = mGraphics->TextAdvance(line);
                       double x = left;
                       if (IsCentre(alignment)) {
                         x = left + (available - width) / 2;
                       } else if (IsRight(alignment) || alignment == 'D') {
                         x = left + available - width;
                       }
                       mPainter->DrawTextLine(line, x, y, 0, false, colour);
                       y += mLineHeight;
                       // Decides whether another line follows, without counting the leading below
                       // it. With a height of 30, a line height of 15 and a leading of 2, y is 16
                       // after the first line and 29 <= 39 goes on; after the second, 44 stops.
                       return y + mLineHeight - mLeading <= bottom;
                     });
}

void MDrawingCanvas::MeasureWrappedText(const char* text, std::int16_t length, Rect& r, char) {
  AttachReferenceWhenAsked();
  if (!mGraphics && !mCharacterCells) return;
  EnsureFont();
  int lines = 0;
  if (length > 0) {
    // The 4 taken off matches the inset of 2 on each side in DrawWrappedText, so that both break
    // the text at the same width.
    ForEachWrappedLine(std::string_view(text, std::size_t(length)), r.right - r.left - 4,
                       [this](std::string_view s) { return LineWidth(s); },
                       [&lines](std::string_view) {
                         ++lines;
                         return true;
                       });
  }
  // The last line needs no leading below it: three lines of 15 from a top of 10 with a leading of
  // 2 end at 53. In character cells the same three lines end at 13.
  r.bottom = lines * mLineHeight + r.top - (mCharacterCells ? 0 : mLeading);
}

// Pictures ---------------------------------------------------------------------------------

void MDrawingCanvas::DrawImage(std::string_view bytes, const Rect& r, std::int32_t pdfPage) {
  // Tested before the check for a graphics, because DrawMetafile is virtual and a subclass may
  // handle a metafile with none attached.
  if (LooksLikeMetafile(bytes)) {
    DrawMetafile(bytes, r, pdfPage);
    return;
  }
  if (!mGraphics) return;
  const Rect o = Offset(r, mOriginH, mOriginV);
  std::unique_ptr<ImageSurface> image = DecodeImage(bytes);
  if (!image) {
    LogMessage("[ERROR] a picture of %ld bytes cannot be read; nothing is drawn", long(bytes.size()));
    return;
  }
  ImageDrawOptions options;
  options.opacity = mForeAlpha / 255.0;
  mPainter->DrawImage(*image, o.left, o.top, o.right - o.left, o.bottom - o.top, options);
}

void MDrawingCanvas::DrawMetafile(std::string_view bits, const Rect& r, std::int32_t) {
  if (!mGraphics) return;
  const Rect o = Offset(r, mOriginH, mOriginV);
  const double width = o.right - o.left, height = o.bottom - o.top;
  // An empty rectangle has nothing to show, and its zero area would be the divisor below.
  if (width <= 0 || height <= 0) return;
  // A 1000 by 500 rectangle is rendered at the full 4 pixels a unit, 4000 by 2000. At 2048 by 2048
  // the limit gives 2 a unit, so the picture is 4096 by 4096.
  const double perUnit = std::min(kMetafilePixelsPerUnit, std::sqrt(kMostMetafilePixels / (width * height)));
  std::string error;
  std::unique_ptr<ImageSurface> image =
      RenderMetafile(bits, std::max(1, int(std::lround(width * perUnit))), std::max(1, int(std::lround(height * perUnit))),
                     &error);
  if (!image) {
    LogMessage("[ERROR] a metafile of %ld bytes is not drawn: %s", long(bits.size()), error.c_str());
    return;
  }
  ImageDrawOptions options;
  options.opacity = mForeAlpha / 255.0;
  mPainter->DrawImage(*image, o.left, o.top, width, height, options);
}

void MDrawingCanvas::DrawLoadedImage(ImageSurface& image, const Rect& r, float alpha, bool dim, const COLORREF* tint,
                                     float tintAlpha) {
  if (!mGraphics) return;
  const Rect o = Offset(r, mOriginH, mOriginV);
  ImageDrawOptions options;
  // Opacity comes from the argument here, not from the fore colour's alpha as in DrawImage.
  options.opacity = alpha;
  options.dim = dim;
  // Nearest neighbour for an exact doubling keeps icons crisp.
  options.smooth = !(o.right - o.left == 2 * image.Width() && o.bottom - o.top == 2 * image.Height());
  mPainter->DrawImage(image, o.left, o.top, o.right - o.left, o.bottom - o.top, options);
  if (tint) {
    // Drawn again with red, green and blue scaled by the tint's and the tint's opacity.
    const COLORREF c = *tint;
    // The tint's red is its lowest byte, as in every COLORREF. The copy is painted over the first
    // drawing, so the picture itself is left unchanged for its owner.
    std::unique_ptr<ImageSurface> mask =
        ScaledColourCopy(image, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    options.opacity = tintAlpha;
    options.dim = false;
    mPainter->DrawImage(*mask, o.left, o.top, o.right - o.left, o.bottom - o.top, options);
  }
}
