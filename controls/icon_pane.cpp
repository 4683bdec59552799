/*
 * Turns icon-button titles into settings, and draws and operates the panes built from them.
 * ParseIconTitle fills an IconTitle; its number goes to InitFromItem and its look to ApplyTitle. A
 * click on a toggle changes the state and sends the command within DoClick. A push button instead
 * starts a press in TrackPress, which FollowPress updates as the pointer moves and DoMouseUp
 * finishes. Draw reads the state, the pressed look and the enabled look, so a method that changes
 * one of them also asks for a redraw where the pane is shown.
 */
#include "controls/icon_pane.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "platform/drawing/graphics.h"
#include "platform/window/device_context.h"
#include "platform/window/resources.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/view.h"

namespace {

constexpr std::size_t kLabelBytes = 19;
constexpr std::int32_t kOtherIconSource = 10000;
constexpr ColourRef kDisabledGrey = 0x7F7F7F, kEnabledOutline = 0x404040;

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The label starts at the fifth character: "!123Save" gives "Save", while "!123" has nothing left
// and gives "". The cut to 19 counts bytes, not characters.
std::string LabelFrom(const std::string& title) { return title.size() > 4 ? CutUTF8(title.substr(4), kLabelBytes) : ""; }

}  // namespace

// Use out only when the answer is true: the trailing marks are recorded before the number is
// checked, so a refused title may already have changed it. The flags are only ever switched on in
// places, so pass a fresh IconTitle.
bool ParseIconTitle(const std::string& title, IconTitle& out) {
  if (title.size() >= 2 && title[0] == '!' && std::isdigit(static_cast<unsigned char>(title[1]))) {
    const std::string digits = title.substr(1);
    // Four or five digits alone are one icon number, so "!1234" is icon 1234 and not icon 123 with
    // the label "4". Three digits fall through to the general case below.
    if (AllDigits(digits) && (digits.size() == 4 || digits.size() == 5)) {
      out.icon = std::atoi(digits.c_str());
      return true;
    }
    out.icon = std::atoi(title.substr(1, 3).c_str());
    out.label = LabelFrom(title);
    return true;
  }
  static const std::string kMarks = "#&,./@^";
  if (title.size() < 2 || kMarks.find(title[0]) == std::string::npos) return false;
  std::string text = title;
  // The "!" has to go first, because the "." is looked for at the new end: "/7.!" both repeats and
  // sits in the window.
  if (text.back() == '!') {
    text.pop_back();
    out.repeats = true;
  }
  if (text.size() > 1 && text.back() == '.') out.inWindow = true;
  const std::string rest = text.substr(1);
  if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '-')) return false;
  out.icon = std::atoi(rest.c_str());
  // The minus sign selects the other icon source in Draw: "#201Print" gives -201.
  if (title[0] == '#' || title[0] == ',' || title[0] == '^') out.icon = -out.icon;
  // A label only follows the number: "#2144" has none.
  const std::size_t number = rest.find_first_not_of("-0123456789");
  std::string label = number == std::string::npos ? std::string() : rest.substr(number);
  // The label can't be empty here: the number stops at the ".", so "/7." leaves "." and the pop
  // makes it "".
  if (out.inWindow) label.pop_back();  // the trailing "."
  out.label = CutUTF8(label, kLabelBytes);
  out.framed = title[0] == '#' || title[0] == '&' || title[0] == '@';
  out.centred = title[0] == '@';
  return true;
}

