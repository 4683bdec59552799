/*
 * Checks the chosen payments and, when they all pass, hands them to a modal window that writes the
 * file. The check supplies the bank code for the request, and the window answers through the
 * request's writtenPath.
 */
#include "dialogs/bank_payment_file.h"


#include "books/code_record.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

constexpr int kNotPostedPayment = 200, kNoSupplierCode = 199, kOtherBankAccount = 75;
constexpr int kWarning = 2;

}  // namespace

BankPaymentCheck CheckPaymentsForBankFile(CSelection& payments) {
  BankPaymentCheck check;
  OwnedRecord record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(&payments);
  auto& t = static_cast<CTransaction&>(*record);
  for (std::int32_t i = 0; i < payments.Count(); ++i) {
    // A row that does not load is neither refused nor counted.
    if (!t.LoadAt(i)) continue;
    // rfind from position 0 tests the prefix, so a longer type that begins with "CP" passes too.
    if (!t.IsPosted() || t.GetFieldString(TransactionFields::Type).rfind("CP", 0) != 0) {
      check.alert = kNotPostedPayment;
      break;
    }
    if (t.GetFieldString(TransactionFields::NameCode).empty()) {
      check.alert = kNoSupplierCode;
      break;
    }
    const std::string bank = t.GetFieldString(TransactionFields::Contra);
    // The first payment counted sets the bank for the rest, so count may only rise after this
    // test. After an alert, total and count cover just the payments before the refused one.
    if (check.count == 0) check.bank = bank;
    else if (!SameCode(bank, check.bank)) {
      check.alert = kOtherBankAccount;
      break;
    }
    check.total += t.GetNumber(TransactionFields::Gross);
    ++check.count;
  }
  return check;
}

std::string WriteBankPaymentFile(CSelection& payments) {
  if (!CheckPrivilege(kExportingPrivilege, false)) return {};
  const BankPaymentCheck check = CheckPaymentsForBankFile(payments);
  if (check.alert != 0) {
    ErrorAlert(kWarning, check.alert);
    return {};
  }
  // Nothing to pay ends quietly, without an alert.
  if (check.count == 0) return {};
  // The Electronic Payments window chooses the format and the file, writes it and marks
  // the payments.
  if (HeadlessFlag || !gWindowSystem) return {};
  CForm* window = new_by_enum_as<CForm>(kBankTransferWindowType);
  if (!window) return {};
  BankTransferRequest request;
  request.payments = &payments;
  request.bankCode = check.bank;
  request.date = DateToday();
  // The request lives on this stack and the window works on it through the pointer, so it must
  // stay in scope until the modal run returns.
  RunModalForm(window, kBankTransferForm, &request, nullptr);
  return request.writtenPath;
}
