/*
 * Keeps one colour in RGB and HSV form at once and shows it as a two-dimensional field, a strip
 * and a sample. Each input, whether typed, clicked or picked from the palette, changes some
 * components, recomputes the other form, refills the bitmaps that depend on the change and
 * repaints. The field and strip fills are linked crosswise: filling the strip places the field's
 * marker, and filling the field places the strip's marker. Setup reads the caller's colour word
 * and After writes the result back, while the panes only draw and pass on clicks.
 */
#include "ui/framework/colour_picker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/colour_table.h"
#include "foundation/dialog_utils.h"
#include "foundation/failure.h"
#include "foundation/process_state.h"
#include "platform/drawing/graphics.h"
#include "platform/tsv_table.h"
#include "platform/window/device_context.h"
#include "ui/framework/control.h"
#include "ui/framework/data/quick_pick_colours_table.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

using ui_framework_data::kQuickPickColoursTable;

std::int16_t gLastColourDimension = 0;

namespace {

const ProcessStateReset kReset([] { gLastColourDimension = 0; });

// Bitmaps are kept at this unscaled size; the UI scale is applied when they are drawn and when
// clicks are turned into components.
constexpr int kSide = 256, kStripHeight = 20;
// 256 pixels have 255 steps between them, so the run includes both ends. The steps are summed in
// floating point, and the last sum falls just short of 100 and truncates to 99, which for a grey
// gives channels of 252.
constexpr double kPercentStep = 100.0 / 255.0;  // 0.39215686274509803
// The hue ends at 359 because 360 would reach the last sector of UpdateRGB with a fraction of 0
// and give magenta instead of red.
constexpr double kHueStep = 359.0 / 255.0;      // 1.407843137254902

std::int32_t Round(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// Red sits in bits 16 to 23 here, the reverse of Word, which keeps red in the low byte; the two
// must not be swapped. Alpha is fully opaque.
std::uint32_t Argb(const PickerColour& c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(c.red) << 16) | (static_cast<std::uint32_t>(c.green) << 8) | c.blue;
}

// The colour of one bitmap pixel in the HSV dimensions: the fixed component from base.
std::uint32_t HsvPixel(PickerColour c, int hue, int saturation, int value) {
  // The colour came in by value, so these changes do not reach the picker's own colour.
  c.hue = static_cast<std::uint16_t>(hue);
  c.saturation = static_cast<std::uint16_t>(saturation);
  c.value = static_cast<std::uint16_t>(value);
  c.UpdateRGB();
  return Argb(c);
}

}  // namespace

// ---- PickerColour ----

void PickerColour::UpdateRGB() {
  // The strongest channel. The hue's 60 degree sector decides which channel gets it, which gets
  // the weakest, m, and which lies on a ramp between them. Hue 30 at full saturation and value is
  // sector 0 with f 0.5: red 255, blue 0 and green 127.5, stored as 127.
  const double c = value / 100.0 * 255.0;
  // Without saturation the hue has no effect and all channels are equal: value 40 gives 102 for
  // each.
  if (saturation == 0) {
    red = green = blue = static_cast<std::uint16_t>(c);
    return;
  }
  const double m = (1.0 - saturation / 100.0) * 255.0 * (value / 100.0);
  // The ramps start from the whole number that m itself is stored as, so a channel on the ramp
  // meets the weakest one exactly.
  const double mt = std::trunc(m);
  const float f = static_cast<float>(hue % 60) / 60.0f;
  const int sector = static_cast<int>(static_cast<float>(hue) / 60.0f);
  const double rising = (c - mt) * f + mt;
  const double falling = (c - mt) * (1.0 - f) + mt;
  double r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = c, g = rising, b = m; break;
    case 1: r = falling, g = c, b = m; break;
    case 2: r = m, g = c, b = rising; break;
    case 3: r = m, g = falling, b = c; break;
    case 4: r = rising, g = m, b = c; break;
    // Sector 5, hues 300 to 359, and any hue above that.
    default: r = c, g = m, b = falling; break;
  }
  red = static_cast<std::uint16_t>(r);
  green = static_cast<std::uint16_t>(g);
  blue = static_cast<std::uint16_t>(b);
}

