#include "formdesign/cm_ruler.h"

#include <cmath>
#include <string>

#include "foundation/measure_utils.h"
#include "platform/window/device_context.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"

namespace {

constexpr ColourRef kTickGrey = 0x7F7F7F;
constexpr std::int32_t kThickness = 16;
constexpr std::int32_t kLongTick = 10, kShortTick = 3;

}  // namespace

std::vector<RulerTick> RulerTicks(bool inches, double zoom, std::int32_t origin, std::int32_t length) {
  const double unit = (inches ? kPointsPerInch : kPointsPerCentimetre) * (zoom > 0 ? zoom : 1.0);
  const int divisions = inches ? 8 : 10;
  std::vector<RulerTick> ticks;
  if (unit <= 0) return ticks;
  const auto units = std::int32_t((length - origin) / unit) + 1;
  for (std::int32_t i = 0; i <= units; ++i) {
    for (int h = 0; h < divisions; h += 2) {
      const auto position = std::int32_t(std::ceil((h + i * divisions) * unit / divisions)) + origin;
      if (position > length) break;
      if (position >= 0) ticks.push_back({position, h == 0, i});
    }
  }
  return ticks;
}

void CCMRuler::InitRuler(CView* enclosure, CBureaucrat* newSupervisor, const Rect& bounds, bool isHorizontal,
                         std::uint8_t hSize, std::uint8_t vSize) {
  InitPanorama(enclosure, newSupervisor, std::int16_t(bounds.Width()), std::int16_t(bounds.Height()), bounds.left,
               bounds.top, hSize, vSize);
  horizontal = isHorizontal;
  drawsOwnBackground = true;
}

void CCMRuler::ShowHairline(std::int32_t position) {
  if (position == hairline) return;
  hairline = position;
  Refresh();
}

void CCMRuler::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  dc->FillRect(frame, gWindowSystem ? gWindowSystem->GetSysColor(15) : 0xF0F0F0);  // COLOR_BTNFACE
  const std::int32_t length = horizontal ? frame.Width() : frame.Height();
  const Point start{frame.left, frame.top};
  dc->SelectFont(FontSpec{"Arial", 6.0, 0});
  dc->SetTextColor(kTickGrey);
  for (const RulerTick& tick : RulerTicks(inches, zoom ? *zoom : 1.0, origin, length)) {
    const std::int32_t size = tick.whole ? kLongTick : kShortTick;
    if (horizontal) {
      const std::int32_t x = start.x + tick.position;
      dc->FillRect({x, start.y + kThickness - size, x + 1, start.y + kThickness}, kTickGrey);
      if (tick.whole) dc->TextOut({x + 2, start.y}, std::to_string(tick.number));
    } else {
      const std::int32_t y = start.y + tick.position;
      dc->FillRect({start.x + kThickness - size, y, start.x + kThickness, y + 1}, kTickGrey);
      if (tick.whole) dc->TextOut({start.x + 1, y + 1}, std::to_string(tick.number));
    }
  }
  dc->FillRect(horizontal ? Rect{frame.left, frame.bottom - 1, frame.right, frame.bottom}
                          : Rect{frame.right - 1, frame.top, frame.right, frame.bottom},
               kTickGrey);
  if (hairline >= 0) {
    if (horizontal) dc->FillRect({start.x + hairline, frame.top, start.x + hairline + 1, frame.bottom}, 0x404040);
    else dc->FillRect({frame.left, start.y + hairline, frame.right, start.y + hairline + 1}, 0x404040);
  }
}
