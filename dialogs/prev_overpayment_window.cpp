/*
 * Asks whether a debtor's earlier surplus is to be used, and hands the answer back with the chosen
 * record locked. The runner turns the offered surpluses into a Payments selection and runs a modal
 * window over a clone of it. While the window is up, After locks the highlighted record and
 * Dispose moves answer and lock into the caller's struct, which Setup must have stored first. The
 * runner then matches the locked record to the offered list by sequence number. The list pane
 * reads each row's receipt beside its payment record.
 */
#include "dialogs/prev_overpayment_window.h"

#include <utility>

#include "accounting/allocation_records.h"
#include "dialogs/banking_support.h"
#include "foundation/log.h"
#include "dialogs/cell_text.h"
#include "dialogs/list_selection.h"
#include "dialogs/rec_list.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

enum : std::int16_t { B_USEPREV = 1, B_ENTERNEW = 2, T_MESSAGE = 4, L_LIST = 5 };

const ListWindowKind& ChooserKind() {
  static const ListWindowKind kind = [] {
    ListWindowKind made;
    made.form = kPrevOverpaymentForm;
    made.table = kPaymentsTable;
    made.declaration = kPrevOverpaymentsDeclaration;
    made.title = "Previous Overpayment for Debtor";
    return made;
  }();
  return kind;
}

// The Payments records of the surpluses, in table order.
Owned<CSelection> SurplusRecords(const std::vector<EarlierOverpayment>& offered) {
  Owned<CSelection> records(NewSelection(kPaymentsTable));
  // Emptied first because the searches add their matches to what is there; with nothing offered it
  // stays empty.
  records->Clear();
  for (const EarlierOverpayment& surplus : offered)
    records->Search(kSearchAdd, PaymentsFields::SequenceNumber, kRelationEqual, std::intptr_t(surplus.sequence));
  return records;
}

}  // namespace

// ---- The list ----

bool CChooseOPPane::LoadRow(std::int32_t row) {
  if (!CRecordList::LoadRow(row)) return false;
  const auto receipt = static_cast<std::int32_t>(RawField32(*Record(), PaymentsFields::CashTrans));
  // Neighbouring rows from the same receipt reuse the one already read. 0 means "none read" in
  // mReceiptOf, so a CashTrans of 0 never counts as a match and clears the receipt of the row
  // before.
  if (receipt != mReceiptOf || receipt == 0) {
    mReceiptOf = receipt;
    mReceipt = receipt > 0 ? FindBySequence(kTransactionTable, receipt) : OwnedRecord();
    mReceiptFound = mReceipt != nullptr;
  }
  return true;
}

std::string CChooseOPPane::GetText(std::int32_t row, std::int16_t column) {
  if (column < 0 || column >= static_cast<std::int16_t>(columns.columns.size())) return {};
  const RecordListColumn& c = columns.columns[static_cast<std::size_t>(column)];
  // Calculated columns go to the base class before the sign of the field number is looked at, as
  // that sign has a meaning only for plain columns.
  if (c.IsCalculated()) return CRecordList::GetText(row, column);
  if (!LoadRow(row)) return {};
  if (c.field > 0) return FieldCellText(*Record(), c.field);
  if (mReceiptFound) return FieldCellText(*mReceipt, static_cast<std::int16_t>(-c.field));
  // Reached when the lookup found no receipt, and also when CashTrans is zero or negative and no
  // lookup was made.
  switch (-c.field) {
    case TransactionFields::OurRef: return kPurgedReceiptReference;
    case TransactionFields::TransDate: return FieldCellText(*Record(), PaymentsFields::Date);
    default: return {};
  }
}

void CChooseOPPane::Draw(const Rect& r) {
  // Each drawing reads the receipts again: another window may have changed them.
  mReceiptOf = 0;
  CRecordList::Draw(r);
}

// ---- The window ----

CChooseOP::CChooseOP(CSelection& surpluses, CChooseOPPane* pane)
    : CFileList(ChooserKind()), mKept(static_cast<CSelection*>(surpluses.Clone())), mPane(pane) {
  listItem = L_LIST;
}

CChooseOP::~CChooseOP() {
  // A pane the window never installed is still the window's.
  if (mPane) mPane->Dispose();
  if (mKept) mKept->Dispose();
}

// Gives the pane away and forgets it, so the destructor disposes of it only when this was never
// called. A second call returns null.
CRecordList* CChooseOP::MakeRecordList() { return std::exchange(mPane, nullptr); }

void CChooseOP::Reselect(CSelection* selection) {
  // A clone is passed so that mKept remains the full set for the next reselection.
  selection->UseSelection(static_cast<CSelection*>(mKept->Clone()), true);
}

