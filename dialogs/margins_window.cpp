/*
 * Edits a page's four margins on a scaled picture of the sheet and in typed fields. The form works
 * on its own copy of the caller's page, and the picture pane points at that same copy, so a drag
 * and a typed value change the same numbers. A drag goes from press to new margins, then through
 * the pane's callback to the form, which rewrites the fields that no longer match. Typing goes the
 * other way: the fields are read, limited and the picture redrawn. After copies the result back to
 * the caller and stores the preferences for later prints.
 */
#include "dialogs/margins_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "foundation/app_flags.h"
#include "foundation/measure_utils.h"
#include "foundation/pstring.h"
#include "output/printer_chooser.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "reports/report_preferences.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/view.h"

namespace {

// The index into every margin and border array here, so array literals must list left, top, right,
// bottom in this order.
enum Side { kLeft, kTop, kRight, kBottom };
constexpr std::int32_t kResetMargin = 54;
constexpr std::int32_t kHandle = 5;       // the handles' squares, pane units
constexpr std::int32_t kBoxInset = 4;     // a press this far inside the box takes the box
constexpr std::int16_t kMinScale = 25, kMaxScale = 200;
constexpr std::int16_t kMaxLeading = 6;
constexpr std::uint16_t kCtrlKeys = 2 | 4;
constexpr COLORREF kPaperColour = RGBColour(255, 255, 255);
constexpr COLORREF kLineColour = RGBColour(0, 0, 0);
constexpr COLORREF kPrintableColour = RGBColour(127, 127, 127);

// The unit letter appended to a typed margin: points, centimetres, inches.
char UnitLetter(std::int16_t unit) { return unit == kUnitPoints ? 'p' : unit == kUnitInches ? '"' : 'c'; }

// The preferences the window keeps for later prints, in the program's preferences block.
const PrefKeyInfo* Pref(const char (&key)[5]) { return gGlobal ? FindPrefKey(MakeFourCharCode(key)) : nullptr; }

// Falls back to points when there is no document, no such preference, or a stored value outside
// the known units.
std::int16_t PreferredUnit() {
  const PrefKeyInfo* unit = Pref("unit");
  const std::int16_t stored = unit ? PreferencesOf(*gGlobal).Short(std::size_t(unit->offset)) : kUnitPoints;
  return stored < kUnitPoints || stored > kUnitInches ? std::int16_t(kUnitPoints) : stored;
}

// The page layout is kept even without a document; the unit lives in the document's preferences
// and is skipped then.
void KeepPreferences(std::int16_t unit, const PageMargins& page) {
  KeepReportPageLayout(page.autoScale, page.leading);
  if (!gGlobal) return;
  if (const PrefKeyInfo* info = Pref("unit")) PreferencesOf(*gGlobal).SetShort(std::size_t(info->offset), unit);
}

// The handles' centres on a box, in the order of MarginGrip from kTopLeft.
std::array<Point, 8> HandleCentres(const Rect& box) {
  const std::int32_t midX = (box.left + box.right) / 2, midY = (box.top + box.bottom) / 2;
  return {Point{box.left, box.top},  Point{box.right, box.top}, Point{box.left, box.bottom},
          Point{box.right, box.bottom}, Point{midX, box.top},   Point{box.left, midY},
          Point{box.right, midY},    Point{midX, box.bottom}};
}

// Halving 5 gives 2, so a centre at 100 yields a square from 98 to 103, with the centre in its
// middle unit.
Rect HandleSquare(Point centre) {
  return {centre.x - kHandle / 2, centre.y - kHandle / 2, centre.x - kHandle / 2 + kHandle,
          centre.y - kHandle / 2 + kHandle};
}

}  // namespace

// The paper and printable rectangles are derived from the print record; auto scale and leading
// come from the report preferences, not from the caller.
PageMargins PageMarginsOf(const PrintRecord& record, const std::array<std::int32_t, 4>& margins, std::int16_t scale) {
  PageMargins page;
  page.record = record;
  GetPrintRecordPageRects(record, page.paper, page.page);
  page.margins = margins;
  page.scale = scale;
  page.autoScale = gReportPreferences.autoScale;
  page.leading = gReportPreferences.leading;
  return page;
}

// The strip on each side that the printer cannot reach, which is the smallest margin allowed
// there. Paper from 0 to 612 with a printable area from 18 to 594 gives 18 on the left and 18 on
// the right. A printable area reaching past the paper counts as 0.
std::array<std::int32_t, 4> MarginBorders(const PageMargins& p) {
  return {std::max(0, p.page.left - p.paper.left), std::max(0, p.page.top - p.paper.top),
          std::max(0, p.paper.right - p.page.right), std::max(0, p.paper.bottom - p.page.bottom)};
}

