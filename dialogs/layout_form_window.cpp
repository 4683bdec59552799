/*
 * Edits the page geometry of a form layout in a modal window, through typed fields or by dragging
 * a picture of the sheet. PageOfLayout builds a PageLayoutRecord, CLayoutForm works on its own
 * copy, and After copies that back for PutPageIntoLayout to store. Typing and dragging both change
 * the same mPage, pass it through limits and end in ShowPage, which rewrites the fields and the
 * picture. The picture keeps a second, label-style record that only ShowPage brings up to date, so
 * a change to mPage has to be followed by it.
 */
#include "dialogs/layout_form_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "forms/form_layout.h"
#include "forms/form_layout_file.h"
#include "forms/start_label.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/measure_utils.h"
#include "foundation/pstring.h"
#include "output/printers.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "records/privileges.h"
#include "storage/x_data_file.h"
#include "ui/framework/file_dialogs.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/view.h"

namespace {

constexpr std::int32_t kMinFormWidth = 40, kMinFormHeight = 14;
constexpr std::int32_t kResetMargin = 54;
constexpr std::int32_t kSizeHandle = 6;
// The privilege that lets a user open a layout in the forms designer from a print window.
constexpr std::uint16_t kShiftKey = 1, kCtrlKeys = 2 | 4;
enum Side { kLeft, kTop, kRight, kBottom };

// The printer's unprintable border on each side: left, top, right, bottom.
std::array<std::int32_t, 4> Borders(const PageLayoutRecord& r) {
  // Paper and page share one coordinate system, so the differences are the borders: paper -10 to
  // 585 with page 0 to 575 gives 10 left and 10 right. A page reaching past the paper counts as
  // border 0.
  return {std::max(0, r.page.left - r.paper.left), std::max(0, r.page.top - r.paper.top),
          std::max(0, r.paper.right - r.page.right), std::max(0, r.paper.bottom - r.page.bottom)};
}

// Recasts the page as a sheet of labels, one form being one label, so that the start-label code
// can count and draw the forms.
StartLabelRecord SheetOf(const PageLayoutRecord& r) {
  StartLabelRecord sheet;
  sheet.paper = r.paper;
  sheet.page = r.page;
  sheet.margins = r.margins;
  sheet.labelWidth = r.formWidth;
  sheet.labelHeight = r.formHeight;
  sheet.horizontalGap = r.hSpacing;
  sheet.verticalGap = r.vSpacing;
  sheet.downFirst = r.downFirst;
  sheet.chosen = 1;  // the first form shown filled
  return sheet;
}

// One pass of the margin limits with the fall-back values given.
void LimitMargins(PageLayoutRecord& r, const std::array<std::int32_t, 4>& fallback) {
  const std::array<std::int32_t, 4> border = Borders(r);
  for (int side = 0; side < 4; ++side) r.margins[side] = std::max(r.margins[side], border[side]);
  const std::int32_t width = r.paper.Width(), height = r.paper.Height();
  // Both margins of an axis leave room for one form, else the one over goes to its border.
  auto room = [&](Side first, Side second, std::int32_t paper, std::int32_t form) {
    // The second margin (right or bottom) gives way first, and the first only if that is not
    // enough. On paper 595 wide with a form of 520, 75 points are free: margins 60 and 50 become
    // 60 and 10, while 90 and 50 become 10 and 10.
    if (r.margins[first] + r.margins[second] <= paper - form) return;
    r.margins[second] = border[second];
    if (r.margins[first] + r.margins[second] > paper - form) r.margins[first] = border[first];
  };
  room(kLeft, kRight, width, r.formWidth);
  room(kTop, kBottom, height, r.formHeight);
  // Catches margins that still meet or cross, as can happen when the form is larger than the
  // paper. The order counts: the right margin is tested against the left one as just corrected,
  // and likewise bottom after top.
  if (r.margins[kLeft] >= width - r.margins[kRight]) r.margins[kLeft] = fallback[kLeft];
  if (r.margins[kRight] >= width - r.margins[kLeft]) r.margins[kRight] = fallback[kRight];
  if (r.margins[kTop] >= height - r.margins[kBottom]) r.margins[kTop] = fallback[kTop];
  if (r.margins[kBottom] >= height - r.margins[kTop]) r.margins[kBottom] = fallback[kBottom];
}

// The unit letter of the unit popup's entries: points, centimetres, inches.
char UnitLetter(std::int16_t unit) { return unit == kUnitPoints ? 'p' : unit == kUnitInches ? 'i' : 'c'; }

}  // namespace

