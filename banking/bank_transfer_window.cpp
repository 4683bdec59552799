/*
 * Fills in, checks and carries out the form that turns a selection of payments into a bank
 * transfer file. RunBankTransferWindow opens it over a caller's BankTransferRequest; Before loads
 * the fields from that request and the document, and After calls Export, which gathers them into
 * an ElectronicPaymentRequest. The form borrows the request while it is open and answers through
 * it: writtenPath is cleared before opening and filled after a successful export, so a non-empty
 * path is what callers read as success. CountryType decides the layout, the user ID's slot and
 * length, and the account number pattern.
 */
#include "banking/bank_transfer_window.h"

#include <cstdio>

#include "banking/payment_run.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/window_choices.h"
#include "export/bank_account_number.h"
#include "export/electronic_payments.h"
#include "foundation/app_flags.h"
#include "foundation/spelling.h"
#include "foundation/str_case.h"
#include "dialogs/bank_payment_file.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window_factory.h"
#include "ui/framework/x_window.h"

namespace {

enum : std::int16_t {
  T_COMMENT = 1, M_FORMAT = 2, E_OURREF = 3, E_ACCT = 5, E_DATE = 7, E_BATCH = 13, B_OK = 16, B_CANCEL = 17,
  X_SEP = 18, T_HINT = 20, E_ABAUID = 21, T_ABA1 = 22, T_ABA2 = 23
};

// Where the document keeps the last chosen format (1-based) among its numbers.
constexpr std::size_t kOurNameMax = 31, kAccountFieldMax = 31;
constexpr int kAccountFieldLength = 21;

constexpr const char* kNoFormats =
    "There are no installed plugins for this facility that are appropriate for your country.";
constexpr const char* kNotNow =
    "OK, no electronic transfer file will be created right now, but the Payment transactions have been created.\r"
    "You can invoke the Electronic Payments command for these payments later if you wish.";

// The cast yields null for a pane that is missing or is not an edit field, and the limit is then
// skipped.
void SetMaxLength(CForm& form, std::int16_t item, std::int32_t length) {
  if (auto* edit = dynamic_cast<CXEditText*>(form.GetPane(item))) edit->maxLength = length;
}

// The account record's number of the bank code; empty when none.
std::string StoredAccountNumber(const std::string& bankCode) {
  if (bankCode.empty()) return {};
  OwnedRecord account(NewRecordForTable(kAccountTable));
  // ownsSelection below hands this selection to the record, so the early return inside the loop
  // needs no release of its own.
  CSelection* all = NewSelection(kAccountTable);
  all->SelectAll();
  account->AttachSelection(all);
  account->ownsSelection = 1;
  // The code is compared without regard to case and the first match ends the search, so a matching
  // account with a blank number also gives an empty result.
  for (std::int32_t i = 0; i < all->Count(); ++i)
    if (account->LoadAt(i) && StrCaseEqual(account->GetFieldString(AccountFields::Code), bankCode))
      return account->GetFieldString(AccountFields::BankAccountNumber);
  return {};
}

// The text slot of the user ID: the Australian one, or the online-banking ID.
const char* UserIdSlot() { return CountryType == 1 ? "bankXferABAUID" : "bankXferIntlUID"; }

}  // namespace

// A count of 1 gives "1 payment transaction has been selected"; other counts, zero included, take
// the plural "transactions have".
std::string BankTransferComment(std::int32_t count, double total) {
  char text[200];
  std::snprintf(text, sizeof text, "%d payment transaction%s been selected for export with a total value of %.2f.",
                int(count), count == 1 ? " has" : "s have", total);
  return text;
}

