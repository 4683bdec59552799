// Test support for the units that rebuild, roll and revalue the books: accounts with their
// ledgers, posted transactions with detail lines, their lines posted through the ledger
// posting rules, and every ledger's balances read back. Works on whatever document is
// open (a record-file fixture or a document the program made).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "accounting/ledger_posting.h"
#include "accounting/periods.h"
#include "accounting/periods_test_util.h"
#include "foundation/pstring.h"
#include "foundation/string_table.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/off_ledger.h"
#include "records/owned_record.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace books_test {

using record_test::SetCode;
using record_test::SetMoney;
using record_test::SetText;

struct LineSpec {
  std::string account;  // account-department code, e.g. "4000-"
  double debit = 0;
  double credit = 0;
};
struct TransSpec {
  std::string type;
  std::int16_t period;
  std::vector<LineSpec> lines;
  std::string ourRef = "";
};

// A ledger of account code and department, of the account's type.
inline void AddLedger(const std::string& code, const std::string& department, const char type[3]) {
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  ledger->Clear();
  SetText(*ledger, LedgerFields::AccountCode, code);
  SetText(*ledger, LedgerFields::Department, department);
  SetCode(*ledger, LedgerFields::Type, type);
  static_cast<CLedger&>(*ledger).BuildAccountDeptCode();
  ASSERT_EQ(ledger->Write(), noErr);
}

// An account of the chart with its ledger "code-".
inline void AddAccount(const std::string& code, const char type[3], const std::string& pandl = "",
                       const char system[3] = "  ", const std::string& currency = "") {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Clear();
  SetText(*account, AccountFields::Code, code);
  SetCode(*account, AccountFields::Type, type);
  SetCode(*account, AccountFields::System, system);
  SetText(*account, AccountFields::PandL, pandl);
  SetText(*account, AccountFields::Currency, currency);
  ASSERT_EQ(account->Write(), noErr);
  AddLedger(code, "", type);
}

// Writes the transaction (Status "P" when posted) and its lines; its SequenceNumber.
inline std::uint32_t AddTransaction(const TransSpec& spec, bool posted = true) {
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  trans->Clear();
  SetText(*trans, TransactionFields::Type, spec.type);
  SetText(*trans, TransactionFields::OurRef, spec.ourRef.empty() ? spec.type + "1" : spec.ourRef);
  SetText(*trans, TransactionFields::Status, posted ? "P" : "U");
  trans->SetField(TransactionFields::Period, &spec.period);
  EXPECT_EQ(trans->Write(), noErr);
  const std::uint32_t sequence = trans->Selection()->CurrentSequenceNumber();
  std::int16_t sort = 0;
  for (const LineSpec& spec_line : spec.lines) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Clear();
    const std::int32_t parent = std::int32_t(sequence);
    line->SetField(DetailFields::ParentSeq, &parent);
    ++sort;
    line->SetField(DetailFields::Sort, &sort);
    SetText(*line, DetailFields::Account, spec_line.account);
    SetMoney(*line, DetailFields::Debit, spec_line.debit);
    SetMoney(*line, DetailFields::Credit, spec_line.credit);
    line->SetField(DetailFields::Period, &spec.period);
    EXPECT_EQ(line->Write(), noErr);
  }
  return sequence;
}

// Posts the transaction's lines into their ledgers as posting does: each line through
// PostLine, then the transaction's P&L carry.
inline void PostThroughLedgers(std::uint32_t sequence) {
  OwnedRecord lines = NewRecordOnSelection(kDetailTable);
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  ASSERT_EQ(lines->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)),
            noErr);
  CStringTable carry;
  carry.Init(kCarryKeyWidth, kCarryValueWidth);
  std::int16_t carryStart = kNoCarry;
  for (std::int32_t i = 0; i < lines->Selection()->Count(); ++i) {
    ASSERT_TRUE(lines->LoadAt(i));
    Str255 account = {0};
    lines->ShortFieldText(DetailFields::Account, account);
    ASSERT_EQ(ledgers->Selection()->Search(kSearchNew, LedgerFields::Concat, kRelationEqual, std::intptr_t(account)),
              noErr);
    ASSERT_EQ(ledgers->Selection()->Count(), 1) << PStrToString(account);
    ledgers->Selection()->GoToFirst();
    ledgers->ReadLocked();
    carryStart = std::min(carryStart, PostLine(*lines, static_cast<CLedger&>(*ledgers), &carry, nullptr));
    ledgers->Unlock();
  }
  if (carry.Count() > 0 && carryStart != kNoCarry) CarryPandL(carry, carryStart, PeriodTable().CurrentPeriod(), nullptr);
}