void CXIconPane::InitFromItem(CView* parent, CForm& form, const FormItemSpec& spec, std::int16_t item,
                              std::int32_t iconNumber) {
  InitPane(parent, &form, static_cast<std::int16_t>(spec.bounds.Width()), static_cast<std::int16_t>(spec.bounds.Height()),
           spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
  shown = (spec.flags & kItemVisible) != 0;
  // Both flags are set together, here and in SetEnabled, because DoClick needs both.
  active = activeLook = (spec.flags & kItemEnabled) != 0;
  wantsClicks = true;
  icon = iconNumber;
  // The cast to 16 bits keeps a negative item number from spreading its sign over the flag bits.
  // AdjustCursor takes the item back out of the low 16 bits.
  command = kItemHitBit | static_cast<std::uint16_t>(item);
  focusLevel = 3;
}

// Takes over the look only; the icon number and inWindow are left to the caller.
void CXIconPane::ApplyTitle(const IconTitle& title) {
  label = title.label;
  framed = title.framed;
  centred = title.centred;
  repeats = title.repeats;
}

void CXIconPane::SetIcon(std::int32_t iconNumber) {
  if (iconNumber == icon) return;
  icon = iconNumber;
  Refresh();
}

void CXIconPane::SetValue(std::int16_t value) {
  if (toggleKind == 0) return;
  // Done before the comparison, so setting 1 on a second-kind toggle that is already at 2 changes
  // nothing and causes no redraw.
  if (toggleKind == 2 && value == 1) value = 2;
  if (value == state) return;
  state = value;
  if (shown) Refresh();
}

void CXIconPane::SetEnabled(bool enabled) {
  if (enabled == activeLook) return;
  active = activeLook = enabled;
  if (shown) Refresh();
}

std::string CXIconPane::ShownLabel() const {
  std::string shownLabel = label;
  std::replace(shownLabel.begin(), shownLabel.end(), '_', ' ');
  return shownLabel;
}

void CXIconPane::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  const bool enabled = activeLook;
  // A toggle that is on and a button held down share one look.
  const bool on = state > 0 || mPressedLook;
  if (framed) {
    // The flat button face: dark inside while on.
    dc->FillRect(frame, enabled ? kEnabledOutline : kDisabledGrey);
    dc->FillRect({frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1},
                 on ? kDisabledGrey : gWindowSystem->GetSysColor(COLOR_BTNFACE));
  }
  // A framed button that is on moves its image and label one pixel right and down, as if pushed
  // in.
  const std::int32_t shift = framed && on ? 1 : 0;
  // Icon -201 is looked up as resource 10201 first, and as plain 201 if that gives no image.
  const int resource = icon < 0 ? -icon + kOtherIconSource : icon;
  std::unique_ptr<ImageSurface> image = LoadIconImage(resource);
  if (!image && icon < 0) image = LoadIconImage(-icon);
  if (image && mPressedLook && !framed) {
    // Pressed: every channel darkened by 0.3.
    std::vector<std::uint32_t> pixels = image->Pixels();
    // The top byte is kept and the other three are scaled: 200 becomes 200 * 7 / 10 = 140. The
    // inner shift is a bit position and hides the pixel offset of the same name.
    for (std::uint32_t& pixel : pixels) {
      std::uint32_t darker = pixel & 0xFF000000u;
      for (int shift : {16, 8, 0}) darker |= std::uint32_t(((pixel >> shift) & 0xFFu) * 7 / 10) << shift;
      pixel = darker;
    }
    image->SetPixels(pixels);
  }
  if (image) {
    const std::int32_t x = (frame.Width() - image->Width()) / 2;
    // With a label below it the image sits two pixels from the top; otherwise, or when centred is
    // set, it is centred vertically.
    const std::int32_t y = centred || label.empty() ? (frame.Height() - image->Height()) / 2 : 2;
    dc->DrawImage(*image, {frame.left + x + shift, frame.top + y + shift});
    if (!enabled) {
      // Half opacity: the face colour over every other pixel row and column.
      const ColourRef face = gWindowSystem->GetSysColor(COLOR_BTNFACE);
      // Row 0 covers columns 0, 2, 4 and row 2 covers columns 1, 3, 5; odd rows stay as drawn.
      for (std::int32_t row = 0; row < image->Height(); row += 2)
        for (std::int32_t col = row % 4 == 0 ? 0 : 1; col < image->Width(); col += 2)
          dc->FillRect({frame.left + x + col, frame.top + y + row, frame.left + x + col + 1, frame.top + y + row + 1}, face);
    }
  }
  if (!label.empty()) {
    const std::string text = ShownLabel();
    dc->SelectFont(SmallStandardFont());
    dc->SetTextColor(!enabled ? gWindowSystem->GetSysColor(COLOR_GRAYTEXT) : framed && on ? gWindowColour : 0);
    const Point extent = dc->GetTextExtent(text);
    dc->TextOut({frame.left + (frame.Width() - extent.x) / 2 + shift, frame.bottom - extent.y - 1 + shift}, text);
  }
}

bool CXIconPane::DoClick(Point point, const CMachineEvent&) {
  if (!IsActive() || !activeLook || !supervisor) return false;
  if (toggleKind == 0) {
    TrackPress(point);
    return true;
  }
  {
    if (!commandAfterChange) supervisor->DoCommand(static_cast<std::int32_t>(command));
    std::int16_t value;
    // With the command after the change, a single click on a toggle that is on gives 0. Otherwise
    // a double click on one that is on, or any click on the second kind, gives 2, and the rest
    // give 1.
    if (commandAfterChange && state != 0 && gClickCount < 2)
      value = 0;
    else
      value = (gClickCount >= 2 && state != 0) || toggleKind == 2 ? 2 : 1;
    SetValue(value);
    if (!commandAfterChange) return true;
  }
  supervisor->DoCommand(static_cast<std::int32_t>(command));
  return true;
}

// The tracker's callback holds this pane's address, so tracking has to end before the pane is
// gone.
CXIconPane::~CXIconPane() { mTracker.Stop(); }

void CXIconPane::SendPressCommand(std::int32_t x) {
  if (supervisor) supervisor->DoCommand(static_cast<std::int32_t>(command), repeats ? x : 0);
}

void CXIconPane::TrackPress(Point point) {
  // Ends any press still being tracked, so its callback and pressed look don't run on into the new
  // one.
  EndPress();
  mPressTick = gWindowSystem->TickCount();
  mPressedLook = pressFeedback;
  if (mPressedLook) Refresh();
  if (repeats) SendPressCommand(point.x);
  mTracker.Start(*this, [this](Point pointer) { FollowPress(pointer); });
}

// Runs from the tracker while the button is down. The delay counts from the press and is not
// restarted when the pointer leaves, so a return after the delay sends again at once.
void CXIconPane::FollowPress(Point pointer) {
  const bool inside = frame.Contains(pointer);
  if (pressFeedback && inside != mPressedLook) {
    mPressedLook = inside;
    Refresh();
  }
  // The first repetition waits for the delay from the press; later ones follow at once.
  if (repeats && inside && gWindowSystem->TickCount() - mPressTick >= std::uint32_t(repeatDelay))
    SendPressCommand(pointer.x);
}

void CXIconPane::EndPress() {
  mTracker.Stop();
  if (mPressedLook) {
    mPressedLook = false;
    Refresh();
  }
}

void CXIconPane::DoMouseUp(const CMachineEvent&) {
  // DoClick starts no tracker for a toggle or a refused click, so their release ends here.
  if (!mTracker.Active()) return;
  const Point pointer = PressTracker::Pointer(*this);
  EndPress();
  // A repeating button already sent its command at the press, so its release sends none.
  if (frame.Contains(pointer) && !repeats) SendPressCommand(pointer.x);
}

void CXIconPane::AdjustCursor(Point point, const CRegion* region) {
  CPane::AdjustCursor(point, region);
  if (!HeadlessFlag && command != 0 && supervisor)
    supervisor->DoCommand(static_cast<std::int32_t>((command & 0xFFFF) | kItemHelpBit));
}
