/*
 * Shows the invoices of a payment or receipt in a grid and turns the amounts entered there into
 * allocation entries. The rows live in this object and the pane holds a pointer to them, so code
 * that replaces them must tell the pane, as Loaded does. Install comes before a load, because
 * Loaded has nothing to update without a pane. Totals, distribution, entries and references all
 * work from the same rows.
 */
#include "trnentry/transaction_invoice_grid.h"

#include "accounting/allocation_records.h"
#include "accounting/smart_distribute.h"
#include "dialogs/entry_pane.h"
#include "dialogs/invoice_allocation.h"
#include "foundation/money.h"
#include "dialogs/header_edit_list.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"

namespace {

class CTransactionInvoiceGrid : public CInvoicePaymentGrid {
 public:
  CPane* Install(CForm& form, CView* enclosure, const Rect& place, std::int16_t item,
                 std::function<Date1904()> date) override {
    mFrame = new CEdList;
    mPane = new CEntryPane;
    mPane->rows = &mRows;
    mPane->date = std::move(date);
    mFrame->Install(&form, enclosure, mPane, kReceiptEntryColumnSet, place, item);
    return mFrame;
  }

  void LoadOutstanding(const std::string& nameCode, bool receipt) override {
    mRows = OutstandingInvoiceRows(nameCode, receipt ? "CR" : "CP");
    Loaded(false);
  }

  void LoadSaved(std::int32_t payment) override {
    mRows.clear();
    for (const SAllocationRow& saved : AllocationsOf(payment)) {
      AllocationRow row;
      if (saved.invoice > 0) {
        // An invoice that is not found leaves a blank row that still carries the saved amount. For
        // one that is found, 100 paid with 40 of it from this payment shows as 60 paid and 40 to
        // pay.
        if (OwnedRecord invoice = FindBySequence(kTransactionTable, saved.invoice))
          row = InvoiceRow(*invoice, std::uint32_t(saved.invoice));
        // What the invoice owed before this payment.
        row.money.amtPaid -= saved.amount;
      } else {
        // A saved row without a positive invoice number is money that went to no invoice, so its
        // amount also serves as the gross.
        row.ourRef = row.theirRef = "Overpayment";
        row.money.gross = saved.amount;
      }
      row.money.payAmount = saved.amount;
      mRows.push_back(row);
    }
    Loaded(true);
  }

  std::size_t Count() const override { return mRows.size(); }

  void ShowTotals(CForm& form, std::int16_t writeOffLabel, std::int16_t writeOffAmount) override {
    const Date1904 date = mPane && mPane->date ? mPane->date() : Date1904(0);
    ShowAllocationTotals(form, mFrame, TotalsOfRows(mRows, date), writeOffLabel, writeOffAmount);
    // The pay column's footer cell answers clicks only while the rows can be edited.
    if (mFrame) mFrame->SetHotCells(mPane && !mPane->readOnly ? std::vector<FooterCellRef>{{CEntryPane::kPay, 1}}
                                                              : std::vector<FooterCellRef>{});
  }

  double PayTotal() const override {
    const Date1904 date = mPane && mPane->date ? mPane->date() : Date1904(0);
    return TotalsOfRows(mRows, date).pay;
  }

  bool CommitEdit() override { return !mPane || mPane->CommitCell(); }

  void Distribute(int method, double amount) override {
    if (!mPane || mPane->readOnly) return;
    // The current row, before storing its cell closes it.
    const std::int32_t start = mPane->currentCell.None() ? 0 : mPane->currentCell.row;
    // A cell that refuses its value stops the distribution before any row changes.
    if (!mPane->CommitCell()) return;
    std::vector<DistributionRow> money;
    for (const AllocationRow& row : mRows) money.push_back(row.money);
    SmartDistribute(method, amount, money, start, mPane->date ? mPane->date() : Date1904(0));
    // Only the money part is copied back, matched by position, so the distribution must keep the
    // order of the rows.
    for (std::size_t i = 0; i < money.size(); ++i) mRows[i].money = money[i];
    mPane->RowsChanged();
    mPane->Refresh();
  }

  std::vector<SAllocationEntry> Entries() const override {
    std::vector<SAllocationEntry> entries;
    for (const AllocationRow& row : mRows) {
      // A row paying nothing still counts when it carries a write-off or a discount.
      if (IsZeroAmount(row.money.payAmount) && !row.writeOff && !row.money.discountTaken) continue;
      entries.push_back({std::int32_t(row.invoiceSeq), row.money.payAmount, row.writeOff, row.money.discountTaken});
    }
    return entries;
  }

  std::string PaidReferences(bool receipt) const override {
    std::string joined;
    for (const AllocationRow& row : mRows) {
      if (IsZeroAmount(row.money.payAmount)) continue;
      const std::string next = (joined.empty() ? "" : ", ") + (receipt ? row.ourRef : row.theirRef);
      // A reference is added whole or not at all: with 250 bytes joined, ", INV1001" would make
      // 259, so the list ends there and later, shorter references are not tried.
      if (joined.size() + next.size() > 255) break;
      joined += next;
    }
    return joined;
  }

 private:
  void Loaded(bool readOnly) {
    if (!mPane) return;
    mPane->readOnly = readOnly;
    mPane->RowsChanged();
    mPane->Refresh();
  }

  std::vector<AllocationRow> mRows;
  CEdList* mFrame = nullptr;  // the form's
  CEntryPane* mPane = nullptr;
};

}  // namespace

std::unique_ptr<CInvoicePaymentGrid> MakeInvoicePaymentGrid() { return std::make_unique<CTransactionInvoiceGrid>(); }