// Every ledger's 92 stored balances by Concat.
inline std::map<std::string, std::vector<double>> AllBalances() {
  std::map<std::string, std::vector<double>> out;
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  ledgers->Selection()->SelectAll();
  for (std::int32_t i = 0; i < ledgers->Selection()->Count(); ++i) {
    EXPECT_TRUE(ledgers->LoadAt(i));
    CLedger& ledger = static_cast<CLedger&>(*ledgers);
    Str255 concat = {0};
    std::vector<double>& balances = out[PStrToString(ledger.GetConcat(concat))];
    for (int slot = 0; slot < kBalanceSlots; ++slot) balances.push_back(ledger.StoredBalance(slot));
  }
  return out;
}

// The balances of one ledger at the periods given.
inline std::vector<double> BalancesOf(const std::string& concat, const std::vector<std::int16_t>& periods) {
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  Str255 key;
  StringToPStr(concat, key);
  std::vector<double> out;
  if (ledgers->Selection()->Search(kSearchNew, LedgerFields::Concat, kRelationEqual, std::intptr_t(key)) != noErr ||
      !ledgers->LoadAt(0)) {
    ADD_FAILURE() << "no ledger " << concat;
    return out;
  }
  for (std::int16_t p : periods) out.push_back(static_cast<CLedger&>(*ledgers).RBalance(p));
  return out;
}

// Every balance of every ledger becomes 0.
inline void ClearLedgers() {
  OwnedRecord ledgers = NewRecordOnSelection(kLedgerTable);
  ledgers->Selection()->SelectAll();
  for (std::int32_t i = 0; i < ledgers->Selection()->Count(); ++i) {
    ledgers->Selection()->SetCursor(i);
    ledgers->ReadLocked();
    for (int slot = 0; slot < kBalanceSlots; ++slot) static_cast<CLedger&>(*ledgers).SetStoredBalance(slot, Money48{});
    ledgers->WriteUnlockAndEnd();
  }
}

// The selection of every posted transaction (the caller disposes it).
inline CSelection* PostedTransactions() {
  CSelection* selection = NewSelection(kTransactionTable);
  const unsigned char posted[] = {1, 'P'};
  selection->Search(kSearchNew, TransactionFields::Status, kRelationEqual, std::intptr_t(posted));
  return selection;
}

// A record-file document at current period 2503 of 12-period years, 12 periods open and 2
// closed, every window period opened and ending at its month's end (period n of year 25 is
// month n of 2025, named "Mn"), its periods object installed.
class BooksTest : public record_test::RecordDatabaseTest {
 protected:
  BooksTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    SetWindow(2503, 12, 2);
    InstallPeriods(&periods);
  }
  void TearDown() override {
    InstallPeriods(nullptr);
    RecordDatabaseTest::TearDown();
  }
  void SetWindow(std::int16_t current, int open, int closed, int perYear = 12) {
    periods_test::BuildWindow(block, periods, current, open, closed, 0, perYear);
  }

  PeriodBlock block;
  CPeriods periods{block};
};

