#include "lists/transaction_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "accounting/correction_commands.h"
#include "accounting/order_processing.h"
#include "accounting/order_settings.h"
#include "lists/convert_quote_window.h"
#include "lists/data/transaction_views_table.h"
#include "lists/duplicate_multiple_window.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/quote_jobs.h"
#include "records/data/tables/privilege_numbers.h"
#include "script/builtins/form_operation.h"
#include "controls/edit_text.h"
#include "controls/toolbar.h"
#include "documents/privileges.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/int_set.h"
#include "dialogs/bank_payment_file.h"
#include "dialogs/export_to_file.h"
#include "lists/invoice_settlement.h"
#include "export/selection_text_export.h"
#include "export/transactions_export.h"
#include "dialogs/hier_list_pane.h"
#include "lists/item_list.h"
#include "lists/select_record_window.h"
#include "dialogs/print_invoices_window.h"
#include "dialogs/selection_reports.h"
#include "dialogs/list_print.h"
#include "records/record_vocabularies.h"
#include "dialogs/list_layout.h"
#include "dialogs/rec_list.h"
#include "dialogs/selection_sum_window.h"
#include "lists/transaction_export_window.h"
#include "lists/transaction_list_pane.h"
#include "platform/progress.h"
#include "platform/tsv_table.h"
#include "reports/run/report_run.h"
#include "platform/window/window_system.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "server/select_cache.h"
#include "server/tab_fields.h"
#include "script/global_value_source.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"
#include "selection/search_expression.h"
#include "ui/framework/desktop.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/window.h"

using lists_data::kTransactionViewsTable;

