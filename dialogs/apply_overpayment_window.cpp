/*
 * Spreads one amount over a payer's open invoices in a modal form, and feeds that form from a
 * debtor's earlier overpayment. ApplyOverpaymentFromTransaction lets the user pick a surplus,
 * holds its locks, fills an AllocationRequest and hands it to the window, whose grid edits the
 * request's rows in place. Grid edits, Distribute and a new date all end in Recompute, which
 * refreshes the totals and enables or disables Apply. Accepting runs After, which checks the
 * allocation, asks for accounts and writes it before the form may finish.
 */
#include "dialogs/apply_overpayment_window.h"

#include <cmath>
#include <memory>
#include <utility>

#include "accounting/allocation_records.h"
#include "dialogs/entry_pane.h"
#include "dialogs/name_record_window.h"
#include "dialogs/prev_overpayment_window.h"
#include "dialogs/payment_accounts_window.h"
#include "dialogs/banking_support.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/money.h"
#include "dialogs/header_edit_list.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "server/distributed_lock.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

enum : std::int16_t {
  E_CODE = 5, E_AMOUNT = 6, L_ENTRY = 8, B_ACCEPT = 9, T_WRITEOFF = 11, T_WOFFAMT = 12, E_DATE = 13, E_RECEIPT = 14,
  T_REF = 16, B_DBCRDESC = 18, T_NAMELABEL = 19, T_NAME = 20, B_DISTRIB = 21, C_AUTO = 22, T_BANK = 23, M_DISTRIBMETH = 24
};

// Auto as last chosen, for the next opening.
bool sAuto = false;

// Borrows the caller's AllocationRequest, which must outlive the form because the grid keeps a
// pointer to its rows. The private lock base is what Distribute passes to CReceiveMini to hold
// claims on invoices.
class CApplyOverpayment : public CForm, private MDistributedLock {
 public:
  // The invoices claimed while distributing are free again when the window goes.
  ~CApplyOverpayment() override { ReleaseAll(); }

  void Setup(void* parameter) override {
    mRequest = static_cast<AllocationRequest*>(parameter);
    mMini = std::make_unique<CReceiveMini>(*mRequest);
    // Both write-off items start hidden; ShowAllocationTotals gets their numbers in Recompute and
    // shows them once there is a write-off.
    HideItem(T_WRITEOFF);
    HideItem(T_WOFFAMT);
    SetChecked(C_AUTO, sAuto);
    SetPopupItem(M_DISTRIBMETH, 1);
  }

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override {
    if (item != L_ENTRY) return CForm::InstallListPane(spec, item);
    mFrame = new CEdList;
    mGrid = new CEntryPane;
    // Read through a callback, so the grid sees the date as it stands at each call, not the one at
    // opening.
    mGrid->date = [this] { return GetDate(E_DATE); };
    mFrame->Install(this, window, mGrid, kReceiptEntryColumnSet, spec.bounds, item);
    return mFrame;
  }

  bool Before(void* parameter) override {
    if (window) CWindow::SetTitle(window, mMini->Title());
    SetTextString(E_CODE, mRequest->nameCode);
    SetTextString(E_AMOUNT, MoneyText(mRequest->amount));
    SetDate(E_DATE, mRequest->date);
    SetTextString(E_RECEIPT, mRequest->reference);
    SetTextString(T_REF, mMini->ReferenceLabel());
    SetTextString(T_NAMELABEL, mMini->NameLabel());
    SetTextString(T_NAME, mMini->NameText());
    SetTextString(T_BANK, mMini->OriginallyEntered());
    // The grid needs its rows before the automatic distribution and Recompute below, which both
    // work through it.
    mGrid->rows = &mRequest->rows;
    mGrid->RowsChanged();
    const bool opened = CForm::Before(parameter);
    bool paying = false;
    // A row already paying, in either sign, keeps the automatic distribution from replacing an
    // allocation the caller brought along.
    for (const AllocationRow& row : mRequest->rows) paying = paying || std::fabs(row.money.payAmount) > kMoneyTolerance;
    if (IsSet(C_AUTO) && !paying) Distribute();
    Recompute();
    return opened;
  }

  void ItemHit(std::int16_t item) override {
    CForm::ItemHit(item);
    switch (item) {
      case L_ENTRY:
        Recompute();
        break;
      case B_DISTRIB:
        Distribute();
        break;
      case C_AUTO:
        sAuto = IsSet(C_AUTO);
        if (sAuto) Distribute();
        break;
      case B_DBCRDESC:
        ShowNameRecord(mRequest->nameCode, this);
        break;
      default:
        break;
    }
    mMini->ApplyEnabled() ? EnableItem(B_ACCEPT) : DisableItem(B_ACCEPT);
  }

