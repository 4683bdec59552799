#include "controls/icon_pane.h"

#include <cstdlib>

#include "platform/window/device_context.h"
#include "platform/window/resources.h"
#include "platform/drawing/graphics.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/gdi_drawing.h"

void CXIconPane::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item,
                              std::int32_t iconNumber) {
  InitPane(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
           spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  shown = (spec.flags & kItemVisible) != 0;
  active = activeLook = (spec.flags & kItemEnabled) != 0;
  wantsClicks = true;
  icon = iconNumber;
  command = kItemHitBit | static_cast<std::uint16_t>(item);
  focusLevel = 3;
}

void CXIconPane::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  if (framed) {
    SetForeColour(gFrameGrey, 1.0f);
    FrameRect(frame);
    UseDefaultColour();
  }
  if (std::unique_ptr<ImageSurface> image = LoadIconImage(std::abs(icon))) {
    const std::int32_t x = (frame.Width() - image->Width()) / 2;
    const std::int32_t y = centred || label.empty() ? (frame.Height() - image->Height()) / 2 : 2;
    dc->DrawImage(*image, {frame.left + x, frame.top + y});
  }
  if (!label.empty()) {
    dc->SelectFont(SmallStandardFont());
    dc->SetTextColor(0);
    const Point extent = dc->GetTextExtent(label);
    dc->TextOut({frame.left + (frame.Width() - extent.x) / 2, frame.bottom - extent.y - 1}, label);
  }
}

bool CXIconPane::DoClick(Point, const CMachineEvent&) {
  if (!IsActive() || !supervisor) return false;
  supervisor->DoCommand(static_cast<std::int32_t>(command));
  return true;
}
