#include "banking/receipts_window.h"

#include <cmath>
#include <memory>
#include <vector>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "dialogs/entry_pane.h"
#include "dialogs/name_record_window.h"
#include "dialogs/prev_overpayment_window.h"
#include "banking/receipt_confirmation.h"
#include "banking/receipts_summary.h"
#include "books/payment_methods.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  E_CODE = 2, R_DEBTOR = 3, T_NAME = 4, E_AMOUNT = 5, L_ENTRY = 7, L_LIST = 8, B_ENTER = 9, B_ACCEPT = 10,
  B_PRINT = 12, B_DISTRIB = 13, C_AUTO = 14, R_INVOICE = 15, T_WRITEOFF = 16, T_WOFFAMT = 17, T_TOTAL = 18,
  E_DATE = 19, E_RECEIPT = 20, B_DBCRDESC = 24, T_INCLPRIOR = 26, T_INCLPRIOR2 = 27, M_PAYMETH = 29, M_DISTRIBMETH = 30
};

constexpr std::size_t kCodeMax = 12, kReceiptMax = 11;
constexpr double kMostAmount = 99999999999.99;
constexpr std::uint16_t kReceiptSequence = RefCode("RT");
constexpr char kEnterChar = 3;

// The distribution method and Auto as last chosen, for the next opening.
std::int16_t sMethod = 0;
bool sAuto = false;

// The batch list: one line per receipt (code, number, date, name, invoices, amount).
class CBatchList : public CEditCList {
 public:
  bool IsCellEditable(CellRef) override { return false; }
};

std::vector<GridColumn> BatchColumns() {
  std::vector<GridColumn> columns;
  for (const auto& [title, width] : {std::pair{"Code", 69}, {"Receipt", 69}, {"Date", 69}, {"Name", 103},
                                     {"Invoices", 103}, {"Amount", 80}}) {
    GridColumn column;
    column.title = title;
    column.width = std::int16_t(width);
    columns.push_back(column);
  }
  return columns;
}

}  // namespace

CPane* CReceive::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == L_ENTRY) {
    mGridFrame = new CEdList;
    mGrid = new CEntryPane;
    mGrid->rows = &mBatch.Rows();
    mGrid->date = [this] { return GetDate(E_DATE); };
    mGridFrame->Install(this, window, mGrid, kReceiptEntryColumnSet, spec.bounds, item);
    return mGridFrame;
  }
  if (item == L_LIST) {
    mList = new CBatchList;
    mList->SetupEditList(window, this, this, this, spec.bounds, BatchColumns(), 3, 0, item);
    return mList;
  }
  return CForm::InstallListPane(spec, item);
}

void CReceive::Setup(void* parameter) {
  if (auto* request = static_cast<DebtorReceiptsRequest*>(parameter)) {
    mResult = &request->made;
    mNames = request->names;
  }
  HideItem(T_INCLPRIOR);
  HideItem(T_INCLPRIOR2);
  HideItem(T_WRITEOFF);
  HideItem(T_WOFFAMT);
  LimitField(*this, E_CODE, std::int32_t(kCodeMax), 0);
  LimitField(*this, E_RECEIPT, std::int32_t(kCodeMax), 0);
  LimitFieldRange(*this, E_AMOUNT, 0, kMostAmount);
  SelectRadio(R_DEBTOR);
  SetPopupItem(M_PAYMETH, 1);
  SetPopupItem(M_DISTRIBMETH, std::int16_t(sMethod + 1));
  SetChecked(C_AUTO, sAuto);
  mLastDate = DateToday();
  ReadReferenceSequence(kReceiptSequence, mSavedSequence);
}

bool CReceive::Before(void* parameter) {
  const bool opened = CForm::Before(parameter);
  ClearEntry();
  NextReceiptNumber();
  NextSelectedName();
  if (DocumentHooks().IsReadOnly()) DisableItem(B_ACCEPT);
  EnableItem(B_PRINT);  // the payment summary prints at any time
  return opened;
}

// The next of the names the window was opened with: a debtor's code fills the code field
// (its invoices loaded as when the field is left) and the amount takes the focus.
void CReceive::NextSelectedName() {
  if (mNextName >= mNames.size()) return;
  const std::string& code = mNames[mNextName++];
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, code);
  if (!name || RawField16(*name, NameFields::CustomerType) != 2) return;
  SetTextString(E_CODE, code);
  if (LoadCode()) SelectItem(E_AMOUNT);
}

