// The date and period built-ins through the real parser. Periods come from an in-memory
// period block installed as the document's: financial years named "FYyy" whose period n
// ends with month n of 20yy (13-period years end their 13th with the 12th).
#include "script/builtins/date_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "accounting/periods.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_test_util.h"
#include "script/global_value_source.h"

namespace {

class OpenDocument : public CGlobalValueSource {
 public:
  bool IsDocumentOpen() override { return true; }
};

// The last day of month n of 20yy.
Date1904 MonthEnd(int yy, int n) { return MakeDate(1, n + 1, 2000 + yy) - 86400; }

class DateBuiltinsTest : public builtin_test::BuiltinTest {
 protected:
  void TearDown() override {
    InstallPeriods(nullptr);
    builtin_test::BuiltinTest::TearDown();
  }

  // A document whose current period is `current`, with `open` open periods of which
  // `locked` are locked.
  void OpenWithPeriods(std::int16_t current, int open, int locked, int perYear = 12) {
    SetGlobalValueSource(&mDocument);
    mBlock = PeriodBlock();
    mBlock.PeriodsPerYear = std::int16_t(perYear);
    mBlock.CurrentPeriod = current;
    mBlock.OpenCount = std::uint8_t(open);
    mBlock.ClosedCount = 20;
    mBlock.LockedCount = std::uint8_t(locked);
    mPeriods.AttachPeriodBlock(mBlock);
    for (int i = 0; i < kPeriodWindow; ++i) {
      const std::int16_t p = mPeriods.AddPeriods(current, i - (kPeriodWindow - 1));
      if (p <= 0) continue;
      mBlock.OpenedDates[i] = 1;
      mBlock.EndDates[i] = MonthEnd(p / 100, std::min(p % 100, 12));
    }
    for (int n = 0; n < perYear; ++n) CToPStr(("M" + std::to_string(n + 1)).c_str(), mBlock.PeriodNames[n].data(), 4);
    for (int y = 0; y <= 30; ++y) {
      Str255 name;
      CToPStr(("FY" + std::to_string(y)).c_str(), name);
      mPeriods.SetYearName(y, name);
    }
    InstallPeriods(&mPeriods);
  }