// Raises each margin to its border first, then checks that the box left between them is big
// enough. On paper 612 wide with a fallback of 54 and 54, a left margin of 600 leaves 612 - 600 -
// 54 = -42, so the left goes back to 54 and the unchanged right stays.
void LimitMargins(PageMargins& p, const std::array<std::int32_t, 4>& fallback) {
  const std::array<std::int32_t, 4> border = MarginBorders(p);
  for (int side = 0; side < 4; ++side) p.margins[side] = std::max(p.margins[side], border[side]);
  // A box too narrow or too low: the margins of that axis that changed go back.
  auto axis = [&](Side first, Side second, std::int32_t paper) {
    // Width and height are judged separately, so a bad left margin does not undo a good top one.
    if (paper - p.margins[first] - p.margins[second] >= kMinMarginBox) return;
    for (Side side : {first, second})
      if (p.margins[side] != fallback[side]) p.margins[side] = std::max(fallback[side], border[side]);
  };
  axis(kLeft, kRight, p.paper.Width());
  axis(kTop, kBottom, p.paper.Height());
}

void ResetMargins(PageMargins& p, bool toBorders) {
  p.margins = toBorders ? MarginBorders(p) : std::array<std::int32_t, 4>{kResetMargin, kResetMargin, kResetMargin,
                                                                          kResetMargin};
}

// Applies the whole movement since the press to the margins as they were at the press. The
// previous argument holds the margins last accepted, which a side returns to when the drag would
// squeeze the box too small.
std::array<std::int32_t, 4> DraggedMargins(const PageMargins& start, MarginGrip grip, std::int32_t dx, std::int32_t dy,
                                           const std::array<std::int32_t, 4>& previous) {
  PageMargins p = start;
  auto& m = p.margins;
  // A corner grip sets two of these flags and so moves two margins; an edge grip sets one.
  const bool left = grip == MarginGrip::kTopLeft || grip == MarginGrip::kBottomLeft || grip == MarginGrip::kLeft;
  const bool right = grip == MarginGrip::kTopRight || grip == MarginGrip::kBottomRight || grip == MarginGrip::kRight;
  const bool top = grip == MarginGrip::kTopLeft || grip == MarginGrip::kTopRight || grip == MarginGrip::kTop;
  const bool bottom = grip == MarginGrip::kBottomLeft || grip == MarginGrip::kBottomRight || grip == MarginGrip::kBottom;
  if (grip == MarginGrip::kNone) return m;
  if (grip == MarginGrip::kBox) {
    // Margins are measured inward from their own edge, so a move to the right adds to the left
    // margin and takes the same from the right: 54 and 54 moved by 10 become 64 and 44.
    m = {m[kLeft] + dx, m[kTop] + dy, m[kRight] - dx, m[kBottom] - dy};
    // Shifted back inside the printable area, its size kept.
    const std::array<std::int32_t, 4> border = MarginBorders(p);
    // Whatever one side lacks to its border is taken from the opposite side, so their sum, and
    // with it the box size, stays. With a border of 18, margins 4 and 104 become 18 and 90.
    auto keep = [&](Side low, Side high) {
      if (m[low] < border[low]) {
        m[high] -= border[low] - m[low];
        m[low] = border[low];
      } else if (m[high] < border[high]) {
        m[low] -= border[high] - m[high];
        m[high] = border[high];
      }
    };
    keep(kLeft, kRight);
    keep(kTop, kBottom);
    return m;
  }
  if (left) m[kLeft] += dx;
  if (right) m[kRight] -= dx;
  if (top) m[kTop] += dy;
  if (bottom) m[kBottom] -= dy;
  LimitMargins(p, previous);
  return m;
}

// ---- The page picture ----

double CMarginPane::Scale() const {
  // Without a page or with empty paper the scale is 1, which also keeps the divisions below away
  // from zero.
  if (!page) return 1;
  const double w = page->paper.Width(), h = page->paper.Height();
  if (w <= 0 || h <= 0) return 1;
  // The tighter direction decides, and the sheet is never enlarged. Paper of 612 by 792 in a pane
  // 150 wide and 200 high allows 148 / 612 = 0.242 and 198 / 792 = 0.25, so 0.242 is used.
  return std::min({1.0, (frame.Height() - 2) / h, (frame.Width() - 2) / w});
}