void CReceive::NextReceiptNumber() {
  std::string number;
  SetTextString(E_RECEIPT, AllocateReferenceNumber(kReceiptSequence, number));
}

void CReceive::ClearEntry() {
  mBatch.ClearEntry();
  ShowNewMoney();
  if (mGrid) mGrid->RowsChanged();
  SetTextString(E_CODE, "");
  SetTextString(T_NAME, "");
  SetFloat(E_AMOUNT, 0);
  SetDate(E_DATE, mLastDate);
  DisableItem(B_DISTRIB);
  DisableItem(B_ENTER);
  mBatch.Receipts().empty() ? DisableItem(B_ACCEPT) : EnableItem(B_ACCEPT);
  RecomputeTotals();
  SelectItem(E_CODE);
}

// The code field left: a debtor's code (or, with Invoice #, an invoice number that names
// its debtor) loads the debtor's open invoices into the grid.
bool CReceive::LoadCode() {
  std::string code = GetTextString(E_CODE, kCodeMax);
  if (code.empty()) return true;
  if (IsSet(R_INVOICE)) {
    const std::string debtor = ReceiptBatch::DebtorOfInvoice(code);
    if (!debtor.empty()) code = debtor;
    SelectRadio(R_DEBTOR);
  } else if (!FindRecordByText(kNameTable, NameFields::Code, code)) {
    // An invoice number typed as a code: its debtor.
    if (const std::string debtor = ReceiptBatch::DebtorOfInvoice(code); !debtor.empty()) code = debtor;
  }
  std::string refusal;
  if (code == mBatch.Code()) return true;
  if (!mBatch.LoadDebtor(code, refusal)) {
    mGrid->RowsChanged();
    DisableItem(B_DISTRIB);
    DisableItem(B_ENTER);
    TellAlert(refusal, "");
    return false;
  }
  SetTextString(E_CODE, mBatch.Code());
  // A head office with its branches ("CODE."): the grid shows each invoice's code, and Disc.
  const bool branches = !mBatch.Code().empty() && mBatch.Code().back() == '.';
  mGridFrame->SetColumnSet(branches ? kBranchReceiptEntryColumnSet : kReceiptEntryColumnSet);
  if (mBatch.Held() > 0) ShowCoachTip(std::to_string(mBatch.Held()) + " invoice(s) on hold not displayed", 0);
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, mBatch.Code());
  SetTextString(T_NAME, name ? TextOf(*name, NameFields::Name) : std::string());
  mGrid->RowsChanged();
  if (!OfferEarlierOverpayment()) {
    mBatch.ClearEntry();
    mGrid->RowsChanged();
    DisableItem(B_DISTRIB);
    DisableItem(B_ENTER);
    return false;
  }
  mBatch.Rows().empty() ? DisableItem(B_DISTRIB) : EnableItem(B_DISTRIB);
  RecomputeTotals();
  return true;
}

// A debtor who has overpaid before: Prev Overpayment offers the surpluses this batch does not
// use yet. One chosen becomes the receipt (its amount, number and date, none of them
// changeable); false when the user cancels.
bool CReceive::OfferEarlierOverpayment() {
  ShowNewMoney();
  std::vector<EarlierOverpayment> offered = mBatch.OfferedOverpayments();
  if (offered.empty()) return true;
  PrevOverpaymentChoice choice = RunPrevOverpaymentWindow(offered);
  switch (choice.answer) {
    case PrevOverpaymentAnswer::kCancel: return false;
    case PrevOverpaymentAnswer::kNewReceipt: return true;
    case PrevOverpaymentAnswer::kUseSurplus: break;
  }
  const EarlierOverpayment surplus = choice.chosen;
  mBatch.UseOverpayment(surplus, std::move(choice.lock));
  // A number filled in from a code is that debtor's, not the next receipt's.
  const std::string shown = GetTextString(E_RECEIPT, kReceiptMax);
  mKeptNumber = shown == mFilledNumber ? std::string() : shown;
  SetFloat(E_AMOUNT, surplus.amount);
  SetTextString(E_RECEIPT, surplus.reference);
  SetDate(E_DATE, surplus.date);
  for (std::int16_t item : {E_AMOUNT, E_RECEIPT, E_DATE}) DisableItem(item);
  return true;
}

// The entry takes new money again: the amount, number and date can be typed, and the next
// receipt number kept while a surplus was shown comes back.
void CReceive::ShowNewMoney() {
  for (std::int16_t item : {E_AMOUNT, E_RECEIPT, E_DATE}) EnableItem(item);
  if (!mKeptNumber) return;
  SetTextString(E_RECEIPT, *mKeptNumber);
  mKeptNumber.reset();
}

