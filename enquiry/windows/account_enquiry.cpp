/*
 * Runs the Account Enquiry window, which sums a chosen set of ledgers and shows it as balances by
 * period, as a chart or as the movements behind it. Calculate gets the set from ChosenLedgers,
 * sums it into mSum, turns the grid's figures into mPoints and ends in ShowTab, which builds the
 * tab in front from those members. A change of the set therefore goes through Calculate, while a
 * change of period or look needs only ShowTab or BuildChart. Callers leave a code or a set in the
 * request variables before the window is opened, and ShowRequested takes it up.
 */
#include "enquiry/windows/account_enquiry.h"

#include <algorithm>
#include <filesystem>

#include "accounting/account_types.h"
#include "accounting/currency.h"
#include "accounting/periods.h"
#include "accounting/typeless_ledger.h"
#include "controls/edit_text.h"
#include "controls/picture.h"
#include "controls/popup.h"
#include "controls/tab_pane.h"
#include "controls/toolbar.h"
#include "dialogs/record_fields.h"
#include "dialogs/related_record.h"
#include "enquiry/windows/account_range_dialog.h"
#include "enquiry/windows/balances_grid.h"
#include "enquiry/windows/enquiry_chart.h"
#include "enquiry/windows/period_popups.h"
#include "enquiry/windows/movements_list.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "dialogs/file_list.h"
#include "dialogs/find_window.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_print.h"
#include "documents/privileges.h"
#include "documents/window_choices.h"
#include "foundation/log.h"
#include "dialogs/list_filters.h"
#include "dialogs/saved_filters_window.h"
#include "records/data/tables/privilege_numbers.h"
#include "dialogs/record_list.h"
#include "dialogs/selection_sum_window.h"
#include "dialogs/sort_window.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "accounting/ledger_posting_records.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/report_device.h"
#include "reports/report_ruler.h"
#include "reports/run/account_movements_report.h"
#include "selection/search_expression.h"
#include "storage/working_copy.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/item_help.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

namespace {

// The form's item numbers. M_ACCOUNT is the Select popup that Mode reads, and M_SERIES the
// Breakdown popup.
enum : std::int16_t {
  L_TABS = 1, L_LIST2 = 2, E_CODE = 3, T_DESC = 4, M_PERIOD = 5, C_CALC = 6, B_SPECIFY = 7, M_PERIOD2 = 8,
  L_LIST = 9, L_LIST3 = 10, T_CAPTION = 11, R_LINE = 12, C_BUDGETS = 13, T_CODELAB = 14, B_SEEREC = 15, B_GO = 16,
  M_SERIES = 17, R_BARS = 18, C_AVERAGE = 19, T_BALLAB = 20, T_BAL = 21, B_FIND = 22, M_ACCOUNT = 23, L_TOOL = 24,
  C_BASE = 26
};
// The three commands are consecutive, and DoCommand takes the whole range from the first to the
// last as a change of tab.
constexpr std::uint32_t kBalancesTab = kFirstTabCommand, kGraphTab = kFirstTabCommand + 1,
                        kMovementsTab = kFirstTabCommand + 2;
constexpr std::int16_t kMovementColumns = 984;
constexpr std::int16_t kListTools = 2000, kChartTools = 2001, kGridTools = 2002;
// Both the limit of the code field and the length read back from it.
constexpr std::size_t kCodeMax = 14;
constexpr std::int16_t kHeadingHeight = 20;
// The greatest number of periods BuildChart puts on the chart; a longer range is cut at its end.
constexpr int kWindowPeriods = 92;
constexpr std::int32_t kCurrencyMode = 3;
constexpr std::int32_t kSumSelectionCommand = 3023, kFindRelatedCommand = 3098;
// The movements report's options: blocks by period, with title, date and page numbers.
constexpr std::uint32_t kMovementsReportFlags = 0x04 | 0x10 | 0x20 | 0x40;

// The breakdown kinds of the Breakdown popup's entries (0: none).
constexpr std::int16_t kBreakdownKinds[] = {0, 0, 6, 4, 5, 7, -14, -15, -16, -19};
// The Select popup's entries before the saved filters (the four sets and a separator), and
// the view of the Ledger table whose saved filters it offers.
constexpr std::int16_t kFixedAccountItems = 5;
constexpr std::int16_t kFilterTabSet = 0, kFilterTab = 9;
constexpr const char* kEditFiltersItem = "Edit...";

// The open window, set by Setup and cleared by Dispose when it is still this one.
CEnquiry* sOpen = nullptr;
// What the next ShowRequested is to show. When both a code and a set are waiting, the code is
// taken.
std::string sRequestedCode;
Owned<CSelection> sRequestedSet;
const ProcessStateReset kReset([] {
  sOpen = nullptr;
  sRequestedCode.clear();
  sRequestedSet.reset();
});

std::string Money(double value, const std::string& currency) {
  Str255 code, out = {0};
  StringToPStr(currency, code);
  FormatCurrencyAmount(value, code, out, kCurrencyMode);
  return PStrToString(out);
}

// Sum Selection of the movements: their debits, credits and the net.
SelectionSum SumOfMovements(CSelection& lines) {
  OwnedRecord line(NewRecordForTable(kDetailTable));
  line->AttachSelection(&lines);
  double debits = 0, credits = 0;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    // A line that cannot be loaded adds nothing to either sum.
    if (!line->LoadAt(i)) continue;
    debits += line->GetNumber(DetailFields::Debit);
    credits += line->GetNumber(DetailFields::Credit);
  }
  SelectionSum sum;
  sum.countLabel = "Number of selected lines:";
  sum.count = lines.Count();
  // The net is debits less credits: debits of 100 and 40 against a credit of 30 give 110, and a
  // negative net means more was credited.
  sum.lines = {{"Sum of Debits:", debits}, {"Sum of Credits:", credits}, {"Net:", debits - credits}};
  return sum;
}

