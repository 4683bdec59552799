// CTransList: the Transactions window. A tabbed list over the transaction table whose
// navigator offers views by type, by status, of orders and by period (the current period and
// the six before it, and the financial years back); each view shows its own column set. The
// window's commands act on the highlighted transactions through the accounting engine:
// posting (shipping sales orders in the Sales Orders view), cancelling, contra and write-off,
// deleting unposted ones, new and duplicate records of the view's type, and the sum of the
// selection. The view shown is remembered in the document; at most one window is the
// application's current transaction list. The views are data (data/transaction_views.tsv
// and the 2007 rows of data/list_window_tabs.tsv). Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"
#include "dialogs/tabbed_file_list.h"

class CSelection;

constexpr std::int32_t kShowTransactionsCommand = 2007;
// The window's title: "Transactions for " and the document's name, as the Window menu names
// it too.
std::string TransactionsListTitle();
// Commands of the window.
constexpr std::int32_t kPostTransactionsCommand = 2009, kCancelTransactionCommand = 2015,
                       kPrintInvoicesCommand = 2016, kReorderProductsCommand = 2033, kSumSelectionCommand = 3023,
                       kContraInvoicesCommand = 13303, kWriteOffCommand = 13304, kElectronicPaymentsCommand = 1002,
                       kGetInfoCommand = 3053, kDuplicateMultipleCommand = 3051;
// The toolbar's Details: the document's report of that name on the transactions.
constexpr std::int32_t kDetailsReportCommand = 5899;
constexpr char kDetailsReportName[] = "Details";
// Views.
constexpr std::int32_t kPaymentsView = 5900, kReceiptsView = 5901, kSalesInvoicesView = 5903,
                       kAllView = 5920, kPostedView = 5921, kPayableView = 5922, kReceivableView = 5923,
                       kEnteredTodayView = 5924, kQuotesView = 5925, kSalesOrdersView = 5926, kSoldView = 5927,
                       kPurchaseOrdersView = 5928, kBoughtView = 5929, kUnpostedView = 5930;
constexpr std::int32_t kPeriodViewBase = 5800, kYearViewBase = 5780;

// A view of the window: its navigator group (0 by type, 1 by status, 2 orders, 3 by period),
// the two letters of the transaction type it stands for ("??" none), the noun of the menu
// titles and the relation preset of Find Related.
struct TransactionView {
  std::int32_t command = 0;
  std::int16_t group = 0;
  std::string type = "??";
  std::string noun = "Transaction";
  std::int16_t related = 0;
};
// The view of a command (period and year views included); null for other commands.
const TransactionView* FindTransactionView(std::int32_t command);
bool IsPeriodView(std::int32_t command);

// The menu titles of the window for a view and the number of highlighted rows.
struct TransactionListTitles {
  std::string post, print, newRecord, duplicate, remove, modify;
};
TransactionListTitles TransactionListMenuTitles(std::int32_t view, std::int32_t highlighted, bool writable);

// The type the next new transaction takes when the view has none ("CR" at first).
std::string& RememberedNewTransactionType();

class CTransList : public CTabbedFileList {
 public:
  explicit CTransList(const ListWindowKind& kind);

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  CRecordList* MakeRecordList() override;
  void Setup(void* parameter) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Activate() override;
  void Dispose() override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void Reselect(CSelection* selection) override;
  std::int16_t TabSet() const override;
  void DeleteRecords(int flag) override;

  std::int32_t View() const { return currentTabCommand; }
  const TransactionView& CurrentView() const;
  // Shows the view of a command (its navigator row selected); false for no view.
  bool SwitchView(std::int32_t command);
  // Tab: the view at the same place of the next navigator group (Shift: the one before);
  // false when no other group has one.
  bool StepGroup(bool back);
  // The views of each navigator group in navigator order.
  std::vector<std::vector<std::int32_t>> GroupViews() const;
  // The period the period and year rows of the navigator were made for.
  std::int16_t periodOfNodes = 0;

  // The commands on the highlighted transactions.
  void PostOrProcess();
  void AcceptQuotes(CSelection& quotes);
  void SumSelection();
  // The Print Transaction Forms window for the highlighted transactions, then the print:
  // the PDF written, or the layout printed for another destination ("" when nothing was
  // printed: cancelled, or the user told why).
  std::string PrintInvoices();
  // Reorders the items of the highlighted sales orders through the Items window.
  void ReorderFromSalesOrders();
  // File > Export...: the highlighted transactions with their lines into the file the user
  // names; kExportStopped when refused or cancelled (export_to_file.h).
  OSErr ExportHighlighted();
  // Receipt This Invoice / Pay This Invoice on the one highlighted invoice: the unposted
  // receipt or payment is made and shown highlighted; the sequence number made, else 0
  // (the user is told why).
  std::int32_t SettleHighlightedInvoice(std::int32_t command);
  // Duplicate Multiple: copies of the one highlighted sales invoice for the debtors chosen in
  // the Duplicate Multiple window, shown highlighted in Entered Today; the copies made.
  std::vector<std::int32_t> DuplicateForDebtors();
  // In Entered Today (in All when the document's today is not the day they were entered).
  std::int32_t ShowRecordsAddedSince(std::uint32_t firstSequence) override;
  // Get Info on the first highlighted transaction; false when there is none to show.
  bool ShowInfoOfHighlighted();
  // The settling command the one highlighted transaction offers (0: none, or not one row).
  std::int32_t OfferedSettlement();

 private:
  void AddPeriodNodes();
  // After a refresh: highlights the records added since the last command began.
  void HighlightAddedRecords();
  Owned<CSelection> mBefore;  // the table's records when the last adding command began
  void RebuildPeriodNodesIfNeeded();
  // Saved when a view switch starts with rows highlighted; Escape brings it back.
  struct PreviousView {
    std::int32_t view = 0;
    std::vector<std::int32_t> slots;  // the highlighted records
    std::int32_t scroll = 0;
  };
  void SavePreviousView();
  void RestorePreviousView();
  std::unique_ptr<PreviousView> mPrevious;
};

// Get Info: the Transaction Info window on a transaction (its sequence number). The program
// installs it at start; without it Get Info does nothing.
using TransactionInfoRoutine = void (*)(std::uint32_t sequence);
void SetTransactionInfoRoutine(TransactionInfoRoutine routine);

// The application's current transaction list window, or null.
CTransList* CurrentTransactionList();
