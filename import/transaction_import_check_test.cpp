// The checks of an imported transaction: with the fast paths (texts and numbers read in
// place, codes looked up by views, each date's period found once a pass) every refusal says
// the same at the same line, and every written transaction holds the same, as with the
// switch off.
#include <gtest/gtest.h>

#include <tuple>

#include "accounting/recurrence_rules.h"
#include "documents/global.h"
#include "import/import_fast_paths.h"
#include "import/transaction_fields.h"
#include "import/transaction_import_test_util.h"

namespace {

using namespace trn_import_test;

class CheckTransactionTest : public TransactionImportTest {
 protected:
  // The messages of an import of the rows, with the switch on or off.
  std::vector<std::string> MessagesOf(const std::vector<Cells>& rows, bool fast) {
    StImportFastPaths fastPaths(fast);
    gMessages.clear();
    EXPECT_FALSE(Import(Source(rows)));
    EXPECT_EQ(result.created, 0);
    return gMessages;
  }
  static Cells Dated(Cells row, Date1904 date) {
    Str255 text = {0};
    StartNumFormatter().FormatDate(0, date, text);
    row["TransDate"] = PStrToString(text);
    return row;
  }
};

TEST_F(CheckTransactionTest, EveryRefusalSaysTheSameAtTheSameLineBothWays) {
  LockPeriodsBeforeCurrent();
  // Good rows between the bad, and the first bad row's codes again at the end: a code looked
  // up once and kept answers as the search does.
  const std::vector<SRefusal> cases = RefusedRows();
  std::vector<Cells> rows = {Invoice("GOOD")};
  for (const SRefusal& c : cases) {
    rows.push_back(c.row);
    rows.push_back(Invoice("GOOD"));
  }
  rows.push_back(cases[2].row);
  const std::vector<std::string> fast = MessagesOf(rows, true);
  EXPECT_EQ(fast, MessagesOf(rows, false));
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(cases[n].what);
    EXPECT_TRUE(SaidAt(std::uint32_t(2 * n + 2), cases[n].message)) << AllMessages();
  }
  EXPECT_TRUE(SaidAt(std::uint32_t(rows.size()), cases[2].message));
}

TEST_F(CheckTransactionTest, WrittenTransactionsAndTheirPeriodsAreTheSameBothWays) {
  // Dates in runs, apart and 512 days apart (the same day's slot), every type; a name made
  // by the first row that the import pass then finds with the wrong side for a later row.
  map.options |= kMapCreateNames;
  const Date1904 day = MakeDate(20, 2, 2024);
  const auto rows = [&](const std::string& tag) {
    std::vector<Cells> out = {Dated(Invoice(tag), day - 512 * 86400), Dated(Invoice(tag), day),
                              Dated(Transaction("CR", tag, "", "1000", {"4000"}, {10}), MakeDate(1, 1, 2024)),
                              Dated(Transaction("CP", tag, "", "1000", {"5000", "5100"}, {4, 6}), MakeDate(1, 2, 2024)),
                              Dated(Transaction("CI", tag, "SUPP", "2000", {"5000"}, {7}), day),
                              Transaction("JN", tag, "", "", {"5000", "4000"}, {30, -30}),
                              Transaction("DI", tag, "NEW" + tag, "1100", {"4100"}, {12})};
    return out;
  };
  std::vector<std::string> stored[2];
  std::vector<std::int16_t> storedPeriods;
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    const std::string tag = fast ? "F" : "G";
    ASSERT_TRUE(Import(Source(rows(tag)))) << AllMessages();
    ASSERT_EQ(written.size(), 7u);
    for (std::uint32_t sequence : written) {
      std::string text = StoredFields(sequence);
      for (std::size_t at; (at = text.find("NEW" + tag)) != std::string::npos;) text.replace(at, 4, "NEW");
      stored[fast].push_back(text);
      OwnedRecord trans = Stored(sequence);
      const std::int16_t period = std::int16_t(RawField16(*trans, TransactionFields::Period));
      EXPECT_EQ(period, CPeriods::Installed()->DateToPeriod(RawField32(*trans, TransactionFields::TransDate), false));
      if (fast) storedPeriods.push_back(period);
    }
  }
  EXPECT_EQ(stored[true], stored[false]);
  EXPECT_NE(storedPeriods[0], storedPeriods[1]) << "the dates 512 days apart are in different periods";

  // The name the first row makes is a customer: a supplier's invoice to it, refused in the
  // import pass only, is refused alike.
  std::vector<std::string> said[2];
  for (const bool fast : {true, false}) {
    StImportFastPaths fastPaths(fast);
    gMessages.clear();
    const std::string code = fast ? "MADEF" : "MADEG";
    EXPECT_FALSE(Import(Source({Transaction("DI", "M1", code, "1100", {"4000"}, {5}), Invoice("M2"),
                                Transaction("CI", "M3", code, "2000", {"5000"}, {5})})));
    said[fast] = gMessages;
    for (std::string& message : said[fast])
      if (const auto at = message.find(code); at != std::string::npos) message.replace(at, code.size(), "MADE");
  }
  EXPECT_EQ(said[true], said[false]);
  ASSERT_FALSE(said[true].empty());
  EXPECT_EQ(said[true][0].rfind("Line 3: The Name \xE2\x80\x9CMADE", 0), 0u) << said[true][0];
}

