/*
 * Runs the Bill Job window, from a typed job code to an invoice the user accepts or cancels.
 * ValidateField checks the code and hands it to ShowJob, which fills and highlights the list;
 * HighlightChanged then turns the highlight into the total and the amount. AdjustControls decides
 * whether an invoice can be made, and After goes through MakeInvoice, which bills what Request
 * gathers from the controls. mJob, mSelected and the list's selection are the shared state, and
 * mBuilt keeps handlers from acting on them before Setup has finished or once Dispose has begun.
 */
#include "trnentry/bill_job_window.h"

#include <cmath>

#include "accounting/allocation_records.h"
#include "books/line_amounts.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/window_choices.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "dialogs/list_pane.h"
#include "dialogs/record_list.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/working_copy.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

namespace {

// The job sheet items list the window factory makes for the list of a job's items.
constexpr std::int16_t kJobSheetListType = 23;

CBillJobForm* sBillJobWindow = nullptr;
const ProcessStateReset kReset([] { sBillJobWindow = nullptr; });

constexpr std::int16_t kJobSheetColumns = 959;
// kAccountCodeMax limits the typing in Setup and also the reads in AdjustControls, Request and
// Dispose, so a change here reaches both.
constexpr std::size_t kJobCodeMax = 9, kAccountCodeMax = 14;
constexpr std::uint32_t kCodeOptions = kEditUpperCase | kEditNoLeadingSpace | kEditSpaceToUnderscore | kEditAtLeaves;
// The remembered itemise choice (1-5) with kItemiseMemosBit when memos go into descriptions.
constexpr const char* kItemiseChoice = "billJobItemise";
constexpr std::int16_t kItemiseMemosBit = 0x100;
constexpr const char* kIncomeSlot = "preferredJobIncomeAccount";
constexpr const char* kCostCentreSlot = "preferredJobCostCentreAccount";

// Amounts closer than the tolerance count as equal, so rounding in a sum of charges isn't taken
// for an amount the user typed.
bool Differ(double a, double b) { return std::fabs(a - b) >= kMoneyTolerance; }

CXEditText* EditField(CForm& form, std::int16_t item) { return dynamic_cast<CXEditText*>(form.GetPane(item)); }

}  // namespace

CPane* CBillJobForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST) return CForm::InstallListPane(spec, item);
  return mList.Install(this, window, kJobSheetTable, kJobSheetColumns, spec.bounds, item,
                       [] { return dynamic_cast<CRecordList*>(new_by_enum(kJobSheetListType)); });
}

CListPane* CBillJobForm::ListPane() const { return mList.frame ? mList.frame->list : nullptr; }

void CBillJobForm::Setup(void* parameter) {
  CForm::Setup(parameter);
  LimitField(*this, E_JOB, std::int32_t(kJobCodeMax), kCodeOptions);
  LimitField(*this, E_SLOP, std::int32_t(kAccountCodeMax), kCodeOptions);
  LimitField(*this, E_CCACCT, std::int32_t(kAccountCodeMax), kCodeOptions);
  DisableItem(B_JOBDESC);
  DisableItem(B_ENABLEJOB);
  SetTextString(E_SLOP, gGlobal->Text(kIncomeSlot));
  const std::string costCentre = gGlobal->Text(kCostCentreSlot);
  SetTextString(E_CCACCT, costCentre);
  // One number holds both choices: 0x103 splits into itemise choice 3 and memos on. A choice
  // outside the popup's range, such as 0, falls back to kItemiseSimple.
  const std::int16_t remembered = RememberedChoice(kItemiseChoice);
  const std::int16_t itemise = std::int16_t(remembered & 0xFF);
  SetChecked(C_ITEMISE, (remembered & kItemiseMemosBit) != 0);
  SetPopupItem(M_ITEMISE, itemise >= kItemiseSimple && itemise <= kItemiseCostCentre ? itemise : std::int16_t(kItemiseSimple));
  SetChecked(C_SPECIAL, !costCentre.empty());
  IsSet(C_SPECIAL) ? EnableItem(E_CCACCT) : DisableItem(E_CCACCT);
  HideItem(M_SLOPMETH);
  HideItem(T_WARNING);
  HideItem(T_QUOTED);
  SetTextString(T_SELECTED, AmountText(0));
  // Set only once the controls are filled: until then ItemHit, ValidateField and AdjustControls
  // leave the work to the base class. ItemiseChosen is called directly because it doesn't test the
  // flag; it hides the controls that don't suit the restored choice.
  mBuilt = true;
  ItemiseChosen();
  sBillJobWindow = this;
}

