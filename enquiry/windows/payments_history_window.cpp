/*
 * Looks up a name code or a reference and fills two lists: paired rows of invoices and payments,
 * and a flat list of a name's transactions. Control hits arrive in ItemHit; Lookup settles the
 * kind, and for references the tab, then KindChosen calls ShowView and FillLists. FillLists
 * rebuilds the rows, the flat selection and mNameCode, then has ShowName write the name and
 * balances. The rows belong to the window and the history list only points to them, so Setup
 * connects them and Dispose disconnects them.
 */
#include "enquiry/windows/payments_history_window.h"

#include "accounting/currency.h"
#include "controls/edit_text.h"
#include "controls/tab_pane.h"
#include "dialogs/record_fields.h"
#include "documents/privileges.h"
#include "enquiry/windows/payments_history_list.h"
#include "foundation/dialog_utils.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/auto_fill.h"
#include "dialogs/code_field_check.h"
#include "dialogs/code_field_state.h"
#include "dialogs/selection_sum_window.h"
#include "platform/progress.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/auto_complete.h"
#include "ui/framework/bartender.h"

namespace {

enum : std::int16_t {
  E_CODE = 1, T_NAME = 2, M_KIND = 3, L_LIST = 4, C_INCOMPLETE = 5, B_OK = 7, L_TABS = 8, X_L2 = 9, X_L1 = 13,
  X_C1 = 14, E_DBAL90 = 15, E_DBAL60 = 16, E_DBAL30 = 17, E_DCURRENT = 18, E_DTOTAL = 23, T_THEYOWE = 24,
  E_CCURRENT = 25, T_WEOWE = 26, L_LIST2 = 27
};
// The debtor panel: its frames (9-13), balances and labels (15-24); the creditor panel.
constexpr std::int16_t kDebtorItems[] = {9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
constexpr std::int16_t kCreditorItems[] = {X_C1, E_CCURRENT, T_WEOWE};
constexpr std::int16_t kHistoryColumns = 976, kAllColumns = 1020;
constexpr std::size_t kCodeMax = 11, kNameTextMax = 255;
constexpr std::int32_t kModifyCommand = 3009, kSumCommand = 3023,
                       kGetInfoCommand = 3053, kTablesChangedCommand = 90100;
constexpr std::int16_t kSummingProgressMessage = 16;  // "Summing…"

// The open window, set by Setup and cleared by its own Dispose; null when there is none.
CHistory* sOpen = nullptr;
// A code waiting for ShowRequested, which uses it once.
std::string sRequestedCode;
const ProcessStateReset kReset([] {
  sOpen = nullptr;
  sRequestedCode.clear();
});

// For these kinds the code field holds a reference rather than a name code.
bool IsReferenceKind(HistoryKind kind) { return kind == HistoryKind::kInvoice || kind == HistoryKind::kCheque; }

// The text cut to at most max bytes without splitting a UTF-8 sequence.
std::string CutText(std::string text, std::size_t max) {
  if (text.size() <= max) return text;
  // If a two-byte letter lies in bytes 254 and 255 and max is 255, text[255] is a continuation
  // byte; the end steps back to 254 and the whole letter is dropped.
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// The first highlighted record of a list frame's selection (-1 none).
std::int32_t FirstHighlightedSlot(const FormRecordList& list) {
  if (!list.frame || !list.frame->list || !list.records || list.frame->list->selection.Count() == 0) return -1;
  CSelection* shown = list.records->Selection();
  for (std::int32_t row = 0; row < shown->Count(); ++row) {
    if (!list.frame->list->selection.IsSelected(row)) continue;
    // The slot is read at the cursor, so finding it moves the cursor of the list's selection.
    shown->SetCursor(row);
    return std::int32_t(shown->CurrentSlot());
  }
  return -1;
}

}  // namespace

CPane* CHistory::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  switch (item) {
    case L_TABS:
      return InstallTabs(spec, item, "history");
    // The factory puts a CHistoryList into the frame; HistoryList gives null for a list of another
    // class.
    case L_LIST:
      return history.Install(this, window, kTransactionTable, kHistoryColumns, spec.bounds, item,
                             [] { return new CHistoryList; });
    case L_LIST2:
      return all.Install(this, window, kTransactionTable, kAllColumns, spec.bounds, item);
    default:
      return CForm::InstallListPane(spec, item);
  }
}

std::int16_t CHistory::CodeItem() const { return E_CODE; }

CHistoryList* CHistory::HistoryList() const {
  return history.frame ? dynamic_cast<CHistoryList*>(history.frame->list) : nullptr;
}

// The popup's item number is the enum's value, so the enum and the menu must keep the same order.
HistoryKind CHistory::Kind() { return HistoryKind(GetPopupItem(M_KIND)); }
void CHistory::SetKind(HistoryKind kind) { SetPopupItem(M_KIND, std::int16_t(kind)); }

void CHistory::Setup(void*) {
  sOpen = this;
  SetDefaultButton(B_OK);
  LimitField(*this, E_CODE, std::int32_t(kCodeMax), 0);
  if (Kind() < HistoryKind::kAnyReference) SetKind(HistoryKind::kAnyReference);
  // Must run before ShowAgingFor, which reads the access rights set here.
  BuildSelections();
  if (CHistoryList* list = HistoryList()) {
    list->rows = &rows;
    list->frameOwner->sortColumn = kNotSorted;  // the rows keep their pairing order
  }
  ShowAgingFor(true, false);
  if (tabs) tabs->SelectTab(kHistoryInvoicesTab);
  // Set here as well because ShowView goes by frontTab, and there may be no tab pane to report the
  // choice.
  frontTab = kHistoryInvoicesTab;
  // Shows the list of the front tab and fills it as a click on the tab would.
  ItemHit(L_TABS);
}

// The rights are read first because both selections are built from them. The selections serve
// later lookups too, so a lookup must not narrow them.
void CHistory::BuildSelections() {
  mAccess = CurrentHistoryAccess();
  mPayments = PostedHistoryPayments(mAccess);
  mInvoices = PostedHistoryInvoices(mAccess);
}

// The customer side wins when both are set, and with neither the panel stays as it is. A panel is
// shown only to a user with access to that side.
void CHistory::ShowAgingFor(bool customer, bool supplier) {
  if (customer) {
    for (std::int16_t item : kCreditorItems) HideItem(item);
    if (mAccess.debtors)
      for (std::int16_t item : kDebtorItems) ShowItem(item);
  } else if (supplier) {
    for (std::int16_t item : kDebtorItems) HideItem(item);
    if (mAccess.creditors)
      for (std::int16_t item : kCreditorItems) ShowItem(item);
  }
}

void CHistory::ItemHit(std::int16_t item) {
  lastItemHit = item;
  CForm::ItemHit(item);
  // Set while LookUpReference changes the tab. The base form has had the hit by now, but the lists
  // are not filled for a half-changed state.
  if (mBusy) return;
  switch (item) {
    case E_CODE:
      CodeTyped();
      break;
    case M_KIND:
      KindChosen(true);
      break;
    case C_INCOMPLETE:
      FillLists(false);
      break;
    case L_TABS:
      ShowView();
      FillLists(false);
      break;
    case B_OK:
      Lookup();
      break;
    default:
      break;
  }
}

void CHistory::CodeTyped() {
  auto* field = dynamic_cast<CXEditText*>(GetPane(E_CODE));
  const HistoryKind kind = Kind();
  // Completion offers names, so it does not apply to a reference.
  if (!field || IsReferenceKind(kind)) return;
  // Customers only ("C=YY") for a debtor, suppliers only ("S=YY") for a creditor.
  const char* filter = kind == HistoryKind::kDebtor ? "C=YY" : kind == HistoryKind::kCreditor ? "S=YY" : "";
  if (gAutoComplete && gAutoComplete->filterWords != filter) DisposeAutoComplete();  // another kind's names
  ShowAutoFill(*field, kNameTable, filter);
}

// The user's own choice in the popup passes true, which lets FillLists ask for a name; lookups
// pass false because their code is already settled.
void CHistory::KindChosen(bool chooseName) {
  const HistoryKind kind = Kind();
  // Incomplete narrows the rows of a name only; FillLists does not use it for a reference.
  IsReferenceKind(kind) ? DisableItem(C_INCOMPLETE) : EnableItem(C_INCOMPLETE);
  if (kind == HistoryKind::kDebtor) ShowAgingFor(true, false);
  if (kind == HistoryKind::kCreditor) ShowAgingFor(false, true);
  SetTextString(T_NAME, "");
  ShowView();
  FillLists(chooseName);
}

// Returns true only if the check succeeded and left a code in the field. Callers must read the
// field again, since the code may have changed.
bool CHistory::ChooseName() {
  auto* field = dynamic_cast<CXEditText*>(GetPane(E_CODE));
  if (!field) return false;
  const HistoryKind kind = Kind();
  // At most one of the two flags is 1, and both are 0 when the user has no access to the side
  // chosen.
  const int customers = kind == HistoryKind::kDebtor && mAccess.debtors ? 1 : 0;
  const int suppliers = kind == HistoryKind::kCreditor && mAccess.creditors ? 1 : 0;
  CodeFields().emptyFieldFlag = GetTextString(E_CODE, kCodeMax).empty();
  const bool chosen = CheckNameCode(*field, nullptr, customers, suppliers, false, false, 0);
  // The flag is shared state meant for this one check, so it is put back whatever the result.
  CodeFields().emptyFieldFlag = false;
  return chosen && !GetTextString(E_CODE, kCodeMax).empty();
}

void CHistory::Lookup() {
  std::string code = GetTextString(E_CODE, kCodeMax);
  // An empty code or one with "@" names no single record, so the user chooses first; giving up
  // clears the name but leaves the lists.
  if (code.empty() || code.find('@') != std::string::npos) {
    if (!ChooseName()) {
      SetTextString(T_NAME, "");
      return;
    }
    code = GetTextString(E_CODE, kCodeMax);
  }
  // With a reference kind set, the code is not tried as a name. Otherwise a name is tried first
  // and a reference second.
  if (IsReferenceKind(Kind())) return LookUpReference(code, ReferenceTypeOf(code));
  const HistoryLookup found = LookUpHistoryCode(code);
  if (!found.name) {
    if (!found.referenceType.empty()) return LookUpReference(code, found.referenceType);
    SetTextString(T_NAME, "");
    mNameCode.clear();
    FillLists(false);
    return;
  }
  // The privilege alert for a kind the user may not see; the code goes.
  if ((found.customer && !CheckPrivilege(kDebtorHistoryPrivilege, false)) ||
      (found.supplier && !CheckPrivilege(kCreditorHistoryPrivilege, false))) {
    SetTextString(E_CODE, "");
    SetTextString(T_NAME, "");
    mNameCode.clear();
    FillLists(false);
    return;
  }
  const HistoryKind kind = Kind();
  // A kind that fits is kept: a name that is both customer and supplier stays under Creditor if it
  // was looked up there. ShowsAsDebtor decides only when the kind does not fit.
  if (!(kind == HistoryKind::kDebtor && found.customer) && !(kind == HistoryKind::kCreditor && found.supplier))
    SetKind(found.ShowsAsDebtor() ? HistoryKind::kDebtor : HistoryKind::kCreditor);
  ShowAgingFor(found.customer, found.supplier);
  // Settles the panel by the kind: for a name that is both, the call above shows the debtor panel,
  // and under Creditor this one changes it to the creditor panel.
  KindChosen(false);
}

// The first two letters of the type decide the kind and the tab. With another type the name is
// cleared and the lists stay as they are.
void CHistory::LookUpReference(const std::string& code, const std::string& type) {
  const std::string two = type.substr(0, 2);
  std::uint32_t tab = 0;
  if (two == "CI" || two == "DI") {
    SetKind(HistoryKind::kInvoice);
    tab = kHistoryInvoicesTab;
  } else if (two == "CP" || two == "CR") {
    SetKind(HistoryKind::kCheque);
    tab = kHistoryPaymentsTab;
  } else {
    SetTextString(T_NAME, "");
    return;
  }
  // FillLists takes the code from the field, so it must be there before KindChosen runs.
  SetTextString(E_CODE, code);
  mBusy = true;  // the tab's own refill waits for the kind's
  if (tabs) tabs->SelectTab(tab);
  frontTab = tab;
  mBusy = false;
  KindChosen(false);
}

// The Incomplete box goes with the paired list, as the flat list ignores it. displayPane must
// follow the list that is shown.
void CHistory::ShowView() {
  const bool flat = frontTab == kHistoryAllTab;
  for (std::int16_t item : {L_LIST, C_INCOMPLETE}) flat ? HideItem(item) : ShowItem(item);
  flat ? ShowItem(L_LIST2) : HideItem(L_LIST2);
  displayPane = flat ? (all.frame ? all.frame->list : nullptr) : HistoryList();
}

void CHistory::FillLists(bool chooseName) {
  rows.Clear();
  CSelection* flat = all.records ? all.records->Selection() : nullptr;
  // Emptied before anything is looked up, so a lookup without a result does not leave the last
  // name's lines standing.
  if (flat) flat->Clear();
  std::string code = GetTextString(E_CODE, kCodeMax);
  const HistoryKind kind = Kind();
  mNameCode.clear();
  std::string reference;
  if (!code.empty()) {
    if (kind == HistoryKind::kAnyReference) {
      // This kind lists nothing itself: Lookup changes it once it has found the code. A code still
      // here is taken out and the field made ready for the next one.
      SetTextString(E_CODE, "");
      SelectItem(E_CODE);
    } else if (kind == HistoryKind::kDebtor || kind == HistoryKind::kCreditor) {
      const std::string typeCode = HistoryTypeCode(kind == HistoryKind::kDebtor, mAccess);
      // A plain code with chooseName false skips the chooser altogether.
      if ((code.find('@') != std::string::npos || chooseName) && !ChooseName()) {
        while (!code.empty() && code.back() == '@') code.pop_back();
        // When the user gives up, "AB@" goes back into the field as "AB"; the emptied local code
        // then keeps the lists empty.
        SetTextString(E_CODE, code);
        code.clear();
      } else {
        code = GetTextString(E_CODE, kCodeMax);
      }
      if (!code.empty()) {
        mNameCode = code;
        // The flat list is filled for names only; after a reference lookup it stays empty.
        if (flat) flat->UseSelection(AllOfName(code, mAccess).release(), true);
        if (InvoiceMajor()) {
          Owned<CSelection> invoices = InvoicesOfName(code, typeCode, IsSet(C_INCOMPLETE));
          InvoiceMajorRows(*invoices, rows);
        } else if (mPayments) {
          // A copy is narrowed, because mPayments must still hold the other names for later
          // lookups.
          Owned<CSelection> payments(static_cast<CSelection*>(mPayments->Clone()));
          NarrowToName(*payments, code);
          PaymentMajorRows(*payments, IsSet(C_INCOMPLETE), rows);
        }
      }
    } else if (kind == HistoryKind::kInvoice && mInvoices) {
      reference = code;
      Owned<CSelection> invoices = InvoicesByReference(*mInvoices, code);
      // The name line and the balances follow the first name found under the reference.
      mNameCode = FirstNameCode(*invoices);
      if (InvoiceMajor()) {
        InvoiceMajorRows(*invoices, rows);
      } else {
        // With payments as the major rows, the invoices found lead to their payments; a payment
        // reference goes the other way below.
        Owned<CSelection> payments = PaymentsOfInvoices(*invoices);
        // False because Incomplete is disabled for references, though its tick may still be set.
        PaymentMajorRows(*payments, false, rows);
      }
    } else if (kind == HistoryKind::kCheque) {
      reference = code;
      Owned<CSelection> cash = CashByReference(code);
      mNameCode = FirstNameCode(*cash);
      if (InvoiceMajor()) {
        Owned<CSelection> invoices = InvoicesOfPayments(*cash);
        InvoiceMajorRows(*invoices, rows);
      } else {
        PaymentMajorRows(*cash, false, rows);
      }
    }
  }
  ShowName(reference);
  if (CHistoryList* list = HistoryList()) {
    // The rows are complete by now, and the list takes its new count from them.
    list->ReloadRows();
    list->ScrollTo(0);
    list->Refresh();
  }
  if (all.frame && all.frame->list) {
    all.frame->list->ReloadRows();
    // The flat list is sorted again by its column, unlike the history rows, whose order carries
    // the pairing.
    all.frame->Resort();
  }
}

void CHistory::ShowName(const std::string& reference) {
  const NameAging aging = AgingOfNames(mNameCode);
  // A prefix can stand for several names, so no single name is shown for it.
  std::string name = IsNamePrefix(mNameCode) ? std::string() : NameOfCode(mNameCode);
  // Reference "1042" puts "1042: " before the name; without a name code the line below leaves the
  // text blank.
  if (!reference.empty() && !mNameCode.empty()) name = reference + ": " + name;
  SetTextString(T_NAME, mNameCode.empty() ? std::string() : CutText(name, kNameTextMax));
  const std::pair<std::int16_t, double> balances[] = {{E_DBAL90, aging.d90},     {E_DBAL60, aging.d60},
                                                       {E_DBAL30, aging.d30},     {E_DCURRENT, aging.current},
                                                       {E_DTOTAL, aging.TheyOwe()}, {E_CCURRENT, aging.creditor}};
  const Str255 home = {0};
  for (const auto& [item, value] : balances) SetTextString(item, FormatAmountInCurrency(value, home));
  // Read back from the field, so the print title has the same cut text as the window.
  if (CHistoryList* list = HistoryList()) list->printTitle = "Payments History for " + GetTextString(T_NAME);
}

HistorySum CHistory::SumHighlighted() {
  HistorySum sum;
  if (!all.records || !all.frame || !all.frame->list) return sum;
  // The copy is narrowed to the highlighted positions, and the list keeps its own lines.
  Owned<CSelection> highlighted(static_cast<CSelection*>(all.records->Selection()->Clone()));
  highlighted->KeepPositions(all.frame->list->selection.Set());
  OwnedRecord transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(highlighted.get());
  // A long sum shows its progress and may be stopped: a stopped sum is none.
  StartProgress(kSummingProgressMessage, highlighted->Count(), 0);
  if (gProgress) gProgress->mStoppable = true;
  for (std::int32_t i = 0; i < highlighted->Count() && !sum.stopped; ++i) {
    if (transaction->LoadAt(i)) {
      ++sum.lines;
      // DI and CI count as invoices and other types as payments. A line that cannot be read is in
      // neither the count nor the totals.
      const std::string type = transaction->GetFieldString(TransactionFields::Type).substr(0, 2);
      (type == "DI" || type == "CI" ? sum.invoices : sum.payments) += transaction->GetNumber(TransactionFields::Gross);
    }
    if (gProgress) gProgress->SetValue(i + 1);
    // Checked after each line. The totals are then partial, and the caller must drop them when
    // stopped is set.
    sum.stopped = gProgress && gProgress->mStop;
  }
  EndProgress();
  return sum;
}

void CHistory::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command >= std::int32_t(kHistoryPaymentsTab) && command <= std::int32_t(kHistoryAllTab)) {
    // Set before ItemHit, because ShowView reads it. It is also kept when mBusy holds the refill
    // back.
    frontTab = std::uint32_t(command);
    ItemHit(L_TABS);
    return;
  }
  const bool flat = frontTab == kHistoryAllTab;
  switch (command) {
    case kTablesChangedCommand:
      // The rows name slots: they are paired again over the changed tables.
      BuildSelections();
      FillLists(false);
      return;
    case kPrintCommand:
      // The list shown prints itself (its frame would hand the command back up to us).
      if (CRecList* shown = flat ? all.frame : history.frame; shown && shown->list)
        shown->list->Print(shown->list->selection.Count() > 0 && shown->list->selection.Count() < shown->list->Rows(),
                           false);
      return;
    case kModifyCommand:
    case kGetInfoCommand: {
      // The slot comes from the list in front; a highlight left in the hidden list does not count.
      const std::int32_t slot =
          flat ? FirstHighlightedSlot(all) : (HistoryList() ? HistoryList()->FirstHighlightedTransaction() : -1);
      if (slot < 0) {
        SysBeep();
        return;
      }
      command == kModifyCommand ? OpenHistoryTransaction(slot) : ShowHistoryTransactionInfo(slot);
      return;
    }
    case kSumCommand: {
      // Only the flat list can be summed; on the other tabs the command goes on to the base
      // window.
      if (!flat) break;
      const HistorySum sum = SumHighlighted();
      if (sum.stopped) return;
      SelectionSum shown;
      shown.countLabel = "Number of selected lines:";
      shown.count = sum.lines;
      // Invoices of 300 and payments of 120 give a balance of 180.
      shown.lines = {{"Total Invoices:", sum.invoices},
                     {"Total Payments:", sum.payments},
                     {"Balance:", sum.invoices - sum.payments}};
      ShowSelectionSum(shown);
      return;
    }
    default:
      break;
  }
  CEnquiryBase::DoCommand(command, a, b);
}

