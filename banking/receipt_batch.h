// A batch of debtor receipts, without its window: the receipt being typed (the debtor, the
// amount, and its spread over the debtor's posted open invoices), the receipts entered so
// far, and their creation. Each new receipt becomes one "CRD" transaction allocated to its
// invoices and posted, all of the batch inside one database transaction: either every receipt
// is made or none. PaymentPostingInfo is what the receipt confirmation asks for besides the
// receipts. The Debtor Receipts window drives this class. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "books/payment_under_construction.h"
#include "dialogs/invoice_allocation.h"
#include "foundation/dates.h"
#include "foundation/object.h"
#include "records/selection.h"

// The confirmation block: what the receipt confirmation completes for the creation.
struct PaymentPostingInfo {
  std::string bankAccount;
  std::int16_t period = 0;
  Date1904 date = 0;     // the last receipt's date: chooses the period offered
  std::string analysis;  // at most 9 characters
  bool hasWriteOffs = false;
  bool hasDiscounts = false;
  std::string writeOffAccount;
  std::string discountAccount;
  std::int16_t newReceipts = 0;
  double total = 0;      // of the new receipts
  std::string currency;  // of the new receipts (empty: the home currency)
  double exchangeRate = 0;  // 0: the system rate of the period
};

class ReceiptBatch {
 public:
  // What Enter found of the receipt being typed.
  enum class Check { kReady, kNoDebtor, kOverAllocated, kUnallocated, kForeignOverpayment, kSecondReceipt };

  ReceiptBatch() = default;
  ~ReceiptBatch();  // the surpluses still claimed are let go
  ReceiptBatch(const ReceiptBatch&) = delete;
  ReceiptBatch& operator=(const ReceiptBatch&) = delete;

  // ---- The receipt being typed ----
  // Loads the posted open invoices of the debtor with that code (oldest first, those on hold
  // left out) as the rows;
  // the debtor must be a customer and have no receipt in the batch yet (refusal set, rows
  // emptied, false).
  bool LoadDebtor(const std::string& code, std::string& refusal);
  // The code of the debtor of the posted debtor invoice with that number ("" when none); a
  // branch's invoice answers its head office.
  static std::string DebtorOfInvoice(const std::string& ourRef);
  const std::string& Code() const { return mCode; }
  // How many of the debtor's open invoices were left out for being on hold.
  std::int32_t Held() const { return mHeld; }
  std::vector<AllocationRow>& Rows() { return mRows; }

  // The debtor's earlier overpayments not yet used in this batch (Prev Overpayment offers them).
  std::vector<EarlierOverpayment> OfferedOverpayments() const;
  // The receipt being typed allocates that earlier overpayment instead of new money: its
  // amount, number and date are the overpayment's, and Accept writes no new receipt for it.
  // lock is the surplus's Payments record write-locked: the batch holds it for its life, so
  // that no other window allocates the same money before this batch writes it.
  void UseOverpayment(const EarlierOverpayment& overpayment, Owned<CSelection> lock);
  const EarlierOverpayment* Overpayment() const { return mEarlier.sequence > 0 ? &mEarlier : nullptr; }
  // Whether the batch holds the lock of that surplus's Payments record.
  bool Claims(std::int32_t overpayment) const;

  // Spreads amount over the rows by method (the distribution methods of smart_distribute.h)
  // from startRow, claiming through holder (see DistributeOverRows); the refused claims.
  int Distribute(int method, double amount, Date1904 date, std::int32_t startRow = 0,
                 MDistributedLock* holder = nullptr);
  // Pays the row's outstanding in full, or nothing when it already pays that.
  void TogglePayInFull(std::size_t row, Date1904 date);
  // The grid's edits of a row (see SetRowPay and SetRowWriteOff).
  bool SetPay(std::size_t row, double amount, Date1904 date);
  bool SetWriteOff(std::size_t row, bool on, Date1904 date);
  // A click on the row's Disc box (see ToggleRowDiscount).
  RowDiscount ToggleDiscount(std::size_t row, Date1904 date);

  using Totals = AllocationTotals;
  Totals RecomputeTotals(Date1904 date) const;

  // Enter's check of the receipt of amount at date; remainder is the amount not allocated.
  Check CheckAllocation(double amount, Date1904 date, double& remainder) const;
  // Adds the receipt (after a check that answered kReady or an accepted kUnallocated) to the
  // batch and clears the entry.
  void AddReceipt(const std::string& reference, double amount, Date1904 date, std::int16_t methodItem);
  void ClearEntry();

  // ---- The batch ----
  const std::vector<std::unique_ptr<CTempChqInfo>>& Receipts() const { return mBatch; }
  bool HasReceiptFor(const std::string& code) const;
  double BatchTotal() const;
  bool HasEarlierOverpayment() const;
  // The confirmation block for the batch as it stands (bank, period and accounts left empty).
  PaymentPostingInfo PostingInfo() const;
  // Creates and posts every receipt of the batch with the confirmed block, in one database
  // transaction; the sequence numbers of the receipts made. Every receipt is checked first: a
  // refusal (in refusal) makes none. The batch is emptied once made.
  std::vector<std::int32_t> Create(const PaymentPostingInfo& info, std::string& refusal);

 private:
  void ReleaseClaims();

  std::string mCode;
  std::string mCurrency;
  std::int32_t mHeld = 0;
  std::vector<AllocationRow> mRows;
  EarlierOverpayment mEarlier;
  std::vector<std::unique_ptr<CTempChqInfo>> mBatch;
  struct Claim {
    std::int32_t overpayment = 0;
    Owned<CSelection> lock;
  };
  std::vector<Claim> mClaimed;  // the chosen surpluses, locked
};