Rect CMarginPane::OnPane(const Rect& sheet) const {
  if (!page) return sheet;
  const double scale = Scale();
  // Edges are rounded one by one rather than as a position and a size, so edges that coincide on
  // the sheet coincide on the pane.
  const auto round = [&](std::int32_t v) { return std::int32_t(std::lround(v * scale)); };
  const Rect paper{round(page->paper.left), round(page->paper.top), round(page->paper.right),
                   round(page->paper.bottom)};
  // The paper centred in the pane; the other rectangles shifted with it.
  const std::int32_t dx = frame.left + (frame.Width() - paper.Width()) / 2 - paper.left;
  // Subtracting the paper's own origin matters because it need not be 0: scaled paper from -5 to
  // 148 in a pane 203 high at 0 gets a shift of 25 + 5 = 30 and starts at 25.
  const std::int32_t dy = frame.top + (frame.Height() - paper.Height()) / 2 - paper.top;
  return {round(sheet.left) + dx, round(sheet.top) + dy, round(sheet.right) + dx, round(sheet.bottom) + dy};
}

Rect CMarginPane::MarginBox() const {
  if (!page) return frame;
  const Rect& paper = page->paper;
  const auto& m = page->margins;
  return OnPane({paper.left + m[kLeft], paper.top + m[kTop], paper.right - m[kRight], paper.bottom - m[kBottom]});
}

MarginGrip CMarginPane::GripAt(Point point) const {
  if (!page) return MarginGrip::kNone;
  const Rect box = MarginBox();
  const Rect inner{box.left + kBoxInset, box.top + kBoxInset, box.right - kBoxInset, box.bottom - kBoxInset};
  // The inside is tested before the handles. For a left edge at 100 the handle covers 98 to 103
  // and the inside starts at 104, so the two do not compete there.
  if (inner.Contains(point)) return MarginGrip::kBox;
  const std::array<Point, 8> handles = HandleCentres(box);
  // The index becomes a grip by counting on from kTopLeft, so HandleCentres and the enumerators
  // must keep the same order. Corners come first and win where handles overlap on a small box.
  for (std::size_t i = 0; i < handles.size(); ++i)
    if (HandleSquare(handles[i]).Contains(point)) return MarginGrip(int(MarginGrip::kTopLeft) + int(i));
  return MarginGrip::kNone;
}

// Records what later Drag calls measure from. A press that hits nothing leaves the grip at kNone,
// which makes those calls do nothing.
void CMarginPane::Press(Point point, bool fine) {
  mGrip = GripAt(point);
  mStart = point;
  mFine = fine;
  if (page) mAtStart = page->margins;
}

void CMarginPane::Drag(Point point) {
  if (mGrip == MarginGrip::kNone || !page) return;
  // Pane distances are turned into sheet distances: at a scale of 0.25 a move of 10 becomes 40. A
  // fine drag skips the division and moves the margin by 10.
  const double scale = mFine || Scale() <= 0 ? 1 : Scale();
  const auto dx = std::int32_t(std::lround((point.x - mStart.x) / scale));
  const auto dy = std::int32_t(std::lround((point.y - mStart.y) / scale));
  // Starting from the margins at the press, not the current ones, keeps rounding errors from
  // adding up over many mouse moves.
  PageMargins start = *page;
  start.margins = mAtStart;
  const std::array<std::int32_t, 4> next = DraggedMargins(start, mGrip, dx, dy, page->margins);
  // An unchanged result, as when the drag is held at a limit, costs no redraw and no callback.
  if (next == page->margins) return;
  page->margins = next;
  Refresh();
  if (changed) changed();
}

void CMarginPane::Release(Point point) {
  // The final position is applied before the grip is cleared, since Drag ignores a pane without a
  // grip.
  Drag(point);
  mGrip = MarginGrip::kNone;
}

bool CMarginPane::DoClick(Point point, const CMachineEvent& event) {
  const bool ctrl = IsModifierDown(event, kCtrlKeys);
  if (gClickCount >= 3 && page) {
    // A triple click resets the margins, with Ctrl to the printer's borders; under HeadlessFlag
    // Ctrl makes no difference here.
    ResetMargins(*page, ctrl && !HeadlessFlag);
    // Without a grip, the mouse-up that follows cannot drag the margins just reset.
    mGrip = MarginGrip::kNone;
    Refresh();
    if (changed) changed();
    return true;
  }
  Press(point, ctrl);
  return true;
}