// A margin box 500 wide holds four forms of 100 with gaps of 25, which take 475 points; a fifth
// would need 600.
std::int32_t FormsAcross(const PageLayoutRecord& record) { return LabelsAcross(SheetOf(record)); }
std::int32_t FormsDown(const PageLayoutRecord& record) { return LabelsDown(SheetOf(record)); }

void ApplyPageLimits(PageLayoutRecord& record, const std::array<std::int32_t, 4>& fallback) {
  LimitMargins(record, fallback);
  // The first pass puts fall-back values in after its border check, so this pass raises them to
  // the border again and replaces any that leave no room themselves.
  if (fallback != std::array<std::int32_t, 4>{0, 0, 0, 0}) LimitMargins(record, {0, 0, 0, 0});
}

void ClampFormSize(PageLayoutRecord& record, std::int32_t width, std::int32_t height, std::int32_t hSpacing,
                   std::int32_t vSpacing) {
  if (record.designerMode) {
    const std::int32_t boxWidth = record.paper.Width() - record.margins[kLeft] - record.margins[kRight];
    const std::int32_t boxHeight = record.paper.Height() - record.margins[kTop] - record.margins[kBottom];
    // Width and height are judged separately, so a bad width does not discard a good height. The
    // fall-back itself is not checked against the box.
    if (record.formWidth < kMinFormWidth || record.formWidth > boxWidth) record.formWidth = width;
    if (record.formHeight < kMinFormHeight || record.formHeight > boxHeight) record.formHeight = height;
  }
  if (record.hSpacing < 0) record.hSpacing = hSpacing;
  if (record.vSpacing < 0) record.vSpacing = vSpacing;
}

void ResetPageLayout(PageLayoutRecord& r, bool toPrintable) {
  const std::array<std::int32_t, 4> border = Borders(r);
  if (toPrintable) {
    r.margins = border;
    r.formWidth = r.page.Width();
    r.formHeight = r.page.Height();
    return;
  }
  // The form is narrower than the space between these margins: on paper 595 wide it gets 487, and
  // 54 + 487 leaves 54 free on the right although the right margin is only the border. The spacing
  // is left alone.
  r.margins = {kResetMargin, kResetMargin, border[kRight], border[kBottom]};
  r.formWidth = r.paper.Width() - 2 * kResetMargin;
  r.formHeight = r.paper.Height() - 2 * kResetMargin;
}