// The request and formats are set first because the rest of the form reads them. With no formats
// or no payments it alerts, sets abortOpening and leaves the panes untouched.
bool CBankTransfer::Before(void* parameter) {
  mRequest = static_cast<BankTransferRequest*>(parameter);
  mFormats = BankFormatNames();
  if (mFormats.empty() || !mRequest || !mRequest->payments) {
    DoAlert(kNoFormats, "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    abortOpening = true;
    return false;
  }
  if (auto* popup = dynamic_cast<CPopup*>(GetPane(M_FORMAT))) {
    popup->DeleteAllItems();
    for (const std::string& name : mFormats) popup->AppendLiteralItem(name);  // names are taken as they are
  }
  // The remembered number is 1-based and may not fit the present list: 7 remembered against five
  // formats falls back to 1.
  const std::int16_t remembered = RememberedChoice("paymentFormat");
  SetPopupItem(M_FORMAT, remembered >= 1 && remembered <= std::int16_t(mFormats.size()) ? remembered : 1);
  LayOutForCountry();

  SetDate(E_DATE, mRequest->date ? mRequest->date : DateToday());
  const std::string ourName = gGlobal->Text("bankXferOurName");
  SetTextString(E_OURREF, ourName.empty() ? gGlobal->Text("name") : ourName);
  const std::string number = StoredAccountNumber(mRequest->bankCode);
  // Without a stored number the field shows the country's pattern as a template to type over.
  SetTextString(E_ACCT, number.empty() ? CountryAccountPattern(CountryType) : number);
  if (CountryType == 9 || CountryType == 17)
    SetTextString(T_HINT, "(5 digit branch transit number followed by 11 digit account number)");
  else if (CountryType != 0)
    SetTextString(T_HINT, "(specify as " + CountryAccountPattern(CountryType) + " including hyphens)");
  SetMaxLength(*this, E_BATCH, 9);
  SetMaxLength(*this, E_OURREF, 26);
  SetMaxLength(*this, E_ACCT, 22);
  SetTextString(E_BATCH, mRequest->batch);

  // The record does not take ownership here, unlike in StoredAccountNumber, because the selection
  // belongs to the caller and Export still needs it.
  OwnedRecord payment(NewRecordForTable(kTransactionTable));
  payment->AttachSelection(mRequest->payments);
  double total = 0;
  for (std::int32_t i = 0; i < mRequest->payments->Count(); ++i)
    if (payment->LoadAt(i)) total += payment->GetNumber(TransactionFields::Gross);
  SetTextString(T_COMMENT, BankTransferComment(mRequest->payments->Count(), total));
  // This must follow the general set-up, since it replaces the count and total written just above
  // and locks the date already filled in.
  if (mRequest->fromPaymentRun) {
    DisableItem(E_DATE);
    SetTextString(T_COMMENT, "Export payments to online banking");
    ForceButtonName(B_CANCEL, "Stop");
  }
  // An export also changes the document by marking the payments, so Continue is disabled when the
  // document is read-only.
  if (readOnly || DocumentHooks().IsReadOnly()) DisableItem(B_OK);
  return CForm::Before(parameter);
}

void CBankTransfer::LayOutForCountry() {
  if (CountryType == 0) {
    // New Zealand banks take no user ID: the window ends above it.
    for (std::int16_t item : {E_ABAUID, T_ABA1, T_ABA2}) HideItem(item);
    if (window) {
      Rect inside;
      window->GetInterior(inside);
      // The width is kept and the separator's vertical position becomes the new height, cutting
      // off the hidden items below it.
      window->SetBounds(inside.Width(), GetPane(X_SEP)->vEncl);
    }
    return;
  }
  // mIdSlotMax limits typing here and is reused by Export when it reads the field, so the two
  // lengths stay equal. Country 1 keeps the form's own captions.
  if (CountryType == 1) {
    mIdSlotMax = 6;
  } else if (CountryType == 9 || CountryType == 17) {
    mIdSlotMax = 10;
    SetTextString(T_ABA1, "User ID:");
    SetTextString(T_ABA2, "Your online banking ID number assigned by your bank");
  } else {
    mIdSlotMax = 31;
    SetTextString(T_ABA1, "User ID:");
    SetTextString(T_ABA2, "Online banking ID number assigned by your bank (if any)");
  }
  SetMaxLength(*this, E_ABAUID, mIdSlotMax);
  SetTextString(E_ABAUID, gGlobal->Text(UserIdSlot()));
}

bool CBankTransfer::ValidateField(std::int16_t item) {
  // Other items go to the base class. The account number is normalised in a local copy and written
  // back on success alone, so a refused entry stays as the user typed it.
  if (item != E_ACCT) return CForm::ValidateField(item);
  std::string number = GetTextString(E_ACCT, kAccountFieldMax);
  const bool good = NormaliseBankAccountNumber(number, kAccountFieldLength, CountryAccountLayout(CountryType));
  if (good) SetTextString(E_ACCT, number);
  return good;
}

bool CBankTransfer::Export() {
  const std::int16_t chosen = GetPopupItem(M_FORMAT);
  // The popup counts from 1 and mFormats from 0, so choice 7 reads index 6; a popup with no valid
  // choice ends the export without a message.
  if (chosen < 1 || chosen > std::int16_t(mFormats.size())) return false;
  ElectronicPaymentRequest request;
  request.payments = mRequest->payments;
  request.format = mFormats[std::size_t(chosen - 1)];
  request.bankCode = mRequest->bankCode;
  request.batch = GetTextString(E_BATCH, 31);
  request.date = GetDate(E_DATE);
  request.ourName = GetTextString(E_OURREF, kOurNameMax);
  request.ourAccount = GetTextString(E_ACCT, kAccountFieldMax);
  request.userId = CountryType == 0 ? std::string() : GetTextString(E_ABAUID, std::size_t(mIdSlotMax));
  request.fromPaymentRun = mRequest->fromPaymentRun;
  std::string written;
  // The driver is given an empty path below and asks through this callback. It captures a local by
  // reference, so it must not be called after Export returns.
  request.askPath = [&written](const std::string& suggested) {
    written = AskSaveFilePath("Please name the transfer file", suggested);
    return written;
  };
  ElectronicPaymentResult result;
  std::string error;
  if (!ExportElectronicPayments(request, std::string(), result, error)) {
    // The payee check has told the user already; a cancelled dialog says nothing.
    if (!error.empty() && error.rfind("The supplier ", 0) != 0)
      DoAlert("The transfer file was not made.", error.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  // Both are stored after success only: a failed try leaves the path empty and the remembered
  // format unchanged. The format is kept 1-based, as Before expects.
  mRequest->writtenPath = written;
  RememberChoice("paymentFormat", chosen);
  return true;
}

// The base class's After runs only once the export has succeeded.
void CBankTransfer::After() {
  if (!Export()) {
    valid = false;  // the window stays open with what was typed
    return;
  }
  CForm::After();
}

void CBankTransfer::CancelAndClose() {
  // Payments picked from the list existed beforehand, so the message is limited to the payment
  // run, which has just created its own. The request is tested because it can be null.
  if (mRequest && mRequest->fromPaymentRun) DoAlert(kNotNow, "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  CForm::CancelAndClose();
}

bool RunBankTransferWindow(BankTransferRequest& request) {
  if (HeadlessFlag || !gWindowSystem) return false;
  request.writtenPath.clear();
  // The outcome is read from the request and not from the form, which is not touched after the
  // modal run.
  RunModalForm(new CBankTransfer, kBankTransferForm, &request, nullptr);
  return !request.writtenPath.empty();
}

// The payments pointer is borrowed from the settings, so they must outlive the returned request.
BankTransferRequest PaymentRunExportRequest(PaymentRunSettings& settings) {
  BankTransferRequest request;
  request.payments = settings.createdPayments.get();
  request.bankCode = settings.bankAccount;
  request.batch = settings.analysis;
  request.date = settings.date;
  request.fromPaymentRun = true;
  return request;
}

bool RunPaymentRunExport(PaymentRunSettings& settings) {
  BankTransferRequest request = PaymentRunExportRequest(settings);
  // A run that created no payments stops at the null test, so the window and its alert never
  // appear.
  return request.payments && RunBankTransferWindow(request);
}

BV_STARTUP_CODE void InstallBankTransferWindow() {
  // The factory makes a new form per call, so no state carries over between openings.
  RegisterWindowType(kBankTransferWindowType, []() -> CBureaucrat* { return new CBankTransfer; });
}