namespace {

constexpr std::int16_t kPeriodColumnSet = 1002;
// Passed to DeleteRecords as its flag. Views of group 2 use the order noun, the others the
// transaction noun.
constexpr int kTransactionNoun = 1, kOrderNoun = 46;
constexpr std::int16_t kPeriodField = 8, kGrossField = 14, kAmtPaidField = 21, kOrderTotalField = 56,
                       kOrderShippedField = 57;
// The document resource that remembers the view shown, keyed by the Show command.
constexpr FourCharCode kRememberedViewType = MakeFourCharCode("LVew");

// Set by the constructor and by Activate. Dispose hands it to another open transaction list or to
// null, so it does not outlive the window it points to.
CTransList* sCurrent = nullptr;
// While this is null, UpdateMenus does not enable Get Info and ShowInfoOfHighlighted returns
// false.
TransactionInfoRoutine sInfoRoutine = nullptr;
std::string sNewType = "CR";
const ProcessStateReset kReset([] {
  sCurrent = nullptr;
  sNewType = "CR";
});

// Columns are found by name, so their order in the table does not matter. A number cell that holds
// no digits reads as 0.
std::vector<TransactionView> ReadViews() {
  std::vector<TransactionView> views;
  const TsvTable& t = kTransactionViewsTable;
  for (std::size_t row = 0; row < t.rows; ++row) {
    TransactionView view;
    view.command = std::atoi(t.Cell(row, t.Column("command")));
    view.group = static_cast<std::int16_t>(std::atoi(t.Cell(row, t.Column("group"))));
    view.type = t.Cell(row, t.Column("type"));
    view.noun = t.Cell(row, t.Column("noun"));
    view.related = static_cast<std::int16_t>(std::atoi(t.Cell(row, t.Column("related"))));
    views.push_back(view);
  }
  return views;
}

const TransactionView kPeriodView{0, 3, "??", "Transaction", 0};

// The commands that may add transactions.
bool AddsTransactions(std::int32_t command) {
  // A command listed here gets a fresh mBefore in DoCommand. One that adds records without being
  // listed would have the refresh compare against an older set, or against none.
  for (std::int32_t adding : {kPostTransactionsCommand, kCancelTransactionCommand, kContraInvoicesCommand,
                              kWriteOffCommand, kNewRecordCommand, kDuplicateRecordCommand, kReorderProductsCommand,
                              kReceiptThisInvoiceCommand, kPayThisInvoiceCommand})
    if (command == adding) return true;
  return false;
}

bool IsTypeAccepted(const std::string& type) {
  for (const char* accepted : {"CI", "CP", "CR", "DI", "JN", "PO", "QU", "SO"})
    if (type == accepted) return true;
  return false;
}

// Turns a view command into a search on Period. The distance from the base is the number of
// periods or years to go back from the current one. Without a period calendar the search asks for
// period 0.
std::string PeriodSearch(std::int32_t view) {
  CPeriods* periods = CPeriods::Installed();
  if (!periods) return "Period = 0";
  const std::int16_t current = periods->Current();
  // Period commands are tested first with just a lower bound, so the year commands have to lie
  // below kPeriodViewBase.
  if (view >= kPeriodViewBase) {
    const std::int16_t period = periods->AddPeriods(current, -(view - kPeriodViewBase));
    return "Period = " + std::to_string(period);
  }
  // Periods are numbered year * 100 + period. With 202405 current and view kYearViewBase + 1, year
  // is 2023, and with 12 periods a year the search runs from 202301 to 202312.
  const int year = current / 100 - (view - kYearViewBase);
  return "Period >= " + std::to_string(year * 100 + 1) + " and Period <= " +
         std::to_string(year * 100 + periods->PeriodsPerYear());
}

// Entered Today: a transaction's EnterDate is the day it was really entered, also in a
// document kept at a fixed date (the sample).
std::string TodaySearch() {
  const Date1904 today = DateToday(true);
  char text[40];
  // Month and day are padded with zeros: 5 March 2024 gives EnterDate = '20240305'.
  std::snprintf(text, sizeof text, "EnterDate = '%04d%02d%02d'", DateYear(today), DateMonth(today), DateDay(today));
  return text;
}

// The highlighted transactions of which one is open in a record window.
bool AnyOpenInWindow(CSelection& selection) {
  // A probe record is walked over the selection, which moves the selection's current record. Rows
  // that cannot be loaded count as not open.
  OwnedRecord probe(NewRecordForTable(kTransactionTable));
  probe->AttachSelection(&selection);
  for (std::int32_t i = 0; i < selection.Count(); ++i)
    if (probe->LoadAt(i) && probe->IsOpenInWindow()) return true;
  return false;
}


// Limits a text to the 255 bytes a Pascal string can hold, without splitting a UTF-8 character.
std::string Cut255(std::string text) {
  if (text.size() <= 255) return text;
  // text[end] is the first byte to be dropped. If it is a continuation byte, the cut moves back to
  // the start of that character. With a two-byte character at 254 and 255, end goes from 255 to
  // 254 and the whole character is left out.
  std::size_t end = 255;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

// Returns null for a command that is no view, which DoCommand uses to tell view commands from
// others. Table rows are looked at before the period ranges.
const TransactionView* FindTransactionView(std::int32_t command) {
  // Read once, on the first call, and not changed afterwards, so the pointers handed out stay
  // valid.
  static const std::vector<TransactionView> views = ReadViews();
  for (const TransactionView& view : views)
    if (view.command == command) return &view;
  return IsPeriodView(command) ? &kPeriodView : nullptr;
}

// Each range has seven commands, offsets 0 to 6, the same limit AddPeriodNodes keeps when it makes
// the rows.
bool IsPeriodView(std::int32_t command) {
  return (command >= kPeriodViewBase && command <= kPeriodViewBase + 6) ||
         (command >= kYearViewBase && command <= kYearViewBase + 6);
}

// Gives out the variable itself, so a caller can also change the type.
std::string& RememberedNewTransactionType() { return sNewType; }

// Texts use the singular for exactly one highlighted record and the plural otherwise, including
// for none. A command that is no view falls back to the noun "Transaction".
TransactionListTitles TransactionListMenuTitles(std::int32_t view, std::int32_t highlighted, bool writable) {
  const TransactionView* v = FindTransactionView(view);
  std::string noun = v ? v->noun : "Transaction";
  TransactionListTitles titles;
  switch (view) {
    case kQuotesView: titles.post = "Accept Quotes as Jobs"; break;
    case kSalesOrdersView: titles.post = "Ship Orders"; break;
    case kPurchaseOrdersView: titles.post = "Receive Ordered Goods"; break;
    default: titles.post = "Post Transactions"; break;
  }
  const std::string plural = PluralRecordName(noun);
  // Journals are printed under the general noun, so one highlighted journal gives "Transaction" in
  // the print text but keeps "Journal" in the others.
  const std::string printNoun = noun == "Journal" ? "Transaction" : noun;
  titles.print = Cut255("Pr&int " + (highlighted == 1 ? printNoun : PluralRecordName(printNoun)) + "...");
  titles.newRecord = Cut255(MenuCaptionPrefix(MenuCaptionKind::kNew) + noun);
  titles.duplicate = Cut255(MenuCaptionPrefix(MenuCaptionKind::kDuplicate) + noun);
  const std::string shown = highlighted == 1 ? noun : plural;
  titles.remove = Cut255(MenuCaptionPrefix(MenuCaptionKind::kDelete) + shown);
  titles.modify = Cut255(ModifyCaptionPrefix(writable) + shown);
  return titles;
}

CTransList* CurrentTransactionList() { return sCurrent; }

void SetTransactionInfoRoutine(TransactionInfoRoutine routine) { sInfoRoutine = routine; }

// Chooses the start view but does not show it yet; Setup does that once the window exists.
CTransList::CTransList(const ListWindowKind& kind) : CTabbedFileList(kind) {
  std::int32_t view = LoadStoredSort(kRememberedViewType, static_cast<std::int16_t>(kShowTransactionsCommand), 0);
  // A remembered view that is not a fixed view of the window starts it on Payments, or
  // Receipts when it was a period view.
  if (view < kPaymentsView || view > kUnpostedView || !FindTab(view)) view = IsPeriodView(view) ? kReceiptsView : kPaymentsView;
  currentTabCommand = view;
  if (const ListWindowTab* tab = FindTab(view)) currentTab = tab->tab;
  sCurrent = this;
}

CRecordList* CTransList::MakeRecordList() { return new CTransListPane; }

// The base installs the panes of the form one by one. The period rows can be added only when the
// pane just made is the navigator.
CPane* CTransList::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  CPane* pane = CTabbedFileList::InstallListPane(spec, item);
  if (pane && pane == navigator) AddPeriodNodes();
  return pane;
}

// Appends the period rows and then the year rows at the end of the navigator. It does not remove
// earlier ones, so RebuildPeriodNodesIfNeeded clears the list before calling it.
void CTransList::AddPeriodNodes() {
  CPeriods* periods = CPeriods::Installed();
  if (!navigator || !periods) return;
  // Remembered so that a later refresh can tell whether the current period has moved on.
  periodOfNodes = periods->Current();
  Str255 name;
  for (int k = 0; k <= 6; ++k) {
    // Row k is k periods before the current one. Near the start of the calendar the result drops
    // to 0 or less and the loop ends early.
    const std::int16_t period = periods->AddPeriods(periodOfNodes, -k);
    if (period <= 0) break;
    navigator->nodes.NewNavNode(3, PStrToString(periods->GetPeriodAndYearName(period, name)), 3,
                                static_cast<std::int16_t>(k), kPeriodViewBase + k);
  }
  // One less than the number of year names, held between 0 and 7. Five names give 4 rows, and one
  // name or none gives no rows.
  const int years = std::min(7, std::max(0, periods->YearNameCount() - 1));
  // Also stops before year 0: with current year 2 and years at 4, rows are made for years 2 and 1.
  // The tab values go on from 7, after the 0 to 6 of the periods.
  for (int j = 0; j < years && periodOfNodes / 100 - j >= 1; ++j) {
    navigator->nodes.NewNavNode(2, PStrToString(periods->GetYearName(periodOfNodes / 100 - j, name)), 3,
                                static_cast<std::int16_t>(7 + j), kYearViewBase + j);
  }
  navigator->NodesChanged();
}

// Does nothing while the current period is the one the rows were made for. The row commands are
// offsets from the current period, so a new period changes what they stand for and what they must
// be called.
void CTransList::RebuildPeriodNodesIfNeeded() {
  CPeriods* periods = CPeriods::Installed();
  if (!navigator || !periods || periods->Current() == periodOfNodes) return;
  // The fixed rows stay; the period and year rows are made again for the new period, and
  // the report rows after them.
  std::vector<CHierListNode> fixed;
  for (std::int32_t n = 1; n <= navigator->nodes.Count(); ++n) {
    const CHierListNode& node = navigator->nodes.Node(n);
    // The rows from this heading on are not copied, because AddSelectionReportNodes makes them
    // again below. Copying them too would show them twice.
    if (node.text == kSelectionReportsHeading) break;
    // Nodes are copied by value, since Clear removes the originals.
    if (!IsPeriodView(node.command)) fixed.push_back(node);
  }
  navigator->nodes.Clear();
  for (const CHierListNode& node : fixed) {
    CHierListNode& made = navigator->nodes.NewNavNode(node.level, node.text, node.iconValue, node.tabValue, node.command);
    // NewNavNode takes no selectable argument, so the flag is carried over by hand.
    made.selectable = node.selectable;
  }
  AddPeriodNodes();
  // AddPeriodNodes has already announced its rows. A second notice is needed just when report rows
  // followed them.
  if (AddSelectionReportNodes(kTransactionTable, navigator->nodes) > 0) navigator->NodesChanged();
  // The rebuilt rows have lost the highlight, so it is put back on the view still shown.
  navigator->SelectCommand(currentTabCommand);
}

std::string TransactionsListTitle() { return "Transactions for " + GlobalValueSource().DocumentName(); }

// The start view is kept aside because currentTabCommand is set to 0 before the switch. That 0
// also makes SavePreviousView return at once, so opening the window leaves no view to go back to.
void CTransList::Setup(void* parameter) {
  const std::int32_t start = currentTabCommand;
  CTabbedFileList::Setup(parameter);
  if (abortOpening) return;
  if (window) CWindow::SetTitle(window, TransactionsListTitle());
  currentTabCommand = 0;  // the start view is shown as a switch
  SwitchView(start);
}

const TransactionView& CTransList::CurrentView() const {
  const TransactionView* view = FindTransactionView(currentTabCommand);
  return view ? *view : kPeriodView;
}

std::int16_t CTransList::TabSet() const {
  switch (CurrentView().group) {
    case 0: return 0;
    case 1: return 2;
    case 2: return 3;
    default: return 1;
  }
}

// Entered Today and the period views have no stored search, so theirs is built from today's date
// or the current period at each call. Other views are left to the base class.
void CTransList::Reselect(CSelection* selection) {
  if (IsPeriodView(currentTabCommand) || currentTabCommand == kEnteredTodayView) {
    selection->SelectAll();
    const std::string search = currentTabCommand == kEnteredTodayView ? TodaySearch() : PeriodSearch(currentTabCommand);
    // A failed search is logged and the steps below still run.
    if (!RunSearchExpression(search.c_str(), selection, false, true, nullptr, true))
      LogMessage("[ERROR] the view search \"%s\" of the transaction list failed", search.c_str());
    ApplyFilter(selection);
  } else {
    CTabbedFileList::Reselect(selection);
  }
  // Comes last and for both branches, so that a record the user may not see is taken out however
  // the selection was made.
  RemoveInaccessibleTransactions(*selection);
}

// Returns false, with nothing changed, for a command that is no view. Choosing the view already
// shown searches it again but does not replace the saved previous view.
bool CTransList::SwitchView(std::int32_t command) {
  const TransactionView* view = FindTransactionView(command);
  if (!view) return false;
  // Must come before the steps that change the list, because it reads the rows highlighted and the
  // scroll position of the view being left.
  if (command != currentTabCommand) SavePreviousView();
  ClearSearchField();
  if (navigator) navigator->SelectCommand(command);
  if (!IsPeriodView(command)) {
    // Period views are not stored, so the window next opens on the last fixed view.
    SaveStoredSort(kRememberedViewType, static_cast<std::int16_t>(kShowTransactionsCommand), static_cast<std::int16_t>(command));
    // Period views leave sNewType alone. After a fixed view of type "SO", a new record made in a
    // period view is therefore also "SO".
    sNewType = view->type;  // "??" in the views without a type
    CFileList::ReplaceSelection(command);
  } else {
    // Set before ReselectList, because Reselect and TabSet both go by currentTabCommand. The steps
    // here do for a period view what ReplaceSelection does for a fixed one.
    currentTabCommand = command;
    currentTab = 0;
    filterName.clear();
    if (frameOwner) frameOwner->ChangeDeclaration(kPeriodColumnSet);
    ClearSearchField();
    ReselectList();
  }
  if (!IsPeriodView(command)) UpdateFilterPopup();
  return true;
}

// Leaving a view with nothing highlighted keeps the view saved earlier, so Escape goes back to the
// last view that was left with a highlight.
void CTransList::SavePreviousView() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0 || currentTabCommand == 0) return;
  auto saved = std::make_unique<PreviousView>();
  saved->view = currentTabCommand;
  CSelection* selection = Selection();
  CRecordList& list = *frameOwner->list;
  // NthSetBit counts from 1 and gives a negative number after the last highlighted row, which ends
  // the loop.
  for (std::int32_t k = 1, row; (row = list.selection.Set().NthSetBit(k)) >= 0; ++k)
    if (list.Record()->LoadAt(row)) saved->slots.push_back(static_cast<std::int32_t>(selection->CurrentSlot()));
  saved->scroll = list.topRow;
  mPrevious = std::move(saved);
}