PageLayoutRecord DraggedPage(const PageLayoutRecord& start, PageDrag drag, std::int32_t dx, std::int32_t dy) {
  // dx and dy are the whole distance from the press, not a step since the last move, so each
  // result is built afresh from start and limits met on the way do not add up.
  PageLayoutRecord r = start;
  const std::array<std::int32_t, 4> border = Borders(r);
  const std::int32_t width = r.paper.Width(), height = r.paper.Height();
  auto keep = [&](Side side, std::int32_t value, Side opposite, std::int32_t paper, std::int32_t form) {
    // The border is applied last and so wins when the two limits conflict. With paper 595, form
    // 520 and right margin 20, a left margin dragged from 20 to 120 stops at 55.
    r.margins[side] = std::max(border[side], std::min(value, paper - form - r.margins[opposite]));
  };
  switch (drag) {
    case PageDrag::kPosition:
      keep(kLeft, start.margins[kLeft] + dx, kRight, width, r.formWidth);
      keep(kTop, start.margins[kTop] + dy, kBottom, height, r.formHeight);
      break;
    case PageDrag::kMargins:
      // The corner moves against its margins, hence the minus: 30 points to the left turns a right
      // margin of 20 into 50.
      keep(kRight, start.margins[kRight] - dx, kLeft, width, r.formWidth);
      keep(kBottom, start.margins[kBottom] - dy, kTop, height, r.formHeight);
      break;
    case PageDrag::kSpacing:
      r.hSpacing = std::clamp(start.hSpacing + dx, 0, std::max(0, width - r.margins[kLeft] - r.margins[kRight]));
      r.vSpacing = std::clamp(start.vSpacing + dy, 0, std::max(0, height - r.margins[kTop] - r.margins[kBottom]));
      return r;
    case PageDrag::kSize:
      // The inner max keeps the upper bound from falling below the lower one, which std::clamp
      // requires, when the margin box is narrower than the smallest form.
      r.formWidth = std::clamp(start.formWidth + dx, kMinFormWidth,
                               std::max(kMinFormWidth, width - r.margins[kLeft] - r.margins[kRight]));
      r.formHeight = std::clamp(start.formHeight + dy, kMinFormHeight,
                                std::max(kMinFormHeight, height - r.margins[kTop] - r.margins[kBottom]));
      return r;
    case PageDrag::kNone:
      return r;
  }
  // Reached only by the two margin drags; the spacing and size cases leave the margins as they
  // were and return directly.
  ApplyPageLimits(r, start.margins);
  return r;
}

PageDrag CPageLayoutPane::DragAt(Point point) const {
  if (!page) return PageDrag::kNone;
  const Rect& paper = page->paper;
  // The margin box comes from the window's page, but the first form below comes from the inherited
  // record, so the two agree only once ShowPage has copied the page over.
  const Rect box = OnPane({paper.left + page->margins[kLeft], paper.top + page->margins[kTop],
                           paper.right - page->margins[kRight], paper.bottom - page->margins[kBottom]});
  constexpr std::int32_t kHandle = 6;
  // The areas overlap, so the smallest are tested first: the size handle lies inside the first
  // form, and the box corner may too. The corner also answers up to 6 pixels outside the box.
  if (std::abs(point.x - box.right) <= kHandle && std::abs(point.y - box.bottom) <= kHandle) return PageDrag::kMargins;
  if (page->designerMode && SizeHandle().Contains(point)) return PageDrag::kSize;
  if (OnPane(LabelRect(record, 1)).Contains(point)) return PageDrag::kPosition;
  return box.Contains(point) ? PageDrag::kSpacing : PageDrag::kNone;
}

void CPageLayoutPane::Press(Point point, bool shift, bool fine) {
  mDrag = DragAt(point);
  mStart = point;
  mShift = shift;
  mFine = fine;
  // Every later Drag computes from this snapshot, so moving the pointer back to the press point
  // brings the starting page back.
  if (page) mAtStart = *page;
}

void CPageLayoutPane::Drag(Point point) {
  if (mDrag == PageDrag::kNone || !page) return;
  std::int32_t dx = point.x - mStart.x, dy = point.y - mStart.y;
  // Clears the smaller movement; when both are equal the drag stays horizontal.
  if (mShift) (std::abs(dx) >= std::abs(dy) ? dy : dx) = 0;
  // Dividing by the scale turns pixels into points: at a scale of 0.5, 10 pixels are 20 points. A
  // scale of zero or less is replaced by 1 to avoid a division by zero.
  const double scale = mFine || Scale() <= 0 ? 1 : Scale();
  *page = DraggedPage(mAtStart, mDrag, std::int32_t(std::lround(dx / scale)), std::int32_t(std::lround(dy / scale)));
  if (changed) changed();
}

void CPageLayoutPane::Release(Point point) {
  // Applies the final position before the drag ends, since Drag does nothing once mDrag is kNone.
  // Repeating the last point is harmless because the result depends only on the start.
  Drag(point);
  mDrag = PageDrag::kNone;
}