// A ledger of the set chosen is gone: the sum is made of the rest.
void AlertDeletedAccount() {
  DoAlert("Account Enquiry: One of the accounts in the range has been deleted", "Please select a new account range", 2,
          nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// For these types the chart is titled "movements"; for other types it is titled "balances".
bool ProfitAndLoss(std::uint16_t type) {
  return type == TwoCharCode('C', 'S') || type == TwoCharCode('E', 'X') || type == TwoCharCode('I', 'N') ||
         type == TwoCharCode('S', 'A');
}

// The movements list: the detail lines with their transactions' fields; its Print prints
// the account movements report of the window.
class CMovementsListPane : public CMovementsList {
 public:
  explicit CMovementsListPane(CEnquiry& enquiry) : mEnquiry(enquiry) {}
  // Ignores both arguments and hands over to the window, which knows the ledgers and the periods
  // the report needs.
  void Print(bool, bool) override { mEnquiry.PrintMovements(); }
  bool PrintsOwnReport() const override { return true; }

 private:
  // A reference, so the window has to outlive the list; the window itself creates the pane.
  CEnquiry& mEnquiry;
};

// Gives the caller a selection of its own over the same records, so that narrowing the result, as
// HighlightedMovements does, leaves the source as it was.
Owned<CSelection> CopyOf(CSelection& selection) {
  Owned<CSelection> copy(NewSelection(selection.TableNumber()));
  copy->UseSelection(dynamic_cast<CSelection*>(selection.Clone()), true);
  return copy;
}

// The chart's points of a ledger over the periods held, by period.
std::map<std::int16_t, ChartPoint> PointsOf(CLedger& ledger, std::uint16_t type,
                                           const std::vector<PeriodFigures>& rows) {
  // Keyed by period, so that BuildChart can look each period up and draw 0 where there is none.
  std::map<std::int16_t, ChartPoint> points;
  for (const PeriodFigures& row : rows) points[row.period] = ChartPointOf(ledger, type, row.period);
  return points;
}

}  // namespace

// Makes the panes that need a class of their own and keeps pointers to them in members for the
// other methods; Dispose clears those pointers again.
CPane* CEnquiry::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  switch (item) {
    case L_TABS:
      return InstallTabs(spec, item, "account");
    case L_LIST2:
      return movements.Install(this, window, kDetailTable, kMovementColumns, spec.bounds, item,
                               [this] { return new CMovementsListPane(*this); });
    case L_LIST: {
      auto* heading = new CBalancesHeading;
      // The heading takes the top 20 units of the item's bounds and the grid the rest: with a top
      // of 100 the heading covers 100 to 120 and the grid begins at 120.
      heading->InitPane(window, this, std::int16_t(spec.bounds.Width()), kHeadingHeight, spec.bounds.left,
                        spec.bounds.top, ELASTIC, FIXEDTOP);
      heading->shown = heading->active = heading->activeLook = true;
      heading->opaque = heading->drawsOwnBackground = true;
      grid = new CHistoryMatrix;
      grid->SetupGrid(window, this, {spec.bounds.left, spec.bounds.top + kHeadingHeight, spec.bounds.right, spec.bounds.bottom},
                      item);
      // The two are linked so that the heading can follow the grid. The heading has no item
      // number, so ShowTab shows and hides it by the pointer.
      heading->grid = grid;
      mHeading = heading;
      return grid;
    }
    case L_LIST3:
      chart = new CGraphPane;
      chart->Init(window, this, spec.bounds, item);
      return chart;
    case L_TOOL:
      toolbar = InstallToolbar(spec);
      return toolbar;
    default:
      return CForm::InstallListPane(spec, item);
  }
}

// Returns 0, for no code field, while the set is chosen in another way.
std::int16_t CEnquiry::CodeItem() const { return Mode() == AccountSet::kCode ? E_CODE : 0; }

// Reads the kind of set from the Select popup every time, so no second copy can disagree with it.
// Items 1 to 4 are the enum's values and 5 is a separator. With two saved filters, 6 and 7 are
// filters, 8 a separator and 9 "Edit...", which is the last line and so falls through to kCode.
AccountSet CEnquiry::Mode() const {
  auto* popup = dynamic_cast<CPopup*>(GetPane(M_ACCOUNT));
  const std::int16_t item = popup ? popup->GetValue() : 1;
  if (item >= 1 && item <= 4) return AccountSet(item);
  if (popup && item > kFixedAccountItems && item < popup->LineCount()) return AccountSet::kFilter;
  return AccountSet::kCode;
}