TEST_F(CheckTransactionTest, WhatALineTakesFromItsAccountAndAHeaderAccountsRefusalAreTheSameBothWays) {
  // An analysed account with a security level, and a header one: each account's fields are
  // read when it is first found and answer every later line on it.
  for (const auto& [code, flags, level] : {std::tuple{"4950", 0x0020, 5}, std::tuple{"4900", 0x8020, 0}}) {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    SetText(*account, AccountFields::Code, code);
    SetCode(*account, AccountFields::Type, "IN");
    SetText(*account, AccountFields::PandL, "3900");
    SetText(*account, AccountFields::TaxCode, "S");
    const std::int16_t flagsField = std::int16_t(flags), levelField = std::int16_t(level);
    account->SetField(AccountFields::Flags, &flagsField);
    account->SetField(AccountFields::SecurityLevel, &levelField);
    ASSERT_EQ(account->Write(), noErr);
  }
  const std::vector<Cells> good = {Transaction("DI", "A1", "CUST", "1100", {"4950", "4000"}, {10, 20}),
                                   Transaction("CR", "A2", "", "1000", {"4950"}, {5}),
                                   Transaction("DI", "A3", "CUST", "1100", {"4000", "4950"}, {7, 8})};
  std::vector<std::string> stored[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    ASSERT_TRUE(Import(Source(good))) << AllMessages();
    ASSERT_EQ(written.size(), 3u);
    for (std::uint32_t sequence : written) stored[fast].push_back(StoredFields(sequence));
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    ASSERT_EQ(line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(written[2])),
              noErr);
    int seen = 0;
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      ASSERT_TRUE(line->LoadAt(i));
      const std::string account = TextOf(*line, DetailFields::Account);
      if (account.rfind("4950", 0) != 0 && account.rfind("4000", 0) != 0) continue;
      const bool analysed = account.rfind("4950", 0) == 0;
      EXPECT_EQ(RawField16(*line, DetailFields::SecurityLevel), analysed ? 5 : 0) << account;
      EXPECT_EQ((RawField16(*line, DetailFields::Flags) & 0x0040) == 0, analysed) << account;
      ++seen;
    }
    EXPECT_EQ(seen, 2);
  }
  EXPECT_EQ(stored[true], stored[false]);

  std::vector<Cells> bad = good;
  bad.insert(bad.begin() + 1, Transaction("DI", "H1", "CUST", "1100", {"4000", "4900"}, {1, 2}));
  bad.push_back(Transaction("CR", "H2", "", "1000", {"4900"}, {3}));
  const std::vector<std::string> fast = MessagesOf(bad, true);
  EXPECT_EQ(fast, MessagesOf(bad, false));
  EXPECT_TRUE(SaidAt(2, "4900")) << AllMessages();
  EXPECT_TRUE(SaidAt(5, "4900")) << AllMessages();
}

