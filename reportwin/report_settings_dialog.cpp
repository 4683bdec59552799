/*
 * Asks for a custom report's settings in a modal form and turns the answers into run parameters.
 * Setup keeps the request and fills the popups, so it has to come before Before, which selects the
 * stored values in them and hides what the report's option word rules out. ItemHit then keeps
 * dependent items in step, and After writes the result into the request. The account switches live
 * in mFlags, a working copy of the run's flags, while the print switches, sort and periods are
 * read from the items in After. The rows of custom controls belong to mPanel.
 */
#include "reportwin/report_settings_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "accounting/periods.h"
#include "controls/popup.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "dialogs/custom_ask.h"
#include "dialogs/history_period_popup.h"
#include "dialogs/report_destinations.h"
#include "platform/tsv_table.h"
#include "platform/window/window_system.h"
#include "reports/interp/data/sub_summary_choices_table.h"
#include "reports/interp/report_break_table.h"
#include "reports/report_device.h"
#include "reports/report_document.h"
#include "reportwin/report_page_editing.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

using reports_interp_data::kSubSummaryChoicesTable;

namespace {

// Run-parameter bits the dialog reads and writes.
constexpr std::uint32_t kOmitZero = 0x1, kUnposted = 0x2, kMovements = 0x4, kDepartments = 0x8,
                        kPrintTitle = 0x10, kPrintDate = 0x20, kPrintPageNumbers = 0x40, kFlagSortDescription = 0x80,
                        kFlagSortAccountant = 0x400, kSubSummarise = 0x800, kCashBasis = 0x1000, kStandardRun = 0x8000;
// ReportFlags bits that shape the dialog.
constexpr std::uint16_t kOnePeriod = 0x0002, kYearOnly = 0x0004, kNoTimeInterval = 0x0020, kNoStandardSettings = 0x0040,
                        kNoSubSummaries = 0x0100, kCustomSettings = 0x0200, kNoOutputOptions = 0x1000;

constexpr std::int32_t kRowStep = 32;
// Where the custom rows start, relative to the Sort popup, and the right edge of a row (points).
constexpr std::int32_t kRowsBelowSort = 8 + 32, kRowsRightOfSort = 19, kRowRightInset = 10;
// Item 5 is the divider that SortChoices puts first, so a real choice is always greater than this.
constexpr std::int16_t kFirstChoiceItem = 5;

// The Sort popup's condense and subtotal choices, items 5 to 36.
std::string SortChoices() {
  // The table's rows appear twice, so its length fixes the item numbers. After the four plain
  // items come a divider (5), a heading (6), the condense rows from 7, a divider, a heading, the
  // subtotal rows, a divider and Advanced. kSortAdvanced = 36 fits 13 rows: condense 7 to 19,
  // subtotal 22 to 34. A row added to the table moves Advanced, and the constant must follow.
  const TsvTable& t = kSubSummaryChoicesTable;
  std::string condense, subtotal;
  for (std::size_t row = 0; row < t.rows; ++row) {
    condense += std::string(";") + t.Cell(row, t.Column("text"));
    subtotal += std::string(";") + t.Cell(row, t.Column("text"));
  }
  return "(-;(Condense to" + condense + ";(-;(Subtotal by" + subtotal + ";(-;Advanced...";
}

// The item rectangle of a pane in FORM points.
Rect ItemRect(const CForm& form, std::int16_t item) {
  // Panes are held in scaled window units, so each edge is divided by the form's scale: an edge at
  // 150 with scale 1.5 gives 100 points. A scale of zero or less counts as 1, and a missing pane
  // gives an empty rectangle.
  const CPane* pane = form.GetPane(item);
  const double s = form.scale > 0 ? form.scale : 1.0;
  if (!pane) return {};
  return Rect{std::int32_t(std::lround(pane->hEncl / s)), std::int32_t(std::lround(pane->vEncl / s)),
              std::int32_t(std::lround((pane->hEncl + pane->width) / s)),
              std::int32_t(std::lround((pane->vEncl + pane->height) / s))};
}

// Compares only the levels in use, by table, field and length; specs that differ in anything else
// still count as the same choice.
bool SameLevels(const SubSummarySpec& a, const SubSummarySpec& b) {
  if (a.levelCount != b.levelCount) return false;
  for (int l = 0; l < a.levelCount; ++l)
    if (a.levels[l].table != b.levels[l].table || a.levels[l].field != b.levels[l].field ||
        a.levels[l].length != b.levels[l].length)
      return false;
  return true;
}

}  // namespace