Rect CPageLayoutPane::SizeHandle() const {
  const Rect first = OnPane(LabelRect(record, 1));
  // Shrinks the handle for a form drawn smaller than 6 pixels, so that it never sticks out of the
  // form.
  const std::int32_t side = std::min({kSizeHandle, first.Width(), first.Height()});
  return {first.right - side, first.bottom - side, first.right, first.bottom};
}

void CPageLayoutPane::Draw(const Rect& r) {
  CLayoutPane::Draw(r);
  if (!page || !page->designerMode) return;
  SetForeColour(0, 1.0f);
  FillRect(SizeHandle());
}

bool CPageLayoutPane::DoClick(Point point, const CMachineEvent& event) {
  const bool ctrl = IsModifierDown(event, kCtrlKeys);
  if (gClickCount >= 3 && page && page->designerMode) {
    ResetPageLayout(*page, ctrl && !HeadlessFlag);
    // A drag still active here would rebuild the page from mAtStart at the mouse-up and undo the
    // reset.
    mDrag = PageDrag::kNone;
    if (changed) changed();
    return true;
  }
  Press(point, IsModifierDown(event, kShiftKey), ctrl);
  return true;
}

void CPageLayoutPane::MouseMoved(Point point, const CRegion* region) {
  // The button is checked as well, so a pointer moving with no button down does not go on
  // dragging.
  if (mDrag != PageDrag::kNone && gMouseButtonDown) return Drag(point);
  CLayoutPane::MouseMoved(point, region);
}

void CPageLayoutPane::DoMouseUp(const CMachineEvent& event) {
  if (mDrag != PageDrag::kNone) Release(event.where);
}

PageLayoutRecord PageOfLayout(const FormLayout& layout) {
  PageLayoutRecord record;
  // The paper is not stored in the layout but asked from the printer, so the same layout can meet
  // different limits on another printer.
  GetPrinterPageRects(layout.printerName.empty() ? DefaultPrinterName() : layout.printerName, record.paper,
                      record.page);
  std::copy(layout.margins.begin(), layout.margins.end(), record.margins.begin());
  record.formWidth = layout.formWidth;
  record.formHeight = layout.formHeight;
  record.hSpacing = layout.hSpacing;
  record.vSpacing = layout.vSpacing;
  record.downFirst = layout.printOrder == 1;
  record.askStartLabel = layout.askStartLabel != 0;
  record.autoScale = layout.autoScale != 0;
  return record;
}

void PutPageIntoLayout(const PageLayoutRecord& record, FormLayout& layout) {
  // Layout fields are 16 bits wide; a value of 40000 is stored as 32767 instead of wrapping to a
  // negative number.
  const auto toShort = [](std::int32_t v) { return std::int16_t(std::clamp<std::int32_t>(v, -32768, 32767)); };
  for (std::size_t side = 0; side < 4; ++side) layout.margins[side] = toShort(record.margins[side]);
  layout.formWidth = toShort(record.formWidth);
  layout.formHeight = toShort(record.formHeight);
  layout.hSpacing = toShort(record.hSpacing);
  layout.vSpacing = toShort(record.vSpacing);
  layout.printOrder = record.downFirst ? 1 : 0;
  layout.askStartLabel = record.askStartLabel ? 1 : 0;
  layout.autoScale = record.autoScale ? 1 : 0;
}

CPane* CLayoutForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_PAGE) return CForm::InstallListPane(spec, item);
  mSheet = new CPageLayoutPane;
  mSheet->InitPane(window, this, static_cast<std::int16_t>(spec.bounds.Width()),
                   static_cast<std::int16_t>(spec.bounds.Height()), spec.bounds.left, spec.bounds.top, spec.hSizing,
                   spec.vSizing);
  mSheet->wantsClicks = true;  // after InitPane, which clears it
  // The pane edits the form's own mPage through this pointer; Setup assigns into that object, so
  // the pointer stays good.
  mSheet->page = &mPage;
  // Sends each drag through DoCommand to ShowPage, which also refreshes the record the pane draws
  // and hit-tests with.
  mSheet->changed = [this] { DoCommand(kRewriteFieldsCommand); };
  return mSheet;
}