// Rebuilds the saved filters and keeps the chosen one by its name, since its number changes when
// filters are added or deleted.
void CEnquiry::BuildFilterPopup() {
  auto* popup = dynamic_cast<CPopup*>(GetPane(M_ACCOUNT));
  if (!popup) return;
  const std::int16_t chosen = popup->GetValue();
  // Read before the items are deleted; afterwards the number would point at nothing or at another
  // filter.
  const std::string chosenText = chosen > kFixedAccountItems ? popup->GetItemText(chosen) : std::string();
  // Deletes from the end, so the numbers of the items still to go do not shift.
  for (std::int16_t n = popup->LineCount(); n > kFixedAccountItems; --n) popup->DeleteItem(n);
  const std::vector<std::string> names = FilterNames(kLedgerTable, kFilterTabSet, kFilterTab);
  for (const std::string& name : names) popup->AppendLiteralItem(name);
  if (!names.empty()) popup->AppendItems("(-");
  popup->AppendLiteralItem(kEditFiltersItem);
  popup->SizeDropDown();
  if (chosen <= kFixedAccountItems) return;
  const auto at = std::find(names.begin(), names.end(), chosenText);
  // The second name has index 1 and becomes item 5 + 1 + 1 = 7. A name no longer found falls back
  // to item 1.
  popup->SetValue(at == names.end() ? std::int16_t(1) : std::int16_t(kFixedAccountItems + 1 + (at - names.begin())));
  // The chosen filter is gone and the popup now stands on the code, so the controls and figures
  // are brought into line. The "Edit..." entry is left out because it never chose a set.
  if (at == names.end() && Mode() == AccountSet::kCode && chosenText != kEditFiltersItem) ModeChosen();
}

void CEnquiry::RestoreChoices() {
  SelectRadio(RememberedChoice("accountEnquiryLines") ? R_LINE : R_BARS);
  SetChecked(C_BUDGETS, RememberedChoice("accountEnquiryBudgets") != 0);
  SetChecked(C_AVERAGE, RememberedChoice("accountEnquiryAverage") != 0);
}

void CEnquiry::RememberChoices() {
  // Without the form's controls there is nothing to read, and the choices stored earlier are kept.
  if (!GetPane(R_LINE)) return;
  RememberChoice("accountEnquiryLines", IsSet(R_LINE));
  RememberChoice("accountEnquiryBudgets", IsSet(C_BUDGETS));
  RememberChoice("accountEnquiryAverage", IsSet(C_AVERAGE));
}

// Saved filters may have changed while another window was in front, so the popup is rebuilt on
// each activation.
void CEnquiry::Activate() {
  CEnquiryBase::Activate();
  BuildFilterPopup();
}

void CEnquiry::Setup(void*) {
  sOpen = this;
  SetDefaultButton(B_GO);
  LimitField(*this, E_CODE, std::int32_t(kCodeMax), 0);
  // The popups have to be filled before a range can be set in them; the range starts as the
  // current period alone.
  mPeriods.Fill(*this);
  if (const CPeriods* periods = CPeriods::Installed()) {
    const std::int16_t current = periods->Current();
    SetPeriodRange(current, current);
  }
  RestoreChoices();
  BuildFilterPopup();
  // Starts with these hidden; ShowTab and ModeChosen bring each one back when the tab or the kind
  // of set calls for it.
  for (std::int16_t item : {M_PERIOD, M_PERIOD2, B_SPECIFY, B_FIND, M_SERIES, C_BASE}) HideItem(item);
  SetTextString(T_DESC, "");
  SetTextString(T_BAL, "");
  if (movements.frame && movements.frame->list) movements.frame->list->ReloadRows();
  ShowTab(kBalancesTab);
}

std::int16_t CEnquiry::FromPeriod() { return mPeriods.From(*this); }
std::int16_t CEnquiry::ToPeriod() { return mPeriods.To(*this); }
void CEnquiry::SetPeriodRange(std::int16_t from, std::int16_t to) { mPeriods.SetRange(*this, from, to); }

// Breakdown is offered for sets of ledgers only, not for a single code. The average needs points
// to work on, and with a breakdown it goes with bars only. This depends on mPoints, so BuildChart
// calls it again once the points are known.
void CEnquiry::ShowChartControls(bool shown) {
  for (std::int16_t item : {R_LINE, R_BARS, C_BUDGETS}) shown ? ShowItem(item) : HideItem(item);
  shown && Mode() != AccountSet::kCode ? ShowItem(M_SERIES) : HideItem(M_SERIES);
  const bool hasData = !mPoints.total.empty();
  shown && hasData && (mPoints.groups.empty() || IsSet(R_BARS)) ? ShowItem(C_AVERAGE) : HideItem(C_AVERAGE);
}

// Brings a tab to the front: sets which controls belong to it and to the kind of set, then
// refreshes or builds its content. Calculate ends here too, so it has to work when the tab is
// already in front.
void CEnquiry::ShowTab(std::uint32_t command) {
  frontTab = command;
  const bool balances = command == kBalancesTab, graph = command == kGraphTab, list = command == kMovementsTab;
  // The base currency box is offered only when the set's currency is known and differs from the
  // home currency.
  const bool foreign = !mCurrency.empty() && mCurrency != Currencies().homeCode;
  if (grid) {
    balances ? ShowItem(L_LIST) : HideItem(L_LIST);
    if (mHeading) balances ? mHeading->Show() : mHeading->Hide();
  }
  graph ? ShowItem(L_LIST3) : HideItem(L_LIST3);
  list ? ShowItem(L_LIST2) : HideItem(L_LIST2);
  const bool codeMode = Mode() == AccountSet::kCode;
  for (std::int16_t item : {T_BALLAB, T_BAL}) balances && codeMode ? ShowItem(item) : HideItem(item);
  for (std::int16_t item : {M_PERIOD, M_PERIOD2}) balances ? HideItem(item) : ShowItem(item);
  list ? HideItem(C_CALC) : ShowItem(C_CALC);
  !list && foreign ? ShowItem(C_BASE) : HideItem(C_BASE);
  ShowChartControls(graph);
  if (toolbar) toolbar->Rebuild(balances ? kGridTools : graph ? kChartTools : kListTools, false, false);
  if (balances) {
    // Copy goes to displayPane on the movements tab, so it has to follow the tab in front.
    displayPane = grid;
    if (grid) grid->Refresh();
  } else if (list) {
    displayPane = movements.frame ? movements.frame->list : nullptr;
    BuildMovements();
  } else {
    displayPane = nullptr;
    const CPeriods* periods = CPeriods::Installed();
    // A chart of fewer than four periods is widened. March to May counts 2 + 1 = 3, so the range
    // becomes one year back to the current period, which is 13 points with twelve periods a year.
    // The new range stays in the popups for the movements as well.
    if (periods && periods->PeriodsBetween(FromPeriod(), ToPeriod()) + 1 < 4)
      SetPeriodRange(periods->AddPeriods(periods->Current(), -periods->PeriodsPerYear()), periods->Current());
    BuildChart();
  }
}