// Value comes from the strongest channel, saturation from the spread relative to it, hue from
// which channel leads. Truncation makes the round trip lossy: a grey of 128 gives value 50, and
// value 50 gives 127. Callers therefore convert only away from the form that was just edited.
void PickerColour::UpdateHSV() {
  const int high = std::max({red, green, blue});
  const int low = std::min({red, green, blue});
  // Black would divide by zero in the saturation below.
  if (high == 0) {
    hue = saturation = value = 0;
    return;
  }
  value = static_cast<std::uint16_t>(high / 255.0 * 100.0);
  saturation = static_cast<std::uint16_t>(static_cast<double>(high - low) / high * 100.0);
  // A grey has no spread to divide by, so its hue is set to 0.
  if (high == low) {
    hue = 0;
    return;
  }
  const double span = high - low;
  double h = 0;
  // The offsets 2 and 4 put pure green at 120 and pure blue at 240 degrees. The channels promote
  // to int, so a difference may be negative.
  if (red == high) h = (green - blue) / span;
  else if (green == high) h = (blue - red) / span + 2;
  else h = (red - green) / span + 4;
  int degrees = static_cast<int>(60 * h);
  // Reds that lean towards blue come out negative: 255, 0, 128 gives -30, which becomes 330.
  if (degrees < 0) degrees += 360;
  hue = static_cast<std::uint16_t>(degrees);
}

std::uint32_t PickerColour::Word() const {
  return static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) | (static_cast<std::uint32_t>(blue) << 16);
}

// Ignores the top byte and fills the HSV half too, so both forms agree from the start. 0x123456
// gives red 0x56, green 0x34 and blue 0x12.
PickerColour PickerColour::FromWord(std::uint32_t word) {
  PickerColour c;
  c.red = word & 0xFF;
  c.green = (word >> 8) & 0xFF;
  c.blue = (word >> 16) & 0xFF;
  c.UpdateHSV();
  return c;
}

std::uint32_t QuickPickColour(int index) {
  // An index outside the table yields 0, which is black.
  if (index < 0 || static_cast<std::size_t>(index) >= kQuickPickColoursTable.rows) return 0;
  // The + 1 skips the leading # of the cell. #663300 is read as 0x663300 and leaves as the colour
  // word 0x003366.
  const std::uint32_t rgb = static_cast<std::uint32_t>(std::strtoul(kQuickPickColoursTable.Cell(std::size_t(index), 1) + 1, nullptr, 16));
  return ColourWordOf(rgb);
}

// ---- CColourPicker ----

void CColourPicker::Dispose() {
  // Draw checks these pointers before it uses a bitmap.
  fieldBitmap.reset();
  stripBitmap.reset();
  CForm::Dispose();
}

// Four items become CColourPane objects, numbered in the order of the panes array; every other
// item is left to CForm.
CPane* CColourPicker::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  const int which = item == kPickField ? 0 : item == kColourStrip ? 1 : item == kColourSample ? 2 : item == kQuickPick ? 3 : -1;
  if (which < 0) return CForm::InstallListPane(spec, item);
  auto* pane = new CColourPane;
  const double s = UIScaleFactor();
  std::int32_t w = spec.bounds.Width(), h = spec.bounds.Height();
  // Field and strip take their size from the bitmaps rather than from the form item, so that
  // drawing and click arithmetic agree. The strip's 33 units are 6 for the upper marker, 20 for
  // the bitmap and 7 for the lower marker.
  if (which == 0) w = h = Round(kSide * s);
  if (which == 1) w = Round(kSide * s), h = Round(33 * s);
  pane->InitPane(window, this, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), spec.bounds.left,
                 spec.bounds.top, spec.hSizing, spec.vSizing);
  pane->wantsClicks = which != 2;
  pane->field = which == 0;
  pane->strip = which == 1;
  pane->palette = which == 3;
  // Until this is set the pane neither draws nor handles clicks.
  pane->picker = this;
  panes[which] = pane;
  return pane;
}

std::int16_t CColourPicker::Dimension() {
  // Reads the radio buttons themselves, so they must be set before anything calls SetPixels or
  // handles a click. The first one that is on wins, and with none on the value dimension applies.
  for (std::int16_t n = kRedDimension; n <= kValueDimension; ++n)
    if (auto* radio = dynamic_cast<CControl*>(GetPane(n, -1)); radio && radio->GetValue()) return n;
  return kValueDimension;
}

