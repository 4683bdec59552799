/*
 * Turns the lines of a bank statement into receipts and payments in the books. CreateTransactions
 * first checks each line in order and stops at the first refusal, before anything is written; only
 * then does it mark the bank lines of repeats and hand each transaction to CStatementWriter. The
 * writer saves either lines coded to accounts or a payment of invoices, and keeps money that
 * cannot be allocated as a held transaction with a reminder. The marks and saves run inside one
 * session transaction, and the counts gather in a shared StatementAcceptResult. A refused check
 * comes back in that result, whereas a failed save throws.
 */
#include "import/statement_accept.h"

#include <cmath>
#include <functional>

#include "accounting/allocation_posting.h"
#include "accounting/allocation_records.h"
#include "accounting/bank_reconciliation.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/order_transactions.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "accounting/record_rewrite.h"
#include "accounting/recurring_transactions.h"
#include "accounting/system_lines.h"
#include "books/transaction_save.h"
#include "foundation/exceptions.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/account.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/message.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// The most bytes of the bank account's code that FillHead puts into Contra; the cut goes through
// CutUTF8, as does the tax code's below.
constexpr std::size_t kContraBytes = 7;
constexpr std::size_t kTaxCodeBytes = 5;
constexpr char kUncodedFlag[] = "?";
constexpr char kHeldFlag[] = "!!!!!";
// Account Flags: the account carries job or department analysis; Detail.Flags: it does not.
constexpr std::uint16_t kAccountAnalysed = 0x20;
constexpr std::uint16_t kLineUnanalysed = 0x0040;
constexpr char kOverpaymentReminder[] = "Imported transaction would have resulted in unsupported overpayment";

// The account record of a code (the part before "-"), loaded; null when there is none.
OwnedRecord FindAccount(const std::string& code) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  // "4000-ADM" is looked up as "4000"; a code without "-" is used whole, since find then gives
  // npos and substr takes everything. The search must hit exactly one account, so a code found
  // twice counts as not found.
  const std::string plain = code.substr(0, code.find('-'));
  if (!IsExactCode(plain) || SearchText(*account->Selection(), kSearchNew, AccountFields::Code, plain) != 1 ||
      !account->LoadAt(0)) {
    return nullptr;
  }
  return account;
}

bool HasSystem(CRecord& account, const char* code) {
  // The two characters are packed into one 16-bit value and compared with System as well as Type,
  // so either field can give the account its role. The code passed in must have at least two
  // characters.
  const std::uint16_t wanted = TwoCharCode(code[0], code[1]);
  return RawField16(account, AccountFields::System) == wanted || RawField16(account, AccountFields::Type) == wanted;
}

// Why a line cannot be coded to the account; "" when it can.
std::string AccountRefusal(const std::string& code, const std::string& bank) {
  OwnedRecord account = FindAccount(code);
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  // The ledger is searched by the joined code, which has a "-" even without a department: "4000"
  // becomes "4000-", while "4000-ADM" stays as it is. Both the account and this ledger entry must
  // exist, because FindAccount ignores what follows the "-".
  const std::string ledgerCode = code.find('-') == std::string::npos ? code + "-" : code;
  if (!account || !IsExactCode(ledgerCode) ||
      SearchText(*ledger->Selection(), kSearchNew, LedgerFields::Concat, ledgerCode) == 0) {
    return "Bad account.";
  }
  if (HasSystem(*account, "AR") || HasSystem(*account, "AP")) return "Control account not allowed.";
  // Coding to another bank account is allowed as a transfer, provided that account has no currency
  // of its own. The comparison uses the code in the record rather than the one in the line, so a
  // suffix after "-" does not hide that it is the statement's own bank.
  if (HasSystem(*account, "BK")) {
    if (!TextOf(*account, AccountFields::Currency).empty())
      return "Can't use statement import to effect foreign currency transfer. Use Transfer Funds command";
    if (TextOf(*account, AccountFields::Code) == bank)
      return "Can't code a transaction to the same bank account the statement is for!";
  }
  return "";
}