void CChooseOP::Setup(void* parameter) {
  // Kept before the base class sets up, so that Dispose can report even when the opening is
  // aborted.
  mOutcome = static_cast<PrevOverpaymentChoice*>(parameter);
  CFileList::Setup(parameter);
  if (abortOpening || !frameOwner) return;
  CRecordList& list = *frameOwner->list;
  // One highlighted row at most: After locks whatever is highlighted, and the caller is told of a
  // single surplus.
  list.selection.flags |= kListSingle;
  if (list.Rows() > 0) list.selection.SelectRow(0, false, true);
  list.Refresh();
}

bool CChooseOP::Before(void* parameter) {
  double total = 0;
  if (OwnedRecord record = OwnedRecord(NewRecordForTable(kPaymentsTable))) {
    // The total is summed over a clone, so stepping through the records does not disturb mKept.
    CSelection* copy = static_cast<CSelection*>(mKept->Clone());
    record->AttachSelection(copy);
    record->ownsSelection = 1;
    for (std::int32_t i = 0; i < copy->Count(); ++i)
      if (record->LoadAt(i)) total += record->GetNumber(PaymentsFields::Amount);
  }
  SetTextString(T_MESSAGE, "This debtor has previously overpaid. There is a total of " + MoneyText(total) +
                               " to be allocated from the receipts listed below. Do you want to allocate from the "
                               "selected previous surplus, or do you want to enter a new receipt now?");
  const bool opened = CFileList::Before(parameter);
  // Called by hand so that Use Previous Surplus matches the row highlighted at the start, before
  // the user has clicked anything.
  ItemHit(L_LIST);
  return opened;
}

void CChooseOP::ItemHit(std::int16_t item) {
  CFileList::ItemHit(item);
  if (item == B_ENTERNEW) {
    // Set before closing, because Dispose copies mAnswer out. A plain cancel sets nothing and so
    // reports the initial kCancel.
    mAnswer = PrevOverpaymentAnswer::kNewReceipt;
    CancelAndClose();
    return;
  }
  const bool highlighted = frameOwner && frameOwner->list->selection.Count() > 0;
  highlighted ? EnableItem(B_USEPREV) : DisableItem(B_USEPREV);
}

void CChooseOP::After() {
  if (!frameOwner || frameOwner->list->selection.Count() == 0) {
    valid = false;
    return;
  }
  Owned<CSelection> chosen(HighlightedClone());
  if (!chosen->LockSelection()) {
    TellAlert("That payment is locked", "Another user has exclusive write access to that payment - try again later");
    valid = false;  // the window stays
    return;
  }
  // Recorded only once the lock is held. After a refused lock mAnswer is still kCancel, so a user
  // who then cancels is reported as having cancelled.
  mChosen = std::move(chosen);
  mAnswer = PrevOverpaymentAnswer::kUseSurplus;
  CFileList::After();
}

void CChooseOP::Dispose() {
  // The caller hears the answer as the window goes; a lock nobody takes goes with it.
  if (mOutcome) {
    mOutcome->answer = mAnswer;
    // The lock travels with the selection, so when a caller takes it the unlock below finds
    // nothing to release.
    mOutcome->lock = std::move(mChosen);
    mOutcome = nullptr;
  }
  if (mChosen) mChosen->UnlockSelection();
  mChosen.reset();
  CFileList::Dispose();
}

PrevOverpaymentChoice RunPrevOverpaymentWindow(const std::vector<EarlierOverpayment>& offered) {
  PrevOverpaymentChoice choice;
  auto* pane = new_by_enum_as<CChooseOPPane>(kChooseOPPaneType);
  if (!pane) {
    LogMessage("[ERROR] the previous overpayments list is not available");
    return choice;
  }
  Owned<CSelection> surpluses = SurplusRecords(offered);
  RunModalFormInCall(new CChooseOP(*surpluses, pane), kPrevOverpaymentForm, &choice, nullptr);
  // A surplus counts only with a locked record that can be gone to. Otherwise any lock is released
  // and kUseSurplus is lowered to kCancel, while kNewReceipt passes through unchanged.
  if (choice.answer != PrevOverpaymentAnswer::kUseSurplus || !choice.lock || choice.lock->GoToFirst() < 0) {
    if (choice.lock) choice.lock->UnlockSelection();
    choice.lock.reset();
    if (choice.answer == PrevOverpaymentAnswer::kUseSurplus) choice.answer = PrevOverpaymentAnswer::kCancel;
    return choice;
  }
  const auto sequence = static_cast<std::int32_t>(choice.lock->CurrentSequenceNumber());
  // The window deals in records only; the surplus's other details, such as its reference and
  // amount, come from the offered entry with the same sequence number.
  for (const EarlierOverpayment& surplus : offered)
    if (surplus.sequence == sequence) choice.chosen = surplus;
  return choice;
}