// See Record is enabled only while the text names exactly one account.
void CEnquiry::CodeTyped() {
  const std::string code = GetTextString(E_CODE, kCodeMax);
  // The account is the part before the hyphen, at most 7 characters: "1200-AB" gives "1200".
  // Without a hyphen find returns npos and the minimum leaves 7.
  const std::string account = code.substr(0, std::min(code.find('-'), std::size_t(7)));
  // A code with "@" leaves the button in its present state.
  if (code.find('@') != std::string::npos) return;
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  const bool one = accounts && !account.empty() && posting_records::SelectText(*accounts, AccountFields::Code, account) == 1;
  one ? EnableItem(B_SEEREC) : DisableItem(B_SEEREC);
}

// Follows a new choice in the Select popup: fits the controls to the kind of set and then
// calculates, directly or through Specify.
void CEnquiry::ModeChosen() {
  auto* popup = dynamic_cast<CPopup*>(GetPane(M_ACCOUNT));
  // Tested before Mode is asked, because Mode would report the "Edit..." entry as a code.
  if (popup && popup->GetValue() == popup->LineCount() && popup->GetValue() > kFixedAccountItems) {
    // "Edit...": the editor of the Ledger table's filters; the set shown stays.
    popup->SetValue(mChosenAccountItem <= popup->LineCount() ? mChosenAccountItem : std::int16_t(1));
    OpenSavedFiltersEditor(FilterView{kLedgerTable, kFilterTabSet, kFilterTab});
    return;
  }
  // Remembered so that "Edit..." can put the popup back on the set being shown.
  if (popup) mChosenAccountItem = popup->GetValue();
  const AccountSet mode = Mode();
  const bool code = mode == AccountSet::kCode;
  for (std::int16_t item : {T_CODELAB, E_CODE, B_SEEREC}) code ? ShowItem(item) : HideItem(item);
  if (mode == AccountSet::kFilter) {
    // The filter's name titles the set (the hidden description holds it).
    mFilterName = popup->GetItemText(popup->GetValue());
    for (std::int16_t item : {T_DESC, B_FIND, B_SPECIFY}) HideItem(item);
    SetTextString(T_DESC, mFilterName);
    // Drops the set of the filter before, so that ChosenLedgers runs the new filter's search.
    accountSet.reset();
    // Comes before Calculate, which can return early; the tab's controls then already fit the new
    // kind of set.
    ShowTab(frontTab);
    Calculate();
    return;
  }
  ShowItem(T_DESC);
  mode == AccountSet::kFind ? ShowItem(B_FIND) : HideItem(B_FIND);
  mode == AccountSet::kRange || mode == AccountSet::kSelection ? ShowItem(B_SPECIFY) : HideItem(B_SPECIFY);
  ShowTab(frontTab);
  if (code) {
    Calculate();
    return;
  }
  // Specify ends in Calculate, so no call is needed here.
  Specify();
}

// Asks for what the kind of set needs, leaving the answer in range or findExpression, and
// calculates in each case.
void CEnquiry::Specify() {
  switch (Mode()) {
    case AccountSet::kRange:
      RunAccountRangeDialog(range);
      break;
    case AccountSet::kFind:
      RunSearchTextDialog(kLedgerTable, findExpression);
      break;
    case AccountSet::kSelection:
      // Shown only while no accounts have been handed over; a window without a user gets no tip.
      if (!accountSet && !HeadlessFlag) ShowCoachTip("Select accounts in the list then click the Enquiry icon in the toolbar", 0);
      break;
    default:
      break;
  }
  Calculate();
}