// One line of a journal as written.
struct JournalLine {
  std::string account;
  double debit = 0;
  double credit = 0;
  std::string description;
  bool operator==(const JournalLine&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const JournalLine& line) {
  return out << line.account << " Dr " << line.debit << " Cr " << line.credit << " \"" << line.description << "\"";
}
struct Journal {
  std::string ourRef;
  std::string description;
  std::int16_t period = 0;
  Date1904 date = 0;
  double gross = 0;
  std::vector<JournalLine> lines;
};

// Every JN transaction, oldest first, with its lines in Sort order.
inline std::vector<Journal> Journals() {
  std::vector<Journal> out;
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  OwnedRecord lines = NewRecordOnSelection(kDetailTable);
  const unsigned char jn[] = {2, 'J', 'N'};
  trans->Selection()->Search(kSearchNew, TransactionFields::Type, kRelationEqual, std::intptr_t(jn));
  for (std::int32_t i = 0; i < trans->Selection()->Count(); ++i) {
    EXPECT_TRUE(trans->LoadAt(i));
    Journal journal;
    journal.ourRef = record_test::FieldText(*trans, TransactionFields::OurRef);
    journal.description = trans->GetFieldString(TransactionFields::Description);
    journal.period = RawValue<std::int16_t>(*trans, TransactionFields::Period);
    journal.date = RawValue<std::uint32_t>(*trans, TransactionFields::TransDate);
    journal.gross = trans->GetNumber(TransactionFields::Gross);
    const std::uint32_t sequence = trans->Selection()->CurrentSequenceNumber();
    lines->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
    std::vector<std::pair<std::int16_t, JournalLine>> sorted;
    for (std::int32_t k = 0; k < lines->Selection()->Count(); ++k) {
      EXPECT_TRUE(lines->LoadAt(k));
      JournalLine line{record_test::FieldText(*lines, DetailFields::Account), lines->GetNumber(DetailFields::Debit),
                       lines->GetNumber(DetailFields::Credit), lines->GetFieldString(DetailFields::Description)};
      EXPECT_EQ(RawValue<std::int16_t>(*lines, DetailFields::Period), journal.period);
      EXPECT_EQ(record_test::FieldText(*lines, DetailFields::TaxCode), "*");
      sorted.emplace_back(RawValue<std::int16_t>(*lines, DetailFields::Sort), line);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : sorted) journal.lines.push_back(entry.second);
    out.push_back(journal);
  }
  std::sort(out.begin(), out.end(), [](const Journal& a, const Journal& b) { return a.ourRef < b.ourRef; });
  return out;
}

// A currency "EUR" of rate 0.5 in every period, its gains and losses on 3850 (unrealised)
// and 3860 (realised); a receivables account 1100, a payables account 2100 and a bank
// account 1010 kept in it, each with its delta ledger.
class CurrencyBooksTest : public BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    OwnedRecord currency = NewRecordOnSelection(kOffLedgerTable);
    currency->Clear();
    SetText(*currency, OffLedgerFields::Kind, "CUR");
    SetText(*currency, OffLedgerFields::Name, "EUR");
    SetText(*currency, OffLedgerFields::LinkedAccountU, "3850");
    SetText(*currency, OffLedgerFields::LinkedAccountR, "3860");
    static_cast<COffLedger&>(*currency).WBalance(-1, 0.5);
    ASSERT_EQ(currency->Write(), noErr);
    AddAccount("3850", "EX", "3900");
    AddAccount("3860", "EX", "3900");
    AddAccount("3900", "SF", "", "PL");
    AddAccount("1100", "CA", "", "AR", "EUR");
    AddLedger("1100", "~~DEL", "CA");
    AddAccount("2100", "CL", "", "AP", "EUR");
    AddLedger("2100", "~~DEL", "CL");
    AddAccount("1010", "CA", "", "BK", "EUR");
    AddLedger("1010", "~~DEL", "CA");
  }

  // Sets the currency's rate of a period.
  static void SetRate(std::int16_t period, double rate) {
    OwnedRecord currency = NewRecordOnSelection(kOffLedgerTable);
    currency->Selection()->SelectAll();
    currency->Selection()->GoToFirst();
    currency->ReadWithLock();
    static_cast<COffLedger&>(*currency).WBalance(period, rate);
    ASSERT_EQ(currency->Write(), noErr);
    currency->Selection()->UnlockCurrentRecord();
  }
};

}  // namespace books_test
