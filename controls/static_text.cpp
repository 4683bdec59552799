#include "controls/static_text.h"

#include "foundation/draw_utils.h"
#include "platform/window/device_context.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/gdi_drawing.h"

namespace {

constexpr ColourRef kLinkColour = 0xCC0000;  // blue

void DrawStatic(CXStaticText& pane, const std::string& text, ColourRef colour) {
  CWindowDC* dc = pane.TopWindow() ? pane.TopWindow()->GetDC() : nullptr;
  if (!dc || pane.sizeTag) return;
  dc->SelectFont(pane.fontSize < 12 ? SmallStandardFont() : StandardFont());
  dc->SetTextColor(pane.IsActive() ? colour : gWindowSystem->GetSysColor(COLOR_GRAYTEXT));
  CDcDrawContext context(*dc);
  const char alignment = pane.just == 1 ? 'C' : pane.just == -1 ? 'R' : 'L';
  const Rect line{pane.frame.left, pane.frame.top, pane.frame.right, pane.frame.top + dc->GetTextExtent("Xg").y};
  DrawTextInRect(context, text.c_str(), static_cast<int>(text.size()), line, alignment);
  dc->SetTextColor(0);
}

}  // namespace

void CXStaticText::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t) {
  InitPane(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
           spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  shown = (spec.flags & kItemVisible) != 0;
  active = activeLook = (spec.flags & kItemEnabled) != 0;
  just = spec.just;
  fontSize = spec.fontSize;
  type = spec.type;
  format = spec.format;
  text = spec.text;
  if (!text.empty() && text.back() == '~') {
    text.pop_back();
    tilde = true;
  }
}

void CXStaticText::SetText(const std::string& value) {
  text = value;
  Refresh();
}

void CXStaticText::Draw(const Rect&) { DrawStatic(*this, text, 0); }

void CURLText::SplitLink() {
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string::npos) return;
  link = text.substr(semicolon + 1);
  text.resize(semicolon);
}

void CURLText::Draw(const Rect&) { DrawStatic(*this, text, kLinkColour); }
