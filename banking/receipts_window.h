// CReceive: the window "Debtor Receipts" (FORM 30472 "F_RECEIVE") of Batch Debtor Receipts.
// For each receipt the user names the debtor (by code, or by one of the debtor's invoice
// numbers with Invoice # chosen), types the amount, date and receipt number, and spreads the
// amount over the debtor's open invoices in the entry grid, by hand or with Distribute (at
// once when Auto is on). Enter checks the allocation (more than the amount is refused; less
// asks whether to credit the rest to the customer's account) and adds the receipt to the
// batch. A debtor who has overpaid before is offered the surpluses (Prev Overpayment): one
// chosen is allocated instead of new money. Accept asks the receipt confirmation for the bank account, period and accounts and
// creates every receipt of the batch, posted, in one database transaction. Cancel with a
// batch asks first, and puts the receipt-number sequence back as it was. Print... prints the
// batch's payment summary to a PDF the user names, at any time. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "banking/receipt_batch.h"
#include "banking/report_destination.h"
#include "ui/framework/form.h"

class CEditCList;
class CEdList;
class CEntryPane;

constexpr std::int16_t kDebtorReceiptsForm = 30472;

class CReceive : public CForm, private MDistributedLock {
 public:
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void CancelAndClose() override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // A click on the grid's footer totals (gross, outstanding or pay): the amount becomes the
  // pay total, unless an earlier overpayment is being allocated.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;

  ReceiptBatch& Batch() { return mBatch; }
  CEntryPane* Grid() const { return mGrid; }
  // The receipts made by Accept.
  const std::vector<std::int32_t>& Made() const { return mMade; }

  // Enter: the allocation checked and the receipt added to the batch; false when refused.
  bool CheckAllocation();
  // Print…: the batch's payment summary, to the printer unless a test sends it elsewhere.
  ReportDestination summaryDestination{kReportPrinter, "", nullptr};
  bool PrintSummary();

 private:
  bool LoadCode();
  void Distribute();
  void RecomputeTotals();
  void ClearEntry();
  void ShowBatch();
  void NextReceiptNumber();
  bool OfferEarlierOverpayment();
  void ShowNewMoney();
  void FillEmptyReceiptNumber();

  ReceiptBatch mBatch;
  CEdList* mGridFrame = nullptr;
  CEntryPane* mGrid = nullptr;
  CEditCList* mList = nullptr;
  std::string mSavedSequence;  // the "RT" counter at opening
  std::optional<std::string> mKeptNumber;  // the next receipt number while a surplus is shown
  std::string mFilledNumber;  // the last receipt number filled in from the code
  Date1904 mLastDate = 0;
  std::vector<std::int32_t> mMade;
  std::size_t* mResult = nullptr;
  std::vector<std::string> mNames;  // offered in turn
  std::size_t mNextName = 0;
  void NextSelectedName();
};

// What the window is opened with: the names to offer in turn (none: the user names each
// debtor) and, on return, the number of receipts made.
struct DebtorReceiptsRequest {
  std::vector<std::string> names;
  std::size_t made = 0;
};

// Opens the window (Command > Batch Debtor Receipts..., or the Names window with its
// highlighted names: each debtor among them is filled in as the next receipt's, a name that
// is not a debtor leaves the code empty); the number of receipts made.
std::size_t RunDebtorReceiptsWindow(const std::vector<std::string>& names = {});
