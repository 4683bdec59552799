/*
 * Moves money between two accounts by writing a payment header and its detail lines and then
 * posting them. FundsTransferPayment reads both accounts first, because their currencies decide
 * which lines follow; the header is written next, since the lines carry its sequence number as
 * their parent. Convert supplies both the rate kept on the header and the base amounts of the
 * lines. A failure after the header is written deletes the header and its lines again.
 */
#include "accounting/funds_transfer.h"

#include <cmath>
#include <strings.h>

#include "accounting/currency.h"
#include "accounting/currency_journal_writer.h"
#include "accounting/order_transactions.h"
#include "accounting/posting_command.h"
#include "accounting/posting_services.h"
#include "accounting/tax_table_internal.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using tax_table_detail::PutMoney;
using tax_table_detail::PutText;

constexpr std::int16_t kTransactionTableChanged = 5;
constexpr int kReferenceBytes = 11;
constexpr int kContraBytes = 7;
constexpr int kCurrencyBytes = 3;
constexpr int kLongTextBytes = 1023;

// Detail Flags of the transfer's lines.
constexpr std::uint16_t kLineSystem = 0x8000;
constexpr std::uint16_t kLineForeign = 0x100;
constexpr std::uint16_t kLineDestinationDelta = 0x200;
constexpr std::uint16_t kLineSourceDelta = 0x400;

// An account without a currency counts as home, and letter case is ignored, so "nzd" and "NZD" are
// one currency.
bool IsForeign(const std::string& currency) {
  return !currency.empty() && strcasecmp(currency.c_str(), Currencies().homeCode.c_str()) != 0;
}

double RateOf(const std::string& currency, std::int16_t period) {
  Str255 code;
  StringToPStr(currency, code);
  return GetCurrencyRateForPeriod(code, period);
}

std::string RealisedAccountOf(const std::string& currency) {
  Str255 code, account = {0};
  StringToPStr(currency, code);
  CurrencyRealisedAccount(code, account);
  return PStrToString(account);
}

// Writes the lines one after another, numbering them from 1.
class CTransferLines {
 public:
  CTransferLines(std::uint32_t parent, std::int16_t period)
      : mLine(NewRecordOnSelection(kDetailTable)), mParent(parent), mPeriod(period) {}

  // A positive amount a Debit, a negative one a Credit of its magnitude; Gross the Debit
  // unless given.
  bool Add(const std::string& account, double amount, std::uint16_t flags, double gross = -1) {
    CDetail& line = static_cast<CDetail&>(*mLine);
    // One record object serves all the lines, so it is emptied first; otherwise a field not set
    // below would keep the previous line's value.
    line.Clear();
    SetField32(line, DetailFields::ParentSeq, mParent);
    SetField16(line, DetailFields::Sort, std::uint16_t(++mCount));
    Str255 code;
    StringToPStr(account, code);
    line.SetAccountCode(code);
    PutText(line, DetailFields::TaxCode, "*", 5);
    PutMoney(line, DetailFields::Tax, 0);
    PutMoney(line, DetailFields::Debit, amount >= 0 ? amount : 0);
    PutMoney(line, DetailFields::Credit, amount < 0 ? -amount : 0);
    // A negative gross means not given. Add(a, -50, f) stores Credit 50 and Gross 0, while
    // AddCredit(a, 50, f) stores Credit 50 and Gross 50.
    PutMoney(line, DetailFields::Gross, gross >= 0 ? gross : amount >= 0 ? amount : 0);
    SetField16(line, DetailFields::Period, std::uint16_t(mPeriod));
    SetField16(line, DetailFields::TransactionType, TwoCharCode('C', 'P'));
    SetField16(line, DetailFields::Flags, flags);
    return line.Write() == noErr;
  }
  // The source's Credit carries its amount as Gross.
  bool AddCredit(const std::string& account, double amount, std::uint16_t flags) {
    return Add(account, -amount, flags, amount);
  }

 private:
  OwnedRecord mLine;
  std::uint32_t mParent;
  std::int16_t mPeriod;
  std::int16_t mCount = 0;
};