void CReceive::Distribute() {
  if (mBatch.Rows().empty()) return;
  const std::int16_t method = std::int16_t(GetPopupItem(M_DISTRIBMETH) - 1);
  sMethod = method;
  // From the grid's current row; each invoice claimed first, so that no other window of this
  // program allocates it meanwhile (the claims last while the window is open).
  const int refused = mBatch.Distribute(method, GetFloat(E_AMOUNT), GetDate(E_DATE), mGrid->currentCell.row, this);
  if (refused > 0 && method == kDistributeSmart) ShowCoachTip(kInvoiceClaimedTip, 0);
  mGrid->Refresh();
  RecomputeTotals();
}

void CReceive::RecomputeTotals() {
  const ReceiptBatch::Totals totals = mBatch.RecomputeTotals(GetDate(E_DATE));
  ShowAllocationTotals(*this, mGridFrame, totals, T_WRITEOFF, T_WOFFAMT);
  // The totals answer a click.
  if (mGridFrame) {
    mGridFrame->SetHotCells({{CEntryPane::kGross, 1}, {CEntryPane::kOutstanding, 1}, {CEntryPane::kPay, 1}});
  }
  const bool paying = !mBatch.Code().empty() && std::fabs(totals.pay) > kMoneyTolerance;
  paying || (!mBatch.Code().empty() && GetFloat(E_AMOUNT) > 0) ? EnableItem(B_ENTER) : DisableItem(B_ENTER);
}

void CReceive::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command != kFooterCellClicked) {
    CForm::DoCommand(command, a, b);
    return;
  }
  if (mBatch.Overpayment() || !mGrid || !mGrid->CommitCell()) return;
  SetFloat(E_AMOUNT, mBatch.RecomputeTotals(GetDate(E_DATE)).pay);
  RecomputeTotals();
}

void CReceive::ShowBatch() {
  std::vector<std::unique_ptr<CEditLine>> lines;
  for (const auto& receipt : mBatch.Receipts()) {
    auto line = std::make_unique<CEditLine>();
    const std::int16_t fields[] = {5, 0, 6, 1, -2, 3};
    for (std::int32_t c = 0; c < 6; ++c) line->SetText(c, receipt->FieldText(fields[c]));
    lines.push_back(std::move(line));
  }
  if (mList) mList->SetLines(std::move(lines));
  SetTextString(T_TOTAL, MoneyText(mBatch.BatchTotal()));
  // The note "includes prior overpayments allocated this session" and its dagger.
  for (std::int16_t item : {T_INCLPRIOR, T_INCLPRIOR2}) mBatch.HasEarlierOverpayment() ? ShowItem(item) : HideItem(item);
}

bool CReceive::CheckAllocation() {
  if (!LoadCode()) return false;
  const double amount = RoundMoney(GetFloat(E_AMOUNT));
  if (amount <= 0.001) SysBeep();
  double remainder = 0;
  switch (mBatch.CheckAllocation(amount, GetDate(E_DATE), remainder)) {
    case ReceiptBatch::Check::kNoDebtor:
      SysBeep();
      SelectItem(E_CODE);
      return false;
    case ReceiptBatch::Check::kSecondReceipt:
      TellAlert("A cheque has already been entered for " + mBatch.Code() +
                    ". Use the Batch Debtor Receipts command again to enter a second cheque from a debtor (or enter "
                    "it through Receipts)",
                "");
      SelectItem(E_CODE);
      return false;
    case ReceiptBatch::Check::kOverAllocated:
      TellAlert("The amount allocated to invoices is more than the receipt amount",
                remainder > -1 ? "NOTE: It is usually simpler to write off small amounts like this." : "");
      SelectItem(E_AMOUNT);
      return false;
    case ReceiptBatch::Check::kForeignOverpayment:
      TellAlert("Overpayments in foreign currencies are not allowed",
                "You must issue a debit note (and a credit note if desired) for this customer");
      return false;
    case ReceiptBatch::Check::kUnallocated: {
      std::string detail = MoneyText(remainder) +
                           " has not been allocated to an invoice. Do you want to credit the overpaid amount to the "
                           "customer's account?";
      if (remainder < 1) detail += " NOTE: It is usually simpler to write off small amounts like this.";
      if (AskAlert("Credit customer's account with unallocated amount?", detail, "Credit Account", "Go Back") != 1) {
        SelectItem(E_AMOUNT);
        return false;
      }
      break;
    }
    case ReceiptBatch::Check::kReady:
      break;
  }
  const bool earlier = mBatch.Overpayment() != nullptr;
  if (!earlier) mLastDate = GetDate(E_DATE);
  FillEmptyReceiptNumber();
  mBatch.AddReceipt(GetTextString(E_RECEIPT, kReceiptMax), amount, GetDate(E_DATE), GetPopupItem(M_PAYMETH));
  ShowBatch();
  ClearEntry();
  if (!earlier) NextReceiptNumber();
  NextSelectedName();
  return true;
}

