/*
 * Exports a selection of payment transactions as a bank file, then records on them that they went
 * out. ExportElectronicPayments settles the format, checks the payees and the total, fills gaps in
 * the request from the account record and the document's settings, builds the bytes in memory,
 * writes them and then marks the payments. The bytes come from the callbacks of a built-in format,
 * which share one context and line buffer, or from a custom report run over the same selection.
 * The global CountryType decides which built-in formats, account layout and user number slot
 * apply.
 */
#include "export/electronic_payments.h"

#include <climits>
#include <cstring>
#include <vector>

#include "documents/document_hooks.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "export/bank_account_number.h"
#include "export/bank_file_text.h"
#include "export/custom_export_report.h"
#include "export/payment_formats.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "foundation/str_case.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/data_file.h"
#include "storage/destination_file.h"
#include "storage/session.h"
#include "storage/text_file.h"
#include "storage/transaction_kinds.h"

namespace {

// Limit in bytes for the batch handed to a built-in format; MarkPayment cuts the same text to the
// separate limit of the Analysis field.
constexpr std::size_t kBatchMax = 31;
constexpr int kPayeeCheckLength = 20;
// Kind of the log entries MarkPayment adds before it replaces a bank line's description.
constexpr FourCharCode kPaymentLogKind = MakeFourCharCode("xpay");
// The New Zealand form as the payee check shows it.
constexpr const char* kNZPatternShown = "NN-NNNN-nNNNNNN-nNN";

std::string Text(CRecord& record, std::int16_t field) { return record.GetFieldString(field); }

// SearchField takes its key as a raw pointer, so the text is laid out in a zeroed 256-byte buffer,
// the size of a Str255. The vector must stay alive until the search call has returned.
std::vector<unsigned char> Stored(const std::string& value) {
  std::vector<unsigned char> stored(256, 0);
  bankfile::SetText(stored.data(), value);
  return stored;
}

// Selects the records whose text field equals value; the count.
std::int32_t SelectByText(CRecord& record, std::int16_t field, const std::string& value) {
  const std::vector<unsigned char> stored = Stored(value);
  record.Selection()->SearchField(kSearchNew, field, kRelationEqual, stored.data(), nullptr);
  return record.Selection()->Count();
}

// The record of the table whose code field equals code, loaded; null when none.
OwnedRecord LoadByCode(std::int16_t table, std::int16_t codeField, const std::string& code) {
  OwnedRecord record = NewRecordOnSelection(table);
  // An empty code gives null before any search is made. The conditions run left to right, so
  // LoadAt is reached with at least one row selected; with several matches the first row is taken.
  if (code.empty() || SelectByText(*record, codeField, code) < 1 || !record->LoadAt(0)) return nullptr;
  return record;
}

// A code without a name record and a name without a number both give an empty string, so
// CheckPayees treats the two alike.
std::string PayeeAccountNumber(const std::string& nameCode) {
  OwnedRecord name = LoadByCode(kNameTable, NameFields::Code, nameCode);
  return name ? Text(*name, NameFields::BankAccountNumber) : std::string();
}

// Message 198 for the first payee whose account number the country's layout refuses.
bool CheckPayees(CSelection& payments, int layout, std::string& error) {
  // A negative layout turns the check off: the payments pass whatever their payees' numbers look
  // like.
  if (layout < 0) return true;
  OwnedRecord payment(NewRecordForTable(kTransactionTable));
  payment->AttachSelection(&payments);
  for (std::int32_t i = 0; i < payments.Count(); ++i) {
    if (!payment->LoadAt(i)) continue;
    const std::string code = Text(*payment, TransactionFields::NameCode);
    const std::string stored = PayeeAccountNumber(code);
    std::string number = stored;
    // The normaliser gets a copy, while the exact check and the message use the text as stored.
    // Both tests must pass: a number that could merely be normalised is still refused, because
    // PaymentTexts hands the stored text to the format.
    if (NormaliseBankAccountNumber(number, kPayeeCheckLength, layout) && IsExactBankAccountNumber(stored, layout))
      continue;
    const std::string pattern = CountryType == 0 ? kNZPatternShown : CountryAccountPattern(CountryType);
    error = "The supplier " + code + " has an invalid bank account number (" + stored +
            ").\r\rBank accounts must be formatted in the Name record in the form " + pattern + ".";
    DoAlert(error.c_str(), "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  return true;
}

// The texts of one payment's info record: separate copies, shared where the rows share.
struct PaymentTexts {
  // The pointers in info aim at these arrays. The object must therefore outlive the format call
  // that reads info, and a copy of it would still point into the object it was copied from.
  Str255 ourName, ourRef, nameCode, analysis, toFrom, description, empty, payeeReference, ourAccount, payeeAccount,
      accountName, particulars, payerCode;
  PaymentInfo info{};

  PaymentTexts(CRecord& payment, CRecord* payee, const std::string& ourNameText, const std::string& ourAccountText,
               bool last) {
    using namespace bankfile;
    // A Str255 holds at most 255 bytes, so the texts that may be longer are cut before they are
    // stored.
    const std::string description255 = CutUTF8(Text(payment, TransactionFields::Description), 255);
    const std::string theirRef = payee ? Text(*payee, NameFields::TheirRef) : std::string();
    SetText(ourName, ourNameText);
    SetText(ourRef, Text(payment, TransactionFields::OurRef));
    SetText(nameCode, Text(payment, TransactionFields::NameCode));
    SetText(analysis, Text(payment, TransactionFields::Analysis));
    SetText(toFrom, CutUTF8(Text(payment, TransactionFields::ToFrom), 255));
    SetText(description, description255);
    SetText(empty, "");
    // Without a TheirRef the payee's reference falls back to the description, and the payer code
    // further down to our name. A payee with no TheirRef and the description "Rent March" gets
    // "Rent March" here and our name there.
    SetText(payeeReference, theirRef.empty() ? description255 : theirRef);
    SetText(ourAccount, ourAccountText);
    SetText(payeeAccount, payee ? Text(*payee, NameFields::BankAccountNumber) : std::string());
    SetText(accountName, payee ? CutUTF8(Text(*payee, NameFields::AccountName), 255) : std::string());
    SetText(particulars, description255);
    SetText(payerCode, theirRef.empty() ? ourNameText : theirRef);
    info.size = sizeof(PaymentInfo);
    info.ourName = ourName;
    info.ourRef = ourRef;
    info.nameCode = nameCode;
    info.analysis = analysis;
    info.toFrom = toFrom;
    info.description = description;
    info.empty = empty;
    info.payeeReference = payeeReference;
    info.ourAccount = ourAccount;
    info.payeeAccount = payeeAccount;
    // The amount is the Gross value itself, not cents: a payment of 123456 cents has 1234.56 here.
    info.amount = payment.GetNumber(TransactionFields::Gross);
    info.transDate = RawField32(payment, TransactionFields::TransDate);
    // Lets a format treat the final record differently; ASB FastNet, for one, puts no line end
    // after it.
    info.last = last ? 1 : 0;
    info.payeeAccountName = accountName;
    info.payerParticulars = particulars;
    info.payerCode = payerCode;
    info.payerReference = ourRef;
    info.payeeParticulars = particulars;
    info.payeeCode = nameCode;
    info.payeeRef = ourRef;
  }
};

// Writes the whole file (0600: it carries account numbers) by the rule of every file
// written at a user's path (storage/destination_file.h); false with the error's text when
// it cannot be written whole (what was at the path then stays as it was).
bool WriteFile(const std::string& path, const std::string& bytes, std::string& error) {
  CDestinationFile destination(path, 0600, true);
  // Commit runs only if both Begin and the write succeeded, so a failure at either step never puts
  // partial bytes at the path.
  OSErr result = destination.Begin();
  if (result == noErr) {
    // The inner block ends the life of this file object before Commit is called.
    CDescriptorDataFile file(path.c_str(), destination.Descriptor());
    result = file.WriteAllFromString(bytes);
  }
  if (result == noErr) result = destination.Commit();
  if (result == noErr) return true;
  // A reason worded by the destination is preferred; the bare result number is used when there is
  // none.
  error = destination.Refusal().empty() ? "the transfer file could not be written (" + std::to_string(result) + ")"
                                        : destination.Refusal();
  return false;
}

// Marks one payment: the batch into its Analysis (unless the run wrote it), and the payee's
// account number into the description of its line on the bank account. False when another
// user held the payment.
bool MarkPayment(CRecord& payment, const ElectronicPaymentRequest& request, const std::string& bankCode) {
  // Failing to lock the payment clears this flag but does not stop the work: the bank line below
  // is still looked up and described. In a payment run the flag stays true.
  bool marked = true;
  if (!request.fromPaymentRun) {
    if (payment.LoadWithLock()) {
      SetTextField(payment, TransactionFields::Analysis, request.batch.substr(0, TransactionTextMax::Analysis));
      payment.Write();
      payment.Selection()->UnlockCurrentRecord();
    } else {
      marked = false;
    }
  }
  const std::uint32_t sequence = RawField32(payment, TransactionFields::SequenceNumber);
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  // Takes the payment's detail lines by its sequence number, then narrows them to the bank
  // account. The key is the code with a hyphen after it, so BANK looks for "BANK-".
  line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
  const std::vector<unsigned char> account = Stored(bankCode + "-");
  line->Selection()->SearchField(kSearchNarrow, DetailFields::Account, kRelationEqual, account.data(), nullptr);
  // With no such line, or with several, there is no single line to describe and none is changed.
  // This exit and the one for a locked line return the flag as it stands, since it reports on the
  // Analysis alone.
  if (line->Selection()->Count() != 1) return marked;
  line->Selection()->GoToFirst();
  if (!line->LoadWithLock()) return marked;
  const std::string old = Text(*line, DetailFields::Description);
  const std::string payee = PayeeAccountNumber(Text(payment, TransactionFields::NameCode));
  // The old description is about to be overwritten, so it is logged if it holds something other
  // than the payee's number, ignoring case. Exporting the same payments again therefore adds no
  // entries.
  if (!request.fromPaymentRun && !old.empty() && !StrCaseEqual(old, payee) && gLog) {
    const std::string info1 = old.substr(0, 15), rest = old.size() > 15 ? old.substr(15) : std::string();
    Str255 p1, p2, p3;
    StringToPStr(info1, p1);
    // The old text is split over two log fields of 15 bytes: 20 bytes become 15 and 5. If more
    // than 15 bytes remain after the first part, the second field is left empty.
    StringToPStr(rest.size() <= 15 ? rest : std::string(), p2);
    StringToPStr(std::to_string(sequence), p3);
    gLog->AddEntry(kPaymentLogKind, p1, p2, p3);
  }
  SetTextField(*line, DetailFields::Description, payee);
  line->Write();
  line->Selection()->UnlockCurrentRecord();
  return marked;
}

// Stores a typed account number of our bank account when it differs from the stored one.
void StoreOurAccount(const std::string& bankCode, const std::string& number) {
  OwnedRecord account = LoadByCode(kAccountTable, AccountFields::Code, bankCode);
  // The comparison comes before the lock, so a number that is already stored costs neither a lock
  // nor a write. A bank code without an account record is passed over silently.
  if (!account || StrCaseEqual(Text(*account, AccountFields::BankAccountNumber), number)) return;
  if (!account->LoadWithLock()) {
    // This alert does not fail the export, because by now the file is written and the payments are
    // marked.
    DoAlert("Could not store bank account number", "Another user had the account record locked for writing", 0,
            nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  SetTextField(*account, AccountFields::BankAccountNumber, CutUTF8(number, AccountTextMax::BankAccountNumber));
  account->Write();
  account->Selection()->UnlockCurrentRecord();
}

// The file's bytes through the steps of a built-in format: open, header, one record per
// payment in selection order, trailer, close. False when the format's open step refused.
bool WriteWithFormat(const PaymentFormat& format, CSelection& payments, const std::string& batch, Date1904 date,
                     const std::string& ourAccount, const std::string& ourName, const std::string& userId,
                     ElectronicPaymentResult& result, std::string& error) {
  OwnedRecord payment(NewRecordForTable(kTransactionTable));
  payment->AttachSelection(&payments);
  Str255 fileName = {0}, ourAccountText, userIdText, ourNameText;
  std::vector<char> line(kPaymentLineBufferSize);
  // The context carries the state from one step of the format to the next. It points at the local
  // buffers of this function, which must therefore live until goodbye has returned.
  PaymentFileContext context{};
  context.size = sizeof(PaymentFileContext);
  context.fileName = fileName;
  bankfile::SetText(context.batch, CutUTF8(batch, kBatchMax));
  context.date = date;
  context.line = line.data();
  bankfile::SetText(ourAccountText, ourAccount);
  context.ourAccount = ourAccountText;
  // This step has to come first: it supplies the file name and may refuse the export. A nonzero
  // answer returns before any byte is added to the result, and goodbye is not called.
  if (format.hello(&context, nullptr) != 0) {
    error = "the format " + format.name + " refused the export";
    return false;
  }
  result.fileName = bankfile::Text(fileName);

  // Each step leaves its output in the shared line buffer with its length in the context. It must
  // be taken before the next step reuses the buffer, and the reset keeps a step that writes
  // nothing from adding the previous record again.
  auto take = [&context, &result] {
    result.text.append(context.line, std::size_t(context.lineLength));
    context.lineLength = 0;
  };
  Str255 headerAccount;
  bankfile::SetText(headerAccount, ourAccount);
  bankfile::SetText(userIdText, userId);
  bankfile::SetText(ourNameText, ourName);
  PaymentHeaderInfo header{};
  header.size = sizeof(PaymentHeaderInfo);
  header.ourAccount = headerAccount;
  header.date = context.date;
  header.userId = userIdText;
  header.ourName = ourNameText;
  format.header(&context, &header);
  take();
  for (std::int32_t i = 0; i < payments.Count(); ++i) {
    if (!payment->LoadAt(i)) continue;
    // The payee can be null where the country has no layout to check. PaymentTexts then passes
    // empty account texts and uses the fallbacks for a missing TheirRef.
    OwnedRecord payee = LoadByCode(kNameTable, NameFields::Code, Text(*payment, TransactionFields::NameCode));
    PaymentTexts texts(*payment, payee.get(), ourName, ourAccount, i + 1 == payments.Count());
    format.payment(&context, &texts.info);
    take();
  }
  PaymentTrailerInfo trailer{};
  trailer.size = sizeof(PaymentTrailerInfo);
  format.trailer(&context, &trailer);
  take();
  format.goodbye(&context, nullptr);

  return true;
}

}  // namespace

std::vector<std::string> BankFormatNames() {
  std::vector<std::string> names = CustomExportFormatNames(CustomBankFormatPrefix());
  for (const std::string& name : PaymentFormatNames(CountryType)) names.push_back(name);
  return names;
}

bool ExportElectronicPayments(const ElectronicPaymentRequest& request, const std::string& path,
                              ElectronicPaymentResult& result, std::string& error) {
  // Clearing the error first lets a false result with an empty error stand for a cancelled choice
  // of file.
  error.clear();
  result = ElectronicPaymentResult();
  if (BankFormatNames().empty()) {
    error = "There are no installed plugins for this facility that are appropriate for your country.";
    return false;
  }
  // A custom report named like a built-in format takes its place.
  const std::string reportPath = CustomExportReportPath(CustomBankFormatPrefix(), request.format);
  // Past the next check, either format is set or reportPath is not empty, never both; the code
  // below tests format alone to choose between them.
  const PaymentFormat* format = reportPath.empty() ? FindPaymentFormat(CountryType, request.format) : nullptr;
  if (!format && reportPath.empty()) {
    error = "there is no bank format \"" + request.format + "\" for this country";
    return false;
  }
  if (!request.payments || request.payments->TableNumber() != kTransactionTable) {
    error = "the payments must be transactions";
    return false;
  }
  CSelection& payments = *request.payments;
  OwnedRecord payment(NewRecordForTable(kTransactionTable));
  payment->AttachSelection(&payments);
  // This code serves three steps: finding our account number, finding each payment's bank line,
  // and storing a typed number. The first payment's Contra stands for the whole selection.
  std::string bankCode = request.bankCode;
  if (bankCode.empty() && payments.Count() > 0 && payment->LoadAt(0))
    bankCode = Text(*payment, TransactionFields::Contra);
  if (!CheckPayees(payments, CountryAccountLayout(CountryType), error)) return false;

  // The records hold their totals in fields of 10 digits or 32-bit counters: a selection
  // whose total does not fit is refused rather than written wrong.
  std::int64_t totalCents = 0;
  for (std::int32_t i = 0; i < payments.Count(); ++i)
    if (payment->LoadAt(i)) totalCents += bankfile::Cents(payment->GetNumber(TransactionFields::Gross));
  // The sum is kept in 64 bits so that it can pass the limit and be compared. 2147483647 cents, or
  // 21,474,836.47, is accepted and one cent more is refused; a custom report has no such limit.
  if (format && (totalCents > INT32_MAX || totalCents < 0)) {
    error = "the payments total more than one bank file can hold";
    return false;
  }

  std::string ourAccount = request.ourAccount;
  if (ourAccount.empty()) {
    OwnedRecord bank = LoadByCode(kAccountTable, AccountFields::Code, bankCode);
    if (bank) ourAccount = Text(*bank, AccountFields::BankAccountNumber);
  }
  std::string ourName = request.ourName;
  // The order is the request, the name saved by an earlier export, then the document's own name.
  if (ourName.empty()) ourName = gGlobal->Text("bankXferOurName");
  if (ourName.empty()) ourName = gGlobal->Text("name");
  const char* idSlot = CountryType == 1 ? "bankXferABAUID" : "bankXferIntlUID";
  const std::string userId = request.userId.empty() ? gGlobal->Text(idSlot) : request.userId;

  const Date1904 date = request.date ? request.date : DateToday();
  if (format) {
    if (!WriteWithFormat(*format, payments, request.batch, date, ourAccount, ourName, userId, result, error))
      return false;
  } else {
    // The report writes the file's text itself, with the window's values as its variables.
    using Kind = CustomExportVariable::Kind;
    const std::vector<CustomExportVariable> variables = {
        {Kind::kText, "Banking_Account", ourAccount, 0},   {Kind::kText, "Banking_Batch", request.batch, 0},
        {Kind::kDate, "Banking_Date", "", double(date)},   {Kind::kText, "Banking_OurName", ourName, 0},
        {Kind::kText, "Banking_OurID", userId, 0}};
    if (!RunCustomExportReport(reportPath, payments, variables, date, date, result.text, error)) return false;
    // A report that succeeds without output counts as a failure, so no payment is marked for an
    // empty file.
    if (result.text.empty()) {
      error = "the bank format " + request.format + " produced nothing";
      return false;
    }
    result.fileName = request.format;
  }

  std::string chosen = path;
  // Asked this late because the suggested name comes from the format. With neither a path nor
  // askPath, chosen stays empty: no file is written, but the marking below still goes ahead and
  // the caller takes the bytes from result.text.
  if (chosen.empty() && request.askPath) {
    chosen = request.askPath(result.fileName);
    if (chosen.empty()) return false;  // cancelled
  }
  if (!chosen.empty() && !WriteFile(chosen, result.text, error)) return false;

  // The file is whole: now the payments are marked, in one database transaction (not in a
  // document this user may not change).
  const bool readOnly = DocumentHooks().IsReadOnly();
  if (!readOnly) {
    StSessionTransaction transaction(kTransElectronicPayments);
    for (std::int32_t i = 0; i < payments.Count(); ++i) {
      // The lock, write and unlock calls in MarkPayment name no row, so the cursor is placed on
      // row i first.
      payments.SetCursor(i);
      if (!payment->LoadAt(i)) continue;
      if (!MarkPayment(*payment, request, bankCode)) ++result.unmarked;
    }
  }
  if (result.unmarked > 0)
    DoAlert("Batch number not set for some transactions", "The transactions were locked for writing by another user.",
            0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  // The name and user number used are kept for the next export, with the document.
  if (!readOnly && (gGlobal->Text("bankXferOurName") != ourName || gGlobal->Text(idSlot) != userId)) {
    gGlobal->SetText("bankXferOurName", ourName);
    gGlobal->SetText(idSlot, userId);
    gGlobal->WriteArea(kGeneralBlockArea);
  }
  // Only a number given in the request is stored; one read from the account record came from there
  // already.
  if (!request.ourAccount.empty() && !readOnly) StoreOurAccount(bankCode, request.ourAccount);
  return true;
}