// Needs a saved view; DoKeyDown checks mPrevious before calling.
void CTransList::RestorePreviousView() {
  // Taken out of mPrevious first, because SwitchView may save the view being left there. If that
  // view has a highlight, a second Escape returns to it.
  std::unique_ptr<PreviousView> saved = std::move(mPrevious);
  SwitchView(saved->view);
  CSelection* selection = Selection();
  CRecordList& list = *frameOwner->list;
  list.selection.SelectNone();
  std::int32_t first = -1;
  for (std::int32_t slot : saved->slots) {
    // A negative row means the record is no longer in this view; it is skipped and the others are
    // still highlighted.
    const std::int32_t row = selection->IndexOfSlot(slot);
    if (row < 0) continue;
    list.selection.Set().Select(row);
    if (first < 0) first = row;
  }
  // If no record was found again, focus and anchor keep the values they have.
  if (first >= 0) list.selection.focusRow = list.selection.anchor = first;
  // The view may have become shorter, so the old scroll position is used only if that row still
  // exists.
  if (saved->scroll < list.Rows()) list.ScrollTo(saved->scroll);
  list.Refresh();
  ShowCounts();
}

// Reads the groups off the navigator: a level 1 row opens a group and the rows below it with a
// command join it. Rows before the first heading belong to no group and are left out.
std::vector<std::vector<std::int32_t>> CTransList::GroupViews() const {
  std::vector<std::vector<std::int32_t>> groups;
  if (!navigator) return groups;
  for (std::int32_t n = 1; n <= navigator->nodes.Count(); ++n) {
    const CHierListNode& node = navigator->nodes.Node(n);
    if (node.level == 1) groups.emplace_back();
    else if (node.command != 0 && !groups.empty()) groups.back().push_back(node.command);
  }
  return groups;
}