void CLayoutForm::Setup(void* parameter) {
  mRecord = static_cast<PageLayoutRecord*>(parameter);
  if (!mRecord) return;
  // All edits go to this copy, so a cancelled window leaves the caller's record as it was.
  mPage = *mRecord;
  mPage.editInDesigner = false;
  // The form's size is the layout's own outside the designer.
  if (!mPage.designerMode) {
    for (Item item : {T_SIZE, E_H, I_WIDTH, E_V, I_HEIGHT}) HideItem(item);
  }
  // Printers are chosen and set up with the print windows, not here.
  HideItem(B_PAGESETUP);
  if (mPage.designerMode) {
    // The designer is already open: the window ends above the line.
    DisableItem(B_EDIT);
    // Item lists end with 0.
    const std::int16_t line[] = {X_LINE, 0};
    if (GetPane(X_LINE) && Window() && gWindowSystem) {
      const Rect client = gWindowSystem->GetClientRect(Window()->hwnd);
      Window()->SetBounds(client.Width(), GetItemsBounds(line).top);
    }
  } else if (!RecordPrivilegeCheck(kSigningPrivilege, true)) {
    HideItem(B_EDIT);
  }
  // The options are set before ShowPage, which may then clear the one that does not suit the
  // number of forms.
  SelectRadio(mPage.downFirst ? B_VBAND : B_HBAND);
  SetChecked(C_ASKSTARTLABEL, mPage.askStartLabel);
  SetChecked(C_FITTOPAGE, mPage.autoScale);
  // A stored layout may not suit the current printer, so its margins are limited before they are
  // first shown.
  ApplyPageLimits(mPage, mPage.margins);
  ShowPage();
}

std::int32_t CLayoutForm::FieldPoints(std::int16_t item) {
  // The chosen unit's letter is added at the end, and a unit typed by the user comes before it and
  // counts: with centimetres chosen, 1 gives 28 points and 0.5in gives 36.
  const std::string text = GetTextString(item) + UnitLetter(GetPopupItem(M_UNITS));
  Str255 typed;
  StringToPStr(text, typed);
  return ParseMeasurement(typed);
}

void CLayoutForm::ShowPage() {
  const int unit = GetPopupItem(M_UNITS);
  auto show = [&](std::int16_t item, std::int32_t points) {
    Str255 text;
    FormatMeasurement(unit, std::int16_t(std::clamp<std::int32_t>(points, -32768, 32767)), text);
    SetTextString(item, PStrToString(text));
  };
  show(E_LEFT, mPage.margins[kLeft]);
  show(E_TOP, mPage.margins[kTop]);
  show(E_RIGHT, mPage.margins[kRight]);
  show(E_BOTTOM, mPage.margins[kBottom]);
  show(E_H, mPage.formWidth);
  show(E_V, mPage.formHeight);
  show(E_DH, mPage.hSpacing);
  show(E_DV, mPage.vSpacing);
  const std::int32_t across = FormsAcross(mPage), down = FormsDown(mPage);
  // The order matters only with forms both across and down; the start label only with
  // several forms a page, and scaling to the paper only with one.
  for (Item item : {B_HBAND, B_VBAND}) across < 2 || down < 2 ? DisableItem(item) : EnableItem(item);
  // The option that does not apply is unchecked as well as disabled, and After reads the boxes. A
  // change that lets a second form fit therefore drops the scaling, and it does not come back by
  // itself when one form is left.
  if (across > 1 || down > 1) {
    EnableItem(C_ASKSTARTLABEL);
    SetChecked(C_FITTOPAGE, false);
    DisableItem(C_FITTOPAGE);
  } else {
    EnableItem(C_FITTOPAGE);
    SetChecked(C_ASKSTARTLABEL, false);
    DisableItem(C_ASKSTARTLABEL);
  }
  if (mSheet) {
    mSheet->record = SheetOf(mPage);
    mSheet->Refresh();
  }
}

void CLayoutForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kRewriteFieldsCommand) return ShowPage();
  if (command == kPageSetupCommand) return;  // no page setup here (the item is hidden)
  CForm::DoCommand(command, a, b);
}

