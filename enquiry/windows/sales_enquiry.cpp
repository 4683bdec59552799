/*
 * Turns a chosen set of records into period figures and shows them on four tabs. Calculate is the
 * centre: it asks ChosenRows for the rows, has the derived kind count them, and keeps the figures
 * with the rows from before and after counting. ShowTab then brings the front tab up to date;
 * FillList and BuildChart only read what was kept, and mValid says whether they may. The period
 * range is applied when a tab is filled, so changing it needs no new count. The list follows the
 * popups, while the chart keeps its range in mChartFrom and mChartTo.
 */
#include "enquiry/windows/sales_enquiry.h"

#include <algorithm>
#include <cstdlib>

#include "accounting/periods.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "controls/tab_pane.h"
#include "controls/toolbar.h"
#include "dialogs/record_fields.h"
#include "dialogs/related_record.h"
#include "documents/privileges.h"
#include "enquiry/windows/balances_grid.h"
#include "enquiry/windows/enquiry_chart.h"
#include "enquiry/windows/sales_matrix_grid.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "dialogs/file_list.h"
#include "dialogs/find_window.h"
#include "dialogs/list_pane.h"
#include "dialogs/record_window_request.h"
#include "dialogs/record_list.h"
#include "platform/ui_port.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/bartender.h"
#include "ui/framework/item_help.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

namespace {

// The four must stay consecutive and in this order: DoCommand takes every command from kMonthlyTab
// to kOrdersTab as a tab to show.
constexpr std::uint32_t kMonthlyTab = kFirstTabCommand, kGraphTab = kFirstTabCommand + 1,
                        kMovementsTab = kFirstTabCommand + 2, kOrdersTab = kFirstTabCommand + 3;
constexpr std::int16_t kListTools = 2000, kChartTools = 2001, kGridTools = 2002;
constexpr std::size_t kCodeMax = 32;
constexpr std::int16_t kHeadingHeight = 20;
constexpr std::int32_t kSumSelectionCommand = 3023, kSortCommand = 3012, kFindRelatedCommand = 3098;

// The records of a table whose code is the code (with the dot rule, a code ending in "."
// every code beginning with it).
Owned<CSelection> RecordsOfCode(std::int16_t table, std::int16_t field, const std::string& code, bool dotRule) {
  // The dot stays in the pattern: with the dot rule "AB." searches for "AB.@", which finds "AB.1"
  // but not "ABC". Without the rule "AB." is looked up as it stands.
  Owned<CSelection> found(NewSelection(table));
  const bool prefix = dotRule && !code.empty() && code.back() == '.';
  // Search gets only the address of this value, so it has to be a named variable that outlives the
  // call.
  const auto value = StoredTextValue(table, field, prefix ? code + "@" : code);
  const std::int16_t conjunction = prefix ? std::int16_t(kSearchNew | kSearchPatternFlag) : kSearchNew;
  // An empty code is not searched for at all. That case and a failed search both give an empty
  // selection, never null, so callers can go straight to Count().
  if (code.empty() || found->Search(conjunction, field, kRelationEqual, std::intptr_t(value.data())) != noErr)
    found->Clear();
  return found;
}

// Gives the caller rows of its own, which it can narrow without touching the source; Highlighted
// depends on this.
Owned<CSelection> CopyOf(CSelection& selection) {
  Owned<CSelection> copy(NewSelection(selection.TableNumber()));
  copy->UseSelection(dynamic_cast<CSelection*>(selection.Clone()), true);
  return copy;
}

}  // namespace

