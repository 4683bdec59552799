#include "controls/stretchy_text.h"

#include <algorithm>

#include "platform/drawing/graphics.h"
#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kGrowthMargin = 7;  // pixels of the editor beyond its lines
constexpr char kEnter = 3, kReturn = 13;
// A layout point is a pixel at zoom 1; the layer's fonts are in points at 96 dpi.
constexpr double kPointsPerPixel = 72.0 / kScreenDpi;

}  // namespace

void CStretchyText::InitStretchy(CView* newEnclosure, CBureaucrat* newSupervisor, const Rect& r, char justification,
                                 std::int32_t limit, const std::string& text) {
  InitPane(newEnclosure, newSupervisor, static_cast<std::int16_t>(r.Width()), static_cast<std::int16_t>(r.Height()), r.left,
           r.top, FIXEDSTICKY, FIXEDSTICKY);
  shown = active = activeLook = true;
  type = kTextFieldKind;
  maxLength = limit;
  std::uint32_t style = ES_MULTILINE | ES_WANTRETURN;
  if (justification == 'C') style |= ES_CENTER;
  else if (justification == 'R' || justification == 'D') style |= ES_RIGHT;
  MakeControlWindow("EDIT", "", style, 0);
  SubclassNative();
  // Return types a line end, line ends are CR in the text, and an "=" stays as typed.
  SetFlags(kEditReturnTypes | kEditLineEnds | kEditNoFormulas);
  if (NativeWindow()) gWindowSystem->SendMessage(hwnd, EM_LIMITTEXT, static_cast<WParam>(maxLength), 0);
  SetText(text);
  mStartHeight = height;
  ActivateField();
  SelectAll();
  AdjustToText();
}

void CStretchyText::SetFont(const std::string& family, double size, double scale, std::uint16_t style) {
  if (!NativeWindow()) return;
  CWindowDC* dc = gWindowSystem->GetDC(hwnd);
  const std::string shown = FontFamilyInstalled(family) ? family : std::string("DejaVu Sans");
  dc->SelectFont(FontSpec{shown, size * scale * UIScaleFactor() * kPointsPerPixel,
                          static_cast<std::uint16_t>(style & (kFontBold | kFontItalic))});
  lineHeight = std::max(1, dc->GetTextExtent("Ag").y);
  gWindowSystem->InvalidateRect(hwnd, nullptr, false);
  AdjustToText();
}

std::int32_t CStretchyText::LineCount() const {
  if (!ownsWindow || !hwnd) return 1;
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(gWindowSystem->SendMessage(hwnd, EM_GETLINECOUNT, 0, 0)));
}

void CStretchyText::AdjustToText() {
  if (mAdjusting) return;
  mAdjusting = true;
  const std::int32_t needed = HeightForLines(LineCount()) + kGrowthMargin;
  // The lines grow it; it shrinks no lower than it was (a box drawn taller than its text).
  const std::int32_t wanted = std::max(needed, mStartHeight);
  if (wanted != height) {
    ChangeSize({0, 0, 0, wanted - height}, true);
    if (supervisor) supervisor->DoCommand(kStretchyResized);
  }
  mAdjusting = false;
}

void CStretchyText::KeyDown(std::uint32_t character, int virtualKey) {
  if (character == static_cast<std::uint32_t>(kEnter)) {
    // The supervisor disposes of this editor: nothing of it is read after.
    if (supervisor) supervisor->DoCommand(kStretchyEndEditing);
    return;
  }
  CXEditText::KeyDown(character, virtualKey);
  if (character == static_cast<std::uint32_t>(kReturn)) {
    editFlags |= kEditGrows;
    AdjustToText();
  }
}

void CStretchyText::TextChanged() {
  CXEditText::TextChanged();
  AdjustToText();
}

void CStretchyText::Dispose() {
  if (onDispose) {
    const std::function<void()> told = std::move(onDispose);
    onDispose = nullptr;
    told();
  }
  LeaveEditing();
  CXEditText::Dispose();
}