  OpenDocument mDocument;
  PeriodBlock mBlock;
  CPeriods mPeriods{mBlock};
};

TEST_F(DateBuiltinsTest, BuildingAndSplittingDates) {
  EXPECT_EQ(DateOf("Date(31, 13, 2024)"), MakeDate(31, 1, 2025));
  EXPECT_EQ(DateOf("Date(1, 1, 24)"), MakeDate(1, 1, 2024));
  EXPECT_EQ(DateOf("Date(1.5, 2.4, 2024)"), MakeDate(2, 2, 2024));  // rounded
  EXPECT_EQ(Number("DayOfWeek(Date(1, 1, 2024))"), 1);
  EXPECT_EQ(Number("DayOfWeek(Date(7, 1, 2024))"), 7);
  EXPECT_EQ(Number("Day(Date(5, 3, 2024))"), 5);
  EXPECT_EQ(Number("Month(Date(5, 3, 2024))"), 3);
  // Due dates without a document: days after, a day of a following month, truncated terms.
  EXPECT_EQ(DateOf("CalcDueDate(Date(31, 1, 2024), -30)"), MakeDate(29, 2, 2024));
  EXPECT_EQ(DateOf("CalcDueDate(Date(15, 12, 2024), -10.9)"), MakeDate(10, 1, 2025));
  EXPECT_EQ(DateOf("CalcDueDate(Date(15, 3, 2024), 30.7)"), MakeDate(14, 4, 2024));
}

TEST_F(DateBuiltinsTest, DateToTextFormsAndPatterns) {
  Str255 shortDate;
  FormatShortDate(MakeDate(5, 3, 2024), shortDate);
  struct Case {
    const char* expression;
    std::string text;
  };
  const Case cases[] = {
      {"DateToText(Date(0, 0, 0))", ""},
      {"DateToText(Date(5, 3, 2024), \"%Y-%m-%d\")", "2024-03-05"},
      {"DateToText(TimeAdd(Date(5, 3, 2024), 3723), \"%H:%M:%S %j\")", "01:02:03 065"},
      {"DateToText(Date(5, 3, 2024), \"0\")", PStrToString(shortDate)},
      {"DateToText(Date(5, 3, 2024), 0)", PStrToString(shortDate)},
      {"DateToText(Date(5, 3, 2024), -9)", "2024-03-05"},
      {"DateToText(Date(5, 3, 2024), \"\")", ""},
      {"DateToText(Date(5, 3, 2024), \"%Q\")", ""},  // invalid conversion: empty, no crash
      {"DateToText(Date(5, 3, 2024), 99)", PStrToString(shortDate)},
      {"DateToText(\"2024-03-05\", -9)", "2024-03-05"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.expression), c.text) << c.expression;
}

TEST_F(DateBuiltinsTest, CountsAndKinds) {
  struct Case {
    const char* expression;
    int error;
  };
  const Case cases[] = {
      {"Date(1, 2)", 6},      {"Day()", 6},            {"Month(Today(), 1)", 6}, {"DayOfWeek()", 6},
      {"DateToText()", 6},    {"Day(5)", 14},          {"Month(\"x\")", 14},     {"DayOfWeek(1)", 14},
      {"DateToText(5)", 14},  {"Date(1, Val(\"1+\"), 2024)", 1},
      {"CalcDueDate(Today())", 6}, {"CalcDueDate(5, 30)", 14}, {"CalcDueDate(\"1/1/2024\", 30)", 14},
      // Period built-ins need a document.
      {"CurrentPeriod()", 20}, {"PeriodName(2401)", 20}, {"Quarter(Today())", 20},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(c.expression), c.error) << c.expression;
}

TEST_F(DateBuiltinsTest, PeriodsOfTheDocument) {
  OpenWithPeriods(2503, 6, 0);
  struct Case {
    const char* expression;
    double number;
  };
  const Case cases[] = {
      {"CurrentPeriod()", 2503},
      {"FirstUnlockedPeriod()", 2410},  // none locked: the first period of the locking range
      {"DateToPeriod(Date(15, 2, 2025))", 2502},
      {"PeriodOffset(2412, 1)", 2501},
      {"PeriodOffset(2501, -13)", 2312},
      {"NumToPeriod(PeriodToNum(2412))", 2412},
      {"PeriodToNum(2502) - PeriodToNum(2412)", 2},
      {"AgeByPeriod(2403, 2401)", 2},
      {"AgeByPeriod(2312, 2401)", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Number(c.expression), c.number) << c.expression;
  EXPECT_EQ(DateOf("PeriodToDate(2502)"), MonthEnd(25, 2));
  EXPECT_EQ(Text("PeriodName(2502)"), "M2:FY25");
  EXPECT_EQ(Text("PeriodName(9999)"), "");  // no error for a bad period
  OpenWithPeriods(2503, 6, 2);
  EXPECT_EQ(Number("FirstUnlockedPeriod()"), 2412);
}

TEST_F(DateBuiltinsTest, InvalidPeriods) {
  OpenWithPeriods(2503, 6, 0);
  struct Case {
    const char* expression;
    int error;
  };
  const Case cases[] = {
      {"PeriodToDate(2413)", 28}, {"PeriodToNum(2400)", 28},    {"AgeByPeriod(2401, 99)", 28},
      {"Quarter(2414)", 28},      {"PeriodOffset(2401)", 6},    {"AgeByPeriod(2401)", 6},
      {"PeriodToDate()", 6},      {"DateToPeriod(2401)", 14},   {"Quarter()", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(c.expression), c.error) << c.expression;
  EXPECT_EQ(Error("PeriodOffset(2499, 1)"), 28);
  EXPECT_EQ(GetLastMessage(), "invalid period 2499");
}

TEST_F(DateBuiltinsTest, Quarters) {
  OpenWithPeriods(2503, 6, 0);
  EXPECT_EQ(Text("Quarter(Date(15, 8, 2024))"), "2024:Q3");
  EXPECT_EQ(Text("Quarter(Date(15, 8, 2024), 2)"), "2024:H2");
  EXPECT_EQ(Text("Quarter(Date(15, 8, 2024), 12, \"M\")"), "2024:M8");
  EXPECT_EQ(Text("Quarter(2502)"), "FY25:Q1");
  EXPECT_EQ(Text("Quarter(2412, 4)"), "FY24:Q4");
  // A count with no whole quarter length is refused, not divided by.
  EXPECT_EQ(Error("Quarter(2502, 0)"), 23);
  EXPECT_EQ(Error("Quarter(2502, -4)"), 23);
  EXPECT_EQ(Error("Quarter(2502, 13)"), 23);
  OpenWithPeriods(2503, 6, 0, 13);
  EXPECT_EQ(Text("Quarter(Date(15, 12, 2024))"), "2024:Q4");
}

TEST_F(DateBuiltinsTest, AgeSkipsAnEmptyThirteenthPeriod) {
  OpenWithPeriods(2503, 6, 0, 13);
  // Period 13 of each year ends with period 12: an adjustment period of no length.
  EXPECT_EQ(Number("AgeByPeriod(2412, 2501)"), -1);
  EXPECT_EQ(Number("AgeByPeriod(2501, 2412)"), 2);
  EXPECT_EQ(Number("AgeByPeriod(2402, 2401)"), 1);
}

}  // namespace