// Marks the bank line for the next reconciliation when it is still open; false when it is
// not (or is locked by another user, which leaves it as it was).
bool MarkForReconciliation(std::int32_t sequence) {
  OwnedRecord line = FindBySequence(kDetailTable, sequence);
  if (!line || RawValue<std::int32_t>(*line, DetailFields::Statement) != 0) return false;
  // The lock is held only around the change of this one field and is released whether or not the
  // write succeeds. A false answer is no error to the callers: CreateTransactions just leaves the
  // line out of its count.
  if (!line->LoadWithLock()) return false;
  SetField32(*line, DetailFields::Statement, std::uint32_t(kStatementMarkedForLater));
  const bool written = line->Write() == noErr;
  line->Selection()->UnlockCurrentRecord();
  return written;
}

// The one line of the transaction on the bank account ("bank-"); 0 when there is none.
std::int32_t BankLineOf(std::int32_t parent, const std::string& bank) {
  OwnedRecord detail = NewRecordOnSelection(kDetailTable);
  CSelection& lines = *detail->Selection();
  if (lines.Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(parent)) != noErr) return 0;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    // A search for the prefix at position 0 only. The "-" is part of it so that bank "100" does
    // not match a line on "1000-". The first matching line is taken.
    if (detail->LoadAt(i) && TextOf(*detail, DetailFields::Account).rfind(bank + "-", 0) == 0)
      return std::int32_t(lines.CurrentSequenceNumber());
  }
  return 0;
}

// What an invoice still owes: its prompt-payment amount while that offer stands on the
// date, else its gross, less what is paid.
double OutstandingOn(CRecord& invoice, Date1904 date) {
  const double gross = invoice.GetNumber(TransactionFields::Gross);
  const double prompt = invoice.GetNumber(TransactionFields::PromptPaymentAmt);
  const Date1904 promptDate = RawField32(invoice, TransactionFields::PromptPaymentDate);
  // With gross 100, a prompt amount of 95 and nothing paid, 95 is owed up to and including the
  // prompt date and 100 from the day after. A credit note, whose gross is negative, is measured by
  // its gross whatever the date.
  const double owed = prompt > 0 && gross > 0 && promptDate != 0 && promptDate >= date ? prompt : gross;
  return owed - invoice.GetNumber(TransactionFields::AmtPaid);
}

// Writes the transactions that passed the checks and counts them in the result. It keeps
// references to the options, the currency and the result, so all three must outlive it.
class CStatementWriter {
 public:
  CStatementWriter(const StatementAcceptOptions& options, const std::string& currency, StatementAcceptResult& result)
      : mOptions(options), mCurrency(currency), mResult(result) {}