// The currency arithmetic of a transfer that involves a foreign currency.
struct Conversion {
  double rate = 0;        // units of C per base unit
  double home = 0;        // H: the base amount
  double difference = 0;  // D: the exchange difference in the base currency
};

// Works out the rate the transfer's two amounts imply and compares it with the period's rate. With
// 100 home sent, 60 foreign received and a period rate of 0.625, rate is 0.6, home is 100 and
// difference is (0.6 - 0.625) * 100 / 0.625 = -4: the 60 received are worth 96. An amount or rate
// divided by must not be zero.
Conversion Convert(const FundsTransfer& t, const std::string& p, const std::string& q) {
  Conversion c;
  const bool pForeign = IsForeign(p), qForeign = IsForeign(q);
  double base = 0;
  if (!pForeign) {
    c.rate = t.received / t.amount;
    base = t.amount;
  } else if (!qForeign) {
    c.rate = t.amount / t.received;
    base = t.received;
  } else {
    // With two foreign currencies neither amount is in the base currency, so the source amount is
    // first brought there at its period rate; the whole difference then falls on the destination
    // currency.
    base = t.amount / RateOf(p, t.period);
    c.rate = t.received / base;
  }
  c.home = RoundMoney(base);
  const double rc = RateOf(qForeign ? q : p, t.period);
  c.difference = RoundMoney((c.rate - rc) * c.home / rc);
  // An exact zero here lets WriteLines leave out the realised line by a plain comparison.
  if (std::fabs(c.difference) < kMoneyTolerance) c.difference = 0;
  return c;
}

// Stops at the first line that fails and leaves those already written for the caller to delete. In
// the example at Convert the lines are 60 to the destination, 36 to its delta ledger, 4 to the
// realised account and a credit of 100 to the source, which balance.
bool WriteLines(const FundsTransfer& t, std::uint32_t parent, const std::string& p, const std::string& q) {
  CTransferLines lines(parent, t.period);
  const bool pForeign = IsForeign(p), qForeign = IsForeign(q);
  if (!pForeign && !qForeign) {
    return lines.Add(t.to, t.amount, 0) && lines.AddCredit(t.from, t.amount, kLineSystem);
  }
  const Conversion c = Convert(t, p, q);
  if (!lines.Add(t.to, t.received, qForeign ? kLineForeign : 0)) return false;
  if (qForeign) {
    // The destination line holds foreign units, so the delta lifts it to their base value at the
    // period's rate: 100 - 4 - 60 = 36.
    if (!lines.Add(DeltaLedgerCode(t.to), c.home + c.difference - t.received, kLineSystem | kLineDestinationDelta)) {
      return false;
    }
    if (c.difference != 0 && !lines.Add(RealisedAccountOf(q), -c.difference, kLineSystem)) return false;
  }
  if (!lines.AddCredit(t.from, t.amount, pForeign ? kLineSystem | kLineForeign : kLineSystem)) return false;
  if (pForeign) {
    // Sending 60 foreign for 100 home at 0.625 gives 60 - 100 + 4 = -36, and the realised line
    // credits the gain of 4. When both sides are foreign the difference is already booked with the
    // destination, so it is left out here.
    const double delta = t.amount - c.home - (qForeign ? 0 : c.difference);
    if (!lines.Add(DeltaLedgerCode(t.from), delta, kLineSystem | kLineSourceDelta)) return false;
    if (!qForeign && c.difference != 0 && !lines.Add(RealisedAccountOf(p), c.difference, kLineSystem)) return false;
  }
  return true;
}

}  // namespace

