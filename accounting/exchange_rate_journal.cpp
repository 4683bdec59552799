/*
 * Revalues the accounts kept in one currency when its rate for a period changes.
 * ExchangeRateJournal refuses bad input first, then opens a session transaction and compares the
 * home value of each account with its foreign balance at the new rate. The differences go to the
 * delta ledgers, and Balance books the net of gains and losses on the realised and unrealised
 * accounts. For a period other than the current one a negated copy goes into the next period. The
 * journals are gathered in one selection, and posted after the new rate has been written.
 */
#include "accounting/exchange_rate_journal.h"

#include <cmath>
#include <memory>
#include <vector>

#include "accounting/currency.h"
#include "accounting/currency_journal_writer.h"
#include "accounting/ledger_posting.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/off_ledger.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using posting_records::ShortText;

// The period's balance of the ledger whose Concat is code; 0 when there is none.
double LedgerBalance(CRecord& ledgers, const std::string& code, std::int16_t period) {
  if (posting_records::SelectText(ledgers, LedgerFields::Concat, code) < 1 || !ledgers.LoadAt(0)) return 0;
  // The cast relies on the caller passing a record of the ledger table.
  return static_cast<CLedger&>(ledgers).RBalance(period);
}

// The one currency record of the code, or the fatal "conversion rate missing".
OwnedRecord CurrencyRecord(const std::string& currency) {
  OwnedRecord record = NewRecordOnSelection(kOffLedgerTable);
  CSelection* selection = record->Selection();
  // A Pascal string: the length 3, then the letters.
  const unsigned char kind[] = {3, 'C', 'U', 'R'};
  Str255 name;
  StringToPStr(currency, name);
  selection->Search(kSearchNew, OffLedgerFields::Kind, kRelationEqual, std::intptr_t(kind));
  // Narrows the currency records to those of this name, so a record of another kind with the same
  // name does not count.
  selection->Search(kSearchNarrow, OffLedgerFields::Name, kRelationEqual, std::intptr_t(name));
  if (selection->Count() != 1) BV_FAIL("conversion rate missing");
  selection->GoToFirst();
  return record;
}

// The net of the gains and losses of one kind, balanced on the currency's linked account.
void Balance(CCurrencyJournalWriter& journal, double losses, double gains, bool realised, ConstStr255Param code) {
  // Losses were credited to the delta ledgers, so a positive net is a debit here: losses 400 and
  // gains 0 debit the account with 400.
  const double net = losses - gains;
  if (std::fabs(net) < kMoneyTolerance) return;
  Str255 account = {0};
  if (realised) {
    CurrencyRealisedAccount(code, account);
  } else {
    CurrencyUnrealisedAccount(code, account);
  }
  journal.AddLine(PStrToString(account), net, "");
}

// The first day of the month after the date's month.
Date1904 FirstOfNextMonth(Date1904 date) {
  const int month = DateMonth(date);
  return month == 12 ? MakeDate(1, 1, DateYear(date) + 1) : MakeDate(1, month + 1, DateYear(date));
}

void DeleteDriftWarnings(const std::string& currency) {
  const std::string prefix = "Warning: Currency " + currency + " has excessive rounding drift";
  OwnedRecord messages = NewRecordOnSelection(kMessageTable);
  CSelection* selection = messages->Selection();
  selection->SelectAll();
  // Counts down so that a deletion cannot shift the positions still to be visited.
  for (std::int32_t i = selection->Count() - 1; i >= 0; --i) {
    if (!messages->LoadAt(i) || messages->GetFieldString(MessageFields::Message).rfind(prefix, 0) != 0) continue;
    // DeleteRecord takes no position; the cursor must stand on the message first.
    selection->SetCursor(i);
    selection->DeleteRecord();
  }
}

}  // namespace