// Goes to the view at the same place in a neighbouring group. Groups too short for that place are
// passed over: from the fourth view, a group of three is skipped. Returns false when no other
// group fits or the current view is in none.
bool CTransList::StepGroup(bool back) {
  const std::vector<std::vector<std::int32_t>> groups = GroupViews();
  const auto count = static_cast<int>(groups.size());
  for (int g = 0; g < count; ++g) {
    const auto& views = groups[static_cast<std::size_t>(g)];
    const auto at = std::find(views.begin(), views.end(), currentTabCommand);
    if (at == views.end()) continue;
    const auto index = static_cast<std::size_t>(at - views.begin());
    // The next group (the one before, with Shift) that has a view at the same place.
    for (int step = 1; step < count; ++step) {
      // The remainder of a negative number is negative in C++, hence the added count. With 4
      // groups, going back from group 0 gives -1, then 3, the last group.
      const int other = ((back ? g - step : g + step) % count + count) % count;
      if (index < groups[static_cast<std::size_t>(other)].size())
        return SwitchView(groups[static_cast<std::size_t>(other)][index]);
    }
    return false;
  }
  return false;
}

void CTransList::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // While the search field has the focus, Escape and Tab go on to the base class instead of
  // changing the view.
  const bool inSearch = toolbar && toolbar->searchField && CXEditText::ActiveText() == toolbar->searchField;
  if (character == 27 && !inSearch && mPrevious) return RestorePreviousView();
  if (character == '\t' && !inSearch) {
    // GetKeyState gives a negative value while the key is down. Tab is used up here even if
    // StepGroup finds nowhere to go.
    StepGroup(gWindowSystem && gWindowSystem->GetKeyState(VK_SHIFT) < 0);
    return;
  }
  CTabbedFileList::DoKeyDown(character, event);
}

// With records 4, 7 and 9 shown and 4 and 7 in mBefore, record 9 gets highlighted. If nothing is
// new, the present highlight stays. mBefore is not cleared here, so it serves until the next
// adding command replaces it.
void CTransList::HighlightAddedRecords() {
  CSelection* shown = Selection();
  if (!shown || !frameOwner || !mBefore) return;
  // The records shown that were not in the table when the command began.
  Owned<CSelection> added(static_cast<CSelection*>(shown->Clone()));
  // Subtract changes the selection it is called on, so it works on a clone and the list's own
  // selection stays whole.
  added->Subtract(mBefore.get());
  if (added->Count() > 0) HighlightRecords(*added);
}