// ---- The job ----

void CBillJobForm::ShowJob(const std::string& code) {
  const JobBillFacts facts = ReadJobBillFacts(code);
  if (!facts.found) return ClearJob();
  mJob = code;
  SetTextString(T_JOBNAME, facts.description);
  SetTextString(T_CLIENT, facts.client);
  // The order matters: the selection is filled first, then the rows are reloaded and sorted, and
  // only then is everything highlighted, since HighlightChanged below totals the highlighted rows.
  if (CSelection* selection = mList.records ? mList.records->Selection() : nullptr) {
    SelectPendingJobItems(*selection, code);
    if (CListPane* list = ListPane()) {
      mList.frame->list->ReloadRows();
      mList.frame->Resort();
      list->selection.SelectAll();
      list->InvalidateRect(list->frame);
    }
  }
  DisableItem(E_JOB);
  EnableItem(B_ENABLEJOB);
  EnableItem(B_JOBDESC);
  if (facts.quote != 0) {
    SetTextString(T_QUOTED, AmountText(facts.quote));
    ShowItem(T_QUOTED);
    HideItem(T_NOTQUOTED);
  } else {
    HideItem(T_QUOTED);
    ShowItem(T_NOTQUOTED);
  }
  SetTextString(T_INVOICED, AmountText(facts.billed));
  facts.outstanding ? ShowItem(T_WARNING) : HideItem(T_WARNING);
  // Amount and mSelected are made equal, so HighlightChanged takes the amount as not typed and
  // replaces it with the new job's total. Without this, an amount typed for the previous job would
  // stay.
  SetFloat(E_AMOUNT, 0);
  mSelected = 0;
  HighlightChanged();
}

// Zeroes the amount together with mSelected, so that the next job's total is followed again and
// the balance choice is hidden.
void CBillJobForm::ClearJob() {
  mJob.clear();
  SetTextString(T_JOBNAME, "");
  SetTextString(T_CLIENT, "");
  DisableItem(B_JOBDESC);
  // No job, no items: the list empties and nothing is selected.
  if (CSelection* selection = mList.records ? mList.records->Selection() : nullptr) {
    selection->Clear();
    if (ListPane()) mList.frame->list->ReloadRows();
  }
  mSelected = 0;
  SetFloat(E_AMOUNT, 0);
  SetTextString(T_SELECTED, AmountText(0));
  ShowBalanceChoice();
}

// Turns highlighted rows into record slots by moving the selection's cursor to each, so the cursor
// is not where it was afterwards. Empty when there is no list or no selection.
std::vector<std::int32_t> CBillJobForm::HighlightedSlots() const {
  std::vector<std::int32_t> slots;
  const CListPane* list = ListPane();
  CSelection* selection = mList.records ? mList.records->Selection() : nullptr;
  if (!list || !selection) return slots;
  // Rows are positions in the list's sorted order.
  for (std::int32_t row = 0; row < list->selection.Rows() && row < selection->Count(); ++row) {
    if (!list->selection.IsSelected(row)) continue;
    selection->SetCursor(row);
    slots.push_back(std::int32_t(selection->CurrentSlot()));
  }
  // The loop moved the cursor under the list, so the list must not rely on the row it loaded last.
  mList.frame->list->ForgetLoadedRow();
  return slots;
}

// The amount follows the total only while it still equals the previous total. With 500 selected
// and 500 in the amount, dropping an item of 200 makes both 300; had the user typed 450, it would
// stay 450 and the balance choice would show. mSelected must therefore be updated after the
// comparison.
void CBillJobForm::HighlightChanged() {
  const double total = TotalCharge(ReadJobBillItems(HighlightedSlots()));
  if (!Differ(GetFloat(E_AMOUNT), mSelected)) SetFloat(E_AMOUNT, total);
  mSelected = total;
  SetTextString(T_SELECTED, AmountText(total));
  ShowBalanceChoice();
}

void CBillJobForm::ShowBalanceChoice() {
  Differ(GetFloat(E_AMOUNT), mSelected) ? ShowItem(M_SLOPMETH) : HideItem(M_SLOPMETH);
}

// The cost centre controls belong to one choice only. Leaving it also empties the account, so
// Request and Dispose don't pick up a code the user can no longer see.
void CBillJobForm::ItemiseChosen() {
  const std::int16_t choice = GetPopupItem(M_ITEMISE);
  if (choice == kItemiseCostCentre) {
    for (std::int16_t item : {C_SPECIAL, E_CCACCT, C_ITEMISE}) ShowItem(item);
    return;
  }
  HideItem(C_SPECIAL);
  HideItem(E_CCACCT);
  SetTextString(E_CCACCT, "");
  choice == kItemiseDateAndResource ? HideItem(C_ITEMISE) : ShowItem(C_ITEMISE);
}