void CLayoutForm::ItemHit(std::int16_t item) {
  switch (item) {
    case E_TOP:
    case E_BOTTOM:
    case E_LEFT:
    case E_RIGHT: {
      // A copy is needed because the next line overwrites the margins, and ApplyPageLimits takes
      // its fall-back by reference.
      const std::array<std::int32_t, 4> before = mPage.margins;
      // Rereads all four fields whichever one was left, which relies on ShowPage keeping the
      // others in step with the page.
      mPage.margins = {FieldPoints(E_LEFT), FieldPoints(E_TOP), FieldPoints(E_RIGHT), FieldPoints(E_BOTTOM)};
      ApplyPageLimits(mPage, before);
      return ShowPage();
    }
    case E_H:
    case E_V:
    case E_DH:
    case E_DV: {
      const PageLayoutRecord before = mPage;
      if (mPage.designerMode) {
        mPage.formWidth = FieldPoints(E_H);
        mPage.formHeight = FieldPoints(E_V);
      }
      mPage.hSpacing = FieldPoints(E_DH);
      mPage.vSpacing = FieldPoints(E_DV);
      // Bad entries return to the values before the edit: a width of 30 typed over 400 gives 400
      // again.
      ClampFormSize(mPage, before.formWidth, before.formHeight, before.hSpacing, before.vSpacing);
      return ShowPage();
    }
    case M_UNITS:
      return DoCommand(kRewriteFieldsCommand);
    case B_EDIT:
      // Set before the default button is pressed, so that After carries the flag out in the
      // record.
      mPage.editInDesigner = true;
      return HitDefaultButton();
    default:
      return CForm::ItemHit(item);
  }
}

bool CLayoutForm::ValidateField(std::int16_t item) {
  // Takes the value in when a field is left. Wrong values are corrected, not refused, so the user
  // is never held in the field.
  ItemHit(item);
  return true;
}

void CLayoutForm::After() {
  if (mRecord) {
    // Order and options are read from the controls only now; margins, sizes and spacing are
    // already in mPage.
    mPage.downFirst = IsSet(B_VBAND);
    mPage.askStartLabel = IsSet(C_ASKSTARTLABEL);
    mPage.autoScale = IsSet(C_FITTOPAGE);
    *mRecord = mPage;
  }
  CForm::After();
}

bool RunLayoutForm(PageLayoutRecord& record) { return RunModalForm(new CLayoutForm, kLayoutForm, &record, nullptr); }

bool RunPageLayout(FormLayout& layout) {
  PageLayoutRecord record = PageOfLayout(layout);
  // Must be set before the window runs, because Setup decides by it which items to show.
  record.designerMode = true;
  if (!RunLayoutForm(record)) return false;
  PutPageIntoLayout(record, layout);
  return true;
}

bool EditLayoutFilePage(const std::string& path, std::string& error) {
  FormLayout layout;
  {
    // The inner block ends this file object before the window opens and before another is made on
    // the same path for writing.
    CXDataFile file(path.c_str());
    if (!ReadFormLayout(file, layout, false, error)) return false;
  }
  PageLayoutRecord record = PageOfLayout(layout);
  // Cancelling leaves error untouched, so a caller that passes an empty string can tell it from a
  // failure.
  if (!RunLayoutForm(record)) return false;
  PutPageIntoLayout(record, layout);
  CXDataFile file(path.c_str());
  const OSErr written = WriteFormLayoutPage(file, layout);
  if (written != noErr) {
    error = "The layout could not be saved (error " + std::to_string(written) + ").";
    return false;
  }
  // Comes after the successful write, so the file is queued with its new page already saved.
  if (record.editInDesigner) QueueFileToOpen(path);
  return true;
}

void ChangeLayoutPage(const std::string& path) {
  if (path.empty()) return SysBeep();
  std::string error;
  // An empty error here means the user cancelled, which needs no alert.
  if (!EditLayoutFilePage(path, error) && !error.empty())
    DoAlert("The layout's page could not be changed", error.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}
