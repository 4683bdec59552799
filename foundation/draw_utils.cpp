/*
 * Works out where one-line texts and icons go and passes the painting to a CDrawContext. Icon
 * sides pass through one scaling rule, which reads the two global scale factors at each call, so a
 * changed factor counts from the next icon on. Icons 1 to 3 of DrawIconScaled bypass that rule.
 */
#include "foundation/draw_utils.h"

#include <cmath>
#include <cstring>

#include "foundation/cell_suffix.h"
#include "foundation/process_state.h"

float gDisplayScale = 1.0f;
float gUserScale = 1.0f;
const ProcessStateReset kResetScales([] { gDisplayScale = gUserScale = 1.0f; });

namespace {

constexpr double kIconScaleThreshold = 1.26;
constexpr int kSystemIconSize = 32;
constexpr int kResourceIconSize = 16;
constexpr int kResourceIconBase = 10000;

// The side enlarged by the interface scale when it is large enough to matter.
int ScaledSide(int side) {
  double scale = InterfaceScale();
  // Below the threshold the side stays as it is: at 1.25 a side of 16 remains 16, while at 1.5 it
  // becomes 24.
  if (scale < kIconScaleThreshold) return side;
  return int(std::lround(side * scale));
}

CDrawContext::Align AlignmentOf(int alignment) {
  switch (alignment) {
    case 'R':
    case 'D':
    // 255 and -1 are the same byte, read as unsigned or as signed.
    case 255:
    case -1:
      return CDrawContext::Align::kRight;
    case 1:
    case 'C':
    case 'c':
      return CDrawContext::Align::kCentre;
    default:
      return CDrawContext::Align::kLeft;
  }
}

Rect CentredOn(int x, int y, int width, int height) {
  Rect r;
  // Halves are cut to whole pixels, so an odd side has its extra pixel at the right or bottom:
  // width 25 at x = 50 runs from 38 to 63.
  r.left = x - width / 2;
  r.top = y - height / 2;
  r.right = r.left + width;
  r.bottom = r.top + height;
  return r;
}

}  // namespace

double InterfaceScale() { return double(gDisplayScale) * double(gUserScale); }

int TextWidth(CDrawContext& context, const char* text, int length) {
  if (!text || length <= 0) return 0;
  return context.MeasureText(std::string_view(text, std::size_t(length)));
}

void DrawTextInRect(CDrawContext& context, const char* text, int length, const Rect& r, int alignment) {
  std::size_t size = text && length > 0 ? std::size_t(length) : 0;
  // The search stays within size, as the text need not end in a nul; a null or empty text is not
  // searched.
  if (const void* cr = size ? std::memchr(text, '\r', size) : nullptr) size = std::size_t(static_cast<const char*>(cr) - text);
  CDrawContext::Align align = AlignmentOf(alignment);
  if (size > 0 || align == CDrawContext::Align::kRight) context.DrawTextLine(std::string_view(text ? text : "", size), r, align);
  // The reset also runs when nothing was drawn, so spacing and suffix do not carry over to the
  // next text.
  context.SetExtraCharSpacing(0);
  ClearPendingCellSuffix();
}

void DrawResourceIcon(CDrawContext& context, int icon, int x, int y) {
  int side = ScaledSide(kResourceIconSize);
  context.DrawIcon(kResourceIconBase + icon, Rect{x, y, x + side, y + side}, false);
}

void DrawIconScaled(CDrawContext& context, int x, int y, int icon, int height, bool darkened) {
  // Height and darkened have no effect on the system icons.
  if (icon >= 1 && icon <= 3) {
    context.DrawSystemIcon(icon, CentredOn(x, y, kSystemIconSize, kSystemIconSize));
    return;
  }
  int width = 0;
  int ownHeight = 0;
  if (!context.IconSize(icon, width, ownHeight)) return;
  if (height != 0) {
    width = height;
    ownHeight = height;
  }
  // Scaling comes before centring, so an enlarged icon grows evenly around (x, y).
  width = ScaledSide(width);
  ownHeight = ScaledSide(ownHeight);
  context.DrawIcon(icon, CentredOn(x, y, width, ownHeight), darkened);
}