void CTransList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // The records a command adds are those not in the table when it began.
  if (AddsTransactions(command)) {
    // Has to be taken before the command runs. Taken later, it would hold the new records as well
    // and none would be highlighted.
    mBefore.reset(NewSelection(kTransactionTable));
    if (mBefore) mBefore->SelectAll();
  }
  // View commands are handled ahead of the switch, so the cases below deal with actions alone.
  if (FindTransactionView(command)) {
    SwitchView(command);
    return;
  }
  switch (command) {
    case kRefreshCommand:
      RebuildPeriodNodesIfNeeded();
      CTabbedFileList::DoCommand(command, a, b);
      // Follows the base refresh, because new records can be found only once the shown selection
      // contains them.
      HighlightAddedRecords();
      return;
    case kPostTransactionsCommand:
      return PostOrProcess();
    case kCancelTransactionCommand:
    case kContraInvoicesCommand:
    case kWriteOffCommand: {
      // With nothing highlighted, the correction command gets null instead of an empty selection,
      // and there is then nothing to dispose of.
      CSelection* highlighted = frameOwner->list->selection.Count() > 0 ? HighlightedClone() : nullptr;
      const SCorrectionOutcome outcome = DoCorrectionCommand(static_cast<std::int16_t>(command), highlighted, &RunSelectRecord);
      if (highlighted) highlighted->Dispose();
      if (!outcome.refusal.empty()) LogMessage("[INFO] %s", outcome.refusal.c_str());
      // Done after a refusal too. The highlighted copy has been disposed of by then.
      DoCommand(kRefreshCommand);
      return;
    }
    case kNewRecordCommand:
    case kDuplicateRecordCommand: {
      std::string type = CurrentView().type;
      // In a view without a type, New uses the remembered type, and "CR" when that is not
      // accepted. "CR" is then also stored as the remembered type.
      if (type == "??" && command == kNewRecordCommand) type = IsTypeAccepted(sNewType) ? sNewType : (sNewType = "CR");
      if (type == "??" && command == kDuplicateRecordCommand && frameOwner->list->selection.Count() > 0 &&
          frameOwner->list->LoadRow(frameOwner->list->selection.First()))
        type = Record()->GetFieldString(9).substr(0, 2);
      if (type == "??") return;
      const std::string before = sNewType;
      sNewType = type;
      // Set just for the length of the base call and emptied afterwards, so that a later command
      // does not inherit it.
      newRecordType = type;
      CTabbedFileList::DoCommand(command, a, b);
      newRecordType.clear();
      // Duplicating does not change what New makes next: the view's own type is put back, or the
      // earlier remembered type in a view without one. After New, the type used stays remembered.
      if (command == kDuplicateRecordCommand) sNewType = CurrentView().type == "??" ? before : CurrentView().type;
      NotifyTablesChanged({-kTransactionTable});
      return;
    }
    case kDeleteRecordsCommand:
      ClearSearchField();
      if (DocumentWritable()) DeleteRecords(CurrentView().group == 2 ? kOrderNoun : kTransactionNoun);
      return;
    case kSumSelectionCommand:
      return SumSelection();
    case kReorderProductsCommand:
      if (currentTabCommand == kSalesOrdersView) ReorderFromSalesOrders();
      return;
    case kPrintInvoicesCommand:
      PrintInvoices();
      return;
    case kExportListCommand:
      ExportHighlighted();
      return;
    case kReceiptThisInvoiceCommand:
    case kPayThisInvoiceCommand:
      SettleHighlightedInvoice(command);
      return;
    case kDetailsReportCommand:
      // The document's report "Details"; without one the program beeps.
      RunReportFile(kDetailsReportName, nullptr, nullptr);
      return;
    case kGetInfoCommand:
      ShowInfoOfHighlighted();
      return;
    case kDuplicateMultipleCommand:
      DuplicateForDebtors();
      return;
    case kElectronicPaymentsCommand:
      if (frameOwner->list->selection.Count() > 0 && DocumentWritable()) {
        CSelection* payments = HighlightedClone();
        WriteBankPaymentFile(*payments);
        payments->Dispose();
        DoCommand(kRefreshCommand);
      }
      return;
    default:
      break;
  }
  CTabbedFileList::DoCommand(command, a, b);
}