  // The receipt or payment of the lines [first, end) coded to accounts.
  void WriteCoded(const StatementLines& lines, std::size_t first, std::size_t end) {
    const CQIFLine& head = lines[first];
    OwnedRecord record = NewRecordOnSelection(kTransactionTable);
    auto& trans = static_cast<CTransaction&>(*record);
    FillHead(trans, head, head.type == "CR" ? "CR" : "CP");
    // The "?" flag goes only on a transaction that still stands as it was proposed: not coded by
    // hand, a single line for the whole amount, on one of the two default accounts. A split or
    // another account leaves it off.
    const bool defaultCoded = !head.coded && end == first + 1 &&
                              std::fabs(head.lineAmount - head.AbsoluteAmount()) < kMoneyTolerance &&
                              (head.account == mOptions.defaults.incomeAccount ||
                               head.account == mOptions.defaults.expenseAccount);
    if (defaultCoded) SetTextField(trans, TransactionFields::Flag, kUncodedFlag);
    SDetailList details;
    double taxTotal = 0;
    for (std::size_t i = first; i < end; ++i) {
      const CQIFLine& line = lines[i];
      // A line whose account carries no job or department analysis says so, as the
      // transaction window and the import mark it.
      OwnedRecord chart = FindAccount(line.account);
      // An account that cannot be found counts as one without analysis, so its line gets the flag
      // too.
      const bool analysed = chart && (RawField16(*chart, AccountFields::Flags) & kAccountAnalysed);
      CDetail& detail = AppendDetailLine(details.list, trans, line.account, analysed ? 0 : kLineUnanalysed);
      Str255 account, taxCode;
      StringToPStr(line.account, account);
      DefaultTaxCodeForAccount(account, taxCode);
      const std::string code = CutUTF8(PStrToString(taxCode), kTaxCodeBytes);
      const double rate = code.empty() ? 0 : TaxCodeRate(code, head.date);
      // The line amount includes tax: 120 at a rate of 0.2 gives 120 - 120 / 1.2 = 20 tax and 100
      // net. An infinite rate means the whole line is tax and the net is 0. An empty code gives
      // rate 0 and no tax. The rate is the one for the head's date, for each line of the split.
      const double tax = std::isinf(rate) ? line.lineAmount : RoundMoneySigned(line.lineAmount - line.lineAmount / (1 + rate));
      SetTextField(detail, DetailFields::TaxCode, code);
      SetMoneyField(detail, DetailFields::Gross, line.lineAmount);
      SetMoneyField(detail, DetailFields::Tax, tax);
      // The net is what remains after the rounded tax, not a rounding of its own, so net and tax
      // add up to the gross. Receipts are credited to the account, payments debited.
      SetMoneyField(detail, head.type == "CR" ? DetailFields::Credit : DetailFields::Debit, line.lineAmount - tax);
      taxTotal += tax;
    }
    // The sum of the lines' rounded taxes, so that the head agrees with its lines.
    SetMoneyField(trans, TransactionFields::TaxAmount, taxTotal);
    TransactionSave save;
    save.header = &trans;
    save.lines = &details.list;
    save.type = head.type == "CR" ? kTransCR : kTransCP;
    // Here the mark for the next reconciliation travels with the save; WritePaying has to set it
    // afterwards on the bank line that the allocation made.
    save.statement = head.reconcile ? kStatementMarkedForLater : 0;
    save.sessionKind = 0;  // within the accept's
    const TransactionSaveAnswer saved = SaveTransactionRecord(save);
    if (!saved.Saved()) throw Exception(saved.error, saved.detail.c_str());
    mResult.lastSequence = saved.sequence;
    ++mResult.created;
  }

  bool WroteReminder() const { return mWroteReminder; }

  // The receipt or payment that pays the invoices of the line's payment record.
  void WritePaying(const CQIFLine& line) {
    const SAllocationRequest& payment = *line.payment;
    const bool receipt = line.type == "CR";
    std::string refusal;
    // Payments, and receipts into a bank account with a currency, are checked before anything is
    // written. Receipts into an account without one rely on the refusal that Allocate returns.
    if (!receipt || !mCurrency.empty()) refusal = Overpayment(payment, line.AbsoluteAmount());
    if (refusal.empty()) {
      // The callback runs during the save, before this call returns, so it gets the new sequence
      // number as its argument and leaves any refusal in the variable outside. Transactions that
      // pay invoices have the types "CRD" and "CPC"; the held ones further down are plain "CR" and
      // "CP".
      const std::int32_t sequence =
          WritePayingHead(line, receipt ? "CRD" : "CPC", false, [&](std::int32_t written) {
            refusal = Allocate(written, payment, line, receipt);
          });
      if (refusal.empty()) {
        mResult.lastSequence = std::uint32_t(sequence);
        ++mResult.created;
        if (line.reconcile) MarkForReconciliation(BankLineOf(sequence, mOptions.bankAccount));
        return;
      }
      // The allocation refused before it changed anything: the money is kept unallocated.
      DeleteTransactionAndLines(sequence);
      refusal = std::string(kOverpaymentReminder) + ": " + refusal;
    }
    // Reached from either refusal. The transaction is held without allocation, the reminder
    // carries the reason, and it counts both as created and as held. It is not marked for
    // reconciliation here.
    const std::int32_t sequence = WritePayingHead(line, receipt ? "CR" : "CP", true, nullptr);
    WriteReminder(sequence, refusal);
    mResult.lastSequence = std::uint32_t(sequence);
    ++mResult.created;
    ++mResult.held;
  }