// Works backwards by trial: builds each one-click choice on a copy of the spec, so the caller's
// stays unchanged, and returns the first item whose levels match.
std::int16_t SortItemForSubSummary(const SubSummarySpec& spec) {
  for (std::int16_t item = kFirstChoiceItem; item < CRGRepSetup::kSortAdvanced; ++item) {
    SubSummarySpec choice = spec;
    if (BuildSubSummaryFromChoice(item, choice) && SameLevels(choice, spec)) return item;
  }
  return CRGRepSetup::kSortAdvanced;
}

void CRGRepSetup::Setup(void* parameter) {
  mRequest = static_cast<ReportSettingsRequest*>(parameter);
  if (!mRequest || !mRequest->params) return;
  if (auto* where = dynamic_cast<CPopup*>(GetPane(M_WHERE))) AppendReportDestinations(*where);
  // The output popup will be hidden for such a report, so the destination is fixed here, before
  // Before shows it in the popup that After reads back.
  if (mRequest->reportFlags & kNoOutputOptions) mRequest->params->destination = kReportPreview;
  FillPopups();
  CWindow::SetTitle(Window(), "Settings for \"" + mRequest->reportName + "\"");
  // Without these lines the popup keeps only its plain sorts; ShowSort checks the line count for
  // that case.
  if (!(mRequest->reportFlags & kNoSubSummaries) && !(mRequest->params->flags & kStandardRun))
    if (auto* sort = dynamic_cast<CPopup*>(GetPane(M_SORT))) sort->AppendItems(SortChoices());
}

void CRGRepSetup::FillPopups() {
  for (std::int16_t item : {M_FROM, M_TO, M_PER})
    if (auto* popup = dynamic_cast<CPopup*>(GetPane(item))) FillReportPeriodPopup(*popup);
  auto* years = dynamic_cast<CPopup*>(GetPane(M_YEAR));
  const CPeriods* periods = CPeriods::Installed();
  if (!years || !periods) return;
  years->DeleteAllItems();
  // Periods are numbered year * 100 + period, so 202403 / 100 is 2024. Years run from the newest
  // down: with data since 2022 the lines are 2024, 2023, 2022. Line n is therefore n - 1 years
  // back, which ShowPeriods and the M_YEAR case of ItemHit rely on.
  for (int year = periods->Current() / 100; year >= periods->FirstPeriodWithData() / 100 && year >= 0; --year) {
    Str255 name;
    periods->GetYearName(year, name);
    // The name is a Pascal string whose first byte is its length; a year without a name shows its
    // number.
    years->AppendLiteralItem(name[0] ? PStrToString(name) : std::to_string(year));
  }
  if (years->LineCount() > 0) years->SetValue(1);
}

