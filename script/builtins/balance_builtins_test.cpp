// GetBalance, GetMovement and GetOffBalance on a real document: balances, movements and
// budgets of the ledgers a search finds, with period numbers, dates and capped periods,
// the errors for bad arguments, cash-basis reports, check-only contexts and the warning
// of a repeated search during a report.
#include "script/builtins/balance_builtins.h"

#include <gtest/gtest.h>

#include "accounting/currency.h"
#include "documents/document_localisation.h"
#include "documents/global.h"
#include "foundation/pstring.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/book_document_test_util.h"

namespace {

using builtin_test::Case;

// Ledgers 1000 (no department), 1000-SHOP and 2000 in periods 112, 201 and 202, with
// budgets of 1000 for 201 to 203; one off-ledger record.
class BalanceBuiltinsTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    ASSERT_EQ(periods->FirstPeriodWithData(), 112);
    book_test::AddLedger("1000", "", "BA", {{112, 100}, {201, 150}, {202, 120}}, {{201, 10}, {202, 20}, {203, 30}},
                         {{202, 7}});
    book_test::AddLedger("1000", "SHOP", "BA", {{112, 5}, {201, 5}, {202, 25}});
    book_test::AddLedger("2000", "", "LI", {{201, -40}, {202, -60}});
    book_test::AddOffLedger("FC", "PlanA", {{201, 3.5}, {202, 12.25}}, {{203, 99}});
  }
};

TEST_F(BalanceBuiltinsTest, BalancesOfTheLedgersFound) {
  ExpectCases({
      {"GetBalance(\"AccountCode = \\\"1000\\\"\", 202)", "145"},
      {"GetBalance(\"AccountCode = \\\"1000\\\"\", 201)", "155"},
      {"GetBalance(\"Concat = \\\"1000-\\\"\", 112)", "100"},
      {"GetBalance(\"1\", 202)", "85"},
      {"GetBalance(\"AccountCode = \\\"2000\\\"\", 201.9)", "-40"},           // truncated
      {"GetBalance(\"AccountCode = \\\"1000\\\"\", 215)", "145"},             // capped at the current period
      {"GetBalance(\"AccountCode = \\\"1000\\\"\", Date(15, 1, 2024))", "155"},  // a date's period
      {"GetBalance(\"AccountCode = \\\"1000\\\"\", Date(15, 6, 2030))", "145"},
      {"GetBalance(\"AccountCode = \\\"1000\\\"\", 111)", "0"},  // before the first period with data
      {"GetBalance(\"AccountCode = \\\"9999\\\"\", 202)", "0"},  // nothing found
      // Budgets: "A" and "B" by their first letter only; other texts ask for balances.
      {"GetBalance(\"Concat = \\\"1000-\\\"\", 203, \"A\")", "30"},
      {"GetBalance(\"Concat = \\\"1000-\\\"\", 202, \"Budget B\")", "7"},
      {"GetBalance(\"Concat = \\\"1000-\\\"\", Date(20, 3, 2024), \"A\")", "30"},  // a future date's period
      {"GetBalance(\"Concat = \\\"1000-\\\"\", 202, \"C\")", "120"},
      {"GetBalance(\"Concat = \\\"1000-\\\"\", 202, \"a\")", "120"},
  });
}

// A trial balance of ledgers in cents that add up to 0 is 0: it prints as "0" (not "-0",
// as the binary sum -2.8e-17 would) and compares equal to 0.
TEST_F(BalanceBuiltinsTest, LedgerSumsAreWholeCents) {
  book_test::AddLedger("3000", "", "IN", {{202, 0.3}});
  book_test::AddLedger("3100", "", "IN", {{202, -0.1}});
  book_test::AddLedger("3200", "", "IN", {{202, -0.2}});
  ExpectCases({
      {"GetBalance(\"AccountCode >= \\\"3000\\\"\", 202)", "0"},
      {"GetBalance(\"AccountCode >= \\\"3000\\\"\", 202) = 0", "1"},
      {"GetMovement(\"AccountCode >= \\\"3000\\\"\", 202, 202) = 0", "1"},
  });
}