// Gives the ledgers of the present choice as a selection the caller owns, and sets the description
// on the way. An empty selection means a set without ledgers, for which Calculate clears the
// figures. With stop on, the choice was not completed and the figures shown before stay.
Owned<CSelection> CEnquiry::ChosenLedgers(bool& stop) {
  stop = false;
  switch (Mode()) {
    case AccountSet::kCode: {
      SetCalculatedWithCode();
      auto* field = dynamic_cast<CXEditText*>(GetPane(E_CODE));
      if (GetTextString(E_CODE, kCodeMax).empty()) {
        mCurrency.clear();
        return Owned<CSelection>(NewSelection(kLedgerTable));
      }
      // A code that names ledgers is taken as typed; any other goes through the code check,
      // which may offer the accounts to choose from.
      const bool named = LedgersOfAccountCode(GetTextString(E_CODE, kCodeMax), true)->Count() > 0;
      if (field && !named && !CheckAccountCode(*field, false, true, 0)) {
        stop = true;
        return nullptr;
      }
      // Read again, because the code check may have put another code into the field.
      std::string code = GetTextString(E_CODE, kCodeMax);
      // The code is cut at "@": "4000@" becomes "4000". Without one find gives npos and the code
      // stays whole.
      code = code.substr(0, code.find('@'));
      SetTextString(E_CODE, code);
      CodeTyped();
      Str255 text, name = {0}, currency = {0};
      StringToPStr(code, text);
      LookupAccountDeptName(text, name, false);
      SetTextString(T_DESC, PStrToString(name));
      AccountCurrency(text, currency);
      // Set here for a code; for the other kinds of set Calculate takes the currency of the sum.
      mCurrency = PStrToString(currency);
      return LedgersOfAccountCode(code, IsSet(C_BASE));
    }
    case AccountSet::kRange:
      SetTextString(T_DESC, RangeDescription(range));
      return LedgersOfRange(range);
    case AccountSet::kFind: {
      Owned<CSelection> ledgers(NewSelection(kLedgerTable));
      ledgers->SelectAll();
      // An empty expression leaves all ledgers in the set, while a search that fails stops the
      // calculation.
      if (!findExpression.empty() &&
          !RunSearchExpression(findExpression.c_str(), ledgers.get(), false, true, nullptr, false)) {
        stop = true;
        return nullptr;
      }
      SetTextString(T_DESC, findExpression);
      return ledgers;
    }
    case AccountSet::kFilter: {
      if (!accountSet) {
        // The set is taken once, when the filter is chosen; Calculate Now sums it again.
        accountSet.reset(NewSelection(kLedgerTable));
        accountSet->SelectAll();
        const std::string expression = LookUpFilterExpression(kLedgerTable, kFilterTabSet, kFilterTab, mFilterName);
        if (!expression.empty() &&
            !RunSearchExpression(expression.c_str(), accountSet.get(), false, true, nullptr, false)) {
          // Dropped again after a failed search, so that the next calculation tries the filter
          // anew instead of using all ledgers.
          accountSet.reset();
          stop = true;
          return nullptr;
        }
        // The count Calculate compares with later to notice that a ledger of the set was deleted.
        mAccountSetCount = accountSet->Count();
      }
      SetTextString(T_DESC, mFilterName);
      // A copy, since the result goes to mLedgers while the filter's set has to stay for the next
      // calculation.
      return CopyOf(*accountSet);
    }
    case AccountSet::kSelection:
      if (!accountSet) return Owned<CSelection>(NewSelection(kLedgerTable));
      SetTextString(T_DESC, std::to_string(accountSet->Count()) + " selected Accounts");
      return CopyOf(*accountSet);
  }
  return nullptr;
}

// Takes the chosen ledgers, sums them, fills the grid and the chart's points and redraws the tab
// in front. It does nothing before the grid is installed.
void CEnquiry::Calculate() {
  if (!grid) return;
  // Kept to the end of the method, so that the balances below are read while it is in force. If it
  // fails, the box is switched off and the window goes back to an empty code.
  StUnpostedBalances unposted(IsSet(C_CALC));
  if (!unposted.ok()) {
    SetChecked(C_CALC, false);
    SetTextString(E_CODE, "");
    SetPopupItem(M_ACCOUNT, 1);
    grid->SetLedger(nullptr, mCurrency);
    SetTextString(T_BAL, "-");
    return;
  }
  bool stop = false;
  Owned<CSelection> ledgers = ChosenLedgers(stop);
  // Leaves the sum, the grid and the points of the last calculation in place.
  if (stop || !ledgers) return;
  mLedgers = std::move(ledgers);
  const bool fromSet = Mode() == AccountSet::kFilter || Mode() == AccountSet::kSelection;
  if (fromSet && accountSet) {
    // A set that shrank from 5 ledgers to 4 raises the alert; the count is then renewed, so the
    // next calculation compares 4 with 4 and stays quiet.
    if (accountSet->Count() < mAccountSetCount) AlertDeletedAccount();
    mAccountSetCount = accountSet->Count();
  }
  // Emptied before the count is looked at, so that an empty set leaves no chart of the set before.
  mPoints = {};
  ChartPoints& points = mPoints;
  if (mLedgers->Count() == 0) {
    mSum = {};
    grid->SetLedger(nullptr, mCurrency);
    SetTextString(T_BAL, "-");
    if (!HeadlessFlag) SysBeep();
  } else {
    const bool code = Mode() == AccountSet::kCode;
    mSum = SumLedgers(*mLedgers, code);
    if (mSum.unread > 0) AlertDeletedAccount();
    // A code's currency was already read from its account in ChosenLedgers.
    if (!code) mCurrency = mSum.currency;
    // An empty currency text stands for amounts in the base currency.
    const std::string shown = IsSet(C_BASE) ? std::string() : mCurrency;
    grid->SetLedger(mSum.total.get(), shown);
    const CPeriods* periods = CPeriods::Installed();
    SetTextString(T_BAL, Money(mSum.total->RBalance(periods ? periods->Current() : 0), shown));
    points.type = mSum.total->GetType();
    // Needs the grid's figures, so it has to come after SetLedger: the chart has points for the
    // periods the grid holds.
    points.total = PointsOf(*mSum.total, points.type, grid->Figures());
    const std::int16_t series = GetPopupItem(M_SERIES);
    // The popup counts from 1 and the table from 0: item 3 reads index 2 and gives kind 6. Items 1
    // and 2 give 0, which means no breakdown.
    const std::int16_t kind = series >= 1 && series <= 10 ? kBreakdownKinds[series - 1] : 0;
    if (kind != 0 && !code) {
      // Holding Control while the figures are calculated asks for merged groups; a headless run
      // never reads the keyboard.
      const bool merge = !HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyControl);
      AccountBreakdown breakdown = BreakdownLedgers(*mLedgers, kind, merge);
      // The popup goes back to its first entry, so the next calculation makes no breakdown.
      if (breakdown.tooMany) {
        SetPopupItem(M_SERIES, 1);
        if (!HeadlessFlag) ShowCoachTip("Breakdown has too many series to display in a graph", 0);
      }
      for (BreakdownGroup& group : breakdown.groups)
        points.groups.emplace_back(group.key == kOtherGroupKey ? std::string("-all others-") : group.key,
                                   PointsOf(*group.ledger, points.type, grid->Figures()));
    }
  }
  ShowTab(frontTab);
}