CPane* CSalesEnquiry::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == mItems.tabs) return InstallTabs(spec, item, mKind.tabs);
  if (item == mItems.list)
    return list.Install(this, window, mKind.listTable, mKind.movementColumns, spec.bounds, item,
                        [this] { return MakeList(); });
  if (item == mItems.grid) {
    // The heading takes the top 20 of the item's height and the grid the rest: with bounds from
    // 100 to 400, the heading covers 100 to 120 and the grid 120 to 400.
    auto* heading = new CBalancesHeading;
    heading->InitPane(window, this, std::int16_t(spec.bounds.Width()), kHeadingHeight, spec.bounds.left,
                      spec.bounds.top, ELASTIC, FIXEDTOP);
    heading->shown = heading->active = heading->activeLook = true;
    heading->opaque = heading->drawsOwnBackground = true;
    grid = new CSalesMatrix;
    grid->SetupGrid(window, this, {spec.bounds.left, spec.bounds.top + kHeadingHeight, spec.bounds.right, spec.bounds.bottom},
                    item, mKind.codeTable == kNameTable ? kNameMatrixColumns : kItemSalesMatrixColumns);
    // Set once and not renewed after a count. Calculate and ClearFigures assign to mFigures as a
    // whole, so the grid relies on Totals() staying at the same address.
    grid->totals = &mFigures.Totals();
    heading->grid = grid;
    mHeading = heading;
    return grid;
  }
  if (item == mItems.chart) {
    chart = new CGraphPane;
    chart->Init(window, this, spec.bounds, item);
    return chart;
  }
  if (item == mItems.tool) {
    toolbar = InstallToolbar(spec);
    return toolbar;
  }
  return CForm::InstallListPane(spec, item);
}

std::int16_t CSalesEnquiry::CodeItem() const { return Mode() == SalesSet::kCode ? mItems.code : 0; }

SalesSet CSalesEnquiry::Mode() const {
  // A FORM without the popup, or a value outside 1 to 3, counts as Code mode.
  auto* popup = dynamic_cast<CPopup*>(GetPane(mItems.select));
  const std::int16_t item = popup ? popup->GetValue() : 1;
  return item >= 1 && item <= 3 ? SalesSet(item) : SalesSet::kCode;
}

bool CSalesEnquiry::MayShow(bool wantPurchases) const {
  return CheckPrivilege(wantPurchases ? mKind.purchasesPrivilege : mKind.salesPrivilege, true);
}

void CSalesEnquiry::Setup(void*) {
  SetDefaultButton(mItems.go);
  LimitField(*this, mItems.code, std::int32_t(kCodeMax), 0);
  mPeriods.Fill(*this);
  if (const CPeriods* periods = CPeriods::Installed()) {
    mChartTo = periods->Current();
    // Both ends belong to the range, so a year back gives one period more than a year: with twelve
    // periods and Jan 2026 current, Jan 2025 to Jan 2026, 13 points.
    mChartFrom = periods->AddPeriods(mChartTo, -periods->PeriodsPerYear());
    // The popups start on the current period alone; the chart's longer range reaches them only
    // when the Graph tab is shown.
    mPeriods.SetRange(*this, mChartTo, mChartTo);
  }
  if (mItems.series) HideItem(mItems.series);
  for (std::int16_t item : {mItems.from, mItems.to, mItems.specify}) HideItem(item);
  SetTextString(mItems.desc, "");
  SelectRadio(mItems.bars);
  // The mode the user may not see is disabled; without sales, purchases are shown.
  if (auto* what = dynamic_cast<CPopup*>(GetPane(mItems.what))) {
    // Without either privilege both entries end up disabled and purchases is true; Calculate then
    // gets no rows and clears the figures.
    if (!MayShow(false)) {
      what->DisableItem(1);
      purchases = true;
    }
    if (!MayShow(true)) what->DisableItem(2);
    what->SetValue(purchases ? 2 : 1);
  }
  if (list.frame && list.frame->list) list.frame->list->ReloadRows();
  if (window) CWindow::SetTitle(window, purchases ? mKind.purchasesTitle : mKind.salesTitle);
  ModeChanged();
  ShowTab(kMonthlyTab);
}

// The average can be chosen for a single series in either style, but for a breakdown only with
// bars. BuildChart applies the same condition to the data, so change both together.
void CSalesEnquiry::ShowAverageRule() {
  const bool broken = !mFigures.AllSeries().empty();
  const bool usable = !broken || IsSet(mItems.bars);
  frontTab == kGraphTab && usable ? ShowItem(mItems.average) : HideItem(mItems.average);
}