void CMarginPane::MouseMoved(Point point, const CRegion* region) {
  if (mGrip != MarginGrip::kNone && gMouseButtonDown) return Drag(point);
  CPane::MouseMoved(point, region);
}

void CMarginPane::DoMouseUp(const CMachineEvent& event) {
  if (mGrip != MarginGrip::kNone) Release(event.where);
}

void CMarginPane::DrawContent() {
  SetForeColour(gWindowSystem->GetSysColor(COLOR_BTNFACE), 1.0f);
  FillRect(frame);
  if (!page) return;
  SetPenWidth(1.0f);
  const Rect paper = OnPane(page->paper);
  SetForeColour(kPaperColour, 1.0f);
  FillRect(paper);
  SetForeColour(kLineColour, 1.0f);
  FrameRect(paper);
  // The printable area is framed before the margin box, so the box stays visible where the two
  // coincide.
  SetForeColour(kPrintableColour, 1.0f);
  FrameRect(OnPane(page->page));
  SetForeColour(kLineColour, 1.0f);
  const Rect box = MarginBox();
  FrameRect(box);
  for (Point centre : HandleCentres(box)) FillRect(HandleSquare(centre));
}

// ---- The window ----

CPane* CMarginForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_PAGE) return CForm::InstallListPane(spec, item);
  mPane = new CMarginPane;
  mPane->InitPane(window, this, static_cast<std::int16_t>(spec.bounds.Width()),
                  static_cast<std::int16_t>(spec.bounds.Height()), spec.bounds.left, spec.bounds.top, spec.hSizing,
                  spec.vSizing);
  mPane->wantsClicks = true;  // after InitPane, which clears it
  // The pane shares the form's copy by pointer, so its drags change mPage directly and the form
  // must outlive the pane's use of it.
  mPane->page = &mPage;
  mPane->changed = [this] { DoCommand(kMarginsChangedCommand); };
  return mPane;
}

void CMarginForm::Setup(void* parameter) {
  mRecord = static_cast<PageMargins*>(parameter);
  if (!mRecord) return;
  // Edits go to this copy; the caller's page stays untouched until After.
  mPage = *mRecord;
  SetPopupItem(M_UNITS, PreferredUnit());
  // The unit must be in the popup before this call, which formats the four margin fields by it.
  ItemHit(M_UNITS);
  HideItem(C_AUTOCENTRE);
  SetTextString(E_SCALE, std::to_string(std::clamp(mPage.scale, kMinScale, kMaxScale)));
  SetChecked(C_AUTOSCALE, mPage.autoScale);
  ItemHit(C_AUTOSCALE);
  // Leadings 0 to 6 are popup entries 1 to 7, and a value outside that range shows as entry 1.
  // After subtracts the 1 again.
  const std::int16_t leading = mPage.leading < 0 || mPage.leading > kMaxLeading ? 0 : mPage.leading;
  SetPopupItem(M_SPACING, std::int16_t(leading + 1));
  // The scale has the focus while it can be typed; with Auto Scale on, the top margin.
  SelectItem(mPage.autoScale ? E_TOP : E_SCALE);
  Redraw();
}

// The chosen unit's letter is appended before parsing, so "54" is read as "54p" when points are
// chosen.
std::int32_t CMarginForm::FieldPoints(std::int16_t item) {
  const std::string text = GetTextString(item) + UnitLetter(GetPopupItem(M_UNITS));
  Str255 typed;
  StringToPStr(text, typed);
  return ParseMeasurement(typed);
}

void CMarginForm::ShowField(std::int16_t item) {
  const std::int32_t points = item == E_TOP      ? mPage.margins[kTop]
                              : item == E_BOTTOM ? mPage.margins[kBottom]
                              : item == E_LEFT   ? mPage.margins[kLeft]
                                                 : mPage.margins[kRight];
  Str255 text;
  // FormatMeasurement is given a 16-bit value, so larger margins are clamped, 40000 to 32767,
  // instead of wrapping round.
  FormatMeasurement(GetPopupItem(M_UNITS), std::int16_t(std::clamp<std::int32_t>(points, -32768, 32767)), text);
  SetTextString(item, PStrToString(text));
}

void CMarginForm::ReadFields() {
  const std::array<std::int32_t, 4> before = mPage.margins;
  // All four fields are read together, and the margins from before serve as the fallback for a
  // side that makes the box too small.
  mPage.margins = {FieldPoints(E_LEFT), FieldPoints(E_TOP), FieldPoints(E_RIGHT), FieldPoints(E_BOTTOM)};
  LimitMargins(mPage, before);
}