TransferAccount ReadTransferAccount(const std::string& code) {
  TransferAccount account;
  Str255 key;
  StringToPStr(code, key);
  OwnedRecord record = NewRecordOnSelection(kAccountTable);
  CSelection* selection = record->Selection();
  // An empty code is refused before the search. A failure returns the account with found still
  // false and an empty currency, which IsForeign takes as home.
  if (code.empty() || selection->Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(key)) != noErr ||
      selection->Count() == 0 || !record->LoadAt(0)) {
    return account;
  }
  account.found = true;
  account.bank = RawValue<std::uint16_t>(*record, AccountFields::System) == TwoCharCode('B', 'K');
  account.currency = record->GetFieldString(AccountFields::Currency);
  account.description = record->GetFieldString(AccountFields::Description);
  return account;
}

std::uint32_t FundsTransferPayment(const FundsTransfer& t) {
  std::uint32_t sequence = 0;
  {
    // This object lives until the inner block closes, so the session transaction has ended by the
    // time the table change is announced.
    StSessionTransaction transaction(kTransFundsTransfer);
    const TransferAccount source = ReadTransferAccount(t.from);
    const TransferAccount destination = ReadTransferAccount(t.to);
    const std::string& p = source.currency;
    const std::string& q = destination.currency;
    // Holds just the new transaction, so that posting takes nothing else.
    Owned<CSelection> transfers(NewSelection(kTransactionTable));

    OwnedRecord record = NewRecordOnSelection(kTransactionTable);
    CTransaction& header = static_cast<CTransaction&>(*record);
    header.Clear();
    const unsigned char type[] = {2, 'C', 'P'};
    header.WType(type);
    PutText(header, TransactionFields::Contra, t.from, kContraBytes);
    // A source without a currency gets the home code written out when the destination has one; if
    // neither has, the field stays empty.
    PutText(header, TransactionFields::Currency, p.empty() && !q.empty() ? Currencies().homeCode : p, kCurrencyBytes);
    PutText(header, TransactionFields::OurRef, t.reference, kReferenceBytes);
    SetField32(header, TransactionFields::TransDate, t.date);
    header.WGross(t.amount);
    PutMoney(header, TransactionFields::AmtPaid, t.amount);
    PutMoney(header, TransactionFields::PayAmount, t.amount);
    SetField32(header, TransactionFields::DueDate, DateToday());
    SetField16(header, TransactionFields::Period, std::uint16_t(t.period));
    header.SetTextFromString(TransactionFields::ToFrom, destination.description, kLongTextBytes);
    header.SetTextFromString(TransactionFields::Description, t.description, kLongTextBytes);
    PutText(header, TransactionFields::Analysis, t.analysis, TransactionTextMax::Analysis);
    PutMoney(header, TransactionFields::TaxAmount, 0);
    SetField32(header, TransactionFields::Flags, t.extraFlags | kTransactionFundsTransfer);
    if (IsForeign(p) || IsForeign(q)) SetDoubleField(header, TransactionFields::ExchangeRate, Convert(t, p, q).rate);
    if (header.Write() != noErr) {
      LogMessage("[FAIL] funds xfer failed");
      return 0;
    }
    sequence = header.Selection()->CurrentSequenceNumber();
    transfers->AddRecordBySlot(std::int32_t(header.Selection()->CurrentSlot()));
    bool posted = false;
    try {
      posted = WriteLines(t, sequence, p, q) && PostSelectedTransactions(*transfers, kPostSilently, -1);
    } catch (...) {
      // A line or the posting failed by throwing: the transfer goes again before the
      // failure goes on, so that the database transaction ends without it.
      LogMessage("[FAIL] funds xfer failed");
      // A deletion that fails is caught here, so the bare throw below passes on the first failure
      // and not this one.
      try {
        DeleteTransactionAndLines(std::int32_t(sequence));
      } catch (const std::exception& failure) {
        LogMessage("[ERROR] the failed funds transfer could not be deleted: %s", failure.what());
      }
      throw;
    }
    if (!posted) {
      // Posting refuses before it changes a balance: what was written goes again, so that
      // a failed transfer leaves nothing behind.
      LogMessage("[FAIL] funds xfer failed");
      DeleteTransactionAndLines(std::int32_t(sequence));
      return 0;
    }
  }
  PostingServices().NotifyTablesChanged(kTransactionTableChanged, 0);
  return sequence;
}