void CColourPicker::ShowComponents() {
  SetLong(kPickRed, colour.red);
  SetLong(kPickGreen, colour.green);
  SetLong(kPickBlue, colour.blue);
  SetLong(kPickHue, colour.hue);
  SetLong(kPickSaturation, colour.saturation);
  SetLong(kPickValue, colour.value);
}

void CColourPicker::Setup(void* parameter) {
  // Kept until After writes through it, so the caller's variable has to outlive the form. A null
  // pointer starts the picker at black.
  callerColour = static_cast<std::uint32_t*>(parameter);
  colour = PickerColour::FromWord(callerColour ? *callerColour : 0);
  ShowComponents();
  SetTextString(kDegreeLabel, "\xC2\xB0");
  HideItem(kHexLabel);
  HideItem(kHexField);
  // The bitmaps must exist before the ItemHit call at the end, because SetPixels skips a missing
  // one.
  fieldBitmap = std::make_unique<ImageSurface>(kSide, kSide);
  stripBitmap = std::make_unique<ImageSurface>(kSide, kStripHeight);
  const std::int16_t dimension = gLastColourDimension ? gLastColourDimension : kValueDimension;
  for (std::int16_t n = kRedDimension; n <= kValueDimension; ++n)
    if (auto* radio = dynamic_cast<CControl*>(GetPane(n, -1))) radio->SetValue(n == dimension ? 1 : 0);
  // A dimension item changes no component, so this only fills both bitmaps, places both markers
  // and refreshes the panes.
  ItemHit(dimension);
}

void CColourPicker::SetPixels(bool fieldToo, bool stripToo) {
  const std::int16_t dimension = Dimension();
  // Relies on the item numbers: the three HSV dimensions follow the three RGB ones.
  const bool hsv = dimension >= kHueDimension;
  if (stripToo && stripBitmap) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSide * kStripHeight));
    double step = 0;
    for (int x = 0; x < kSide; ++x) {
      std::uint32_t argb = 0;
      PickerColour c = colour;
      // In the hue dimension x = 170 gives 239.3, so hue 239; at full saturation and value that is
      // red 0, green 4, blue 255.
      const int t = static_cast<int>(step);
      switch (dimension) {
        case kHueDimension: argb = HsvPixel(c, t, c.saturation, c.value); step += kHueStep; break;
        case kSaturationDimension: argb = HsvPixel(c, c.hue, t, c.value); step += kPercentStep; break;
        case kValueDimension: argb = HsvPixel(c, c.hue, c.saturation, t); step += kPercentStep; break;
        case kRedDimension: c.red = static_cast<std::uint16_t>(x); argb = Argb(c); break;
        case kGreenDimension: c.green = static_cast<std::uint16_t>(x); argb = Argb(c); break;
        default: c.blue = static_cast<std::uint16_t>(x); argb = Argb(c); break;
      }
      // The strip varies only from left to right, so one colour fills the whole column.
      for (int y = 0; y < kStripHeight; ++y) pixels[static_cast<std::size_t>(y * kSide + x)] = argb;
    }
    stripBitmap->SetPixels(pixels);
    // The field's indicator follows the colour whenever the strip is filled.
    switch (dimension) {
      // These must mirror the layout of the field below: HSV dimensions put high values at the
      // top, hence 255 minus, while RGB dimensions run downwards. Saturation 50 and value 100 give
      // the point 127, 0.
      case kHueDimension: fieldIndicator = {colour.saturation * 255 / 100, 255 - colour.value * 255 / 100}; break;
      case kSaturationDimension: fieldIndicator = {colour.hue * 255 / 359, 255 - colour.value * 255 / 100}; break;
      case kValueDimension: fieldIndicator = {colour.hue * 255 / 359, 255 - colour.saturation * 255 / 100}; break;
      case kRedDimension: fieldIndicator = {colour.green, colour.blue}; break;
      case kGreenDimension: fieldIndicator = {colour.red, colour.blue}; break;
      default: fieldIndicator = {colour.red, colour.green}; break;
    }
  }
  if (fieldToo && fieldBitmap) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSide * kSide));
    double rowStep = 0;
    for (int row = 0; row < kSide; ++row) {
      double colStep = 0;
      const int y = hsv ? kSide - 1 - row : row;  // HSV rows run from the bottom
      for (int x = 0; x < kSide; ++x) {
        // Only the HSV cases use these sums; the RGB cases take the pixel position directly as the
        // component.
        const int cx = static_cast<int>(colStep), cy = static_cast<int>(rowStep);
        PickerColour c = colour;
        std::uint32_t argb = 0;
        switch (dimension) {
          case kHueDimension: argb = HsvPixel(c, c.hue, cx, cy); colStep += kPercentStep; break;
          case kSaturationDimension: argb = HsvPixel(c, cx, c.saturation, cy); colStep += kHueStep; break;
          case kValueDimension: argb = HsvPixel(c, cx, cy, c.value); colStep += kHueStep; break;
          case kRedDimension: c.green = static_cast<std::uint16_t>(x), c.blue = static_cast<std::uint16_t>(row); argb = Argb(c); break;
          case kGreenDimension: c.red = static_cast<std::uint16_t>(x), c.blue = static_cast<std::uint16_t>(row); argb = Argb(c); break;
          default: c.red = static_cast<std::uint16_t>(x), c.green = static_cast<std::uint16_t>(row); argb = Argb(c); break;
        }
        pixels[static_cast<std::size_t>(y * kSide + x)] = argb;
      }
      // Moves on once per row, while the column sum restarts at 0 for each row.
      rowStep += kPercentStep;
    }
    fieldBitmap->SetPixels(pixels);
    // The strip's marker shows the component the whole field holds fixed, so it is placed whenever
    // the field is filled.
    switch (dimension) {
      case kHueDimension: stripIndicator = colour.hue * 255 / 359; break;
      case kSaturationDimension: stripIndicator = colour.saturation * 255 / 100; break;
      case kValueDimension: stripIndicator = colour.value * 255 / 100; break;
      case kRedDimension: stripIndicator = colour.red; break;
      case kGreenDimension: stripIndicator = colour.green; break;
      default: stripIndicator = colour.blue; break;
    }
  }
}