TEST_F(BalanceBuiltinsTest, MovementsOverPeriods) {
  ExpectCases({
      {"GetMovement(\"AccountCode = \\\"1000\\\"\", 201, 202)", "40"},
      {"GetMovement(\"AccountCode = \\\"1000\\\"\", 202, 202)", "-10"},
      {"GetMovement(\"AccountCode = \\\"1000\\\"\", 112, 202)", "145"},  // across the year end
      {"GetMovement(\"AccountCode = \\\"1000\\\"\", 201, 210)", "40"},   // stops at the current period
      {"GetMovement(\"AccountCode = \\\"1000\\\"\", Date(1, 1, 2024), Date(29, 2, 2024))", "40"},
      {"GetMovement(\"AccountCode = \\\"1000\\\"\", 202, 201)", "0"},    // from after to
      {"GetMovement(\"AccountCode = \\\"1000\\\"\", 111, 202)", "0"},    // before the first with data
      {"GetMovement(\"Concat = \\\"1000-\\\"\", 201, 203, \"A\")", "60"},
      {"GetMovement(\"Concat = \\\"1000-\\\"\", 201, 203, \"B\")", "7"},
  });
}

TEST_F(BalanceBuiltinsTest, OffLedgerValuesAndBudgets) {
  ExpectCases({
      {"GetOffBalance(\"Kind = \\\"FC\\\"\", 202)", "12.25"},
      {"GetOffBalance(\"Kind = \\\"FC\\\"\", 201)", "3.5"},
      {"GetOffBalance(\"Kind = \\\"FC\\\"\", 230)", "12.25"},  // capped
      {"GetOffBalance(\"Kind = \\\"FC\\\"\", 203, 0)", "99"},  // any third argument: budgets
      {"GetOffBalance(\"Kind = \\\"XX\\\"\", 202)", "0"},
  });
}

TEST_F(BalanceBuiltinsTest, BadArgumentsRaiseTheirErrors) {
  ExpectErrors({
      {"GetBalance(\"1\")", 6},
      {"GetMovement(\"1\", 201)", 6},
      {"GetOffBalance(\"1\")", 6},
      {"GetBalance(\"AccountCode =\", 202)", 21},
      {"GetMovement(\"AccountCode =\", 201, 202)", 21},
      {"GetOffBalance(\"Kind =\", 202)", 21},
      // The search is compiled before the periods are looked at: a bad one is an error even
      // where the period alone would answer 0 (before the first with data) or be invalid.
      {"GetBalance(\"1 +\", 111)", 21},
      {"GetMovement(\"1 +\", 111, 207)", 21},
      {"GetBalance(\"1 +\", 200)", 21},
      {"GetBalance(\"1\", 200)", 28},  // period 0 of a year
      {"GetBalance(\"1\", 113)", 28},  // a 13th period of a 12-period year
      {"GetMovement(\"1\", 201, 300)", 28},
      {"GetBalance(\"1\", 309, \"A\")", 28},  // budgets end 18 periods ahead
      {"GetBalance(\"1\", Val(\"1+\"))", 1},  // an argument's own error
  });
}

TEST_F(BalanceBuiltinsTest, CashBasisReportsAndCheckingAreRefusedOrAnsweredWithoutRecords) {
  gReportOnCashBasis = true;
  EXPECT_EQ(Error("GetBalance(\"1\", 202)"), 25);
  EXPECT_EQ(Error("GetMovement(\"1\", 201, 202)"), 25);
  EXPECT_EQ(Shown("GetOffBalance(\"1\", 202)"), "12.25");  // off-ledger values are not ledgers
  gReportOnCashBasis = false;
  mParser.mCheckOnly = true;
  EXPECT_EQ(Shown("GetBalance(\"AccountCode =\", 202)"), "0");  // no search runs
  EXPECT_EQ(Shown("GetMovement(\"AccountCode =\", 201, 202)"), "0");
  mParser.mCheckOnly = false;
}

std::uint32_t sTick = 1000;