// Returns null unless the movements tab is in front with rows highlighted, so callers need only
// test the result before acting.
Owned<CSelection> CEnquiry::HighlightedMovements() {
  if (frontTab != kMovementsTab || !movements.records || !movements.frame || !movements.frame->list ||
      movements.frame->list->selection.Count() == 0)
    return nullptr;
  Owned<CSelection> highlighted = CopyOf(*movements.records->Selection());
  // Narrows the copy to the highlighted rows; the list goes on showing all its lines.
  highlighted->KeepPositions(movements.frame->list->selection.Set());
  return highlighted;
}

// Replaces the list's lines with those of mLedgers in the chosen periods. It sums nothing, so a
// change of period is cheap.
void CEnquiry::BuildMovements() {
  if (!movements.records || !movements.frame || !movements.frame->list) return;
  CSelection* shown = movements.records->Selection();
  if (mLedgers && mLedgers->Count() > 0) {
    Owned<CSelection> lines = MovementLines(*mLedgers, FromPeriod(), ToPeriod());
    shown->UseSelection(lines.release(), true);
  } else {
    shown->Clear();
  }
  movements.frame->list->ReloadRows();
  // Comes last because the lines just put in have not been sorted yet.
  movements.frame->Resort();
}

// Makes the chart's data from mPoints and the controls without reading a ledger, so a change of
// look needs no new calculation.
void CEnquiry::BuildChart() {
  if (!chart) return;
  GraphData data;
  const CPeriods* periods = CPeriods::Installed();
  if (mPoints.total.empty() || !periods) {
    // Empty data clears the chart; the controls follow, since the average box depends on there
    // being points.
    chart->SetData(data);
    ShowChartControls(frontTab == kGraphTab);
    return;
  }
  const ChartPoints& points = mPoints;
  data.title = std::string("Account ") + (ProfitAndLoss(points.type) ? "movements" : "balances") + " - " +
               GetTextString(T_DESC);
  data.bars = IsSet(R_BARS);
  data.showBudgets = IsSet(C_BUDGETS);
  // With several groups drawn as lines the average is left off, whatever the box says.
  data.showAverage = IsSet(C_AVERAGE) && (points.groups.empty() || data.bars);
  const std::int16_t from = FromPeriod(), to = ToPeriod();
  GraphSeries actual{"Actual", {}};
  std::vector<GraphSeries> groups;
  for (const auto& group : points.groups) groups.push_back({group.first, {}});
  // Ends at the last period, at the limit of the chart, or when the calendar has no further period
  // and gives 0.
  for (std::int16_t period = from; period != 0 && data.labels.size() < std::size_t(kWindowPeriods);
       period = periods->AddPeriods(period, 1)) {
    // The first period of a year has its label made differently: 2401 % 100 is 1, while 2405 % 100
    // is 5.
    data.labels.push_back(PeriodLabel(period, period % 100 == 1));
    const auto at = points.total.find(period);
    // A period without a point counts as 0, so that every series has as many values as there are
    // labels.
    actual.values.push_back(at == points.total.end() ? 0 : at->second.value);
    data.budgets.push_back(at == points.total.end() ? 0 : at->second.budget);
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const auto value = points.groups[g].second.find(period);
      groups[g].values.push_back(value == points.groups[g].second.end() ? 0 : value->second.value);
    }
    if (period == to) break;
  }
  // With a breakdown the groups replace the total; the budgets still come from the total.
  if (groups.empty())
    data.series.push_back(std::move(actual));
  else
    data.series = std::move(groups);
  chart->SetData(std::move(data));
  ShowChartControls(frontTab == kGraphTab);
}

void CEnquiry::ItemHit(std::int16_t item) {
  lastItemHit = item;
  // The base class handles the hit first, so the cases below work with the controls as the hit
  // left them.
  CForm::ItemHit(item);
  if (toolbar) toolbar->UpdateCommandStates();
  switch (item) {
    case L_TABS:
      ShowTab(frontTab);
      break;
    case E_CODE:
      CodeTyped();
      break;
    case M_PERIOD:
    case M_PERIOD2:
      // Puts the two periods in order with regard to the one just changed. The sum does not depend
      // on them, so only the tab is built again.
      mPeriods.KeepOrder(*this, item);
      ShowTab(frontTab);
      break;
    case M_ACCOUNT:
      ModeChosen();
      break;
    case B_SPECIFY:
    case B_FIND:
      Specify();
      break;
    case C_CALC:
    case B_GO:
    case C_BASE:
    case M_SERIES:
      Calculate();
      break;
    case R_LINE:
    case R_BARS:
    case C_BUDGETS:
    case C_AVERAGE:
      // These choices only alter how the points are drawn, so nothing is summed again.
      BuildChart();
      break;
    case B_SEEREC: {
      const std::string code = GetTextString(E_CODE, kCodeMax);
      // The record opens only for a user who may view accounts, and by the account's code alone:
      // "1200-AB" opens "1200".
      if (CheckPrivilege(kViewAccountsPrivilege, false))
        RunRelatedRecordWindow(kAccountTable, AccountFields::Code, code.substr(0, code.find('-')));
      SelectItem(E_CODE);
      // The account may have changed while its window was open, so the button is checked again.
      CodeTyped();
      break;
    }
    default:
      break;
  }
}