void CColourPicker::RedrawPanes() {
  // Field, strip and sample only: the palette's swatches do not depend on the current colour.
  for (int i = 0; i < 3; ++i)
    if (panes[i]) panes[i]->Refresh();
}

void CColourPicker::ItemHit(std::int16_t item) {
  // The branches below rest on the order of the item numbers: red to blue, then hue to value, then
  // the dimension buttons, which go straight to the refill.
  if (item < kPickRed || item > kValueDimension) return;
  if (item <= kPickBlue) {
    // Clamping comes before the narrowing, or a typed -5 would wrap to 65531 instead of becoming
    // 0.
    const std::uint16_t v = static_cast<std::uint16_t>(std::clamp<std::int32_t>(GetLong(item), 0, 255));
    (item == kPickRed ? colour.red : item == kPickGreen ? colour.green : colour.blue) = v;
    colour.UpdateHSV();
  } else if (item <= kPickValue) {
    const std::int32_t limit = item == kPickHue ? 359 : 100;
    const std::uint16_t v = static_cast<std::uint16_t>(std::clamp<std::int32_t>(GetLong(item), 0, limit));
    (item == kPickHue ? colour.hue : item == kPickSaturation ? colour.saturation : colour.value) = v;
    colour.UpdateRGB();
  }
  SetPixels(true, false);
  SetPixels(false, true);
  RedrawPanes();
}

void CColourPicker::After() {
  if (callerColour) *callerColour = colour.Word();
  gLastColourDimension = Dimension();
  CForm::After();
}