// Does more than switch tabs: Calculate and the period popups call it with the tab already in
// front, to refill its contents and set every item's visibility anew.
void CSalesEnquiry::ShowTab(std::uint32_t command) {
  frontTab = command;
  const bool monthly = command == kMonthlyTab, graph = command == kGraphTab;
  const bool orders = command == kOrdersTab, listed = command == kMovementsTab || orders;
  if (grid) {
    monthly ? ShowItem(mItems.grid) : HideItem(mItems.grid);
    if (mHeading) monthly ? mHeading->Show() : mHeading->Hide();
  }
  graph ? ShowItem(mItems.chart) : HideItem(mItems.chart);
  listed ? ShowItem(mItems.list) : HideItem(mItems.list);
  for (std::int16_t item : {mItems.from, mItems.to}) graph || command == kMovementsTab ? ShowItem(item) : HideItem(item);
  for (std::int16_t item : {mItems.line, mItems.bars}) graph ? ShowItem(item) : HideItem(item);
  for (std::int16_t item : GraphItems()) graph ? ShowItem(item) : HideItem(item);
  if (mItems.series) graph && Mode() != SalesSet::kCode ? ShowItem(mItems.series) : HideItem(mItems.series);
  orders ? HideItem(mItems.calc) : ShowItem(mItems.calc);
  // Comes after the loop over GraphItems, so that this rule has the last word on the average item.
  ShowAverageRule();
  if (toolbar) toolbar->Rebuild(monthly ? kGridTools : graph ? kChartTools : kListTools, false, false);
  if (monthly) {
    displayPane = grid;
    if (grid) grid->Refresh();
    return;
  }
  if (listed) {
    displayPane = list.frame ? list.frame->list : nullptr;
    if (list.frame) {
      // The Orders columns depend on purchases too, so a switch between sales and purchases can
      // need another declaration while the same tab stays in front. It is changed before FillList
      // puts in the rows.
      const std::int16_t wanted =
          orders ? (purchases ? mKind.purchaseOrderColumns : mKind.salesOrderColumns) : mKind.movementColumns;
      if (list.frame->declarationId != wanted) list.frame->ChangeDeclaration(wanted);
    }
    ListShown(orders);
    FillList();
    return;
  }
  displayPane = nullptr;
  const CPeriods* periods = CPeriods::Installed();
  // Fewer than four periods are replaced by the default year: Jan to Mar is 2 + 1 = 3 and is
  // replaced, Jan to Apr is 4 and stays. This also applies to a short range just picked in the
  // popups on this tab.
  if (periods && std::abs(periods->PeriodsBetween(mChartFrom, mChartTo)) + 1 < 4) {
    mChartTo = periods->Current();
    mChartFrom = periods->AddPeriods(mChartTo, -periods->PeriodsPerYear());
  }
  // The popups may still show the range of the Movements tab, so the chart's own is put back.
  mPeriods.SetRange(*this, mChartFrom, mChartTo);
  BuildChart();
}

void CSalesEnquiry::CodeTyped() {
  const std::string code = GetTextString(mItems.code, kCodeMax);
  // Text with an "@" is not looked up, and the button keeps the state it had.
  if (code.find('@') != std::string::npos) return;
  CodeExists(code) ? EnableItem(mItems.seeRecord) : DisableItem(mItems.seeRecord);
}

bool CSalesEnquiry::CodeExists(const std::string& code) {
  // Exactly one record must match: a code shared by two records counts as not existing. The dot
  // rule is off, so "AB." passes only as a record's own code.
  return !code.empty() && RecordsOfCode(mKind.codeTable, mKind.codeField, code, false)->Count() == 1;
}

// Each way through ends in a calculation, in Code mode directly and otherwise through Specify.
void CSalesEnquiry::ModeChosen() {
  const bool code = Mode() == SalesSet::kCode;
  for (std::int16_t item : {mItems.code, mItems.seeRecord}) code ? ShowItem(item) : HideItem(item);
  code ? HideItem(mItems.specify) : ShowItem(mItems.specify);
  Mode() == SalesSet::kSelection ? HideItem(mItems.desc) : ShowItem(mItems.desc);
  if (code) {
    if (mItems.series) SetPopupItem(mItems.series, 1);
    Calculate();
    return;
  }
  Specify();
}

void CSalesEnquiry::PurchasesChosen() {
  purchases = GetPopupItem(mItems.what) == 2;
  if (window) CWindow::SetTitle(window, purchases ? mKind.purchasesTitle : mKind.salesTitle);
  ModeChanged();
  Calculate();
}

