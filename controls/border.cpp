#include "controls/border.h"

#include "platform/window/device_context.h"
#include "platform/window/region.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/window.h"

namespace {

constexpr ColourRef kBorderGrey = 0xC0C0C0;  // RGB(192,192,192)
constexpr ColourRef kBevelGrey = 0x7F7F7F;   // RGB(127,127,127)

// An etched line: shadow, then highlight one pixel further.
void Etched(CWindowDC& dc, const Rect& r, bool vertical) {
  const ColourRef shadow = gWindowSystem->GetSysColor(COLOR_BTNSHADOW), light = 0xFFFFFF;
  if (vertical) {
    const std::int32_t x = (r.left + r.right) / 2;
    dc.FillRect({x, r.top, x + 1, r.bottom}, shadow);
    dc.FillRect({x + 1, r.top, x + 2, r.bottom}, light);
  } else {
    const std::int32_t y = r.top + r.Height() / 2;
    dc.FillRect({r.left, y, r.right, y + 1}, shadow);
    dc.FillRect({r.left, y + 1, r.right, y + 2}, light);
  }
}

void InitFromSpec(CPane& pane, CView* parent, CForm& form, const FormItemSpec& spec) {
  pane.InitPane(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
                spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  pane.shown = (spec.flags & kItemVisible) != 0;
}

}  // namespace

void CBorder::InitBorder(CView* parent, CBureaucrat* owner, const Rect& place, std::uint8_t hSize, std::uint8_t vSize,
                         std::int16_t borderStyle) {
  style = borderStyle;
  InitPane(parent, owner, static_cast<std::int16_t>(place.Width()), static_cast<std::int16_t>(place.Height()), place.left,
           place.top, hSize, vSize);
  drawsOwnBackground = true;
}

void CBorder::GetFrame(Rect& r) const {
  r = {frame.left + style, frame.top + style, frame.right - style - extraInset, frame.bottom - style - extraInset};
}

void CBorder::AdjustEraseRegion(CRegion& region) {
  Rect inner;
  GetFrame(inner);
  region.Subtract(inner.Offset(-originH, -originV));
}

void CBorder::Draw(const Rect&) {
  CWindow* window = TopWindow();
  if (style == 0 || !window) return;
  Rect r = frame;
  if (style == 2) {
    window->drawing.penWidth = 1;
    window->drawing.penDirty = true;
    SetForeColour(gWindowSystem->GetSysColor(COLOR_BTNFACE), 1.0f);
    MoveTo(r.left + 2, r.top);
    LineTo(r.right - 1, r.top);
    MoveTo(r.left + 2, r.bottom - 1);
    LineTo(r.right - 1, r.bottom - 1);
    r = {r.left + 1, r.top + 1, r.right, r.bottom - 1};
  } else {
    window->drawing.penWidth = style;
    window->drawing.penDirty = true;
  }
  SetForeColour(kBorderGrey, 1.0f);
  FrameRect(r);
  UseDefaultColour();
  window->drawing.penWidth = 1;
  window->drawing.penDirty = true;
}

void CBevelBorder::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec) {
  InitFromSpec(*this, parent, form, spec);
}

void CBevelBorder::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  const Rect r = frame;
  if (r.Width() < 4) return Etched(*dc, r, true);
  if (r.Height() < 4) return Etched(*dc, r, false);
  const ColourRef background = gWindowSystem->GetSysColor(COLOR_BTNFACE);
  dc->FillRect({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, background);
  FrameRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
  dc->FillRect({r.left, r.top, r.right, r.top + 1}, kBevelGrey);
  dc->FillRect({r.left, r.top, r.left + 1, r.bottom}, kBevelGrey);
  dc->FillRect({r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, background);
  dc->FillRect({r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, background);
  UseDefaultColour();
}

void CXBorder::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec) {
  InitFromSpec(*this, parent, form, spec);
  line = spec.kind == 10;
  title = spec.title;
}

void CXBorder::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  if (line) {
    if (frame.Width() >= frame.Height()) dc->FillRect({frame.left, frame.top, frame.right, frame.top + 1}, gFrameGrey);
    else dc->FillRect({frame.left, frame.top, frame.left + 1, frame.bottom}, gFrameGrey);
    return;
  }
  SetForeColour(gFrameGrey, 1.0f);
  FrameRect(frame);
  UseDefaultColour();
  if (!title.empty()) {
    dc->SetTextColor(0);
    dc->TextOut({frame.left + 8, frame.top + 1}, title);
  }
}