void CColourPicker::ClickField(Point p) {
  const double s = UIScaleFactor();
  // The last scaled pixel position, which stands for the full component: 255 at scale 1, 383 at
  // scale 1.5.
  const std::int32_t k = Round(255 * s);
  // A point beyond an edge counts as the edge, so no component can leave its range.
  const std::int32_t x = std::clamp(p.x, 0, k), y = std::clamp(p.y, 0, k);
  switch (Dimension()) {
    case kHueDimension:
      colour.saturation = static_cast<std::uint16_t>(100.0 / k * x);
      // Value rises upwards as in the bitmap: at scale 1, y = 64 gives 100 - 25 = 75.
      colour.value = static_cast<std::uint16_t>(100 - Round(100.0 / k * y));
      colour.UpdateRGB();
      break;
    case kSaturationDimension:
      colour.hue = static_cast<std::uint16_t>(359.0 / k * x);
      colour.value = static_cast<std::uint16_t>(100 - Round(100.0 / k * y));
      colour.UpdateRGB();
      break;
    case kValueDimension:
      colour.hue = static_cast<std::uint16_t>(359.0 / k * x);
      colour.saturation = static_cast<std::uint16_t>(100 - Round(100.0 / k * y));
      colour.UpdateRGB();
      break;
    case kRedDimension:
      // No reversal for the RGB dimensions, whose rows run downwards in the bitmap too.
      colour.green = static_cast<std::uint16_t>(255.0 / k * x), colour.blue = static_cast<std::uint16_t>(255.0 / k * y);
      colour.UpdateHSV();
      break;
    case kGreenDimension:
      colour.red = static_cast<std::uint16_t>(255.0 / k * x), colour.blue = static_cast<std::uint16_t>(255.0 / k * y);
      colour.UpdateHSV();
      break;
    default:
      colour.red = static_cast<std::uint16_t>(255.0 / k * x), colour.green = static_cast<std::uint16_t>(255.0 / k * y);
      colour.UpdateHSV();
      break;
  }
  ShowComponents();
  // The field's fixed component has not changed, so its bitmap still holds; the strip depends on
  // the two that did, and filling it also moves the field's marker.
  SetPixels(false, true);
  RedrawPanes();
}

void CColourPicker::ClickStrip(std::int32_t xIn) {
  const double s = UIScaleFactor();
  const std::int32_t k = Round(255 * s);
  const std::int32_t x = std::clamp(xIn, 0, k);
  switch (Dimension()) {
    // HSV positions are rounded and RGB ones truncated. At scale 1, x = 170 gives hue 239.
    case kHueDimension: colour.hue = static_cast<std::uint16_t>(Round(359.0 / k * x)); colour.UpdateRGB(); break;
    case kSaturationDimension: colour.saturation = static_cast<std::uint16_t>(Round(100.0 / k * x)); colour.UpdateRGB(); break;
    case kValueDimension: colour.value = static_cast<std::uint16_t>(Round(100.0 / k * x)); colour.UpdateRGB(); break;
    case kRedDimension: colour.red = static_cast<std::uint16_t>(255.0 / k * x); colour.UpdateHSV(); break;
    case kGreenDimension: colour.green = static_cast<std::uint16_t>(255.0 / k * x); colour.UpdateHSV(); break;
    default: colour.blue = static_cast<std::uint16_t>(255.0 / k * x); colour.UpdateHSV(); break;
  }
  ShowComponents();
  // The reverse of a field click: the strip's own colours stay as they are, and filling the field
  // moves the strip's marker.
  SetPixels(true, false);
  RedrawPanes();
}

bool CColourPicker::ClickPalette(Point p, const Rect& paletteFrame) {
  // At least 1, so that a frame smaller than the grid cannot cause a division by zero.
  const std::int32_t cellW = std::max(1, paletteFrame.Width() / 11), cellH = std::max(1, paletteFrame.Height() / 8);
  // The point must be in the same coordinates as the frame, not relative to the pane. In a 110 by
  // 80 frame at the origin, the point 25, 12 is column 2 of row 1, index 13.
  const std::int32_t index = (p.y - paletteFrame.top) / cellH * 11 + (p.x - paletteFrame.left) / cellW;
  // Pixels left over by the integer division can fall below the last row: with a height of 87, y =
  // 80 would be row 8.
  if (index < 0 || index > 87) return false;
  colour = PickerColour::FromWord(QuickPickColour(index));
  ShowComponents();
  SetPixels(true, false);
  SetPixels(false, true);
  RedrawPanes();
  return true;
}

// ---- CColourPane ----

