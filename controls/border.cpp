/*
 * Paints borders, bevels and separator lines for panes, and fills and titles for the richest
 * variant. Setup stores geometry and style first, through InitBorder or, for panes built from a
 * form item, through InitFromItem and the shared InitFromSpec; Draw later reads only those stored
 * values, plus the window's active state in CXBorder. Some strokes go through the window's pen and
 * foreground colour, others are one-pixel FillRect calls straight on the device context. The pen
 * and colour are shared with whatever draws next, so a Draw that changes them puts them back
 * before it ends.
 */
#include "controls/border.h"

#include <algorithm>
#include <cmath>

#include "platform/window/device_context.h"
#include "platform/window/region.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/gdi_drawing.h"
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

// Both form-item borders start here, so size, position, sizing modes and visibility come from the
// spec in the same way. Width and height are narrowed to 16 bits.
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

// The extra inset counts on the right and bottom only. With style 2, extraInset 1 and a frame of
// 0,0,100,50 the result is 2,2,97,47.
void CBorder::GetFrame(Rect& r) const {
  r = {frame.left + style, frame.top + style, frame.right - style - extraInset, frame.bottom - style - extraInset};
}

// Takes the interior out of the region, so that only the border's own ring is left to erase.
// GetFrame answers in frame coordinates, hence the shift by the origin before subtracting.
void CBorder::AdjustEraseRegion(CRegion& region) {
  Rect inner;
  GetFrame(inner);
  region.Subtract(inner.Offset(-originH, -originV));
}