TEST_F(BalanceBuiltinsTest, ARepeatedSearchDuringAReportIsWarnedOf) {
  SetRepeatedSearchClock([] { return sTick; });
  const std::string balance = "GetBalance(\"AccountCode = \\\"1000\\\"\", 202)";
  EXPECT_EQ(Shown(balance), "145");
  EXPECT_EQ(Shown(balance), "145");
  EXPECT_EQ(mParser.mExtraMessage[0], 0) << "outside a report nothing is said";

  mParser.SetErrorList(true, 10);
  mParser.mReportExtraMessage = true;
  EXPECT_EQ(Shown("GetBalance(\"AccountCode = \\\"2000\\\"\", 202)"), "-60");
  EXPECT_EQ(mParser.mExtraMessage[0], 0) << "a new search";
  EXPECT_EQ(Shown("GetBalance(\"accountcode = \\\"2000\\\"\", 202)"), "-60");  // letter case ignored
  EXPECT_EQ(PStrToString(mParser.mExtraMessage), kSameSearchWarningBalance);
  mParser.mExtraMessage[0] = 0;
  EXPECT_EQ(Shown("GetMovement(\"accountcode = \\\"2000\\\"\", 202, 202)"), "-20");
  EXPECT_EQ(PStrToString(mParser.mExtraMessage), kSameSearchWarningMovement);
  mParser.mExtraMessage[0] = 0;
  sTick += 2;  // two ticks later the same search is no longer a repeat
  EXPECT_EQ(Shown("GetMovement(\"accountcode = \\\"2000\\\"\", 202, 202)"), "-20");
  EXPECT_EQ(mParser.mExtraMessage[0], 0);
  mParser.mReportExtraMessage = false;
  mParser.SetErrorList(false, 0);
}

TEST_F(BalanceBuiltinsTest, CurrencyConversionsAtThePeriodsRates) {
  book_test::AddOffLedger("CUR", "EUR", {{112, 8}, {201, 4}, {202, 2}}, {});
  book_test::AddOffLedger("CUR", "USD", {{201, 0.5}, {202, 0.8}}, {});
  book_test::AddOffLedger("CUR", "TWO", {{202, 3}}, {});
  book_test::AddOffLedger("CUR", "TWO", {{202, 3}}, {});  // a code held twice has no rate
  // The document's home currency, as the open applies it.
  gGlobal->SetText("baseCurrency", "NZD");
  ApplyDocumentLocalisation();
  ASSERT_EQ(Currencies().homeCode, "NZD");
  ExpectCases({
      {"CurrencyConvert(10, \"\", \"EUR\")", "20"},  // the current period's rates
      {"CurrencyConvert(10, \"EUR\", \"\", 202)", "5"},
      {"CurrencyConvert(10, \"EUR\", \"USD\", 201)", "1.25"},
      {"CurrencyConvert(10, \"EUR\", \"NZD\", Date(10, 1, 2024))", "2.5"},
      {"CurrencyConvert(10, \"NZD\", \"NZD\")", "10"},
      {"CurrencyConvert(10, \"EUR\", \"EUR\", 201)", "10"},
      {"CurrencyConvert(10, \"EUR\", \"\", 230)", "5"},  // capped at the current period
      {"CurrencyConvert(10, \"EUR\", \"\", 1)", "1.25"},  // raised to the first with data
  });
  ExpectErrors({
      {"CurrencyConvert(10, \"EUR\")", 6},
      {"CurrencyConvert(10, \"XYZ\", \"\")", 27},
      {"CurrencyConvert(10, \"\", \"XYZ\")", 27},
      {"CurrencyConvert(10, \"TWO\", \"\")", 27},
      {"CurrencyConvert(10, \"EUR\", \"\", 200)", 28},
  });
}

class BalanceWithoutDocumentTest : public builtin_test::BuiltinTest {};

TEST_F(BalanceWithoutDocumentTest, NeedsADocument) {
  for (const char* expression : {"GetBalance(\"1\", 202)", "GetMovement(\"1\", 201, 202)", "GetOffBalance(\"1\", 2)"})
    EXPECT_EQ(Error(expression), 20) << expression;
}

}  // namespace