void CHistory::UpdateMenus() {
  CEnquiryBase::UpdateMenus();
  EnableMenuCommand(kPrintCommand);
  // On the other tabs CHistoryList enables its own commands, for exactly one highlighted row.
  if (frontTab != kHistoryAllTab || !all.frame || !all.frame->list) return;
  const std::int32_t highlighted = all.frame->list->selection.Count();
  if (highlighted > 0) {
    EnableMenuCommand(kSumCommand);
    // Enabled for several lines too, although Modify then opens only the first; Get Info needs
    // exactly one.
    EnableMenuCommand(kModifyCommand);
  }
  if (highlighted == 1) EnableMenuCommand(kGetInfoCommand);
}

void CHistory::ShowRequested() {
  if (sRequestedCode.empty()) return;
  SetTextString(E_CODE, sRequestedCode);
  // Cleared before the lookup, so the request is not repeated when the window is next shown.
  sRequestedCode.clear();
  // The program put the code there, so the field must not count as changed by the user.
  if (auto* field = dynamic_cast<CXEditText*>(GetPane(E_CODE))) field->changedSinceEntry = false;
  ItemHit(B_OK);
}

void CHistory::Dispose() {
  if (sOpen == this) sOpen = nullptr;
  // Without rows the list acts as empty if it is still asked for cells while the window is taken
  // down.
  if (CHistoryList* list = HistoryList()) list->rows = nullptr;
  // The locals keep the records alive until the function ends, after the base Dispose has run.
  OwnedRecord historyRecords = history.Release();
  OwnedRecord allRecords = all.Release();
  mPayments.reset();
  mInvoices.reset();
  CEnquiryBase::Dispose();
}

// Only stores the code; nothing is looked up until ShowRequested runs.
void RequestPaymentsHistoryName(const std::string& code) { sRequestedCode = code; }
CHistory* OpenedPaymentsHistory() { return sOpen; }

CHistory* OpenPaymentsHistory() {
  // The cast holds because both sOpen and the window made by the lambda are a CHistory.
  return static_cast<CHistory*>(OpenEnquiryWindow(
      sOpen, []() -> CEnquiryBase* { return new CHistory; }, kPaymentsHistoryForm, false));
}