// Posts the highlighted transactions, or, in the quotes and sales orders views, turns them into
// jobs or ships them. The views refused here are the ones for which UpdateMenus leaves the command
// disabled.
void CTransList::PostOrProcess() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return;
  const std::int32_t view = currentTabCommand;
  if (view == kPurchaseOrdersView || view == kBoughtView || view == kSoldView) return;
  const bool process = view == kSalesOrdersView || view == kQuotesView;
  // The posting privilege is asked for just when posting; quotes and orders go on without this
  // check.
  if (!process && !CheckPrivilege(kElectivePostingPrivilege, false)) return;
  CSelection* copy = HighlightedClone();
  // One open record stops the whole command, so no part of the highlighted records is handled. The
  // copy has to be disposed of on this way out too.
  if (AnyOpenInWindow(*copy)) {
    if (process)
      DoAlert("Cannot process orders that are being modified", "You have one or more of these orders open in a window", 0,
              nullptr, kDefaultButtons, nullptr, nullptr, 0);
    else
      DoAlert("Cannot post transactions that are being modified",
              "You have one or more of these transactions open in a window", 0, nullptr, kDefaultButtons, nullptr,
              nullptr, 0);
    copy->Dispose();
    return;
  }
  if (process && view == kQuotesView) {
    AcceptQuotes(*copy);
  } else if (process) {
    SOrderProcessSettings settings;
    settings.orderType = "SO";
    settings.date = DateToday();
    CPeriods* periods = CPeriods::Installed();
    settings.period = periods ? periods->DateToPeriod(settings.date, true) : 0;
    // A date outside the calendar gives a period of 0 or less, and the current period is used
    // instead. Without a calendar the period stays 0.
    if (settings.period <= 0 && periods) settings.period = periods->Current();
    settings.post = true;
    const SOrderRun run = ProcessOrders(*copy, settings);
    if (!run.ok) LogMessage("[INFO] order processing stopped: %s", run.issues.c_str());
  } else {
    PostSelectedTransactions(*copy, kPostInteractively, -1);
  }
  copy->Dispose();
  // The highlight goes by row, and the refresh can put other records at those rows, so it is
  // cleared first.
  frameOwner->list->selection.SelectNone();
  DoCommand(kRefreshCommand);
}

