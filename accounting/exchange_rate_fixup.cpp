/*
 * Books the exchange differences that a transaction posted into an earlier period brings at the
 * later period boundaries. FixUpBackPostedTransaction turns the type into signed multiples of
 * Gross, finds the accounts concerned and walks the periods up to the current one. For each step
 * ExchangeRateFixup compares the rates on both sides of the boundary and, when they differ, posts
 * one journal in its own session transaction. Its lines go to the delta ledgers of the accounts
 * and are balanced on the currency's realised and unrealised accounts. Rates, options and periods
 * come from the shared currency and period tables.
 */
#include "accounting/exchange_rate_fixup.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "accounting/currency.h"
#include "accounting/currency_journal_writer.h"
#include "accounting/ledger_posting.h"
#include "accounting/ledger_posting_records.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger_periods.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/sub_record.h"
#include "records/transaction.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::uint32_t kCurrencyClearingTransfer = 0x10000;  // Flags bit 16
constexpr std::int32_t kSystemLine = 0x8000;                  // detail Flags bit 15

// R and U of a transaction type as multiples of its Gross, and which control account (if
// any) takes the unrealised part.
struct FixupRule {
  // The signs follow the side of the account: CRD with a Gross of 1,000 gives +1,000 realised on
  // the contra account and -1,000 unrealised on the AR control account.
  const char* type;
  int realised;
  int unrealised;
  const char* control;  // "AR", "AP" or ""
};
constexpr FixupRule kRules[] = {
    {"DI", 0, 1, ""},    {"CI", 0, -1, ""},    {"CRD", 1, -1, "AR"}, {"CPC", -1, 1, "AP"},
    {"CR", 1, 0, ""},    {"CP", -1, 0, ""},    {"CRC", 1, -1, "AP"}, {"CPD", -1, 1, "AR"},
};

// Also drops trailing spaces, so padded codes compare equal. The cast matters because toupper is
// undefined for negative char values.
std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The whole key is tried first. The retry on two letters finds DI or CI in the table, so the
// recursion ends after one step.
const FixupRule* RuleFor(const std::string& type) {
  const std::string key = Upper(type);
  for (const FixupRule& rule : kRules) {
    if (key == rule.type) return &rule;
  }
  // A posted invoice's Type carries its status letter after the kind ("DII", "CII").
  if (key.size() == 3 && (key.starts_with("DI") || key.starts_with("CI"))) return RuleFor(key.substr(0, 2));
  return nullptr;
}

// The field arrives as a Pascal string, length byte first; 256 bytes hold the longest one, and the
// zeroed buffer reads as empty text.
std::string SubText(const CSubRecord& line, std::int16_t field) {
  unsigned char bytes[256] = {0};
  line.GetRawField(field, bytes, sizeof bytes);
  return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
}

double SubMoney(const CSubRecord& line, std::int16_t field) {
  unsigned char bytes[8] = {0};
  line.GetRawField(field, bytes, sizeof bytes);
  return MoneyToDouble(LoadMoneyValue(bytes));
}

// "1100-~~DEL" gives "1100"; a code without a hyphen comes back whole, since find then returns
// npos.
std::string AccountPart(const std::string& code) { return code.substr(0, code.find('-')); }

// The account record of the code, read; null when there is none.
OwnedRecord FindAccount(const std::string& account) {
  OwnedRecord record = NewRecordOnSelection(kAccountTable);
  if (posting_records::SelectText(*record, AccountFields::Code, account) < 1 || !record->LoadAt(0)) return nullptr;
  return record;
}

// The account of the first line whose account has the System kind.
std::string ControlAccountOf(CSubFile& details, const char system[3]) {
  // Sub-file positions start at 1, unlike the 0 that LoadAt takes for the first record of a
  // selection.
  for (std::int32_t i = 1; i <= details.Count(); ++i) {
    const CSubRecord* line = details.SubRecord(i);
    if (!line) continue;
    const std::string account = SubText(*line, DetailFields::Account);
    OwnedRecord record = FindAccount(AccountPart(account));
    if (record && RawValue<std::uint16_t>(*record, AccountFields::System) == TwoCharCode(system[0], system[1])) {
      // The lookup used the part before the hyphen, but the caller gets the account text of the
      // line as it stands.
      return account;
    }
  }
  // An empty result makes ExchangeRateFixup book the unrealised part on its first code.
  return "";
}

}  // namespace

bool IsExchangeRateFixupType(const std::string& type) { return RuleFor(type) != nullptr; }