void CEnquiry::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command >= std::int32_t(kBalancesTab) && command <= std::int32_t(kMovementsTab)) {
    ShowTab(std::uint32_t(command));
    return;
  }
  switch (command) {
    case 90100:
      // A typed code that names no ledger is passed over here, so that this command does not bring
      // up the code check.
      if (Mode() != AccountSet::kCode || CodeExists(GetTextString(E_CODE, kCodeMax))) Calculate();
      return;
    // The movements' commands are the window's own: the list frame passes what it does not
    // handle back here.
    case kModifyRecordsCommand:
      if (Owned<CSelection> highlighted = HighlightedMovements())
        OpenTransactionWindowOn(ParentTransactionOf(*highlighted));
      return;
    case kSumSelectionCommand:
      if (Owned<CSelection> highlighted = HighlightedMovements()) {
        SetCalculatedWithCode(false);
        ShowSelectionSum(SumOfMovements(*highlighted));
      }
      return;
    case kSortCommand:
      // The window sorts the list's own selection, so the rows only need reloading afterwards.
      if (frontTab == kMovementsTab && movements.records && movements.frame &&
          RunSortWindow(*movements.records->Selection())) {
        // The order is the sort window's, no longer a column's.
        movements.frame->sortColumn = movements.frame->secondaryColumn = kNotSorted;
        movements.frame->Refresh();
        movements.frame->list->ReloadRows();
      }
      return;
    case kFindRelatedCommand:
      if (HighlightedMovements()) movements.frame->list->DoCommand(command, a, b);
      return;
    case 3052:
      ItemHit(B_SEEREC);
      return;
    case kCopyCommand:
      // The chart as a picture; the grid and the list copy their rows.
      if (frontTab == kGraphTab) {
        if (chart) chart->CopyToClipboard();
      } else if (CPane* shown = frontTab == kBalancesTab ? static_cast<CPane*>(grid) : displayPane) {
        shown->DoCommand(kCopyCommand);
      }
      return;
    case kPageSetupCommand:
    case kPrintCommand:
      // What the tab in front shows; Page Setup prints as Print does.
      if (frontTab == kMovementsTab) PrintMovements();
      else if (frontTab == kGraphTab) PrintChart();
      else PrintBalances();
      return;
    default:
      break;
  }
  CEnquiryBase::DoCommand(command, a, b);
}

// Prints the movements of the present set and periods to a PDF and returns its path, or an empty
// text when no file came of it.
std::string CEnquiry::PrintMovements(const std::string& outputFile) {
  AccountMovementsRequest request;
  request.params.flags = kMovementsReportFlags;
  request.params.fromPeriod = FromPeriod();
  request.params.toPeriod = ToPeriod();
  request.params.destination = kReportPDF;
  Owned<CSelection> ledgers;
  if (Mode() == AccountSet::kCode) {
    std::string code = GetTextString(E_CODE, kCodeMax);
    // One account is given to the report as a range from the code to itself, cut at "@", and no
    // ledgers are passed.
    request.fromCode = request.toCode = code.substr(0, code.find('@'));
  } else {
    bool stop = false;
    ledgers = ChosenLedgers(stop);
    if (stop || !ledgers) return {};
  }
  // Taken after ChosenLedgers, which may have renewed the description that is part of the title.
  const std::string title = GetTitle();
  CReport report;
  report.Setup(title.c_str(), nullptr, nullptr);
  report.outputFile = outputFile.empty() ? DefaultListPrintPath(title) : outputFile;
  PrintAccountMovements(report, request, ledgers.get());
  // The file itself is looked for, so a path is returned only for a report that was written.
  return std::filesystem::exists(report.outputFile) ? report.outputFile : std::string();
}

std::string CEnquiry::PrintBalances(const std::string& outputFile) {
  // Without figures in the grid nothing is printed and the result is empty.
  if (!grid || !grid->Loaded()) return {};
  ListPrintRequest request;
  request.title = GetTitle();
  request.outputFile = outputFile;
  return PrintList(*grid, request);
}

std::string CEnquiry::PrintChart(const std::string& outputFile) {
  return chart ? chart->Print(GetTitle(), outputFile) : std::string();
}

void CEnquiry::UpdateMenus() {
  CEnquiryBase::UpdateMenus();
  // The command for the account's record is offered only while the code field is the target.
  if (gGopher == GetPane(E_CODE)) EnableMenuCommand(3052);
  // On the graph tab Copy needs a chart with labels; on the other two it needs a loaded grid.
  if (frontTab == kGraphTab ? chart && !chart->Data().labels.empty() : grid && grid->Loaded()) EnableMenuCommand(kCopyCommand);
  EnableMenuCommand(kPrintCommand);
  EnableMenuCommand(kPageSetupCommand);
  if (frontTab == kMovementsTab) {
    EnableMenuCommand(kSortCommand);
    if (movements.frame && movements.frame->list && movements.frame->list->selection.Count() > 0)
      for (std::int32_t command : {kModifyRecordsCommand, kSumSelectionCommand, kFindRelatedCommand})
        EnableMenuCommand(command);
  }
}