// The quotes become jobs: the Create Job window asks whether they join an existing job.
void CTransList::AcceptQuotes(CSelection& quotes) {
  ConvertQuoteRequest request;
  request.quotes = quotes.Count();
  // Cancelling leaves the quotes as they are, though PostOrProcess still clears the highlight and
  // refreshes.
  if (!RunConvertQuote(request)) return;
  const SQuoteJobsRun run = AcceptQuotesAsJobs(quotes, request.jobCode, false);
  if (run.busy > 0)
    DoAlert("The Quote(s) could not be processed", "Another user has exclusive write access to the quotes or jobs", 0,
            nullptr, kDefaultButtons, nullptr, nullptr, 0);
  // Quotes that were held back are reported apart from busy ones, so both alerts can appear after
  // one run. An empty text means there is nothing to report.
  if (const std::string held = HeldOrdersText(run.held, quotes.Count()); !held.empty())
    DoAlert(held.c_str(), "", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

namespace {

// "Summing...".
constexpr std::int16_t kSummingProgressMessage = 16;
constexpr std::int32_t kSumSliceMilliseconds = 100;

std::string TransactionFieldName(std::int16_t field) {
  // The name is a Pascal string: name[0] holds its length and the characters start at name + 1.
  ConstStr255Param name = SchemaTable(kTransactionTable)->fields[field].name;
  return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// The sums of two fields over the selection, worked out by the server in slices of at most
// 100 ms each from where the last ended, under a progress window the user may stop; false
// when stopped or when the server gave no sum.
bool SumOnServer(CSelection& selection, std::int16_t first, std::int16_t second, double& firstSum, double& secondSum) {
  // The two names are parted by a tab, and the answer's fields are read in the same order, 0 for
  // the first and 1 for the second. Results are added to the caller's variables, which must
  // therefore start at 0 and hold partial sums when this returns false.
  const std::string request = "+" + TransactionFieldName(first) + "\t" + TransactionFieldName(second) + "\n";
  const std::int32_t count = selection.Count();
  StartProgress(kSummingProgressMessage, count, 0);
  if (gProgress) gProgress->mStoppable = true;
  bool summed = true;
  for (std::int32_t from = 0; from < count && summed;) {
    std::string sums;
    const std::int32_t done = selection.SumExpression(request.c_str(), from, count - 1, kSumSliceMilliseconds, &sums, nullptr);
    // A slice that did no records ends the loop as a failure; going on would ask for the same
    // place forever.
    summed = done > 0;
    if (!summed) break;
    firstSum += GetTabFieldDouble(sums, 0);
    secondSum += GetTabFieldDouble(sums, 1);
    // Each slice starts where the last ended. With 2500 records and slices of 1000, 1000 and 500,
    // from goes 1000, 2000, 2500 and the loop ends.
    from += done;
    if (gProgress) gProgress->SetValue(from);
    // Failures leave the loop through summed instead of returning, so EndProgress below is reached
    // on each way out.
    summed = !(gProgress && gProgress->mStop);
  }
  EndProgress();
  return summed;
}

}  // namespace

// Adds up the highlighted records and shows the figures that suit the view: ordered and shipped
// for the order views, gross and outstanding for payable and receivable, gross alone elsewhere. A
// stopped or failed server sum shows no window.
void CTransList::SumSelection() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return;
  const bool orders = currentTabCommand == kSalesOrdersView || currentTabCommand == kPurchaseOrdersView;
  const bool outstanding = currentTabCommand == kPayableView || currentTabCommand == kReceivableView;
  CSelection* copy = HighlightedClone();
  OwnedRecord t(NewRecordForTable(kTransactionTable));
  t->AttachSelection(copy);
  double total = 0, paid = 0, shipped = 0;
  if (copy->IsServerSelection() && ServerSupportsSelectionCache()) {
    // The server adds the figures up: one request per slice instead of a read per record.
    const bool summed = orders ? SumOnServer(*copy, kOrderTotalField, kOrderShippedField, total, shipped)
                               : SumOnServer(*copy, kGrossField, kAmtPaidField, total, paid);
    if (!summed) {
      // The record is attached to copy, so it is released before the selection it reads from. The
      // same order is kept at the end.
      t.reset();
      copy->Dispose();
      return;
    }
  } else {
    for (std::int32_t i = 0; i < copy->Count(); ++i) {
      if (!t->LoadAt(i)) continue;
      auto& trans = static_cast<CTransaction&>(*t);
      if (orders) {
        total += trans.GetNumber(kOrderTotalField);
        shipped += trans.GetNumber(kOrderShippedField);
      } else {
        total += trans.GetNumber(kGrossField);
        paid += trans.GetNumber(kAmtPaidField);
      }
    }
  }
  SelectionSum sum;
  sum.countLabel = "Number of selected transactions:";
  sum.count = copy->Count();
  // The last line is derived: orders of 1000 with 400 shipped show 600 backordered, and a gross of
  // 1000 with 400 paid shows 600 outstanding.
  if (orders)
    sum.lines = {{"Total of Orders:", total}, {"Previously Shipped:", shipped}, {"Total Backordered:", total - shipped}};
  else if (outstanding)
    sum.lines = {{"Total of Gross:", total}, {"Total Outstanding:", total - paid}};
  else
    sum.lines = {{"Total of Gross:", total}};
  t.reset();
  copy->Dispose();
  ShowSelectionSum(sum);
}

void CTransList::DeleteRecords(int flag) {
  if (!CheckPrivilege(kDeleteUnpostedPrivilege, true)) {
    DoAlert("Privileged operation", "You do not have privileges for deleting transactions/orders.", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  // Rows vanish under the list while records are being deleted, so read faults are held back for
  // that time. The flag must be set back afterwards, or later faults would stay hidden as well.
  frameOwner->list->readFaultsSuppressed = true;
  CTabbedFileList::DeleteRecords(flag);
  frameOwner->list->readFaultsSuppressed = false;
  NotifyTablesChanged({-kTransactionTable});
}

void CTransList::UpdateMenus() {
  CTabbedFileList::UpdateMenus();
  if (!frameOwner || !gBartender) return;
  const std::int32_t highlighted = frameOwner->list->selection.Count();
  const bool writable = DocumentWritable();
  const TransactionListTitles titles = TransactionListMenuTitles(currentTabCommand, highlighted, writable);
  const std::int32_t view = currentTabCommand;
  EnableMenuCommand(kDetailsReportCommand);
  if (highlighted == 1 && sInfoRoutine) EnableMenuCommand(kGetInfoCommand);
  if (highlighted == 1 && writable && view == kSalesInvoicesView) EnableMenuCommand(kDuplicateMultipleCommand);
  if (highlighted > 0) {
    EnableMenuCommand(kExportListCommand);
    // OfferedSettlement gives 0 unless exactly one record is highlighted, and then no settlement
    // command is enabled.
    if (writable)
      if (const std::int32_t settle = OfferedSettlement()) EnableMenuCommand(settle);
    if (view == kSalesOrdersView && writable) EnableMenuCommand(kReorderProductsCommand);
    EnableMenuCommand(kSumSelectionCommand);
    if (writable) EnableMenuCommand(kElectronicPaymentsCommand);
    gBartender->SetCmdText(kPostTransactionsCommand, titles.post);
    if (writable && view != kPurchaseOrdersView && view != kBoughtView && view != kSoldView)
      EnableMenuCommand(kPostTransactionsCommand);
    gBartender->SetCmdText(kPrintInvoicesCommand, titles.print);
    EnableMenuCommand(kPrintInvoicesCommand);
  }
  // These texts follow the view, so they are set even with nothing highlighted.
  gBartender->SetCmdText(kNewRecordCommand, titles.newRecord);
  gBartender->SetCmdText(kDuplicateRecordCommand, titles.duplicate);
  gBartender->SetCmdText(kDeleteRecordsCommand, titles.remove);
  gBartender->SetCmdText(kModifyRecordsCommand, titles.modify);
}

void CTransList::Activate() {
  CTabbedFileList::Activate();
  sCurrent = this;
}

// Drops the saved view and the noted records and gives up the role of current list before the base
// class disposes of the window.
void CTransList::Dispose() {
  mPrevious.reset();
  mBefore.reset();
  // The cast gives null when no other list is open or the one found is of another class, and then
  // there is no current list.
  if (sCurrent == this) {
    // Another open transaction list becomes the current one.
    sCurrent = dynamic_cast<CTransList*>(OtherOpenListWindow(this, formID));
  }
  CTabbedFileList::Dispose();
}

// Collects the stock codes on the highlighted orders and has the item list reorder them, with the
// orders' references as text.
void CTransList::ReorderFromSalesOrders() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return;
  CSelection* orders = HighlightedClone();
  OwnedRecord order(NewRecordForTable(kTransactionTable));
  order->AttachSelection(orders);
  std::string refs;
  std::int32_t lastSlot = 0;
  std::vector<std::string> codes;
  OwnedRecord line(NewRecordForTable(kDetailTable));
  CSelection* lines = NewSelection(kDetailTable);
  line->AttachSelection(lines);
  // The line record takes over the lines selection, which is why it is not disposed of here as
  // orders is.
  line->ownsSelection = 1;
  for (std::int32_t i = 0; i < orders->Count(); ++i) {
    if (!order->LoadAt(i)) continue;
    if (!refs.empty()) refs += ", ";
    refs += order->GetFieldString(TransactionFields::OurRef);
    lastSlot = static_cast<std::int32_t>(orders->CurrentSlot());
    // Replaces the contents of lines with the detail lines of the order just loaded, matched by
    // its sequence number.
    lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, static_cast<std::intptr_t>(orders->CurrentSequenceNumber()));
    for (std::int32_t k = 0; k < lines->Count(); ++k) {
      if (!line->LoadAt(k)) continue;
      const std::string code = line->GetFieldString(DetailFields::StockCode);
      // Empty codes are skipped and a code found on several orders is kept once, in the order
      // first met.
      if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
  }
  // Read before orders is disposed of, as it is still needed for the Reorder call.
  const std::int32_t count = orders->Count();
  order.reset();
  orders->Dispose();
  refs = Cut255(refs);
  // The orders' items are shown highlighted in the Items window, which reorders them.
  if (codes.empty() || !OpenListWindow(kShowItemsCommand)) return;
  CProductList* items = CurrentItemList();
  if (!items || items->HighlightItems(codes) == 0) return;
  // The slot of the order is passed on when there is just one. With several, no single order fits,
  // so 0 is given.
  items->Reorder(refs, count <= 1 ? lastSlot : 0);
  if (frameOwner) frameOwner->list->BecomeTarget();
}

// Returns an empty string when nothing is highlighted or the window is cancelled, otherwise the
// output for PDF and the chosen value for other destinations.
std::string CTransList::PrintInvoices() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return {};
  // The Print Transaction Forms window for the highlighted transactions; turning "Print
  // Highlighted Records Only" off prints the whole list.
  Owned<CSelection> highlighted(HighlightedClone());
  Owned<CSelection> listed(static_cast<CSelection*>(Selection()->Clone()));
  TransactionFormOptions options;
  if (!RunPrintTransactionForms(options, *highlighted, listed.get())) return {};
  // Printing marks the transactions printed.
  frameOwner->list->Refresh();
  return options.destination == kTransactionFormsToPDF ? options.output : options.chosen;
}

OSErr CTransList::ExportHighlighted() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) return kExportStopped;
  // The shape first, in the Export Transactions window; then the file.
  std::uint8_t mode = kTransExportRepeating;
  if (!RunTransactionExportOptions(mode)) return kExportStopped;
  Owned<CSelection> chosen(HighlightedClone());
  // The lambda keeps its own copy of mode, the shape chosen in the options window, and hands it to
  // the export along with the rows and the file.
  return ExportRecordsToFile(*chosen, "Transactions export",
                             [mode](CSelection& rows, CTextFile* file) { return ExportTransactions(rows, file, mode); });
}