bool CRGRepSetup::Before(void* parameter) {
  if (!mRequest || !mRequest->params) return false;
  const ReportParams& params = *mRequest->params;
  const std::uint16_t rf = mRequest->reportFlags;
  // Clicks change this copy; the run's own flags are replaced only in After.
  mFlags = params.flags;
  SetChecked(C_TITLE, mFlags & kPrintTitle);
  SetChecked(C_DATE, mFlags & kPrintDate);
  SetChecked(C_PAGENUM, mFlags & kPrintPageNumbers);
  SetPopupItem(M_WHERE, ReportSettingsEntry(params.destination));
  // The margins button (its text the print scale) edits the page the run is laid out on;
  // the Page Margins window has its own Page Setup. The breakdown panel is not offered.
  for (std::int16_t item : {B_PAGESETUP, T_MORE, B_FLAG, B_SUBSUMMSPEC, X_XTRA, L_LIST, M_BRKDOWN, C_ALL, T_COUNT})
    HideItem(item);
  if (mRequest->pageSetup) {
    ShowMarginsScale();
    ShowItem(B_MARGINS);
  } else {
    HideItem(B_MARGINS);
  }
  // Hiding a popup does not take it out of use: After reads the range from M_FROM and M_TO even
  // when only M_PER or M_YEAR is shown, so those two must be kept in step.
  if (rf & kOnePeriod) {
    for (std::int16_t item : {M_FROM, M_TO, M_YEAR}) HideItem(item);
  } else if (rf & kYearOnly) {
    for (std::int16_t item : {M_FROM, M_TO, M_PER}) HideItem(item);
  } else {
    HideItem(M_PER);
    HideItem(M_YEAR);
  }
  if (rf & kNoOutputOptions) {
    // Relies on the order of the Item enum: items 1 to 8 are the output group. It comes after the
    // margins button was shown, so that button is hidden too.
    for (std::int16_t item = L_PAGEPIC; item <= T_OUTPUT; ++item) HideItem(item);
    ForceButtonName(B_OK, "Run");
  }
  if (rf & kNoTimeInterval)
    for (std::int16_t item : {M_TO, M_FROM, M_YEAR, M_PER, X_TIMEINT, C_PERPAGE}) HideItem(item);
  if (rf & kNoStandardSettings)
    for (std::int16_t item : {C_NOZERO, C_UNPOSTED, C_MOVEMENTS, C_DEPTS, C_CASHBASIS, M_SORT}) HideItem(item);
  SetChecked(C_NOZERO, mFlags & kOmitZero);
  SetChecked(C_UNPOSTED, mFlags & kUnposted);
  SetChecked(C_MOVEMENTS, mFlags & kMovements);
  SetChecked(C_DEPTS, mFlags & kDepartments);
  SetChecked(C_PERPAGE, params.pageBreakBetween != 0);
  ShowPeriods();
  ShowSort();
  SetChecked(C_CASHBASIS, mFlags & kCashBasis);
  // Has to follow the ticks set above, because a stored cash basis overrides them: flags 0x1006
  // become 0x1000, with both boxes cleared and disabled.
  HitCashBasis();
  if ((rf & kCustomSettings) && mRequest->controls && !mRequest->controls->empty()) LayOutCustomControls();
  return CForm::Before(parameter);
}

void CRGRepSetup::ShowMarginsScale() {
  ForceButtonName(B_MARGINS, std::to_string(mRequest->pageSetup->scale));
}

void CRGRepSetup::ShowPeriods() {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return;
  const ReportParams& params = *mRequest->params;
  const std::uint16_t rf = mRequest->reportFlags;
  // A period with no line in the popup falls back to the first line.
  auto item = [&](std::int16_t period) {
    return std::int16_t(std::max(1, periods->HistoryItemForPeriod(period, true)));
  };
  if (rf & (kNoTimeInterval | kYearOnly)) {
    for (std::int16_t popup : {M_FROM, M_TO, M_PER}) SetPopupItem(popup, item(periods->Current()));
    const int years = periods->Current() / 100 - params.fromPeriod / 100 + 1;
    SetPopupItem(M_YEAR, std::int16_t(std::max(1, years)));
    ItemHit(M_YEAR);
  } else {
    SetPopupItem(M_FROM, item(params.fromPeriod));
    SetPopupItem(M_PER, item(params.fromPeriod));
    SetPopupItem(M_TO, item(params.toPeriod));
    // Copies the Period line into both ends, so a stored range of 202401 to 202403 becomes 202401
    // alone.
    if (rf & kOnePeriod) ItemHit(M_PER);
  }
  UpdatePageBreak();
}

void CRGRepSetup::ShowSort() {
  std::int16_t item = kSortAccountCode;
  // Accountant's code wins over description when both bits are set, and a sub-summary wins over
  // both.
  if (mFlags & kFlagSortAccountant) item = kSortAccountant;
  else if (mFlags & kFlagSortDescription) item = kSortDescription;
  if ((mFlags & kSubSummarise) && mRequest->subSummary) item = SortItemForSubSummary(*mRequest->subSummary);
  auto* sort = dynamic_cast<CPopup*>(GetPane(M_SORT));
  // When Setup left the sub-summary lines out, a stored choice such as 25 is past the end of the
  // popup and Account Code is selected instead.
  if (sort && item > sort->LineCount()) item = kSortAccountCode;
  SetPopupItem(M_SORT, item);
}

void CRGRepSetup::UpdatePageBreak() {
  // Compares popup lines, not periods; page breaks between periods need at least two of them.
  // Disabling leaves the tick in place, and After ignores it.
  const bool range = GetPopupItem(M_FROM) < GetPopupItem(M_TO) && !(mFlags & kStandardRun);
  range ? EnableItem(C_PERPAGE) : DisableItem(C_PERPAGE);
}