// Code and description make the title: "1200" with "Sales" gives "Historic Balances for 1200,
// Sales". The graph tab uses the title made when the chart was last built.
std::string CEnquiry::GetTitle() {
  const bool code = Mode() == AccountSet::kCode;
  const std::string shown = code ? GetTextString(E_CODE, kCodeMax) : std::string();
  const std::string rest = (shown.empty() ? " " : ", ") + GetTextString(T_DESC);
  if (frontTab == kBalancesTab) return "Historic Balances for " + shown + rest;
  if (frontTab == kMovementsTab) return "Movements for " + shown + rest;
  return chart ? chart->Data().title : std::string();
}

void CEnquiry::ShowPeriodMovements(std::int16_t period) {
  // A chart point comes as 10000 + its offset from the chart's first period.
  const CPeriods* periods = CPeriods::Installed();
  // With a chart starting at 2401, a point of 10003 means an offset of 3 and gives period 2404.
  if (period >= kChartPointBase)
    period = periods ? periods->AddPeriods(FromPeriod(), std::int16_t(period - kChartPointBase)) : 0;
  // No calendar, or a point outside it, gives 0 and leaves the window as it is.
  if (period == 0) return;
  SetPeriodRange(period, period);
  // Going through the tabs also moves the tab shown as selected; ShowTab alone changes only the
  // content.
  if (tabs) tabs->SelectTab(kMovementsTab);
  else ShowTab(kMovementsTab);
}

// Looks for ledgers without changing the window, unlike ChosenLedgers.
bool CEnquiry::CodeExists(const std::string& code) {
  if (code.empty()) return false;
  return LedgersOfAccountCode(code, true)->Count() > 0;
}

// Shows what was asked for before the window was opened or brought forward, and does nothing when
// no request is waiting.
void CEnquiry::ShowRequested() {
  if (!sRequestedCode.empty()) {
    accountSet.reset();
    SetTextString(E_CODE, sRequestedCode);
    // Cleared as soon as it is in the field, so that one request is shown once.
    sRequestedCode.clear();
    SetPopupItem(M_ACCOUNT, 1);
    ModeChosen();
  } else if (sRequestedSet) {
    // Moved out first, which leaves the variable empty before the work begins.
    Owned<CSelection> set = std::move(sRequestedSet);
    if (set->TableNumber() == kAccountTable) {
      // The ledgers of every department of the accounts.
      Owned<CSelection> ledgers(NewSelection(kLedgerTable));
      OwnedRecord account = NewRecordOnSelection(kAccountTable);
      account->Selection()->UseSelection(dynamic_cast<CSelection*>(set->Clone()), true);
      for (std::int32_t i = 0; i < account->Selection()->Count(); ++i) {
        if (!account->LoadAt(i)) continue;
        Owned<CSelection> own = LedgersOfAccountCode(account->GetFieldString(AccountFields::Code), true);
        // A union, so a ledger reached through two accounts is in the set once.
        ledgers->UnionWith(own.get());
      }
      accountSet = std::move(ledgers);
    } else {
      accountSet = CopyOf(*set);
    }
    // Set before ModeChosen calculates; an older count would make the new set look as if ledgers
    // had been deleted.
    mAccountSetCount = accountSet->Count();
    SetPopupItem(M_ACCOUNT, std::int16_t(AccountSet::kSelection));
    ModeChosen();
  } else {
    return;
  }
  mShownByRequest = true;
}

// Takes the window down in an order that matters: the choices are read while the controls exist,
// and the pane pointers are cleared before the base class disposes.
void CEnquiry::Dispose() {
  if (sOpen == this) sOpen = nullptr;
  RememberChoices();
  // Held in a local until the method returns, so the records of the movements list outlast the
  // base class's Dispose.
  OwnedRecord lines = movements.Release();
  mSum = {};
  mLedgers.reset();
  accountSet.reset();
  grid = nullptr;
  chart = nullptr;
  toolbar = nullptr;
  mHeading = nullptr;
  CEnquiryBase::Dispose();
}

void RequestAccountEnquiryCode(const std::string& code) { sRequestedCode = code; }
// Takes the set over from the caller, and a request still waiting is replaced.
void RequestAccountEnquirySet(Owned<CSelection> accountsOrLedgers) { sRequestedSet = std::move(accountsOrLedgers); }

CEnquiry* OpenedAccountEnquiry() { return sOpen; }

CEnquiry* OpenAccountEnquiry(bool forceNew) {
  // With nothing asked for, the accounts (or ledgers) the list in front highlights.
  std::int16_t table = 0;
  // A request already made wins over the highlighted rows of the list in front.
  if (sRequestedCode.empty() && !sRequestedSet) {
    if (Owned<CSelection> highlighted = FrontListHighlighted({kAccountTable, kLedgerTable}, table)) {
      // Several rows open as a set; a single one opens by its code, so the code field is filled
      // and See Record is at hand.
      if (highlighted->Count() > 1) RequestAccountEnquirySet(std::move(highlighted));
      else RequestAccountEnquiryCode(OneHighlightedText(*highlighted, table, table == kAccountTable
                                                                              ? std::int16_t(AccountFields::Code)
                                                                              : std::int16_t(LedgerFields::Concat)));
    }
  }
  // The cast holds because both sOpen and the factory give a CEnquiry.
  return static_cast<CEnquiry*>(OpenEnquiryWindow(
      sOpen, []() -> CEnquiryBase* { return new CEnquiry; }, kAccountEnquiryForm, forceNew));
}