void CBillJobForm::OpenJob() {
  RecordWindowRequest request;
  request.selection = NewSelection(kJobTable);
  Str255 key = {0};
  CToPStr(mJob.c_str(), key);
  request.selection->Search(kSearchNew, JobFields::Code, kRelationEqual, std::intptr_t(key));
  // Only a single match opens the job window; none or several give a beep, unless running
  // headless.
  if (request.selection->Count() == 1) {
    request.selection->GoToFirst();
    if (auto* job = dynamic_cast<CForm*>(new_by_enum(kJobWindowType))) RunModalForm(job, kJobWindowForm, &request, this);
  } else if (!HeadlessFlag) {
    SysBeep();
  }
  // The job window gets the request by address. If it takes the selection over it has to null the
  // pointer, or the selection is disposed here as well.
  if (request.selection) request.selection->Dispose();
}

// ---- The protocol ----

bool CBillJobForm::ValidateField(std::int16_t item) {
  CXEditText* field = EditField(*this, item);
  if (!mBuilt || !field) return CForm::ValidateField(item);
  switch (item) {
    case E_JOB:
      // An unchanged code leaves the list alone, so merely passing through the field keeps the
      // user's highlights and typed amount.
      if (!field->changedSinceEntry) break;
      if (field->GetText().empty()) {
        ClearJob();
        break;
      }
      if (!CheckJobCode(*field, 5)) {
        ClearJob();
        return false;
      }
      // Cleared before the job is shown, so validating again without typing doesn't reload the
      // list and highlight everything anew.
      field->changedSinceEntry = false;
      ShowJob(field->GetText());
      break;
    case E_CCACCT:
      if (GetPopupItem(M_ITEMISE) != kItemiseCostCentre) {
        SetTextString(E_CCACCT, "");
        break;
      }
      if (field->changedSinceEntry && !field->GetText().empty() && !CheckAccountCode(*field, false, true, 6))
        return false;
      break;
    case E_SLOP:
      if (field->changedSinceEntry && !field->GetText().empty() && !CheckAccountCode(*field, true, false, 0))
        return false;
      break;
    default:
      break;
  }
  AdjustControls();
  return CForm::ValidateField(item);
}

void CBillJobForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mBuilt) return;
  switch (item) {
    case C_SPECIAL:
      if (IsSet(C_SPECIAL)) {
        EnableItem(E_CCACCT);
        SelectItem(E_CCACCT);
      } else {
        DisableItem(E_CCACCT);
      }
      break;
    case L_LIST:
      HighlightChanged();
      break;
    case E_AMOUNT:
      ShowBalanceChoice();
      break;
    case B_ENABLEJOB:
      // Only the field is reopened: mJob and the list stay as they are until a changed code is
      // validated.
      EnableItem(E_JOB);
      SelectItem(E_JOB);
      break;
    case B_JOBDESC:
      OpenJob();
      SelectItem(E_JOB);
      break;
    case M_ITEMISE:
      ItemiseChosen();
      break;
    default:
      break;
  }
  AdjustControls();
}

// An invoice needs a writable document, a job and an income account, plus a cost centre account
// when itemising by cost centre. valid is set after the base call so that this result is the one
// After reads.
void CBillJobForm::AdjustControls() {
  if (!mBuilt) return CForm::AdjustControls();
  const bool costCentre = GetPopupItem(M_ITEMISE) == kItemiseCostCentre;
  const bool ready = !readOnly && !DocumentHooks().IsReadOnly() && !mJob.empty() &&
                     !GetTextString(E_SLOP, kAccountCodeMax).empty() &&
                     (!costCentre || !GetTextString(E_CCACCT, kAccountCodeMax).empty());
  ready ? EnableItem(B_MAKE) : DisableItem(B_MAKE);
  CForm::AdjustControls();
  valid = ready;
}