 private:
  // The head of a paying transaction of the type, saved without lines (held: with Flag
  // "!!!!!" and Hold); allocate, when given, writes its lines from the allocation in the
  // save's database transaction.
  std::int32_t WritePayingHead(const CQIFLine& line, const char* type, bool held,
                               const std::function<void(std::int32_t)>& allocate) {
    OwnedRecord record = NewRecordOnSelection(kTransactionTable);
    auto& trans = static_cast<CTransaction&>(*record);
    FillHead(trans, line, type);
    // Set after FillHead, which clears the record first; any field set before that call would be
    // lost.
    SetTextField(trans, TransactionFields::NameCode, line.nameCode);
    if (held) {
      SetTextField(trans, TransactionFields::Flag, kHeldFlag);
      SetField16(trans, TransactionFields::Hold, 1);
    }
    SDetailList noLines;
    TransactionSave save;
    save.header = &trans;
    save.lines = &noLines.list;
    save.type = line.type == "CR" ? kTransCR : kTransCP;
    save.sessionKind = 0;  // within the accept's
    // The callback refers to the caller's function by reference, which holds because the save runs
    // before this method returns. Without a callback the head stays without lines.
    if (allocate) save.afterWrite = [&](std::uint32_t sequence, CSubFile&) { allocate(std::int32_t(sequence)); };
    const TransactionSaveAnswer saved = SaveTransactionRecord(save);
    if (!saved.Saved()) throw Exception(saved.error, ("the statement's transaction could not be written: " + saved.detail).c_str());
    return std::int32_t(saved.sequence);
  }

  void FillHead(CTransaction& trans, const CQIFLine& line, const char* type) {
    // Clearing comes first, so callers add their own fields only afterwards. Without installed
    // periods the period is 0. The currency is the bank account's, not one taken from the
    // statement line.
    trans.Clear();
    SetTextField(trans, TransactionFields::Type, type);
    trans.WGross(line.AbsoluteAmount());
    trans.SetTextFromString(TransactionFields::Description, line.description, 1024);
    trans.SetTextFromString(TransactionFields::ToFrom, line.toFrom, 256);
    SetField32(trans, TransactionFields::TransDate, line.date);
    const CPeriods* periods = CPeriods::Installed();
    SetField16(trans, TransactionFields::Period, std::uint16_t(periods ? periods->DateToPeriodExtended(line.date) : 0));
    SetTextField(trans, TransactionFields::OurRef, line.reference);
    SetTextField(trans, TransactionFields::Contra, CutUTF8(mOptions.bankAccount, kContraBytes));
    SetTextField(trans, TransactionFields::Currency, mCurrency);
    SetField32(trans, TransactionFields::Flags, kTransactionFromStatement);
  }

  // The overpayment reminder's text when an entry pays more than its invoice owes or the
  // entries are none, sum to 0 or exceed the money; else empty.
  std::string Overpayment(const SAllocationRequest& payment, double amount) {
    double sum = 0;
    bool overpays = false;
    for (const SAllocationEntry& entry : payment.entries) {
      OwnedRecord invoice = FindBySequence(kTransactionTable, entry.invoice);
      // Measured by gross less paid, without the prompt-payment offer that OutstandingOn allows
      // for. An invoice that is not found owes 0, so any entry against it other than 0 overpays.
      const double outstanding = invoice ? RoundMoney(invoice->GetNumber(TransactionFields::Gross) -
                                                      invoice->GetNumber(TransactionFields::AmtPaid))
                                         : 0;
      // The two signs are tested apart: an invoice owing 100 refuses an entry of 120, and a credit
      // note standing at -50 refuses -60 but takes -40.
      if ((entry.amount > 0 && entry.amount > outstanding) || (entry.amount < 0 && entry.amount < outstanding))
        overpays = true;
      sum += entry.amount;
    }
    // The 0.001 absorbs floating-point noise without letting a penny through: for 100.00 of money,
    // entries of 100.00 pass, while 100.01 is refused because 100 is below 100.009. Entries may
    // sum to less than the money.
    if (payment.entries.empty() || std::fabs(sum) < kMoneyTolerance || RoundMoney(amount) < RoundMoney(sum) - 0.001 ||
        overpays) {
      return kOverpaymentReminder;
    }
    return {};
  }