void CMarginForm::Redraw() {
  if (mPane) mPane->Refresh();
}

void CMarginForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kPageSetupCommand) return ItemHit(B_PAGESETUP);
  if (command == kMarginsChangedCommand) {
    for (std::int16_t item : {E_TOP, E_BOTTOM, E_LEFT, E_RIGHT}) {
      const std::int32_t shown = FieldPoints(item);
      const std::int32_t kept = item == E_TOP      ? mPage.margins[kTop]
                                : item == E_BOTTOM ? mPage.margins[kBottom]
                                : item == E_LEFT   ? mPage.margins[kLeft]
                                                   : mPage.margins[kRight];
      // A field whose text already reads as the kept margin is left alone, so what the user typed
      // there is not reformatted.
      if (shown != kept) ShowField(item);
    }
    return;
  }
  CForm::DoCommand(command, a, b);
}

void CMarginForm::ItemHit(std::int16_t item) {
  switch (item) {
    case E_TOP:
    case E_BOTTOM:
    case E_LEFT:
    case E_RIGHT:
      // The field being typed in is not rewritten here, which would disturb the typing;
      // ValidateField shows the accepted value later.
      ReadFields();
      return Redraw();
    case M_UNITS: {
      // The fields are rewritten from the margins kept in points, not converted from their old
      // text, which would be read with the new unit's letter.
      for (std::int16_t field : {E_TOP, E_BOTTOM, E_LEFT, E_RIGHT}) ShowField(field);
      // Centimetres and inches are kept to the nearest point.
      if (GetPopupItem(M_UNITS) == kUnitPoints) HideItem(T_ROUNDING);
      else ShowItem(T_ROUNDING);
      return;
    }
    case B_PAGESETUP:
      if (!AskPageSetup(mPage.record)) return;
      // The rectangles must be renewed first, because LimitMargins takes the borders from them.
      // With the current margins as their own fallback, its effect is to raise margins to the new
      // printer's borders.
      GetPrintRecordPageRects(mPage.record, mPage.paper, mPage.page);
      LimitMargins(mPage, mPage.margins);
      DoCommand(kMarginsChangedCommand);
      return Redraw();
    case C_AUTOSCALE:
      if (!IsSet(C_AUTOSCALE)) return EnableItem(E_SCALE);
      // The keys leave the scale before it is disabled, else they would go nowhere.
      if (gGopher == GetPane(E_SCALE)) SelectItem(E_TOP);
      return DisableItem(E_SCALE);
    default:
      return CForm::ItemHit(item);
  }
}

bool CMarginForm::ValidateField(std::int16_t item) {
  if (item == E_SCALE) {
    const std::int32_t typed = std::atoi(GetTextString(E_SCALE).c_str());
    // Text without a leading number reads as 0 and becomes 25; 500 becomes 200.
    SetTextString(E_SCALE, std::to_string(std::clamp<std::int32_t>(typed, kMinScale, kMaxScale)));
    return true;
  }
  // This range test relies on the four margin items being numbered in a row from E_TOP to E_RIGHT.
  if (item < E_TOP || item > E_RIGHT) return CForm::ValidateField(item);
  ItemHit(item);
  // Shows the margin as accepted, which may differ from the one typed after limiting.
  ShowField(item);
  return true;
}

void CMarginForm::After() {
  // Without a page from the caller Setup filled in nothing, so there is nothing to read back or
  // keep.
  if (mRecord) {
    // A margin typed and not yet left counts too.
    ReadFields();
    const std::int16_t unit = GetPopupItem(M_UNITS);
    // The scale is clamped again because its field may still hold text that ValidateField has not
    // seen.
    mPage.scale = std::int16_t(std::clamp<std::int32_t>(std::atoi(GetTextString(E_SCALE).c_str()), kMinScale, kMaxScale));
    mPage.autoScale = IsSet(C_AUTOSCALE);
    mPage.leading = std::int16_t(std::clamp<std::int32_t>(GetPopupItem(M_SPACING) - 1, 0, kMaxLeading));
    *mRecord = mPage;
    KeepPreferences(unit, mPage);
  }
  CForm::After();
}

// The page's address reaches Setup as its parameter, and After writes through it, so the page must
// stay alive while the window runs.
bool EditPageMargins(PageMargins& page) { return RunModalForm(new CMarginForm, kMarginsForm, &page, nullptr); }