void CSalesEnquiry::Specify() {
  if (Mode() == SalesSet::kFind) {
    // A new search drops the handed-over records, so going back to Selection mode finds none until
    // an opener supplies another set.
    mSet.reset();
    RunSearchTextDialog(mKind.codeTable, findText);
  } else if (!mSet && !HeadlessFlag) {
    ShowCoachTip(mKind.coachTip, 0);
  }
  Calculate();
}

// Figures and both sets of rows go together, so that no tab can show rows that don't belong to the
// figures.
void CSalesEnquiry::ClearFigures() {
  mFigures = EnquiryFigures();
  mWorking.reset();
  mAll.reset();
  mValid = false;
}

// Null means there is nothing to count and makes Calculate clear the figures. An empty selection
// is a valid answer and is counted.
Owned<CSelection> CSalesEnquiry::ChosenRows() {
  switch (Mode()) {
    case SalesSet::kCode: {
      if (mItems.series) SetPopupItem(mItems.series, 1);
      SetCalculatedWithCode();
      auto* field = dynamic_cast<CXEditText*>(GetPane(mItems.code));
      // CheckCode is skipped for an empty field and while an opener's request is being shown; an
      // unknown code then ends at the Count() test below, with the description cleared.
      const std::string typed = GetTextString(mItems.code, kCodeMax);
      // A code that names records is taken as typed; any other goes through the code check,
      // which may offer the records to choose from.
      if (field && !mShowingRequest && !typed.empty() &&
          RecordsOfCode(mKind.codeTable, mKind.codeField, typed, mKind.dotPrefix)->Count() == 0 && !CheckCode(*field))
        return nullptr;
      // Read again because CheckCode works on the field and may have left another code in it. Text
      // from an "@" on is cut, "AB@" becoming "AB"; without one, find gives npos and substr keeps
      // the whole.
      std::string code = GetTextString(mItems.code, kCodeMax);
      code = code.substr(0, code.find('@'));
      SetTextString(mItems.code, code);
      CodeTyped();
      Owned<CSelection> records = RecordsOfCode(mKind.codeTable, mKind.codeField, code, mKind.dotPrefix);
      if (records->Count() == 0) {
        SetTextString(mItems.desc, "");
        return nullptr;
      }
      // With a dot code several records can match, and the first one supplies the description. The
      // selection is handed to the record here, so records must not be used afterwards.
      OwnedRecord first = NewRecordOnSelection(mKind.codeTable);
      first->Selection()->UseSelection(records.release(), true);
      SetTextString(mItems.desc, first->LoadAt(0) ? first->GetFieldString(mKind.descriptionField) : std::string());
      return RowsOfCode(code);
    }
    case SalesSet::kFind: {
      // Null stands for a cancelled search. A search that finds nothing gives an empty selection,
      // shows "(0)" and is still counted.
      Owned<CSelection> found = SetFound(findText);
      if (!found) {
        SetTextString(mItems.desc, "* cancelled *");
        return nullptr;
      }
      SetTextString(mItems.desc, findText + " (" + std::to_string(found->Count()) + ")");
      return RowsOfSet(*found);
    }
    case SalesSet::kSelection:
      // The set is only lent to RowsOfSet and stays in mSet, so that later calculations can start
      // from it again.
      if (!mSet) return nullptr;
      SetTextString(mItems.desc, std::to_string(mSet->Count()) + " selected " + mKind.setWord);
      return RowsOfSet(*mSet);
  }
  return nullptr;
}