TEST_F(CheckTransactionTest, ALaterLineOfAKeyLeavesTheNameItMakesTheCurrencyItChecks) {
  // The first line of a gathered transaction gives a currency, the later one's empty cell
  // takes it back: the name made for the transaction has the currency the checks read.
  map.keyField = 1;  // OurRef
  map.options |= kMapCreateNames;
  std::vector<std::string> said[2];
  std::string stored[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    const std::string code = fast ? "KEYF" : "KEYG";
    Cells first = Transaction("DI", "K1", code, "1100", {"4000"}, {100});
    Cells second = Transaction("DI", "K1", code, "1100", {"4100"}, {10});
    second["Gross"] = first["Gross"] = "126.50";
    first["Currency"] = "EUR";
    gMessages.clear();
    const bool imported = Import(Source({first, second}));
    said[fast] = gMessages;
    if (imported && written.size() == 1) stored[fast] = StoredFields(written[0]);
    const auto at = stored[fast].find(code);
    if (at != std::string::npos) stored[fast].replace(at, code.size(), "KEY");
  }
  EXPECT_EQ(said[true], said[false]);
  EXPECT_EQ(stored[true], stored[false]);
  EXPECT_FALSE(stored[false].empty()) << said[false].size();
}

}  // namespace

namespace {

// The map's entry of a field (of detail line 1 for a Detail field).
CMapEntry& EntryOf(CMapList& map, std::int16_t table, std::int16_t field) {
  for (CMapEntry& entry : map.entries)
    if (entry.table == table && entry.field == field && (table != kDetailTable || entry.line <= 1)) return entry;
  ADD_FAILURE() << "no entry for field " << field;
  return map.entries.front();
}

// Calculated values read the detail line they fill (Detail.* names, each line evaluating its
// own) and the name made with the transaction ("Name." names); a transaction's field reads
// the last line.
TEST_F(CheckTransactionTest, CalculatedValuesReadTheCurrentDetailLineAndTheName) {
  CMapEntry& description = EntryOf(map, kDetailTable, DetailFields::Description);
  description.kind = kMapCalculatedAfter;
  description.text = "\"on \" + Detail.Account + \" for \" + Name.Position";
  CMapEntry& theirRef = EntryOf(map, kTransactionTable, TransactionFields::TheirRef);
  theirRef.kind = kMapCalculatedAfter;
  theirRef.text = "Detail.Account";
  CMapEntry& position = EntryOf(map, kNameTable, NameFields::Position);
  position.text = "Buyer";
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    ASSERT_TRUE(Import(Source({Invoice()}))) << AllMessages();
    ASSERT_EQ(written.size(), 1u);
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    ASSERT_EQ(line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(written[0])),
              noErr);
    std::string descriptions;
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      ASSERT_TRUE(line->LoadAt(i));
      if (!(RawField16(*line, DetailFields::Flags) & 0x8000)) descriptions += line->GetFieldString(DetailFields::Description) + ";";
    }
    EXPECT_EQ(descriptions, "on 4000- for Buyer;on 4100- for Buyer;");
    EXPECT_EQ(TextOf(*Stored(written[0]), TransactionFields::TheirRef), "4100-");
  }
}