// Serves both a click and the first display. Turning cash basis off enables the two boxes again
// but does not bring back their earlier ticks.
void CRGRepSetup::HitCashBasis() {
  SetFlag(kCashBasis, IsSet(C_CASHBASIS));
  if (IsSet(C_CASHBASIS)) {
    SetChecked(C_UNPOSTED, false);
    SetChecked(C_MOVEMENTS, false);
    SetFlag(kUnposted | kMovements, false);
    DisableItem(C_UNPOSTED);
    DisableItem(C_MOVEMENTS);
  } else {
    EnableItem(C_UNPOSTED);
    EnableItem(C_MOVEMENTS);
  }
}

void CRGRepSetup::LayOutCustomControls() {
  const std::uint16_t rf = mRequest->reportFlags;
  const Rect options = ItemRect(*this, X_OPT);
  Rect row;
  // The standard options are hidden in this case, so the rows start in their place, at the first
  // check box.
  if (rf & kNoStandardSettings) {
    const Rect first = ItemRect(*this, C_NOZERO);
    row = Rect{first.left, first.top, options.right - kRowRightInset, first.top + kRowStep};
  } else if (rf & kNoTimeInterval) {
    const Rect from = ItemRect(*this, M_FROM);
    row = Rect{from.left + 14, from.top - 20, options.right - kRowRightInset, from.top - 20 + kRowStep};
  } else {
    // Rows go below the Sort popup: with its corner at (100, 200) the first row starts at (119,
    // 240) and ends at 272.
    const Rect sort = ItemRect(*this, M_SORT);
    row = Rect{sort.left + kRowsRightOfSort, sort.top + kRowsBelowSort, options.right - kRowRightInset,
               sort.top + kRowsBelowSort + kRowStep};
  }
  const int rows = mPanel.Build(*this, *mRequest->controls, row);
  // The window grows by the rows that do not fit in the Options group; the items below
  // it keep to the bottom edge.
  const std::int32_t needed = row.top + rows * kRowStep - (options.bottom - 4);
  // Example: five rows from 240 end at 400; with the group's bottom at 380, less 4, needed is 24
  // points. At scale 1.5 the client area grows by 36, rounded up so that the last row is not cut.
  if (needed <= 0 || !window || !gWindowSystem) return;
  const Rect client = gWindowSystem->GetClientRect(window->hwnd);
  SizeClientArea(*this, client.Width(), client.Height() + std::int32_t(std::ceil(needed * scale)));
}

void CRGRepSetup::ItemHit(std::int16_t item) {
  const CPeriods* periods = CPeriods::Installed();
  switch (item) {
    case C_NOZERO: SetFlag(kOmitZero, IsSet(item)); break;
    case C_UNPOSTED: SetFlag(kUnposted, IsSet(item)); break;
    case C_MOVEMENTS: SetFlag(kMovements, IsSet(item)); break;
    case C_DEPTS:
      SetFlag(kDepartments, IsSet(item));
      // Departments do not go with a condense, subtotal or Advanced choice, so an item past 4,
      // such as 25, returns to Account Code. The M_SORT case is the counterpart and clears
      // departments.
      if (IsSet(item) && GetPopupItem(M_SORT) > kSortAccountant) SetPopupItem(M_SORT, kSortAccountCode);
      break;
    case M_FROM:
    case M_TO:
      if (GetPopupItem(M_TO) < GetPopupItem(M_FROM))
        SetPopupItem(item == M_FROM ? M_TO : M_FROM, GetPopupItem(item));
      UpdatePageBreak();
      break;
    case M_SORT:
      if (GetPopupItem(M_SORT) >= kSortAccountant) {
        SetChecked(C_DEPTS, false);
        SetFlag(kDepartments, false);
      }
      break;
    case M_PER:
      SetPopupItem(M_FROM, GetPopupItem(M_PER));
      SetPopupItem(M_TO, GetPopupItem(M_PER));
      UpdatePageBreak();
      break;
    case M_YEAR:
      if (periods) {
        const std::int16_t period = periods->StartOfRelativeYear(GetPopupItem(M_YEAR));
        const std::int16_t line = std::int16_t(std::max(1, periods->HistoryItemForPeriod(period, true)));
        // Both ends get the same line, so a year is passed on as one period, the one
        // StartOfRelativeYear returns.
        SetPopupItem(M_FROM, line);
        SetPopupItem(M_TO, line);
      }
      UpdatePageBreak();
      break;
    case C_CASHBASIS: HitCashBasis(); break;
    case B_MARGINS:
      if (mRequest->pageSetup && EditReportPageMargins(*mRequest->pageSetup)) ShowMarginsScale();
      break;
    // Items without a case go to the custom panel. The print switches need no case, as After reads
    // their boxes.
    default: mPanel.Hit(item); break;
  }
  CForm::ItemHit(item);
}

