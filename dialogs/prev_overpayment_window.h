// The "Prev Overpayment" window (FORM 3840 "F_PREVOP"), CChooseOP: when a debtor who has
// overpaid before is being receipted, a list window over the Payments records of the
// earlier surpluses asks whether to allocate from the highlighted one ("Use Previous
// Surplus", its record then write-locked for the caller) or to enter new money ("Enter New
// Receipt"). Its list is the window factory's previous overpayments list (CChooseOPPane),
// each row a surplus shown with the receipt that brought it in (column set 30000:
// Reference, Date, Description and Total of the receipt, To Allocate of the record).
// Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/invoice_allocation.h"
#include "foundation/object.h"
#include "dialogs/file_list.h"
#include "dialogs/record_list.h"
#include "records/owned_record.h"

class CSelection;

constexpr std::int16_t kPrevOverpaymentForm = 3840;
constexpr std::int16_t kChooseOPPaneType = 26;
constexpr std::int16_t kPrevOverpaymentsDeclaration = 30000;

// The previous overpayments list: one row per Payments record of a surplus. A column of
// field n > 0 shows the record's field n, a column of field n <= 0 field -n of the receipt
// the record's CashTrans names (a purged receipt: "???(purged)" as its reference, the
// record's Date as its date, nothing else); calculated columns as any list's.
class CChooseOPPane : public CRecordList {
 public:
  bool LoadRow(std::int32_t row) override;
  std::string GetText(std::int32_t row, std::int16_t column) override;
  void Draw(const Rect& r) override;
  // The receipts are read here, a row at a time, on a server document too.
  bool UsesRowCache() const override { return false; }

 private:
  OwnedRecord mReceipt;            // the row's receipt, when it exists
  std::int32_t mReceiptOf = 0;     // the CashTrans read into it (0: none read)
  bool mReceiptFound = false;
};

enum class PrevOverpaymentAnswer { kCancel, kUseSurplus, kNewReceipt };

// What the user answered; with kUseSurplus the surplus chosen and its record's lock (held
// until the caller lets it go).
struct PrevOverpaymentChoice {
  PrevOverpaymentAnswer answer = PrevOverpaymentAnswer::kCancel;
  EarlierOverpayment chosen;
  Owned<CSelection> lock;
};

class CChooseOP : public CFileList {
 public:
  // Over a copy of the surpluses (Payments records), listed in pane (the window's own); the
  // parameter of its opening is the PrevOverpaymentChoice the answer goes to.
  CChooseOP(CSelection& surpluses, CChooseOPPane* pane);
  ~CChooseOP() override;

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  // "Use Previous Surplus": the highlighted record write-locked and kept for the caller;
  // another user's lock: "That payment is locked" and the window stays.
  void After() override;
  void Dispose() override;
  // Show All and every reselection show the surpluses the window was given.
  void Reselect(CSelection* selection) override;
  CRecordList* MakeRecordList() override;

 protected:
  bool OffersFilters() const override { return false; }
  bool OffersSearchField() const override { return false; }
  std::int16_t ToolSet() const override { return kNoToolbar; }
  bool ShowsListStatus() const override { return false; }

 private:
  CSelection* mKept = nullptr;  // owned: the surpluses given
  CChooseOPPane* mPane = nullptr;
  Owned<CSelection> mChosen;
  PrevOverpaymentAnswer mAnswer = PrevOverpaymentAnswer::kCancel;
  PrevOverpaymentChoice* mOutcome = nullptr;  // the caller's, told at Dispose
};

// Runs the window modally over these surpluses, ^0 their total. A cancel at 10 modal
// windows, or when the program holds no previous overpayments list.
PrevOverpaymentChoice RunPrevOverpaymentWindow(const std::vector<EarlierOverpayment>& offered);