// Writing what the checks found: an item line whose account takes the department from the
// line marks the salesperson's department; an order's lines get its type, no period and
// their net in the home currency; a recurrence text of a type that recurs becomes the
// transaction's schedule, dropped for an order, refused when it does not read.
TEST_F(CheckTransactionTest, SalespersonLinesOrdersAndRecurrenceSchedules) {
  OwnedRecord department = NewRecordOnSelection(kDepartmentTable);
  department->Clear();
  SetText(*department, DepartmentFields::Code, "WEST");
  ASSERT_EQ(department->Write(), noErr);
  Owned<CRecord> income = FindOneByCode(kAccountTable, AccountFields::Code, "4000");
  ASSERT_TRUE(income && income->LoadWithLock());
  SetText(*income, AccountFields::Group, "AREAS");
  ASSERT_EQ(income->Write(), noErr);
  income->Selection()->UnlockCurrentRecord();
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  item->Clear();
  SetText(*item, ProductFields::Code, "WIDGET");
  SetText(*item, ProductFields::SalesAcct, "4000");
  const std::uint32_t itemFlags = 0x04 | 0x40;  // sold; the sales account takes the line's department
  item->SetField(ProductFields::Flags, &itemFlags);
  ASSERT_EQ(item->Write(), noErr);
  Cells sale = Transaction("DI", "S1", "CUST", "1100", {"4000-WEST"}, {100});
  sale["Detail.StockCode"] = "WIDGET";
  sale["Salesperson"] = "WEST";
  Cells elsewhere = sale;
  elsewhere["OurRef"] = "S2";
  elsewhere["Salesperson"] = "EAST";
  Cells order = Transaction("SO", "O1", "CUST", "", {"4000", "4100"}, {30, 20});
  CMapEntry& recurring = EntryOf(map, kTransactionTable, TransactionFields::Recurring);
  recurring.text = "2024-03-15 3 15 * 1 12";
  ASSERT_TRUE(Import(Source({sale, elsewhere, order}))) << AllMessages();
  ASSERT_EQ(written.size(), 3u);
  const auto firstLineFlags = [](std::uint32_t sequence) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
    return line->LoadAt(0) ? RawField16(*line, DetailFields::Flags) : 0xFFFF;
  };
  EXPECT_EQ(firstLineFlags(written[0]) & 0x0001, 1) << "the salesperson's department";
  EXPECT_EQ(firstLineFlags(written[1]) & 0x0001, 0);
  OwnedRecord stored = Stored(written[2]);
  EXPECT_EQ(TextOf(*stored, TransactionFields::Type), "SOI");
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  ASSERT_EQ(line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(written[2])), noErr);
  ASSERT_EQ(line->Selection()->Count(), 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(line->LoadAt(i));
    EXPECT_EQ(RawField16(*line, DetailFields::Period), 0);
    EXPECT_EQ(RawField16(*line, DetailFields::TransactionType), kTransSO);
    EXPECT_NEAR(line->GetNumber(DetailFields::BaseCurrencyNet), i == 0 ? 30 : 20, 0.001);
  }
  // The invoices recur on the 15th of each month, twelve times; the order does not.
  for (std::size_t n = 0; n < written.size(); ++n) {
    OwnedRecord schedule = NewRecordOnSelection(kMessageTable);
    schedule->Selection()->Search(kSearchNew, MessageFields::Ref, kRelationEqual, std::intptr_t(written[n]));
    EXPECT_EQ(RawField16(*Stored(written[n]), TransactionFields::Recurring), n < 2 ? 1 : 0) << n;
    ASSERT_EQ(schedule->Selection()->Count(), n < 2 ? 1 : 0) << n;
    if (n == 2) continue;
    ASSERT_TRUE(schedule->LoadAt(0));
    const RecurrenceRule rule = ReadRecurrenceRule(*schedule);
    EXPECT_EQ(rule.NextDate, MakeDate(15, 3, 2024));
    EXPECT_EQ(rule.Day, 15);
    EXPECT_EQ(rule.X, 12);
  }
  recurring.text = "monthly";
  const std::int32_t before = Count(kTransactionTable);
  EXPECT_FALSE(Import(Source({Invoice("R1")})));
  EXPECT_TRUE(SaidAt(1, "The recurrence \"monthly\" is not a schedule")) << AllMessages();
  EXPECT_EQ(Count(kTransactionTable), before);
}

// The hold of a new invoice worked out: with Auto Credit Hold on, a customer with an unposted
// invoice overdue past the grace days has the next one held; without it, it is not.
TEST_F(CheckTransactionTest, AnOverdueInvoiceHoldsTheNextWithAutoCreditHold) {
  ASSERT_TRUE(Import(Source({Invoice("OLD")}))) << AllMessages();  // due in March 2024, long past
  EntryOf(map, kTransactionTable, TransactionFields::Hold).kind = kMapWorkItOut;
  for (const bool on : {true, false}) {
    gGlobal->SetBoolean(kBooleanAutoCreditHold, on);
    gGlobal->SetShort(kShortCreditHoldGraceDays, 30);
    ASSERT_TRUE(Import(Source({Invoice(on ? "NEW1" : "NEW2")}))) << AllMessages();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(RawField16(*Stored(written[0]), TransactionFields::Hold), on ? 1 : 0) << on;
  }
  gGlobal->SetBoolean(kBooleanAutoCreditHold, false);
}

}  // namespace