  std::string Allocate(std::int32_t sequence, const SAllocationRequest& payment, const CQIFLine& line, bool receipt) {
    // A copy, because the amount and date of the statement line replace those of the request,
    // which itself stays unchanged.
    SAllocationRequest request = payment;
    request.amount = line.AbsoluteAmount();
    request.date = line.date;
    request.existingCredit = -1;
    SAllocationOptions options;
    options.bankAccount = mOptions.bankAccount;
    const CPeriods* periods = CPeriods::Installed();
    options.period = std::int16_t(periods ? periods->DateToPeriodExtended(line.date) : 0);
    if (PostingServices().MultiCurrency() && !mCurrency.empty()) {
      request.currency = mCurrency;
      Str255 code;
      StringToPStr(mCurrency, code);
      // Request and options get the same rate, that of the period in which the line's date falls,
      // so the period must be set before this point.
      options.exchangeRate = request.exchangeRate = GetCurrencyRateForPeriod(code, options.period);
      return CreateInvoicePaymentDetailsMultiCurrency(sequence, request, options, receipt);
    }
    // Cleared so that a currency left in the payment request does not reach the single-currency
    // allocation.
    request.currency.clear();
    return CreateInvoicePaymentDetails(sequence, request, options, receipt);
  }

  // Reminder kind 5 about the transaction, for the user when the document has log-ins.
  void WriteReminder(std::int32_t sequence, const std::string& text) {
    OwnedRecord message = NewRecordOnSelection(kMessageTable);
    message->Clear();
    const Date1904 today = DateToday();
    // All three dates are today and Once is set, so the reminder is due at once and does not
    // repeat.
    for (std::int16_t field : {MessageFields::StartDate, MessageFields::EndDate, MessageFields::NextDate})
      SetField32(*message, field, today);
    SetField8(*message, MessageFields::Once, 1);
    SetField16(*message, MessageFields::Type, std::uint16_t(kReminderNotice));
    SetField32(*message, MessageFields::Ref, std::uint32_t(sequence));
    SetTextField(*message, MessageFields::User, PostingServices().PostingUserInitials());
    SetTextField(*message, MessageFields::Message, text);
    // A failed write throws, so that no held transaction is reported as done without its reminder.
    // The flag is set only after success and tells CreateTransactions to announce the change to
    // the message table.
    if (message->Write() != noErr) throw Exception("the statement's reminder could not be written");
    mWroteReminder = true;
  }

 private:
  const StatementAcceptOptions& mOptions;
  const std::string& mCurrency;
  StatementAcceptResult& mResult;
  bool mWroteReminder = false;
};

}  // namespace

std::string CheckCreditNotesUnused(const SAllocationRequest& payment, Date1904 date) {
  for (const SAllocationEntry& entry : payment.entries) {
    OwnedRecord invoice = FindBySequence(kTransactionTable, entry.invoice);
    if (!invoice) continue;
    const double outstanding = OutstandingOn(*invoice, date);
    // A credit note with -50 left refuses an entry of -60 and accepts -50; the tolerance covers
    // rounding noise. Positive balances are not judged here, and an entry whose invoice is not
    // found is passed over.
    if (outstanding < 0 && entry.amount < outstanding - kMoneyTolerance)
      return "Credit note `" + TextOf(*invoice, TransactionFields::OurRef) + "` has been used already.";
  }
  return {};
}