ERateChange ExchangeRateJournal(const std::string& currency, Date1904 date, std::int16_t period, double newRate) {
  // The script built-in reaches here without the menu command's privilege test.
  if (!RecordPrivilegeCheck(kEditCurrenciesPrivilege, false)) return ERateChange::kNotAllowed;
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too;
  // isfinite stops infinity.
  if (!(newRate > 0) || !std::isfinite(newRate)) return ERateChange::kBadNewRate;
  Str255 code;
  StringToPStr(currency, code);
  const double oldRate = GetCurrencyRateForPeriod(code, period);
  // The old rate serves for this test and the descriptions; the revaluation works from the ledger
  // balances instead.
  if (oldRate == 0) return ERateChange::kNoOldRate;
  // Fetched before the session transaction opens, so a missing or duplicated record stops the
  // change ahead of any write.
  OwnedRecord rateRecord = CurrencyRecord(currency);

  StSessionTransaction transaction(kTransExchangeRateChange);
  Owned<CSelection> journals(NewSelection(kTransactionTable));
  const std::string rates = currency + " " + RateText(oldRate) + " to " + RateText(newRate);
  CCurrencyJournalWriter journal(date, period, "Rate change " + rates, true);
  journal.AddTo(*journals);

  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  accounts->Selection()->Search(kSearchNew, AccountFields::Currency, kRelationEqual, std::intptr_t(code));
  double realisedGains = 0, realisedLosses = 0, unrealisedGains = 0, unrealisedLosses = 0;
  for (std::int32_t i = 0; i < accounts->Selection()->Count(); ++i) {
    if (!accounts->LoadAt(i)) continue;
    const std::string account = ShortText(*accounts, AccountFields::Code);
    const double foreign = LedgerBalance(*ledgers, account + "-", period);
    const double delta = LedgerBalance(*ledgers, DeltaLedgerCode(account), period);
    // The plain ledger holds the foreign amount and the delta ledger what must be added to reach
    // the home value. With 1,000 on both and a new rate of 0.625: 1,600 - 2,000 = -400, a loss.
    const double difference = RoundMoney(foreign / newRate) - (delta + foreign);
    if (std::fabs(difference) < kMoneyTolerance) continue;
    const bool realised = RawValue<std::uint16_t>(*accounts, AccountFields::System) == TwoCharCode('B', 'K');
    const bool gain = difference > 0;
    journal.AddLine(DeltaLedgerCode(account), difference, DifferenceText(realised, gain, code, foreign));
    double& sum = realised ? (gain ? realisedGains : realisedLosses) : (gain ? unrealisedGains : unrealisedLosses);
    // Sums are kept as positive amounts, one for each mix of gain or loss and realised or
    // unrealised; Balance depends on that.
    sum += std::fabs(difference);
  }
  Balance(journal, unrealisedLosses, unrealisedGains, false, code);
  Balance(journal, realisedLosses, realisedGains, true, code);
  journal.SetGross(std::fabs(unrealisedLosses - unrealisedGains) + std::fabs(realisedLosses - realisedGains));

  // An empty journal has nothing to reverse. The copy comes after both Balance calls so that it
  // carries the balancing lines too.
  if (period != PeriodTable().CurrentPeriod() && journal.LineCount() > 0) {
    const std::int16_t next = NextPeriod(period, PeriodTable().PeriodsPerYear());
    CCurrencyJournalWriter reversal(FirstOfNextMonth(date), next, "Reverse backdated rate change " + rates, false);
    journal.CopyNegatedLinesTo(reversal);
    reversal.SetGross(std::fabs(unrealisedLosses - unrealisedGains) + std::fabs(realisedLosses - realisedGains));
    reversal.AddTo(*journals);
  }

  rateRecord->ReadWithLock();
  // The rate is kept as the currency record's balance for the period; the record is read under
  // lock before the change and unlocked after the write.
  static_cast<COffLedger&>(*rateRecord).WBalance(period, newRate);
  rateRecord->Write();
  rateRecord->Selection()->UnlockCurrentRecord();
  Currencies().cachedPeriod = 0;

  // Posting changes ledger balances, so it has to wait until the loop above has read them all.
  PostCurrencyJournals(*journals);
  DeleteDriftWarnings(currency);
  return ERateChange::kDone;
}