bool CRGRepSetup::ValidateField(std::int16_t item) {
  if (mPanel.ControlOf(item)) return mPanel.MayLeave(item);
  return CForm::ValidateField(item);
}

void CRGRepSetup::After() {
  ReportParams& params = *mRequest->params;
  if (const CPeriods* periods = CPeriods::Installed()) {
    // Turns popup lines back into periods; without installed periods the stored range stays as it
    // was.
    params.fromPeriod = periods->PeriodForHistoryItem(GetPopupItem(M_FROM), true);
    params.toPeriod = periods->PeriodForHistoryItem(GetPopupItem(M_TO), true);
    params.period = params.fromPeriod;
  }
  // Clears just the bits rebuilt below and keeps the rest, including kStandardRun, which has no
  // item here. With 0x0077, sort by description and only the title ticked, 0x0007 remains and the
  // result is 0x0097.
  std::uint32_t flags = mFlags & ~(kFlagSortDescription | kFlagSortAccountant | kSubSummarise | kPrintTitle | kPrintDate |
                                   kPrintPageNumbers);
  const std::int16_t sort = GetPopupItem(M_SORT);
  if (sort == kSortAccountant) flags |= kFlagSortAccountant;
  if (sort == kSortDescription) flags |= kFlagSortDescription;
  // A plain sort drops the flag but leaves the stored sub-summary untouched, so its levels are
  // still there for a later run.
  if (sort > kFirstChoiceItem) {
    flags |= kSubSummarise;
    if (mRequest->subSummary) BuildSubSummaryFromChoice(sort, *mRequest->subSummary);  // Advanced keeps its own
  }
  if (IsSet(C_TITLE)) flags |= kPrintTitle;
  if (IsSet(C_DATE)) flags |= kPrintDate;
  if (IsSet(C_PAGENUM)) flags |= kPrintPageNumbers;
  params.flags = flags;
  // A tick in a disabled box counts as off, so a single period never asks for page breaks between
  // periods.
  params.pageBreakBetween = IsSet(C_PERPAGE) && GetPane(C_PERPAGE)->active ? 1 : 0;
  params.destination = ReportSettingsDestination(GetPopupItem(M_WHERE));
  if (mRequest->reportFlags & kCustomSettings) mPanel.WriteBack();
  CForm::After();
}

std::string CRGRepSetup::GetItemName(std::int16_t item) {
  if (mPanel.ControlOf(item)) return mPanel.NameOf(item);
  return CForm::GetItemName(item);
}

std::int16_t CRGRepSetup::FindItemIndex(const std::string& name) const {
  // Custom rows are looked up first, so a control named like a standard item hides it. Of the
  // form's own items only 11 to 26 can be found by name; B_OK, item 10, gives -1.
  if (const std::int16_t item = mPanel.FindByName(name)) return item;
  const std::int16_t item = CForm::FindItemIndex(name);
  return item >= X_TIMEINT && item <= B_SUBSUMMSPEC ? item : -1;
}

std::int16_t CRGRepSetup::ScriptEnableItem(std::int16_t item, bool enable) {
  // Scripts can change only the custom rows; a call for a standard item does nothing and returns 0
  // as well.
  if (!mPanel.ControlOf(item)) return 0;
  enable ? EnableItem(item) : DisableItem(item);
  return 0;
}

std::int16_t CRGRepSetup::ScriptShowItem(std::int16_t item, bool show) {
  if (!mPanel.ControlOf(item)) return 0;
  show ? ShowItem(item) : HideItem(item);
  return 0;
}

bool AskReportSettings(ReportSettingsRequest& request) {
  if (HeadlessFlag || !gWindowSystem || !request.params) return true;  // the stored settings stand
  return RunModalForm(new CRGRepSetup, kReportSettingsForm, &request, nullptr);
}
