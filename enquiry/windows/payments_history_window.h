// CHistory: the window "Payments History" (FORM 6840 F_HISTORY, Enquiries > Payments History,
// Ctrl+H) over payments_history.h: what was paid against what for one customer or supplier,
// one invoice or one cheque or receipt. A code is typed and looked up as the kind chosen in
// "Look up by"; the window shows the name with its aging balances and lists, on three tabs,
// the invoices each followed by the payments that settled them ("Invoices"), the payments
// each followed by the invoices they settled ("Payments"), or all the name's transactions
// ("All"). Names of a kind the user may not see (privileges 55 for creditors, 62 for
// debtors) are refused, and their transactions never listed. One window per document;
// the Names list and links leave a name code for it. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "books/enquiries/payments_history.h"
#include "enquiry/windows/enquiry_base.h"
#include "foundation/object.h"
#include "dialogs/rec_list.h"

class CHistoryList;

constexpr std::int16_t kPaymentsHistoryForm = 6840;
constexpr std::int32_t kPaymentsHistoryCommand = 12516;
// The tabs' commands.
constexpr std::uint32_t kHistoryPaymentsTab = 125360, kHistoryInvoicesTab = 125361, kHistoryAllTab = 125363;

// The lines of "Look up by".
enum class HistoryKind : std::int16_t { kAnyReference = 1, kDebtor = 3, kCreditor = 4, kInvoice = 6, kCheque = 7 };

// Sum Selection of the "All" list: the invoices' Gross, the other transactions' Gross and
// the count of lines summed; stopped when the user stopped the sum.
struct HistorySum {
  std::int32_t lines = 0;
  double invoices = 0, payments = 0;
  bool stopped = false;
};

class CHistory : public CEnquiryBase {
 public:
  FormRecordList history;  // L_LIST: the history rows
  FormRecordList all;      // L_LIST2: every transaction of the name
  HistoryRows rows;

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Dispose() override;
  void ShowRequested() override;
  std::int16_t CodeItem() const override;

  // The saved posted payments and invoices the user may see, made again when the tables change.
  void BuildSelections();
  // Shows the debtor or the creditor aging panel by the kinds of the name.
  void ShowAgingFor(bool customer, bool supplier);
  HistorySum SumHighlighted();

  HistoryKind Kind();
  void SetKind(HistoryKind kind);
  bool InvoiceMajor() const { return frontTab == kHistoryInvoicesTab; }
  CHistoryList* HistoryList() const;
  // The name code of the last lookup ("" none).
  const std::string& NameCode() const { return mNameCode; }

 private:
  // The completion of the code typed, among the names of the kind chosen.
  void CodeTyped();
  void Lookup();
  void LookUpReference(const std::string& code, const std::string& type);
  void KindChosen(bool chooseName);
  void ShowView();
  void FillLists(bool chooseName);
  // The name choice of the kind chosen; false when it was abandoned.
  bool ChooseName();
  void ShowName(const std::string& reference);
  bool mBusy = false;
  std::string mNameCode;
  HistoryAccess mAccess;
  Owned<CSelection> mPayments, mInvoices;
};

// The name code the Payments History shows when it next opens or comes to the front.
void RequestPaymentsHistoryName(const std::string& code);
// Opens the window or brings the open one to the front, and shows what was requested; null
// without a document.
CHistory* OpenPaymentsHistory();
CHistory* OpenedPaymentsHistory();
