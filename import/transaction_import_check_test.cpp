// The checks of an imported transaction: with the fast paths (texts and numbers read in
// place, codes looked up by views, each date's period found once a pass) every refusal says
// the same at the same line, and every written transaction holds the same, as with the
// switch off.
#include <gtest/gtest.h>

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
  struct Case {
    const char* what;
    Cells row;
    std::string message;
  };
  Cells unbalanced = Invoice("BAD");
  unbalanced["Gross"] = "999.00";
  Cells badLine = Invoice("BAD");
  badLine["Detail.Gross"] = std::string("115.00") + kGS + "60.00";
  Cells badTax = Invoice("BAD");
  badTax["Detail.TaxCode"] = std::string("S") + kGS + "Q";
  Cells badJob = Invoice("BAD");
  badJob["Detail.JobCode"] = "NOJOB";
  Cells currency = Invoice("BAD");
  currency["Currency"] = "EUR";
  const std::vector<Case> cases = {
      {"missing account", Transaction("DI", "BAD", "CUST", "1100", {"4000", "4999"}, {1, 2}),
       "4999\xE2\x80\x9D does not exist. (detail record #2)"},
      {"missing department", Transaction("DI", "BAD", "CUST", "1100", {"4000-ZZ"}, {1}), "4000-ZZ\xE2\x80\x9D does not exist."},
      // Too long for a code before the hyphen.
      {"long account", Transaction("CP", "BAD", "", "1000", {"ABCDEFGHIJKLM"}, {1}), "does not exist."},
      {"missing name", Transaction("DI", "BAD", "CAF\xC3\x89", "1100", {"4000"}, {1}), "The Name \xE2\x80\x9C" "CAF\xC3\x89"},
      {"name type", Transaction("DI", "BAD", "SUPP", "1100", {"4000"}, {1}), "The Name \xE2\x80\x9CSUPP"},
      {"missing contra", Transaction("CP", "BAD", "", "1999", {"5000"}, {1}), "1999\xE2\x80\x9D does not exist"},
      {"contra of receipt", Transaction("CR", "BAD", "", "1100", {"4000"}, {1}), "is not a bank account"},
      {"contra of invoice", Transaction("DI", "BAD", "CUST", "1000", {"4000"}, {1}), "is not an accounts receivable"},
      {"system account", Transaction("DI", "BAD", "CUST", "1100", {"1000"}, {1}), "System account not allowed"},
      {"tax code", badTax, "The Tax Code \xE2\x80\x9CQ\xE2\x80\x9D does not exist."},
      {"job", badJob, "The job code \xE2\x80\x9CNOJOB"},
      {"currency", currency, ""},
      {"locked period", Dated(Invoice("BAD"), MakeDate(15, 1, 2024)), "Specified period not open."},
      {"after the period", Dated(Invoice("BAD"), MakeDate(15, 6, 2024)), "Transaction is dated after current period."},
      {"line balance", badLine, "Detail line does not balance. (detail record #2)"},
      {"gross", unbalanced, "Details don"},
  };
  CPeriods& periods = *CPeriods::Installed();
  periods.Block().LockedCount = std::uint8_t(periods.PeriodsBetween(periods.FirstOpenPeriod(), 202));
  ASSERT_TRUE(periods.IsLockedPeriod(201));
  // Good rows between the bad, and the first bad row's codes again after it: a code looked
  // up once and kept answers as the search does.
  std::vector<Cells> rows = {Invoice("GOOD")};
  for (const Case& c : cases) {
    rows.push_back(c.row);
    rows.push_back(Invoice("GOOD"));
  }
  rows.push_back(cases[0].row);
  const std::vector<std::string> fast = MessagesOf(rows, true);
  EXPECT_EQ(fast, MessagesOf(rows, false));
  for (std::size_t n = 0; n < cases.size(); ++n) {
    SCOPED_TRACE(cases[n].what);
    const std::string line = "Line " + std::to_string(2 * n + 2) + ": ";
    EXPECT_TRUE(std::any_of(fast.begin(), fast.end(), [&](const std::string& said) {
      return said.rfind(line, 0) == 0 && said.find(cases[n].message) != std::string::npos;
    })) << AllMessages();
  }
  EXPECT_TRUE(Said("Line " + std::to_string(rows.size()) + ": "));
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

}  // namespace