void CBorder::Draw(const Rect&) {
  CWindow* window = TopWindow();
  if (style == 0 || !window) return;
  Rect r = frame;
  // Style 2 uses a one-pixel pen: button-face lines along the top and bottom edges, then the grey
  // frame inside a rectangle pulled in on three sides. Other styles use the style number itself as
  // pen width.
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
  // The pen belongs to the window, not to this pane, so a thick width left here would carry over
  // into later drawing. penDirty goes with each change of width.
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
  // Below four pixels there is no room for a bevel, so the pane becomes an etched line. Width is
  // tested first: a 3 by 3 pane gets the vertical one.
  if (r.Width() < 4) return Etched(*dc, r, true);
  if (r.Height() < 4) return Etched(*dc, r, false);
  const ColourRef background = gWindowSystem->GetSysColor(COLOR_BTNFACE);
  dc->FillRect({r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, background);
  FrameRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
  dc->FillRect({r.left, r.top, r.right, r.top + 1}, kBevelGrey);
  dc->FillRect({r.left, r.top, r.left + 1, r.bottom}, kBevelGrey);
  // Must follow FrameRect, because these two fills paint over its right and bottom sides in the
  // face colour.
  dc->FillRect({r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, background);
  dc->FillRect({r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, background);
  UseDefaultColour();
}

void CXBorder::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec) {
  tint = 0;
  frameWidth = 1;
  InitFromSpec(*this, parent, form, spec);
  kind = spec.kind;
  lineStyle = spec.framePat == 'a' || spec.framePat == 'X' ? 4 : spec.framePat;
  // The tint is picked from the raw fill pattern, while fillStyle keeps that pattern as a nonzero
  // value. Pattern 'b' gives tint 1 and fillStyle 98, which lets Draw enter its fill branch and
  // use the first tint.
  tint = spec.fillPat == 'b' ? 1 : spec.fillPat == 'c' ? 2 : spec.fillPat == '_' ? 3 : 0;
  fillStyle = spec.fillPat == 24 ? 20 : spec.fillPat;
  // Kind -1 is internal to this class and marks a double line; Draw tests for it separately from
  // kind 10.
  if (kind == 10 && (spec.flags & kItemDouble)) kind = -1;
  // A line item without styles still draws its line; a box without them only its frame.
  if (lineStyle == 0 && fillStyle == 0) lineStyle = kind == 9 ? 4 : 1;
  title = spec.title;
}

std::int32_t CXBorder::S(double length) const {
  return static_cast<std::int32_t>(std::ceil(length * std::max(UIScaleFactor(), 1.0) - 1e-9));
}

void CXBorder::GetInterior(Rect& r) const {
  r = {frame.left + frameWidth, frame.top + frameWidth, frame.right - frameWidth, frame.bottom - frameWidth};
}

bool CXBorder::DoClick(Point, const CMachineEvent&) {
  if (!clickable) return false;
  // The cast through 16 unsigned bits keeps a negative item number from sign-extending into the
  // upper half of the command.
  DoCommand(static_cast<std::int32_t>(kItemHitBit | static_cast<std::uint16_t>(clickItem)));
  return true;
}

void CXBorder::Activate() {
  // Read before the base call, which may change it. Draw chooses colours by activeLook, so a
  // repaint is needed only when it flips.
  const bool changed = !activeLook;
  CPane::Activate();
  if (changed) InvalidateRect(frame);
}

void CXBorder::Deactivate() {
  const bool changed = activeLook;
  CPane::Deactivate();
  if (changed) InvalidateRect(frame);
}

std::int32_t CXBorder::TitleWidth() const {
  CWindowDC* dc = Dc();
  if (!dc || title.empty()) return 0;
  dc->SelectFont(SmallStandardFont());
  return dc->GetTextExtent(title).x;
}

// Returns the horizontal span to leave open in the top line, or {0, 0} for none. A title takes
// precedence; otherwise the first visible sibling straddling the line decides. With this pane at
// 20,100, r at 0,0 and a sibling at 30,94 sized 60 by 13, the edge is 100, the sibling spans 10 to
// 70, and the gap is {6, 70}.
std::pair<std::int32_t, std::int32_t> CXBorder::TopGap(const Rect& r) const {
  if (!title.empty()) return {r.left + 6, r.left + 6 + TitleWidth() + S(6)};
  if (!enclosure || !enclosure->subviews) return {0, 0};
  const std::int32_t edge = vEncl + r.top;
  for (std::int32_t i = 1; i <= enclosure->subviews->Count(); ++i) {
    auto* sibling = dynamic_cast<CPane*>(static_cast<CView*>(enclosure->subviews->ItemAt(i)));
    if (!sibling || sibling == this || !sibling->shown) continue;
    const std::int32_t left = sibling->hEncl - hEncl, right = left + sibling->width;
    if (sibling->vEncl < edge && sibling->vEncl + sibling->height > edge && right > r.left && left < r.right &&
        left >= r.left)
      return {left - 4, right};
  }
  return {0, 0};
}

void CXBorder::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc || (lineStyle == 0 && fillStyle == 0)) return;
  const bool activeWindow = activeLook;
  const ColourRef background = activeWindow ? gWindowColour : gWindowSystem->GetSysColor(COLOR_BTNFACE);
  constexpr ColourRef kGrey = 0xC0C0C0, kDimmed = 0x7F7F7F;
  Rect r = frame;
  // Lowers the box so that its top line runs behind the title text. Tinted boxes keep their full
  // height, since their title is centred inside.
  if (!title.empty() && tint == 0) r.top += S(5);
  const Rect inner{r.left + frameWidth, r.top + frameWidth, r.right - frameWidth, r.bottom - frameWidth};

  if (fillStyle != 0 && kind != 10 && !inner.IsEmpty()) {
    if (fillStyle == 20) {
      if (smooth) {
        SetForeColour(gWindowColour, 1.0f);
        FillRoundRect(inner, static_cast<std::int16_t>(inner.Height() / 2));
      } else {
        dc->FillRect(inner, background);
      }
    } else if (tintColour) {
      const ColourRef c = *tintColour;
      // Moves each channel to a third of its distance from 255, so 0 becomes 170 and 255 stays.
      // The pale result forms a five-pixel rim around the full colour.
      auto light = [](ColourRef v, int shift) { return ColourRef(255 - (255 - ((v >> shift) & 0xFF)) / 3) << shift; };
      dc->FillRect(inner, light(c, 0) | light(c, 8) | light(c, 16));
      const Rect core{inner.left + 5, inner.top + 5, inner.right - 5, inner.bottom - 5};
      if (!core.IsEmpty()) dc->FillRect(core, c);
    } else if (tint >= 1 && tint <= 3) {
      static constexpr ColourRef kTints[] = {0x8080FF, 0xFF8080, 0xE8E8E8};  // 0xBBGGRR
      dc->FillRect(inner, kTints[tint - 1]);
    }
  }

  const ColourRef line = lineStyle == 20 ? gWindowColour : activeWindow ? kGrey : kDimmed;
  const bool wide = r.Width() >= r.Height();
  if (lineStyle != 0) {
    if (kind == 10) {
      if (lineStyle == 4) {
        // Rounds differently from the other line styles: at height 6 this row is r.top + 2, theirs
        // r.top + 3.
        if (wide) dc->FillRect({r.left, r.top + (r.Height() - 1) / 2, r.right, r.top + (r.Height() - 1) / 2 + 1}, kGrey);
        else dc->FillRect({r.left + r.Width() / 2, r.top, r.left + r.Width() / 2 + 1, r.bottom}, kGrey);
      } else if (wide) {
        dc->FillRect({r.left, r.top + r.Height() / 2, r.right, r.top + r.Height() / 2 + 1}, line);
      } else {
        dc->FillRect({r.left, r.top, r.left + 1, r.bottom}, line);
      }
    } else if (kind == -1) {
      if (wide) {
        // The two strokes sit on either side of row y, which is left untouched.
        const std::int32_t y = r.top + r.Height() / 2;
        dc->FillRect({r.left, y - 1, r.right, y}, line);
        dc->FillRect({r.left, y + 1, r.right, y + 2}, line);
      } else {
        const std::int32_t x = r.left + r.Width() / 2;
        dc->FillRect({x - 1, r.top, x, r.bottom}, line);
        dc->FillRect({x + 1, r.top, x + 2, r.bottom}, line);
      }
    } else if (!r.IsEmpty()) {
      const Rect box{r.left, r.top, r.right - 1, r.bottom - 1};
      switch (lineStyle) {
        case 101:
          SetForeColour(kGrey, 1.0f);
          if (smooth) FrameRoundRect({r.left + 1, r.top + 2, r.right - 1, r.bottom}, static_cast<std::int16_t>(r.Height() / 2));
          else FrameRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
          break;
        case 88:
          dc->FillRect({r.left, r.top, r.right, r.top + 1}, kGrey);
          dc->FillRect({r.left, r.top, r.left + 1, r.bottom}, kGrey);
          dc->FillRect({r.right - 2, r.top + 1, r.right - 1, r.bottom - 1}, activeWindow ? gWindowColour : kGrey);
          dc->FillRect({r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1}, activeWindow ? gWindowColour : kGrey);
          break;
        case 4:
        default: {
          if (lineStyle != 4) {
            SetForeColour(line, 1.0f);
            FrameRoundRect(box, 8);
            break;
          }
          // The outline, left open where a title or a straddling sibling sits.
          const auto [gapLeft, gapRight] = TopGap(r);
          const ColourRef c = activeWindow ? kGrey : kDimmed;
          if (gapRight > gapLeft) {
            // The clamps keep both pieces inside the box when the gap reaches past a corner; such
            // a piece simply becomes empty.
            dc->FillRect({box.left, box.top, std::max(box.left, gapLeft), box.top + 1}, c);
            dc->FillRect({std::min(gapRight, box.right), box.top, box.right, box.top + 1}, c);
          } else {
            dc->FillRect({box.left, box.top, box.right, box.top + 1}, c);
          }
          dc->FillRect({box.left, box.top, box.left + 1, box.bottom}, c);
          dc->FillRect({box.right - 1, box.top, box.right, box.bottom}, c);
          dc->FillRect({box.left, box.bottom - 1, box.right, box.bottom}, c);
          break;
        }
      }
    }
  }
  UseDefaultColour();

  if (!title.empty()) {
    dc->SelectFont(SmallStandardFont());
    dc->SetTextColor(activeWindow ? 0 : kDimmed);
    const Point extent = dc->GetTextExtent(title);
    if (tint != 0) {
      dc->TextOut({frame.left + (frame.Width() - extent.x) / 2, frame.top + S(15) - extent.y}, title);
    } else {
      // Matches the gap from TopGap. At scale 1, with the frame's left at 10 and a text width of
      // 40, the gap runs from 16 to 62 and the text from 19 to 59, three pixels clear at each end.
      const Rect box{frame.left + S(6), frame.top, frame.left + S(6) + extent.x + S(6), frame.top + S(12)};
      dc->TextOut({box.left + S(3), box.bottom - extent.y}, title);
    }
  }
}