// Works from exactly one highlighted invoice in a writable document, and returns an empty list
// otherwise.
std::vector<std::int32_t> CTransList::DuplicateForDebtors() {
  if (!frameOwner || frameOwner->list->selection.Count() != 1 || !DocumentWritable()) return {};
  Owned<CSelection> invoice(HighlightedClone());
  // Must be read before the copies are made: it is the mark from which ShowRecordsAddedSince
  // counts records as new.
  const std::uint32_t next = invoice->NextSequenceNumber();
  const std::vector<std::int32_t> made = RunDuplicateMultiple(*invoice);
  if (!made.empty()) ShowRecordsAddedSince(next);
  return made;
}

// Tries Entered Today first and goes to All just when no new record turned up there. If neither
// shows one, the list stays on All and 0 is returned.
std::int32_t CTransList::ShowRecordsAddedSince(std::uint32_t firstSequence) {
  std::int32_t shown = 0;
  for (std::int32_t view : {kEnteredTodayView, kAllView}) {
    SwitchView(view);
    if ((shown = CTabbedFileList::ShowRecordsAddedSince(firstSequence)) > 0) break;
  }
  return shown;
}

bool CTransList::ShowInfoOfHighlighted() {
  CRecordList* list = frameOwner ? frameOwner->list : nullptr;
  // LoadRow is part of the test because the next line reads the sequence number of the record it
  // makes current.
  if (!sInfoRoutine || !list || list->selection.Count() == 0 || !list->LoadRow(list->selection.First())) return false;
  sInfoRoutine(static_cast<std::uint32_t>(Record()->Selection()->CurrentSequenceNumber()));
  return true;
}

std::int32_t CTransList::OfferedSettlement() {
  CRecordList* list = frameOwner ? frameOwner->list : nullptr;
  if (!list || list->selection.Count() != 1 || !list->LoadRow(list->selection.First())) return 0;
  return SettlementCommandFor(*Record());
}

// Settles the first highlighted invoice and returns the sequence number of the record made. It
// returns 0 when nothing was made, and shows an alert if the settlement itself was refused.
std::int32_t CTransList::SettleHighlightedInvoice(std::int32_t command) {
  CRecordList* list = frameOwner ? frameOwner->list : nullptr;
  if (!list || list->selection.Count() == 0 || !DocumentWritable() || !list->LoadRow(list->selection.First()))
    return 0;
  // Taken before settling, since the refresh further down can change which record is current.
  const auto invoice = static_cast<std::int32_t>(Record()->Selection()->CurrentSequenceNumber());
  const InvoiceSettlement made = SettleInvoice(invoice, command);
  if (made.sequence == 0) {
    DoAlert(made.refusal.c_str(), "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return 0;
  }
  NotifyTablesChanged({-kTransactionTable});
  // The new receipt or payment is unposted: a view that does not show it gives way to All.
  DoCommand(kRefreshCommand);
  // Looked up after the refresh, when the selection can already hold the new record. The view is
  // left only if the record is missing from it, so that RevealRecord has a row to show.
  if (Selection()->IndexOfSlot(made.slot) < 0) SwitchView(kAllView);
  RevealRecord(made.slot);
  return made.sequence;
}