  bool ValidateField(std::int16_t item) override {
    if (item == E_DATE) {
      // A zero date is refused before the rows are touched; a valid one goes to mMini first, so
      // the grid and totals are redrawn from the new state.
      if (GetDate(E_DATE) == 0) {
        SysBeep();
        return false;
      }
      mMini->DateChanged(GetDate(E_DATE));
      mGrid->Refresh();
      Recompute();
    }
    return CForm::ValidateField(item);
  }

  // Each refusal sets valid to false and returns before CForm::After, so the form does not
  // complete.
  void After() override {
    sAuto = IsSet(C_AUTO);
    if (!mMini->CheckApply()) {
      valid = false;
      return;
    }
    if (!mRequest->allocateOnly) {
      SimpleConfirmation accounts;
      accounts.asks = mMini->ConfirmationAsks();
      // With nothing to ask, the first half is false and Write runs directly. Cancelling the
      // confirmation skips Write, so nothing is posted.
      if ((accounts.asks != 0 && !RunSimpleConfirmation(accounts)) || !mMini->Write()) {
        valid = false;
        return;
      }
    }
    CForm::After();
  }

 private:
  void Distribute() {
    if (mRequest->rows.empty()) return;
    // Popup items count from 1 and methods from 0: item 2 gives method 1.
    const int method = GetPopupItem(M_DISTRIBMETH) - 1;
    if (mMini->Distribute(method, mGrid->currentCell.row, this) > 0 && method == kDistributeSmart)
      ShowCoachTip(kInvoiceClaimedTip, 0);
    mGrid->Refresh();
    Recompute();
  }

  void Recompute() {
    ShowAllocationTotals(*this, mFrame, mMini->RecomputeTotals(), T_WRITEOFF, T_WOFFAMT);
    mMini->ApplyEnabled() ? EnableItem(B_ACCEPT) : DisableItem(B_ACCEPT);
  }

  AllocationRequest* mRequest = nullptr;
  std::unique_ptr<CReceiveMini> mMini;
  CEdList* mFrame = nullptr;
  CEntryPane* mGrid = nullptr;
};

}  // namespace

// Without a window system the answer is false, the same as a cancel, and the request stays
// unchanged.
bool RunApplyOverpaymentWindow(AllocationRequest& request) {
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CApplyOverpayment, kApplyOverpaymentForm, &request, nullptr);
}

bool ApplyOverpaymentFromTransaction(const std::string& debtorCode) {
  const std::vector<EarlierOverpayment> offered = NameOverpayments(debtorCode);
  if (offered.empty()) return false;
  PrevOverpaymentChoice choice = RunPrevOverpaymentWindow(offered);
  if (choice.answer != PrevOverpaymentAnswer::kUseSurplus) return false;
  const EarlierOverpayment surplus = choice.chosen;
  // The surplus stays locked, and the receipt that brought it in claimed, until the
  // allocation is written or the window is cancelled.
  Owned<CSelection> lock = std::move(choice.lock);
  MDistributedLock claim;
  AllocationRequest request;
  request.amount = surplus.amount;
  request.nameCode = debtorCode;
  request.overpayment = surplus.sequence;
  request.type = "CR";
  // A receipt still on file must be claimed before its surplus can be spent; if that fails, the
  // selection is unlocked by hand on the way out. A receipt no longer on file has nothing to
  // claim.
  if (FindBySequence(kTransactionTable, surplus.receipt)) {
    if (!claim.LockTransaction(std::uint32_t(surplus.receipt))) {
      TellAlert("Transaction is locked", "You can't allocate from the overpayment because it is locked/in-use");
      if (lock) lock->UnlockSelection();
      return false;
    }
    request.reference = surplus.reference;
    request.date = surplus.date;
  } else {
    request.reference = kPurgedReceiptReference;
    // The payment record supplies the date here, with the surplus's own date as the fallback when
    // that record is missing too.
    OwnedRecord credit = FindBySequence(kPaymentsTable, surplus.sequence);
    request.date = credit ? RawField32(*credit, PaymentsFields::Date) : surplus.date;
  }
  request.rows = OutstandingInvoiceRows(debtorCode, "CR");
  const bool applied = RunApplyOverpaymentWindow(request);
  // Applied or cancelled, both locks are let go here, after the modal window has returned.
  claim.ReleaseAll();
  if (lock) lock->UnlockSelection();
  return applied;
}
