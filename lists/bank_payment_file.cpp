/*
 * Turns highlighted payments into a bank file in two stages: a check that reads them and reports,
 * and a command that acts on the report. The command takes the bank code, count and total from the
 * check, asks for a format, runs the electronic payments export and writes the text it returns. An
 * empty path comes back from each early exit, and cancelling or having no payments shows no alert
 * here.
 */
#include "lists/bank_payment_file.h"

#include <cstdio>
#include <fstream>

#include "accounting/tax_table.h"
#include "documents/privileges.h"
#include "export/electronic_payments.h"
#include "export/payment_formats.h"
#include "foundation/dates.h"
#include "lists/code_record.h"
#include "lists/list_print.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"

namespace {

constexpr std::int16_t kExportingPrivilege = 45;
constexpr int kNotPostedPayment = 200, kNoSupplierCode = 199, kOtherBankAccount = 75;
constexpr int kWarning = 2;

}  // namespace

// Stops at the first payment refused, so count and total then cover only those before it. An empty
// selection passes with alert 0 and count 0, which is why the caller tests both.
BankPaymentCheck CheckPaymentsForBankFile(CSelection& payments) {
  BankPaymentCheck check;
  OwnedRecord record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(&payments);
  auto& t = static_cast<CTransaction&>(*record);
  for (std::int32_t i = 0; i < payments.Count(); ++i) {
    if (!t.LoadAt(i)) continue;
    // rfind with position 0 tests the start of the type: CP and CPX pass, while XCP is refused.
    if (!t.IsPosted() || t.GetFieldString(TransactionFields::Type).rfind("CP", 0) != 0) {
      check.alert = kNotPostedPayment;
      break;
    }
    if (t.GetFieldString(TransactionFields::NameCode).empty()) {
      check.alert = kNoSupplierCode;
      break;
    }
    const std::string bank = t.GetFieldString(TransactionFields::Contra);
    // The first payment accepted sets the bank account the others must match. A count of 0 marks
    // it as the first, so the count may go up only after this test.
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
  if (check.count == 0) return {};
  const std::vector<std::string> formats = PaymentFormatNames(TaxDocumentSettings().CountryType());
  if (formats.empty()) {
    DoAlert("There is no bank payment file format for the document's country.", "", 0, nullptr, kDefaultButtons,
            nullptr, nullptr, 0);
    return {};
  }
  // Cancel goes last so that answer n means formats[n - 1]. With two formats, answers 1 and 2
  // choose one and 3 falls outside the range tested below.
  std::vector<std::string> answers = formats;
  answers.push_back("Cancel");
  char question[200];
  std::snprintf(question, sizeof question, "%d payment%s totalling %.2f: choose the bank's file format.",
                int(check.count), check.count == 1 ? "" : "s", check.total);
  const int chosen = CurrentUIPort().Question(question, answers, 1);
  if (chosen < 1 || chosen > static_cast<int>(formats.size())) return {};

  ElectronicPaymentRequest request;
  request.payments = &payments;
  request.format = formats[static_cast<std::size_t>(chosen - 1)];
  request.bankCode = check.bank;
  request.date = DateToday();
  // The batch the payments are marked with: the day they were sent.
  char batch[16];
  // Zero padding keeps the name at eight digits: 5 March 2024 gives 20240305.
  std::snprintf(batch, sizeof batch, "%04d%02d%02d", DateYear(request.date), DateMonth(request.date), DateDay(request.date));
  request.batch = batch;
  ElectronicPaymentResult result;
  std::string error;
  // The bytes first, then the file beside the user's printed lists.
  if (!ExportElectronicPayments(request, std::string(), result, error)) {
    DoAlert("The payments could not be exported.", error.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return {};
  }
  std::string path = DefaultListPrintPath(result.fileName.empty() ? "Payments" : result.fileName);
  // The path comes from the helper for printed lists, so a final .pdf is taken off: bank.txt.pdf
  // becomes bank.txt.
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".pdf") == 0) path.resize(path.size() - 4);
  std::ofstream out(path, std::ios::binary);
  out << result.text;
  // A stream that failed to open or to write stays failed, so this one test after the flush covers
  // opening, writing and flushing.
  if (!out.flush()) {
    DoAlert("The bank payment file could not be written.", path.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr,
            0);
    return {};
  }
  return path;
}