// A receipt number left empty (a document whose receipt sequence was never set) is the
// debtor's code, so that no receipt is written without a reference.
void CReceive::FillEmptyReceiptNumber() {
  if (!GetTextString(E_RECEIPT, kReceiptMax).empty()) return;
  mFilledNumber = CutCharacters(GetTextString(E_CODE, kCodeMax), kReceiptMax);
  SetTextString(E_RECEIPT, mFilledNumber);
}

bool CReceive::ValidateField(std::int16_t item) {
  if (item == E_CODE) {
    const bool loaded = LoadCode();
    FillEmptyReceiptNumber();
    return loaded;
  }
  FillEmptyReceiptNumber();
  if (item == E_AMOUNT && IsSet(C_AUTO)) Distribute();
  if (item == E_DATE) {
    if (GetDate(E_DATE) == 0) {
      SysBeep();
      return false;
    }
    const CPeriods* periods = CPeriods::Installed();
    if (periods && periods->DateToPeriod(GetDate(E_DATE), true) == 0)
      ShowCoachTip("Warning: This date is not in an open period", 0);
    mGrid->Refresh();
  }
  const bool valid = CForm::ValidateField(item);
  RecomputeTotals();
  return valid;
}

void CReceive::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  switch (item) {
    case B_DISTRIB:
      Distribute();
      break;
    case C_AUTO:
      sAuto = IsSet(C_AUTO);
      if (IsSet(C_AUTO)) Distribute();
      break;
    case B_ENTER:
      CheckAllocation();
      break;
    case B_PRINT:
      PrintSummary();
      break;
    case L_ENTRY:  // the grid changed a row
      RecomputeTotals();
      break;
    case R_DEBTOR:
    case R_INVOICE:
      SelectItem(E_CODE);
      break;
    case B_DBCRDESC:
      ShowNameRecord(GetTextString(E_CODE, kCodeMax), this);
      SelectItem(E_CODE);
      break;
    default:
      break;
  }
}

bool CReceive::PrintSummary() {
  if (PrintReceiptsSummary(mBatch, summaryDestination)) return true;
  TellAlert("The payment summary could not be printed.", "");
  return false;
}

void CReceive::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (character == kEnterChar) {
    ClickItem(B_ENTER, true);
    return;
  }
  CForm::DoKeyDown(character, event);
}

void CReceive::CancelAndClose() {
  if (!mBatch.Receipts().empty() &&
      AskAlert("Discard these receipts?", "Are you sure you want to discard the receipts that you have entered?",
               "Discard", "Keep") != 1) {
    return;
  }
  // The numbers handed out go back: the sequence continues as if the window had not opened.
  StoreReferenceSequence(kReceiptSequence, mSavedSequence);
  ReleaseAll();
  CForm::CancelAndClose();
}

void CReceive::After() {
  if (mBatch.Receipts().empty()) {
    StoreReferenceSequence(kReceiptSequence, mSavedSequence);
    ReleaseAll();
    CForm::After();
    return;
  }
  PaymentPostingInfo info = mBatch.PostingInfo();
  if (!RunReceiptConfirmation(info)) {
    valid = false;  // the batch stays, the window open
    return;
  }
  // The number shown for the next receipt was not used.
  GiveBackReferenceNumber(kReceiptSequence, GetTextString(E_RECEIPT, kReceiptMax));
  std::string refusal;
  mMade = mBatch.Create(info, refusal);
  if (!refusal.empty()) {
    TellAlert("The receipts could not be created.", refusal);
    valid = false;
    return;
  }
  if (mResult) *mResult = mMade.size();
  ReleaseAll();
  CForm::After();
}

std::size_t RunDebtorReceiptsWindow(const std::vector<std::string>& names) {
  if (HeadlessFlag || !gWindowSystem) return 0;
  DebtorReceiptsRequest request{names, 0};
  RunModalForm(new CReceive, kDebtorReceiptsForm, &request, nullptr);
  return request.made;
}