void CSalesEnquiry::Calculate() {
  // ChosenRows can put up a choice of records, and a call arriving meanwhile is dropped, not
  // queued. There must be no return between setting mBusy and clearing it, or the window would
  // never calculate again.
  if (mBusy || !grid) return;
  mBusy = true;
  // A grid drawn while the count runs is thereby told that its totals don't hold.
  grid->dataValid = false;
  // Privileges hold for every calculation, whichever way the mode was chosen.
  Owned<CSelection> rows = MayShow(purchases) ? ChosenRows() : nullptr;
  if (!rows) {
    ClearFigures();
  } else {
    // Built after ChosenRows, which in Code mode puts the series popup back on its first entry;
    // BreakdownField has to be asked after that.
    const SalesCount count{purchases, IsSet(mItems.calc), BreakdownField()};
    // Copied before Count, which gets the rows themselves and may reduce them. TabRows needs both,
    // the set before counting and the rows counted.
    mAll = CopyOf(*rows);
    mFigures = Count(*rows, count);
    mWorking = std::move(rows);
    mValid = true;
    if (mFigures.TooManySeries() && !HeadlessFlag)
      ShowCoachTip("Breakdown has too many series to display in a graph", 0);
  }
  grid->dataValid = mValid;
  grid->Refresh();
  mBusy = false;
  // Refills the front tab from the new results, or empties it when there are none.
  ShowTab(frontTab);
}

void CSalesEnquiry::FillList() {
  if (!list.records || !list.frame || !list.frame->list) return;
  CSelection* shown = list.records->Selection();
  const bool orders = frontTab == kOrdersTab;
  // The popups' periods are passed for the Orders tab as well, where they are hidden; what they
  // mean there is up to TabRows.
  Owned<CSelection> rows =
      mValid && mAll && mWorking ? TabRows(*mAll, *mWorking, orders, FromPeriod(), ToPeriod()) : nullptr;
  if (rows)
    shown->UseSelection(rows.release(), true);
  else
    shown->Clear();
  list.frame->list->ReloadRows();
  list.frame->Resort();
}

std::vector<std::string> CSalesEnquiry::ChartLabels() {
  std::vector<std::string> labels;
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return labels;
  // Walks the range with both ends included. The limit of kBalanceSlots also ends the walk when
  // the last period is never met, as with a range the wrong way round. The year goes only on a
  // year's first period: "Nov", "Dec", "Jan 2026", "Feb".
  for (std::int16_t period = mChartFrom; labels.size() < kBalanceSlots; period = periods->AddPeriods(period, 1)) {
    labels.push_back(PeriodLabel(period, period % 100 == 1));
    if (period == mChartTo) break;
  }
  return labels;
}

std::vector<double> CSalesEnquiry::ChartValues() {
  return mValid ? ValuesOf(mFigures.Totals()) : std::vector<double>();
}

std::vector<double> CSalesEnquiry::ValuesOf(const PeriodTotalsArray& totals) {
  std::vector<double> values;
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return values;
  // The same walk as in ChartLabels, so that the value at a position belongs to the label there. A
  // period without a bucket gives 0 and is not left out, which would shift the later values.
  for (std::int16_t period = mChartFrom; values.size() < kBalanceSlots; period = periods->AddPeriods(period, 1)) {
    const int index = PeriodBucket(period);
    values.push_back(index < 0 ? 0 : ChartValue(totals[std::size_t(index)]));
    if (period == mChartTo) break;
  }
  return values;
}

void CSalesEnquiry::BuildChart() {
  if (!chart) return;
  // Without valid figures this goes to the chart empty, clearing it; UpdateMenus then finds no
  // labels and leaves print and copy alone.
  GraphData data;
  data.bars = IsSet(mItems.bars);
  if (mValid) {
    data.title = GetTextString(mItems.desc, 255);
    data.labels = ChartLabels();
    if (mFigures.AllSeries().empty()) {
      data.series.push_back({SeriesName(), ChartValues()});
    } else {
      for (const EnquiryFigures::Series& series : mFigures.AllSeries())
        data.series.push_back({series.key.empty() ? std::string("-") : series.key, ValuesOf(series.totals)});
      data.title += " - " + BreakdownTitle(BreakdownField());
    }
    // Tested again here because the average item can still be set while hidden: a breakdown drawn
    // as lines ignores it.
    data.showAverage = IsSet(mItems.average) && (mFigures.AllSeries().empty() || data.bars);
  }
  chart->SetData(std::move(data));
  ShowAverageRule();
}

Owned<CSelection> CSalesEnquiry::Highlighted() {
  if (!list.records || !list.frame || !list.frame->list) return nullptr;
  // KeepPositions drops the rows that are not highlighted, so it has to work on a copy and not on
  // the list's own selection.
  Owned<CSelection> highlighted = CopyOf(*list.records->Selection());
  highlighted->KeepPositions(list.frame->list->selection.Set());
  return highlighted;
}