void CColourPane::Draw(const Rect&) {
  if (!picker) return;
  CWindowDC* dc = Dc();
  if (!dc) return;
  const double s = UIScaleFactor();
  // Enlarges a bitmap into a temporary surface and copies that to the window; the inner block ends
  // the Graphics before the surface is read.
  const auto drawBitmap = [&](ImageSurface& bitmap, std::int32_t top, std::int32_t w, std::int32_t h) {
    ImageSurface scaled(w, h);
    {
      Graphics g(scaled);
      g.DrawImage(bitmap, 0, 0, w, h);
    }
    dc->DrawImage(scaled, {frame.left, frame.top + top});
  };
  if (palette) {
    const std::int32_t cellW = frame.Width() / 11, cellH = frame.Height() / 8;
    // Must follow the same 11 by 8 order as ClickPalette, or a click would pick a different swatch
    // from the one shown.
    for (int i = 0; i < 88; ++i) {
      const std::int32_t col = i % 11, row = i / 11;
      dc->FillRect({frame.left + col * cellW, frame.top + row * cellH, frame.left + (col + 1) * cellW, frame.top + (row + 1) * cellH},
                   QuickPickColour(i));
    }
  } else if (field && picker->fieldBitmap) {
    const std::int32_t side = Round(kSide * s);
    drawBitmap(*picker->fieldBitmap, 0, side, side);
    const Point c{frame.left + Round(picker->fieldIndicator.x * s), frame.top + Round(picker->fieldIndicator.y * s)};
    const std::int32_t half = Round(3 * s);
    // A dark ring with a white one just inside it keeps the marker visible on both light and dark
    // colours.
    SetForeColour(0, 1.0f);
    FrameRoundRect({c.x - half, c.y - half, c.x + half, c.y + half}, static_cast<std::int16_t>(2 * half));
    SetForeColour(0xFFFFFF, 1.0f);
    FrameRoundRect({c.x - half + 1, c.y - half + 1, c.x + half - 1, c.y + half - 1}, 4);
    UseDefaultColour();
  } else if (strip && picker->stripBitmap) {
    // The bands above and below the bitmap are cleared first, because the marker's former position
    // would otherwise stay visible.
    EraseRect({frame.left, frame.top, frame.right, frame.top + Round(6 * s)});
    EraseRect({frame.left, frame.top + Round(26 * s), frame.right, frame.bottom});
    drawBitmap(*picker->stripBitmap, Round(6 * s), Round(kSide * s), Round(kStripHeight * s));
    const std::int32_t x = frame.left + Round(picker->stripIndicator * s);
    SetForeColour(0, 1.0f);
    FillRect({x - Round(2 * s), frame.top, x + Round(2 * s), frame.top + Round(6 * s)});
    FillRect({x - Round(2 * s), frame.top + Round(26 * s), x + Round(2 * s), frame.top + Round(33 * s)});
    UseDefaultColour();
  } else {
    // The sample ends up here, and so does a field or strip whose bitmap is missing.
    dc->FillRect(frame, picker->colour.Word());
  }
}

bool CColourPane::DoClick(Point point, const CMachineEvent&) {
  if (!picker) return false;
  // Field and strip expect a point relative to the pane, while the palette gets the original point
  // along with its frame.
  const Point p{point.x - frame.left, point.y - frame.top};
  if (palette) {
    // ClickPalette runs first, so a double click has already set the colour when the default
    // button accepts the form, and a miss accepts nothing.
    if (picker->ClickPalette(point, frame) && gClickCount == 2) picker->HitDefaultButton();
  } else if (field) {
    picker->ClickField(p);
  } else if (strip) {
    picker->ClickStrip(p.x);
  }
  return true;
}

// ---- ChooseColour's runner ----

namespace {

ColourPickerResult RunColourPicker(std::uint32_t& colour) {
  // Tested before the form is created, so that a full modal stack is reported as such and not as a
  // cancel.
  if (ModalDepth() >= kMaxModalLevels) return ColourPickerResult::kNoRoom;
  // The address travels as the form's parameter: Setup reads the starting colour from it and After
  // writes the chosen one.
  return RunModalForm(new CColourPicker, kColourPickerForm, &colour, nullptr) ? ColourPickerResult::kAccepted
                                                                              : ColourPickerResult::kCancelled;
}

}  // namespace

void InstallColourPicker() { SetColourPickerRunner(RunColourPicker); }
