// The checks of an imported transaction: with the fast paths (texts and numbers read in
// place, codes looked up by views, each date's period found once a pass) every refusal says
// the same at the same line, and every written transaction holds the same, as with the
// switch off.
#include <gtest/gtest.h>

#include <tuple>

#include "import/import_fast_paths.h"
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
