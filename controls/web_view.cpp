#include "controls/web_view.h"

#include "platform/window/device_context.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/gdi_drawing.h"

void CWebView::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec) {
  InitPane(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
           spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  shown = (spec.flags & kItemVisible) != 0;
  opaque = true;
  if (!spec.text.empty() && spec.text[0] == '<') html = spec.text;
  else address = spec.text;
}

void CWebView::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  dc->FillRect(frame, gWindowColour);
  SetForeColour(gFrameGrey, 1.0f);
  FrameRect(frame);
  UseDefaultColour();
  dc->SelectFont(SmallStandardFont());
  dc->SetTextColor(0);
  dc->TextOut({frame.left + 4, frame.top + 4}, address);
}