SelectionSum CSalesEnquiry::SumSelected() {
  Owned<CSelection> highlighted = Highlighted();
  return highlighted ? SumOf(*highlighted) : SelectionSum();
}

void CSalesEnquiry::ModifyRecords() {
  Owned<CSelection> highlighted = Highlighted();
  Owned<CSelection> transactions = highlighted ? TransactionsOf(*highlighted) : nullptr;
  if (!transactions || transactions->Count() == 0) return;
  auto* form = dynamic_cast<CForm*>(new_by_enum(kTransactionWindowKind));
  if (!form) return;
  RecordWindowRequest request;
  // Released only once the form exists; on the returns above, the Owned still frees it. If
  // InitForm leaves the pointer in the request, the selection is disposed of here.
  request.selection = transactions.release();
  request.selection->GoToFirst();
  form->InitForm(kTransactionForm, &request, nullptr);
  if (request.selection) request.selection->Dispose();
}

void CSalesEnquiry::ItemHit(std::int16_t item) {
  lastItemHit = item;
  CForm::ItemHit(item);
  if (toolbar) toolbar->UpdateCommandStates();
  if (item == 0) return;
  if (item == mItems.tabs) {
    ShowTab(frontTab);
  } else if (item == mItems.code) {
    CodeTyped();
  } else if (item == mItems.calc || item == mItems.go || item == mItems.series) {
    Calculate();
  } else if (item == mItems.icon) {
    // Moves the popup to the other entry and lets PurchasesChosen read it back. The privilege
    // isn't asked here; Calculate does that.
    SetPopupItem(mItems.what, purchases ? 1 : 2);
    PurchasesChosen();
  } else if (item == mItems.what) {
    PurchasesChosen();
  } else if (item == mItems.from || item == mItems.to) {
    // KeepOrder may move the other popup, so the periods are read after it. Only the Graph tab
    // stores them as the chart's range; on Movements they just filter the list.
    mPeriods.KeepOrder(*this, item);
    if (frontTab == kGraphTab) {
      mChartFrom = FromPeriod();
      mChartTo = ToPeriod();
    }
    ShowTab(frontTab);
  } else if (item == mItems.line || item == mItems.bars || item == mItems.average || item == mItems.graphOf) {
    BuildChart();
  } else if (item == mItems.select) {
    ModeChosen();
  } else if (item == mItems.specify) {
    Specify();
  } else if (item == mItems.seeRecord) {
    if (CheckPrivilege(mKind.viewPrivilege, false))
      RunRelatedRecordWindow(mKind.codeTable, mKind.codeField, GetTextString(mItems.code, kCodeMax));
    // Looks the code up again after the record window, as the button's state must fit the records
    // as they now are.
    SelectItem(mItems.code);
    CodeTyped();
  }
}

void CSalesEnquiry::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command >= std::int32_t(kMonthlyTab) && command <= std::int32_t(kOrdersTab)) {
    ShowTab(std::uint32_t(command));
    return;
  }
  const bool listed = frontTab == kMovementsTab || frontTab == kOrdersTab;
  switch (command) {
    case 90100:
      // In Code mode this command calculates only for a code naming exactly one record, so a dot
      // code such as "AB." waits for the Go button. The other modes always calculate.
      if (Mode() != SalesSet::kCode || CodeExists(GetTextString(mItems.code, kCodeMax))) Calculate();
      return;
    case 3052:
      // Goes through ItemHit to get the same privilege check as the button.
      ItemHit(mItems.seeRecord);
      return;
    case kSumSelectionCommand: {
      if (!listed) return;
      const SelectionSum sum = SumSelected();
      ShowSelectionSum(sum);
      return;
    }
    case kCopyCommand:
      // The chart as a picture; the other tabs copy as their panes do.
      if (frontTab == kGraphTab) {
        if (chart) chart->CopyToClipboard();
        return;
      }
      break;
    case 8:
    case 9:
      if (frontTab == kGraphTab && chart) chart->Print(GetTitle());
      else if (frontTab == kMonthlyTab && grid) grid->DoCommand(command, a, b);
      else if (listed && list.frame) list.frame->DoCommand(command, a, b);
      return;
    case kModifyRecordsCommand:
      if (listed) ModifyRecords();
      return;
    case kSortCommand:
    case kFindRelatedCommand:
      if (listed && list.frame) list.frame->DoCommand(command, a, b);
      return;
    default:
      break;
  }
  CEnquiryBase::DoCommand(command, a, b);
}