// Traced for 1,000 realised, rate 0.5 to 0.625: the home value falls from 2,000 to 1,600, so t is
// -400. The account's delta ledger is credited with 400 and the realised account debited with 400.
void ExchangeRateFixup(const std::string& currency, Date1904 transDate, std::int16_t period,
                       const std::string& firstCode, const std::string& secondCode, double realised,
                       double unrealised) {
  MPeriodTable& periods = PeriodTable();
  // The current period has no later boundary to make up for.
  if (period == periods.CurrentPeriod()) return;
  Str255 code;
  StringToPStr(currency, code);
  const std::int16_t next = period == 0 ? 0 : NextPeriod(period, periods.PeriodsPerYear());
  const double oldRate = GetCurrencyRateForPeriod(code, period);
  const double newRate = GetCurrencyRateForPeriod(code, next);
  // Both rates are divisors below. Leaving here, before the session transaction opens, means that
  // nothing has been written.
  if (oldRate == 0 || newRate == 0) {
    LogMessage("[ERROR] no exchange-rate fix-up for %s at period %d: no rate", currency.c_str(), int(period));
    return;
  }
  if (RatesEqual(oldRate, newRate)) return;

  StSessionTransaction transaction(kTransExchangeRateChange);
  const double amount = realised != 0 ? realised : unrealised;
  const std::string description = "Adjust gain/loss for backposted " + FormatAmountInCurrency(amount, code) + " " +
                                  RateText(oldRate) + " to " + RateText(newRate);
  CCurrencyJournalWriter journal(transDate, next == 0 ? period : next, description, true);
  Owned<CSelection> journals(NewSelection(kTransactionTable));
  journal.AddTo(*journals);

  // Each home value is rounded before the subtraction, so the difference is between two amounts in
  // whole money units, not the rounding of an exact quotient.
  const double t = RoundMoney(realised / newRate) - RoundMoney(realised / oldRate);
  const double a = RoundMoney(unrealised / newRate) - RoundMoney(unrealised / oldRate);
  const std::string& unrealisedCode = secondCode.empty() ? firstCode : secondCode;
  if (t != 0) {
    journal.AddLine(DeltaLedgerCode(firstCode), t, DifferenceText(true, t > 0, code, std::fabs(realised)));
  }
  if (a != 0) {
    journal.AddLine(DeltaLedgerCode(unrealisedCode), a, DifferenceText(false, a > 0, code, std::fabs(unrealised)));
  }
  Str255 account = {0};
  // The balancing lines repeat the amounts with the opposite sign, so the journal nets to zero. A
  // part whose difference is zero gets neither its delta line nor its balancing line.
  if (a != 0) {
    CurrencyUnrealisedAccount(code, account);
    journal.AddLine(PStrToString(account), -a, "");
  }
  if (t != 0) {
    CurrencyRealisedAccount(code, account);
    journal.AddLine(PStrToString(account), -t, "");
  }
  // The larger part, not the sum: CRD with t = -400 and a = +400 has a gross of 400.
  journal.SetGross(std::max(std::fabs(a), std::fabs(t)));
  PostCurrencyJournals(*journals);
}

void FixUpBackPostedTransaction(CTransaction& trans, CSubFile& details, std::int16_t currentPeriod) {
  Str255 text = {0};
  const std::string currency = PStrToString(trans.GetCurrency(text));
  if (!Currencies().multiCurrency || currency.empty()) return;
  const std::string type = PStrToString(trans.GetTypeText(text));
  const FixupRule* rule = RuleFor(type);
  if (!rule) {
    // Posting checks the type before any effect; a transaction reaching here is left as it is.
    LogMessage("[ERROR] currency adjust bad type %s", type.c_str());
    return;
  }
  const double gross = trans.GetNumber(TransactionFields::Gross);
  const double realised = rule->realised * gross;
  const double unrealised = rule->unrealised * gross;
  const std::string contra = PStrToString(trans.GetContra(text));
  const std::string second = rule->control[0] ? ControlAccountOf(details, rule->control) : "";

  // A currency-clearing payment also settles the last entered line in its own currency.
  std::string clearedAccount;
  std::string clearedCurrency;
  double clearedGross = 0;
  if (Upper(type) == "CP" && (RawValue<std::uint32_t>(trans, TransactionFields::Flags) & kCurrencyClearingTransfer)) {
    // Searched from the end, so the first line without the system bit is the last one entered;
    // system lines behind it are passed over.
    for (std::int32_t i = details.Count(); i >= 1; --i) {
      const CSubRecord* line = details.SubRecord(i);
      if (!line || (line->GetNumber(DetailFields::Flags) & kSystemLine)) continue;
      clearedAccount = AccountPart(SubText(*line, DetailFields::Account)).substr(0, AccountTextMax::Code);
      Str255 account;
      StringToPStr(clearedAccount, account);
      Str255 accountCurrency = {0};
      AccountCurrency(account, accountCurrency);
      clearedCurrency = PStrToString(accountCurrency);
      clearedGross = SubMoney(*line, DetailFields::Gross);
      break;
    }
  }
  // An account kept in the home currency, or with no currency, has no rate difference of its own.
  const bool clearsOther =
      !clearedCurrency.empty() && Upper(clearedCurrency) != Upper(Currencies().homeCode);

  const Date1904 date = RawValue<std::uint32_t>(trans, TransactionFields::TransDate);
  const std::int16_t perYear = PeriodTable().PeriodsPerYear();
  // Step p covers the boundary after p, so currentPeriod itself is excluded: from 2501 with 2503
  // current, the steps are 2501 and 2502. A period of 0 ends the walk.
  for (std::int16_t p = RawValue<std::int16_t>(trans, TransactionFields::Period); p != 0 && p < currentPeriod;
       p = NextPeriod(p, perYear)) {
    ExchangeRateFixup(currency, date, p, contra, second, realised, unrealised);
    // The cleared amount goes in as realised with no unrealised part, so this journal touches just
    // the cleared account's delta ledger and the realised account.
    if (clearsOther) ExchangeRateFixup(clearedCurrency, date, p, clearedAccount, "", clearedGross, 0);
  }
}