// The const_cast is there for the form's getters. Popup values outside their enum fall back to
// kItemiseSimple and kBalanceProRata, so the billing code gets a listed value.
JobBillRequest CBillJobForm::Request() const {
  auto* self = const_cast<CBillJobForm*>(this);
  JobBillRequest request;
  request.job = mJob;
  request.items = HighlightedSlots();
  request.amount = self->GetFloat(E_AMOUNT);
  request.incomeAccount = self->GetTextString(E_SLOP, kAccountCodeMax);
  request.costCentreAccount = self->GetTextString(E_CCACCT, kAccountCodeMax);
  request.specialIncome = self->IsSet(C_SPECIAL);
  request.itemiseMemos = self->IsSet(C_ITEMISE);
  request.itemise = EJobItemise(self->GetPopupItem(M_ITEMISE));
  if (request.itemise < kItemiseSimple || request.itemise > kItemiseCostCentre) request.itemise = kItemiseSimple;
  request.balance = EJobBalance(self->GetPopupItem(M_SLOPMETH));
  if (request.balance < kBalanceProRata || request.balance > kBalanceCarryForward) request.balance = kBalanceProRata;
  return request;
}

bool CBillJobForm::MakeInvoice() {
  if (readOnly || DocumentHooks().IsReadOnly()) {
    DoAlert("Read only mode: no changes made", "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  const JobBillRequest request = Request();
  // The highlighted items stay locked from the making of the invoice to its end.
  Owned<CSelection> chosen(NewSelection(kJobSheetTable));
  for (std::int32_t slot : request.items) chosen->AddRecordBySlot(slot);
  // On failure the function returns before the guard below exists, so nothing is unlocked that
  // wasn't locked here.
  if (!chosen->LockSelection()) {
    AlertLockedRecord("Records are locked",
                      "The Bill Job can't proceed because another user has exclusive write access to the Job Sheet Items.",
                      2);
    return false;
  }
  // Unlocks on every way out from here. Declared after chosen, it is destroyed first, while the
  // selection it refers to still exists.
  struct Unlock {
    CSelection& items;
    ~Unlock() { items.UnlockSelection(); }
  } unlock{*chosen};
  // 0 means no invoice was made: there is nothing to show or undo, and the window stays open.
  const std::int32_t invoice = mBilling.MakeInvoice(request);
  bool accepted = false;
  if (invoice != 0) {
    mLastInvoice = invoice;
    RecordWindowRequest shown;
    shown.selection = TransactionSelectionOf(invoice).release();
    shown.selection->GoToFirst();
    auto* form = dynamic_cast<CForm*>(new_by_enum(kTransactionWindowKind));
    // A transaction window that couldn't be created counts as a refusal, so the invoice just made
    // is undone.
    accepted = form && RunModalForm(form, kTransactionForm, &shown, this);
    if (shown.selection) shown.selection->Dispose();
    if (accepted) {
      mBilling.Complete(IsSet(C_FINAL));
    } else {
      mBilling.Undo();
      if (mList.frame && mList.frame->list) mList.frame->list->ReloadRows();
    }
  }
  return accepted;
}

// valid is first the readiness found by AdjustControls, then the outcome of MakeInvoice. The base
// class's After runs only when the invoice was accepted.
void CBillJobForm::After() {
  AdjustControls();
  if (!valid) return;
  valid = MakeInvoice();
  if (valid) CForm::After();
}

void CBillJobForm::Dispose() {
  // The choices are read while the controls still exist, before the base Dispose. A window whose
  // Setup never finished writes nothing, so half-filled fields don't replace the remembered ones.
  if (mBuilt && !DocumentHooks().IsReadOnly()) {
    gGlobal->SetText(kIncomeSlot, GetTextString(E_SLOP, kAccountCodeMax));
    gGlobal->SetText(kCostCentreSlot, GetTextString(E_CCACCT, kAccountCodeMax));
    gGlobal->WriteArea(kTextsArea);
    RememberChoice(kItemiseChoice, std::int16_t(GetPopupItem(M_ITEMISE) | (IsSet(C_ITEMISE) ? kItemiseMemosBit : 0)));
  }
  mBuilt = false;
  if (sBillJobWindow == this) sBillJobWindow = nullptr;
  OwnedRecord items = mList.Release();  // outlives the list that shows it
  CForm::Dispose();
}

CBillJobForm* BillJobWindow() { return sBillJobWindow; }

// One window at a time: an open one is brought to the front and returned. Setup, not this
// function, records the new window in sBillJobWindow.
CBillJobForm* OpenBillJobWindow() {
  if (!CurrentDocumentFile && !DocumentHooks().IsServerClient()) return nullptr;
  if (sBillJobWindow) {
    if (sBillJobWindow->window && gDesktop) gDesktop->SelectWindow(sBillJobWindow->window);
    return sBillJobWindow;
  }
  auto* form = new CBillJobForm;
  if (!form->InitForm(kBillJobForm, nullptr, nullptr)) return nullptr;
  return form;
}