void CSalesEnquiry::UpdateMenus() {
  CEnquiryBase::UpdateMenus();
  const bool listed = frontTab == kMovementsTab || frontTab == kOrdersTab;
  const bool highlighted = listed && list.frame && list.frame->list && list.frame->list->selection.Count() > 0;
  if (highlighted) {
    EnableMenuCommand(kModifyRecordsCommand);
    EnableMenuCommand(kSumSelectionCommand);
    EnableMenuCommand(kFindRelatedCommand);
  }
  if (listed) EnableMenuCommand(kSortCommand);
  // A chart without labels has nothing to print; the other tabs offer both commands even without
  // rows.
  if (frontTab != kGraphTab || (chart && !chart->Data().labels.empty())) {
    EnableMenuCommand(8);
    EnableMenuCommand(9);
  }
  if (frontTab == kGraphTab && chart && !chart->Data().labels.empty()) EnableMenuCommand(kCopyCommand);
  if (gGopher == GetPane(mItems.code)) EnableMenuCommand(3052);
}

std::string CSalesEnquiry::GetTitle() {
  if (frontTab == kGraphTab) return chart ? chart->Data().title : std::string();
  const std::string title = std::string(purchases ? "Purchase" : "Sales") + " History for " +
                            GetTextString(mItems.desc);
  return title.substr(0, 255);
}

void CSalesEnquiry::ShowPeriodMovements(std::int16_t period) {
  // A chart point comes as 10000 + its offset from the first period of the chart's range,
  // which the popups show and which the Graph tab shows again afterwards.
  if (period >= kChartPointBase) {
    // With the popups starting at Nov 2025, 10002 means offset 2, Jan 2026. The range is saved
    // first because SetRange below overwrites the popups. Without periods the result is 0 and
    // nothing is shown.
    const CPeriods* periods = CPeriods::Installed();
    mChartFrom = FromPeriod();
    mChartTo = ToPeriod();
    period = periods ? periods->AddPeriods(mChartFrom, std::int16_t(period - kChartPointBase)) : 0;
  }
  if (period == 0) return;
  // Must come before the tab change, since FillList reads the periods from the popups.
  mPeriods.SetRange(*this, period, period);
  if (tabs) tabs->SelectTab(kMovementsTab);
  else ShowTab(kMovementsTab);
}

void CSalesEnquiry::ShowRequested() {
  // Each part is taken out of the request as it is used, so that showing the window again doesn't
  // repeat it. A code goes before a set.
  SalesRequest& request = Request();
  mShowingRequest = true;
  if (!request.code.empty()) {
    mSet.reset();
    SetTextString(mItems.code, request.code);
    request.code.clear();
    if (auto* field = dynamic_cast<CXEditText*>(GetPane(mItems.code))) field->changedSinceEntry = false;
    SetPopupItem(mItems.select, std::int16_t(SalesSet::kCode));
    ModeChosen();
  } else if (request.set) {
    mSet = std::move(request.set);
    SetPopupItem(mItems.select, std::int16_t(SalesSet::kSelection));
    ModeChosen();
  }
  if (request.purchases) {
    request.purchases = false;
    // The icon's action switches to the opposite mode, so purchases is set false first to make
    // sure it lands on purchases, even if they were already showing. This calculates once more.
    purchases = false;
    ItemHit(mItems.icon);
  }
  mShowingRequest = false;
}

void CSalesEnquiry::Dispose() {
  // Held in a local so that the list's record lives until after CEnquiryBase::Dispose. The panes
  // are only forgotten, not deleted; with grid null, a late Calculate returns at once.
  OwnedRecord records = list.Release();
  mWorking.reset();
  mAll.reset();
  mSet.reset();
  grid = nullptr;
  chart = nullptr;
  toolbar = nullptr;
  mHeading = nullptr;
  CEnquiryBase::Dispose();
}
