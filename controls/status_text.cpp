/*
 * Draws a rounded progress bar behind a static text while the percentage isn't zero. Setting the
 * percentage stores it and marks the frame for redrawing; drawing lays down the bar first and the
 * inherited text on top.
 */
#include "controls/status_text.h"

#include <algorithm>

#include "foundation/drawing_canvas.h"

namespace {

constexpr COLORREF kProgressOutline = RGBColour(0xC0, 0xC0, 0xC0);
constexpr COLORREF kProgressFill = RGBColour(0xD1, 0xD7, 0xE2);
constexpr std::int16_t kProgressCorner = 3;

}  // namespace

void CStatusText::SetProgress(float percent) {
  const float clamped = std::clamp(percent, 0.0f, 100.0f);
  // Compared after clamping, so 150 when already at 100 redraws nothing.
  if (clamped == mPercent) return;
  mPercent = clamped;
  InvalidateRect(frame);
}

void CStatusText::Draw(const Rect& r) {
  if (mPercent != 0) {
    EraseRect(frame);
    const Rect outline{frame.left, frame.top, frame.right - 1, frame.bottom - 1};
    const std::int32_t done = static_cast<std::int32_t>(mPercent / 100.0f * static_cast<float>(frame.Width()));
    SetForeColour(kProgressOutline, 1.0f);
    FrameRoundRect(outline, kProgressCorner);
    SetForeColour(kProgressFill, 1.0f);
    // In a frame 200 wide at 100 percent, done is 200 but the outline is 199 wide, so the fill
    // stops there.
    FillRoundRect({outline.left, outline.top, std::min(outline.right, outline.left + done), outline.bottom}, kProgressCorner);
    SetForeColour(kProgressOutline, 1.0f);
    FrameRoundRect(outline, kProgressCorner);
    SetForeColour(0, 1.0f);
  }
  CXStaticText::Draw(r);
}