StatementAcceptResult CreateTransactions(StatementLines& lines, const StatementAcceptOptions& options) {
  StatementAcceptResult result;
  OwnedRecord bank = FindAccount(options.bankAccount);
  // A bank code with "-" is refused explicitly, because FindAccount would drop the suffix and find
  // the account all the same. The failed line -1 says that the fault lies with no single line.
  if (!bank || options.bankAccount.find('-') != std::string::npos) {
    result.failedLine = -1;
    result.message = "Bank account no longer exists!";
    return result;
  }
  const std::string currency = TextOf(*bank, AccountFields::Currency);
  // Marks from an earlier attempt go, so that after a refusal only the line at fault carries one.
  for (CQIFLine& line : lines) line.error = false;
  // Opened ahead of the marks and saves so that they all fall within it; the saves pass session
  // kind 0 for that reason.
  StSessionTransaction transaction(kTransImportInformation);

  // The checks, line by line; the remainder of a transaction falls by each line coded to
  // an account and must reach 0 at its last line.
  double remainder = 0;
  // Bank lines of repeats are only collected during the checks, since a later line may still be
  // refused and nothing may have changed by then.
  std::vector<std::int32_t> toMark;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    CQIFLine& line = lines[i];
    // For 100 split into 60 and 40 the remainder goes 100, 40, 0 and passes; 60 and 30 leave 10,
    // and the last line is refused. Lines with a payment take no part in this.
    if (line.IsFirst()) remainder = line.AbsoluteAmount();
    std::string refusal;
    // The date is tested before skip, so even a skipped line without a date stops the whole
    // import. A payment is likewise checked before skip is looked at.
    if (line.date == 0) {
      refusal = "Invalid transaction date.";
    } else if (line.payment) {
      refusal = CheckCreditNotesUnused(*line.payment, line.date);
      if (refusal.empty() && PostingServices().MultiCurrency() && !SameCaseless(currency, line.payment->currency))
        refusal = "Invoice being paid does not match bank currency";
    } else if (line.skip) {
      if (line.IsFirst() && line.reconcile && line.matchedDetail != 0) toMark.push_back(line.matchedDetail);
      continue;
    } else {
      refusal = AccountRefusal(line.account, options.bankAccount);
      remainder -= line.lineAmount;
      // A transaction ends where the next line is a first line or where the statement ends; only
      // there is the balance judged, as earlier lines of a split naturally leave a remainder.
      const bool last = i + 1 == lines.size() || lines[i + 1].IsFirst();
      if (refusal.empty() && last && std::fabs(remainder) >= kMoneyTolerance) refusal = "Transaction does not balance.";
    }
    if (!refusal.empty()) {
      line.error = true;
      // Counted from 1, for display to the user.
      result.failedLine = std::int32_t(i + 1);
      result.message = refusal;
      return result;
    }
  }

  // Every line passed: the repeats' bank lines are marked, then the transactions written.
  for (std::int32_t detail : toMark)
    if (MarkForReconciliation(detail)) ++result.marked;
  CStatementWriter writer(options, currency, result);
  for (std::size_t first = 0; first < lines.size(); first = TransactionEnd(lines, first)) {
    const CQIFLine& head = lines[first];
    // The head decides for its whole transaction: when it is skipped, none of the lines up to
    // TransactionEnd are written.
    if (!head.IsFirst() || head.skip) continue;
    if (head.payment) {
      writer.WritePaying(head);
    } else {
      writer.WriteCoded(lines, first, TransactionEnd(lines, first));
    }
  }
  // Announced once after all the writing rather than for each transaction, and only for tables
  // that gained records.
  if (result.created > 0) PostingServices().NotifyTablesChanged(kTransactionTable, 1001);
  if (writer.WroteReminder()) PostingServices().NotifyTablesChanged(kMessageTable, 1001);
  return result;
}
