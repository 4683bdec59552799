// CPeriods over an in-memory period block of 12-period financial years named after the
// calendar years (period n of year 25 is month n of 2025): period arithmetic, the window,
// dates to periods with locked and exempt periods, names and year names, the stored block,
// and installing the object for ledgers and the default date.
#include "accounting/periods.h"
#include "accounting/periods_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "foundation/default_date.h"
#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/ledger_periods.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "storage/block_header.h"

namespace {

using periods_test::kDay;
using periods_test::MonthEnd;

// Periods are numbered year * 100 + period, so 2503 is period 3 of year 25. The inherited block
// and periods object are rebuilt by Build whenever a test needs another window.
class PeriodsTest : public periods_test::PeriodWindowTest {
 protected:
  // Open periods are 2501 to 2503 and the ten closed ones before them 2403 to 2412. None is
  // locked.
  void SetUp() override { Build(2503, 3, 10, 0); }
  // The installed pointer may be this fixture's own member, so it must be withdrawn before the
  // fixture is destroyed. Alerts and queued answers live in the shared port and would otherwise
  // carry over into the next test.
  void TearDown() override {
    InstallPeriods(nullptr);
    TheHeadlessUIPort().Reset();
  }

  static std::string S(StringPtr text) { return PStrToString(text); }
  // The position in the list is the year number, so the third name belongs to year 2 and shows
  // with periods 201 to 212.
  void Names(std::vector<std::string> names) {
    for (std::size_t y = 0; y < names.size(); ++y) {
      Str255 text;
      CToPStr(names[y].c_str(), text);
      periods.SetYearName(int(y), text);
    }
  }

  // Year y named "Yy" for years 0..25.
  void NumberedNames() {
    std::vector<std::string> names;
    // Runs to 25 inclusive because the name is looked up by year number: 2503 needs entry 25.
    for (int y = 0; y <= 25; ++y) names.push_back("Y" + std::to_string(y));
    Names(names);
  }

};

// With 12 periods a year, a period counts as year * 12 + period - 1. For 101 less 13 that is 12 -
// 13 = -1, which division truncating toward zero turns into year 0, remainder -1, hence 0. For 101
// less 25 it is -13: year -1, remainder -1, hence -100.
TEST_F(PeriodsTest, ArithmeticCarriesAcrossYearsAndTruncates) {
  Build(212, 1, 0, 0);
  struct Case {
    std::int16_t period;
    int count, extra;
    std::int16_t result;
  };
  // The extra argument lengthens the year: with 1 extra, 2412 steps to 2413 and from there to
  // 2501. Period 0 stays 0 whatever is added.
  for (const Case& c : {Case{112, 1, 0, 201}, Case{201, -1, 0, 112}, Case{101, -13, 0, 0}, Case{0, 5, 0, 0},
                        Case{2503, -3, 0, 2412}, Case{2412, 1, 1, 2413}, Case{2413, 1, 1, 2501},
                        Case{101, -25, 0, -100}}) {
    SCOPED_TRACE(std::to_string(c.period) + " " + std::to_string(c.count));
    EXPECT_EQ(periods.AddPeriods(c.period, c.count, c.extra), c.result);
  }
  // The distance excludes the starting period: 2412, 2501, 2502 and 2503 make 4. It is signed, and
  // an extra period puts 2413 between 2412 and 2501, making 2.
  EXPECT_EQ(periods.PeriodsBetween(2411, 2503), 4);
  EXPECT_EQ(periods.PeriodsBetween(2503, 2411), -4);
  EXPECT_EQ(periods.PeriodsBetween(2412, 2501, 1), 2);

  Build(2503, 3, 10, 0);
  // The window ends at the current period, whose index is 91, the last of 92. The index is not
  // clamped: 2504 gives 92, one past the end, so callers must check the range before using it on
  // the arrays.
  EXPECT_EQ(periods.WindowIndex(2503), 91);
  EXPECT_EQ(periods.WindowIndex(periods.AddPeriods(2503, -91)), 0);
  EXPECT_EQ(periods.WindowIndex(2504), 92);
  // The budget range has 48 places, from 29 periods before the current one (index 0) to 18 after
  // it (index 47).
  EXPECT_EQ(periods.BudgetIndex(periods.AddPeriods(2503, -29)), 0);
  EXPECT_EQ(periods.BudgetIndex(periods.AddPeriods(2503, 18)), 47);
  EXPECT_EQ(periods.FirstOpenPeriod(), 2501);
  EXPECT_EQ(periods.FirstClosedPeriod(), 2403);
  // Relative year 1 starts from the current period itself, while the earlier years answer with the
  // last period of their year.
  EXPECT_EQ(periods.StartOfRelativeYear(1), 2503);
  EXPECT_EQ(periods.StartOfRelativeYear(2), 2412);
  EXPECT_EQ(periods.StartOfRelativeYear(3), 2312);
  EXPECT_EQ(periods.BudgetStartPeriod(), periods.AddPeriods(2503, -29));
  // Period 205 counts as 2 * 12 + 4 = 28, and 29 back is -1, which truncates to period 0. From 101
  // the sum is 12 - 29 = -17, period -104, and that negative result is answered as 1.
  Build(205, 1, 0, 0);
  EXPECT_EQ(periods.StartOfRelativeYear(2), 112);
  EXPECT_EQ(periods.BudgetStartPeriod(), 0);  // period 0 stays
  Build(101, 1, 0, 0);
  EXPECT_EQ(periods.BudgetStartPeriod(), 1);  // before year 0
}

TEST_F(PeriodsTest, ValidPeriodsLieInTheYearAndUpTo18Ahead) {
  struct Case {
    std::int16_t period;
    int perYear;
    bool valid;
  };
  // The bounds are a three or four digit number and a period between 1 and the periods per year.
  // So 113 passes with 13 periods a year but not with 12, and 100 fails because its period is 0.
  for (const Case& c : {Case{99, 12, false}, Case{10000, 12, false}, Case{113, 12, false}, Case{113, 13, true},
                        Case{100, 12, false}, Case{101, 12, true}}) {
    SCOPED_TRACE(c.period);
    // Rebuilt for each case because the periods per year belong to the block. The late current
    // period keeps the limit on periods ahead from deciding these cases.
    Build(9901, 1, 0, 0, c.perYear);
    EXPECT_EQ(periods.IsValidPeriod(c.period), c.valid);
  }
  Build(2503, 1, 0, 0);
  EXPECT_TRUE(periods.IsValidPeriod(periods.AddPeriods(2503, 18)));   // 2609
  EXPECT_FALSE(periods.IsValidPeriod(periods.AddPeriods(2503, 19)));  // 2610
}

TEST_F(PeriodsTest, WindowLookupsAnswerZeroOutsideAndWritesOutsideFail) {
  // 2503 counts as 302, less 91 is 211, which is 1708: the period at window index 0.
  const std::int16_t oldest = periods.AddPeriods(2503, -91);
  EXPECT_EQ(periods.EndDate(2503), MonthEnd(25, 3));
  EXPECT_EQ(periods.EndDate(oldest), block.EndDates[0]);
  // A read outside the window on either side answers 0, the same as for a period without a date,
  // so a caller cannot tell the two apart.
  EXPECT_EQ(periods.EndDate(periods.AddPeriods(oldest, -1)), 0u);
  EXPECT_EQ(periods.EndDate(2504), 0u);
  EXPECT_EQ(periods.OpenedDate(2504), 0u);
  EXPECT_TRUE(periods.IsPeriodInUse(2503));
  EXPECT_FALSE(periods.IsPeriodInUse(oldest));  // window index 0 never counts
  EXPECT_FALSE(periods.IsPeriodInUse(2504));

  periods.WEndDate(2412, 123);
  EXPECT_EQ(periods.EndDate(2412), 123u);
  // A write has no such harmless answer: outside the window it stops with FatalExit, just after
  // the current period as well as just before the oldest.
  EXPECT_THROW(periods.WEndDate(2504, 1), FatalExit);
  EXPECT_THROW(periods.WEndDate(periods.AddPeriods(oldest, -1), 1), FatalExit);
}

TEST_F(PeriodsTest, DatesGoToTheirPeriodsWithLockedAndExemptPeriods) {
  // Locks are counted from the oldest open period onward, so a count of 2 reaches 2502 and leaves
  // 2503 free.
  Build(2503, 3, 10, 2);  // open 2501..2503, 2501 and 2502 locked
  EXPECT_EQ(periods.LastLockedPeriod(), 2502);
  EXPECT_TRUE(periods.IsLockedPeriod(2501));
  EXPECT_FALSE(periods.IsLockedPeriod(2503));
  EXPECT_FALSE(periods.IsLockedPeriod(2412));  // closed, not locked
  struct Case {
    Date1904 date;
    bool openOnly, exempt;
    std::int16_t period;
  };
  const Date1904 inJanuary = MakeDate(15, 1, 2025);
  const Date1904 inMarch = MakeDate(15, 3, 2025);
  const Date1904 inClosed = MakeDate(15, 6, 2024);
  const Date1904 later = MakeDate(10, 5, 2025);
  // Open-only moves a date in a closed or locked period, or after the window, to 2503, the first
  // open period that is not locked. The exemption lets the January date keep 2501. An end date
  // still belongs to its own period, and a date before the window falls to its oldest period,
  // 1708.
  for (const Case& c : {Case{inMarch, true, false, 2503}, Case{inJanuary, false, false, 2501},
                        Case{inJanuary, true, false, 2503}, Case{inJanuary, true, true, 2501},
                        Case{inClosed, false, false, 2406}, Case{inClosed, true, false, 2503},
                        Case{MonthEnd(25, 2), false, false, 2502}, Case{later, true, false, 2503},
                        Case{MakeDate(1, 1, 1990), false, false, 1708}}) {
    SCOPED_TRACE(std::to_string(c.date) + (c.openOnly ? " open" : "") + (c.exempt ? " exempt" : ""));
    // The exemption is state of the periods object, so it is set for each case, false included, or
    // a true would carry over to the next one.
    periods.SetLockExempt(c.exempt);
    EXPECT_EQ(periods.DateToPeriod(c.date, c.openOnly), c.period);
  }
  periods.SetLockExempt(true);
  EXPECT_FALSE(periods.IsLockedPeriod(2501));
}

TEST_F(PeriodsTest, ExtendedDatesStepOnByMonthsUpTo18Periods) {
  struct Case {
    Date1904 date;
    std::int16_t period;
  };
  // Dates after the end of 2503 have no stored end date to compare with, so the period moves on
  // month by month. 1 April is the first day past it and gives 2504. The steps stop at 2609, 18
  // periods ahead, however late the date.
  for (const Case& c : {Case{MakeDate(15, 3, 2025), 2503}, Case{MakeDate(1, 4, 2025), 2504},
                        Case{MakeDate(31, 12, 2025), 2512}, Case{MakeDate(1, 1, 2026), 2601},
                        Case{MakeDate(30, 9, 2026), 2609}, Case{MakeDate(1, 1, 2040), 2609}}) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(periods.DateToPeriodExtended(c.date), c.period);
  }
  // With 13 periods a year the 13th ends with period 12.
  Build(2512, 1, 0, 0, 13);
  // One plain step from 2512 would be 2513. That period ends in the same month as 2512, so a
  // January date must pass over it and reach 2601.
  EXPECT_EQ(periods.DateToPeriodExtended(MakeDate(5, 1, 2026)), 2601);
  EXPECT_EQ(periods.DateToPeriodExtended(MakeDate(5, 2, 2026)), 2602);
}

TEST_F(PeriodsTest, YearEndsAndDateChecks) {
  // 2512 lies after the current period and has no end date in the window, so the year's end has to
  // come from its first period.
  EXPECT_EQ(periods.YearEndDate(2503), MakeDate(31, 12, 2025));  // period 1 ends in January
  // 1708 is in the window but 1701, the first period of its year, is not, so the answer is 0.
  EXPECT_EQ(periods.YearEndDate(periods.AddPeriods(2503, -91)), 0u);
  // Open periods are 2501 to 2503. The first of them does not count as later, so a January date
  // fails, and so does an April date past the last.
  EXPECT_TRUE(periods.IsDateInLaterOpenPeriods(MakeDate(2, 2, 2025)));
  EXPECT_FALSE(periods.IsDateInLaterOpenPeriods(MakeDate(2, 1, 2025)));
  EXPECT_FALSE(periods.IsDateInLaterOpenPeriods(MakeDate(2, 4, 2025)));

  // With true the check answers without asking. The February date is refused although 2502 is
  // open, because the date is compared with the period given.
  EXPECT_TRUE(periods.CheckDateInOpenPeriods(MakeDate(15, 3, 2025), 2503, true));
  EXPECT_FALSE(periods.CheckDateInOpenPeriods(MakeDate(15, 2, 2025), 2503, true));
  EXPECT_FALSE(periods.CheckDateInOpenPeriods(MakeDate(15, 4, 2025), 2503, true));
  // Asked: Yes keeps a date before the period, No refuses one after it.
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_TRUE(periods.CheckDateInOpenPeriods(MakeDate(15, 2, 2025), 2503, false));
  TheHeadlessUIPort().QueueAnswer(2);
  EXPECT_FALSE(periods.CheckDateInOpenPeriods(MakeDate(15, 4, 2025), 2503, false));
  // Exactly two alerts: the three checks made with true must not have shown one.
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 2u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Date is out of range");
  EXPECT_NE(TheHeadlessUIPort().Alerts()[1].detail.find("after the latest open period"), std::string::npos);
}

TEST_F(PeriodsTest, PeriodAndYearNames) {
  Str255 text;
  EXPECT_EQ(S(periods.GetYearName(0, text)), "");  // empty list
  Names({"2023", "2024", "2024/25"});
  EXPECT_EQ(S(periods.GetPeriodName(2503, text)), "M3");
  EXPECT_EQ(S(periods.GetPeriodName(0, text)), "-");
  EXPECT_EQ(S(periods.GetPeriodAndYearName(203, text)), "M3:2024/25");
  EXPECT_EQ(S(periods.GetPeriodAndYearName(-5, text)), "-");
  // The missing name is made from the last one, "2024/25", by incrementing both numbers. Two past
  // the end nothing is made up and the name is empty.
  EXPECT_EQ(S(periods.GetYearName(3, text)), "2025/26");  // one past the last
  EXPECT_EQ(S(periods.GetYearName(4, text)), "");
  EXPECT_TRUE(periods.YearNamesChanged());

  // Names hold 9 bytes. Two letters and four two-byte characters make 10, and a cut at 9 would
  // leave half a character, so 8 bytes stay.
  CToPStr("Ab\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", text);  // 10 bytes: the cut must not split an é
  periods.SetYearName(6, text);
  // Setting entry 6 in a list of three fills entries 3 to 5 with empty names, so the count becomes
  // 7.
  EXPECT_EQ(periods.YearNameCount(), 7);
  EXPECT_EQ(S(periods.GetYearName(5, text)), "");
  EXPECT_EQ(S(periods.GetYearName(6, text)), "Ab\xC3\xA9\xC3\xA9\xC3\xA9");
  // Year numbers have two digits, so entry 100 is refused and the list does not grow to reach it.
  EXPECT_THROW(periods.SetYearName(100, text), FatalExit);
}

// A period typed by its name is the latest period of that name not after the current one
// (2503: M1 to M3 of this year, M4 and later of last year).
TEST_F(PeriodsTest, PeriodNamesGiveTheLatestPeriodNotAfterTheCurrentOne) {
  // Upper and lower case match alike. The block does hold a name "M13", but with 12 periods a year
  // it names no period and gives 0, as do a bare "M" and an empty name.
  const struct {
    const char* name;
    std::int16_t period;
  } cases[] = {{"M3", 2503}, {"m1", 2501}, {"M4", 2404}, {"M12", 2412}, {"M13", 0}, {"", 0}, {"M", 0}, {"M31", 0}};
  for (const auto& c : cases) EXPECT_EQ(periods.PeriodNumberFromName(c.name), c.period) << c.name;
}

TEST_F(PeriodsTest, CloneIsRefusedRatherThanSharingTheYearNames) {
  // A byte copy would share the year names' storage, freed again when the copy goes.
  Owned<CPeriods> held(new CPeriods(block));
  Str255 name;
  CToPStr("2025/26", name);
  held->SetYearName(3, name);
  // The refusal must also leave the original usable, so its name is read again afterwards.
  EXPECT_THROW(held->Clone(), FatalExit);
  Str255 text;
  EXPECT_EQ(S(held->GetYearName(3, text)), "2025/26");
}

TEST_F(PeriodsTest, YearNamesIncrementEveryNumberBeforeASlash) {
  struct Case {
    const char* name;
    const char* next;
  };
  // Each number keeps its width and wraps on its own: "1999/00" becomes "2000/01" and "99" becomes
  // "00". Text before a number stays, and a name without digits or ending in a slash comes back
  // unchanged.
  for (const Case& c : {Case{"2024", "2025"}, Case{"2024/25", "2025/26"}, Case{"1999/00", "2000/01"},
                        Case{"99", "00"}, Case{"FY2024", "FY2025"}, Case{"Year", "Year"}, Case{"2024/", "2024/"},
                        Case{"", ""}, Case{"09/10/11", "10/11/12"}}) {
    SCOPED_TRACE(c.name);
    Str255 text;
    CToPStr(c.name, text);
    CPeriods::IncrementYearName(text);
    EXPECT_EQ(S(text), c.next);
  }
}

TEST_F(PeriodsTest, FirstPeriodWithDataAndTheNameLists) {
  // 2 open, 3 closed; purged periods 2406..2410 before them, nothing older opened.
  Build(2503, 2, 3, 0);
  // Index i stands for the period 91 - i before the current one. A zero opened date marks a period
  // never opened, and a nonzero purged date one that was purged.
  for (int i = 0; i < kPeriodWindow; ++i) {
    const std::int16_t p = periods.AddPeriods(2503, i - 91);
    if (p < 2406) block.OpenedDates[i] = 0;
    if (p <= 2410) block.PurgedDates[i] = 1;
  }
  // A purged period still counts as having data as long as it was opened, so the answer is 2406
  // and not 2411.
  EXPECT_EQ(periods.FirstPeriodWithData(), 2406);
  NumberedNames();
  // The period list runs from the first period with data to the current one, oldest first, while
  // the year list runs newest first.
  EXPECT_EQ(periods.PeriodNameList(), "M6:Y24;M7:Y24;M8:Y24;M9:Y24;M10:Y24;M11:Y24;M12:Y24;M1:Y25;M2:Y25;M3:Y25");
  EXPECT_EQ(periods.YearNameList(), "Y25;Y24");

  // Everything up to the newest purged period purged, nothing before 105 opened or ended:
  // a missing end date before the first opened period moves it on one, except when the
  // newest purged period is 111 or 112.
  struct Case {
    std::int16_t current, newestPurged, first;
  };
  for (const Case& c : {Case{611, 111, 105}, Case{612, 112, 105}, Case{613, 201, 106}}) {
    SCOPED_TRACE(c.current);
    Build(c.current, 60, 0, 0);
    // Guards the case table: 611 counts as 6 * 12 + 10 = 82, less 60 is 22, which is 111. Likewise
    // 613 counts as 84, less 60 is 24, which is 201.
    ASSERT_EQ(periods.AddPeriods(c.current, -60), c.newestPurged);
    for (int i = 0; i < kPeriodWindow; ++i) {
      const std::int16_t p = periods.AddPeriods(c.current, i - 91);
      if (p <= c.newestPurged) block.PurgedDates[i] = 1;
      if (p < 105) block.OpenedDates[i] = block.EndDates[i] = 0;
    }
    EXPECT_EQ(periods.FirstPeriodWithData(), c.first);
  }
}

// The texts of the items, disabled ones in brackets.
std::string Texts(const PeriodPopupItems& items) {
  std::string text;
  for (const PeriodPopupItem& item : items) text += (text.empty() ? "" : "|") + (item.enabled ? item.text : "<" + item.text + ">");
  return text;
}

TEST_F(PeriodsTest, PopupsListTheirPeriodsAndNumberTheirItems) {
  Build(2503, 3, 2, 2);  // closed 2411, 2412; open 2501..2503 with 2501, 2502 locked
  NumberedNames();
  PeriodPopupItems items;
  periods.FillOpenPeriodPopup(items, true, false);
  // Locked periods are left out here, whereas the variant with locks lists them as disabled items.
  EXPECT_EQ(Texts(items), "M3:Y25");
  items.clear();
  periods.FillOpenPeriodPopupWithLocks(items, true, false);
  EXPECT_EQ(Texts(items), "<M1 [locked]>|<M2 [locked]>|M3:Y25");
  // Two numberings are in use. The open index counts the unlocked periods, so 2503 is 1, while the
  // open item counts locked ones too, so 2503 is 3. Each must be paired with the popup that was
  // filled its way.
  EXPECT_EQ(periods.OpenIndexToPeriod(1), 2503);
  EXPECT_EQ(periods.PeriodToOpenIndex(2503), 1);
  EXPECT_EQ(periods.PeriodForOpenItem(3), 2503);
  EXPECT_EQ(periods.OpenItemForPeriod(2501), 1);

  periods.SetLockExempt(true);  // type 1 becomes type 2, locks count as open
  items.clear();
  periods.FillOpenPeriodPopup(items, true, false);
  EXPECT_EQ(Texts(items), "M1:Y25 [locked]|M2:Y25 [locked]|M3:Y25");
  // The index follows the exemption: with locks counted as open, 1 now means 2501 and 2503 has
  // moved to 3. An index kept from before the change would name another period.
  EXPECT_EQ(periods.OpenIndexToPeriod(1), 2501);
  EXPECT_EQ(periods.PeriodToOpenIndex(2503), 3);
  periods.SetLockExempt(false);

  items.clear();
  periods.FillUnpurgedPeriodPopup(items, false, false);
  // Closed and open periods are listed together, and locked ones appear as ordinary items. The
  // popup starts at 2411, so item 2 is 2412.
  EXPECT_EQ(Texts(items), "M11|M12|M1|M2|M3");
  EXPECT_EQ(periods.PeriodForUnpurgedItem(2), 2412);
  EXPECT_EQ(periods.UnpurgedItemForPeriod(2503), 5);

  items.clear();
  periods.FillPeriodNamePopup(items);
  // Twelve items, one for each period of the year, although the block holds fifteen names.
  EXPECT_EQ(items.size(), 12u);
  EXPECT_EQ(items[11].text, "M12");

  // Nothing purged and the window full: its oldest period (index 0) has data but is
  // never listed.
  Build(2503, 60, 35, 0);
  NumberedNames();
  const std::int16_t oldest = periods.AddPeriods(2503, -91);
  ASSERT_EQ(periods.FirstPeriodWithData(), oldest);
  items.clear();
  periods.FillHistoryPeriodPopup(items, 5, false);
  // Five periods are asked for, but the first of them is 1708, which is not listed, so four items
  // remain and item 1 is 1709.
  EXPECT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].text, "M9:Y17");  // 1709 follows 1708
  EXPECT_EQ(periods.PeriodForHistoryItem(1, false), 1709);
  EXPECT_EQ(periods.HistoryItemForPeriod(1709, false), 1);
  items.clear();
  periods.FillHistoryPeriodPopup(items, 8, true);
  // The separator between years takes an item number of its own, so 1801 is item 6, not 5. The 8
  // asked for also cover the unlisted 1708 and the separator, which leaves six periods.
  EXPECT_EQ(Texts(items), "M9:Y17|M10:Y17|M11:Y17|M12:Y17|<(->|M1:Y18|M2:Y18");
  EXPECT_EQ(periods.PeriodForHistoryItem(6, true), 1801);
  EXPECT_EQ(periods.HistoryItemForPeriod(1801, true), 6);

  items.clear();
  periods.FillPeriodsWithDataPopup(items, '0');
  // The 92 window periods are followed by the 18 ahead of the current one, ending at 2609. Unlike
  // the history popup this one includes index 0, as a disabled item.
  EXPECT_EQ(items.size(), 92u + 18u);
  EXPECT_FALSE(items[0].enabled);
  EXPECT_EQ(items.back().text, "M9:Y26");
  // Items become enabled at the start of the budget range, 29 periods back. Item numbers start at
  // 1, hence the subtraction before indexing.
  EXPECT_TRUE(items[periods.DataItemForPeriod(periods.AddPeriods(2503, -29)) - 1].enabled);
  EXPECT_FALSE(items[periods.DataItemForPeriod(periods.AddPeriods(2503, -30)) - 1].enabled);
  EXPECT_EQ(periods.PeriodForDataItem(92), 2503);
}

TEST_F(PeriodsTest, DefaultsAndTheStoredBlock) {
  periods.SetDefaults();
  const int year = DateYear(DateToday());
  Str255 text;
  EXPECT_EQ(block.CurrentPeriod, 101);
  EXPECT_EQ(block.PeriodsPerYear, 12);
  // Default names are given to all fifteen places, not just the twelve in use, so raising the
  // periods per year finds names ready.
  EXPECT_EQ(S(periods.GetPeriodName(115, text)), "P15");
  EXPECT_EQ(periods.EndDate(101), MakeDate(31, 1, year));
  EXPECT_EQ(periods.OpenedDate(101), DateToday());
  // The current year, 1, is named after this calendar year, so entry 0 holds last year and two
  // further years follow it.
  EXPECT_EQ(S(periods.GetYearName(1, text)), std::to_string(year));
  EXPECT_EQ(periods.YearNameCount(), 4);

  // Distinct values, so that two swapped counts or a reversed byte order would show in the encoded
  // bytes.
  block.LockedCount = 7;
  block.KeepUnlockedCount = 1;
  block.PurgedDates[3] = 0x01020304;
  unsigned char bytes[kPeriodBlockSize];
  EncodePeriodBlock(block, bytes);
  EXPECT_EQ(bytes[2] | bytes[3] << 8, 101);
  EXPECT_EQ(bytes[5], 1);
  EXPECT_EQ(bytes[6], 2);  // "P1"
  EXPECT_EQ(bytes[7], 'P');
  // Entry 3 of the purged dates lies 3 * 4 bytes after their start at 818. Its lowest byte comes
  // first, whatever the byte order of the machine.
  EXPECT_EQ(bytes[818 + 12], 0x04);
  EXPECT_EQ(bytes[1554], 1);
  EXPECT_EQ(bytes[1555], 7);
  PeriodBlock decoded;
  ASSERT_TRUE(DecodePeriodBlock(bytes, sizeof bytes, decoded));
  unsigned char again[kPeriodBlockSize];
  EncodePeriodBlock(decoded, again);
  // Comparing the encoded forms covers every stored byte, so a field the decoder dropped or
  // misplaced shows up unless it held its default.
  EXPECT_EQ(std::string(bytes, bytes + sizeof bytes), std::string(again, again + sizeof again));
  EXPECT_FALSE(DecodePeriodBlock(bytes, kPeriodBlockSize - 1, decoded));
}

TEST_F(PeriodsTest, InstalledPeriodsServeLedgersAndTheDefaultDate) {
  Build(2503, 3, 10, 0);
  block.EndDates[91] = MakeDate(31, 3, 2001);  // long before today
  InstallPeriods(&periods);
  EXPECT_EQ(CPeriods::Installed(), &periods);
  EXPECT_EQ(PeriodTable().CurrentPeriod(), 2503);
  // History covers the 3 open and the 10 closed periods.
  EXPECT_EQ(PeriodTable().HistoryPeriods(), 13);
  EXPECT_EQ(PeriodTable().AddPeriods(2503, -3), 2412);
  EXPECT_EQ(PeriodTable().AddPeriods(101, -13), 0);
  // The balance slot is the window index: 2412 lies three before 2503, so 91 - 3 = 88.
  EXPECT_EQ(BalanceSlotOfPeriod(2412), 88);
  // Today is past the end of the current period, so the default date is that end date.
  EXPECT_EQ(DefaultDate(), MakeDate(31, 3, 2001));
  EXPECT_TRUE(CanOpenAnotherPeriod());
  // Window index 0 never counts as in use, which leaves 91 places. With all of them open there is
  // no room for another period.
  block.OpenCount = 91;
  EXPECT_FALSE(CanOpenAnotherPeriod());
  InstallPeriods(nullptr);
  // With nothing installed the table still answers, giving period 0, and the default date is
  // today.
  EXPECT_EQ(PeriodTable().CurrentPeriod(), 0);
  EXPECT_EQ(DefaultDate(), DateToday());
}

}  // namespace

namespace {

using namespace record_test;

// Year names kept as General records of a real document.
class YearNamesTest : public RecordDatabaseTest {
 protected:
  YearNamesTest() : RecordDatabaseTest(&CurrentSchema()) {}

  // A stored year record: Code "Y" + suffix, Description, Long.
  void Store(const std::string& code, const std::string& name, std::int32_t year) {
    Owned<CRecord> record = Attached(NewRecordForTable, kGeneralTable);
    Str255 text;
    CToPStr(code.c_str(), text);
    record->SetField(GeneralFields::Code, text);
    CToPStr(name.c_str(), text);
    record->SetField(GeneralFields::Description, text);
    unsigned char bytes[4];
    // The Long field is set from raw little-endian bytes, and Stored reads it back the same way.
    WriteLittle32(bytes, std::uint32_t(year));
    record->SetField(GeneralFields::Long, bytes);
    ASSERT_EQ(record->Write(), noErr);
  }

  // "year=name" of every General record, ordered by year.
  std::string Stored() {
    Owned<CRecord> record = Attached(NewRecordForTable, kGeneralTable);
    record->Selection()->SelectAll();
    std::vector<std::pair<std::int32_t, std::string>> rows;
    for (std::int32_t i = 0; i < record->Selection()->Count(); ++i) {
      EXPECT_TRUE(record->LoadAt(i));
      Str255 code, name;
      record->GetShortFieldText(GeneralFields::Code, code, 255);
      record->GetShortFieldText(GeneralFields::Description, name, 255);
      unsigned char bytes[256];
      record->GetRawField(GeneralFields::Long, bytes);
      rows.emplace_back(std::int32_t(ReadLittle32(bytes)), PStrToString(code) + ":" + PStrToString(name));
    }
    // Pairs sort by year and then by text, so two records of one year come out in a fixed order
    // whatever order they were stored in.
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (auto& [year, row] : rows) text += std::to_string(year) + "=" + row + " ";
    return text;
  }

  // Must stay before periods, which is built on it: members are constructed in this order and
  // destroyed in reverse.
  PeriodBlock block;
  CPeriods periods{block};
};

TEST_F(YearNamesTest, LoadReadsByYearAndSaveRewritesInPlace) {
  // Stored out of year order, so that reading them in record order would give wrong names.
  Store("Y", "2025", 2);
  Store("Y", "2023", 0);
  Store("Y", "2024", 1);
  Store("Y", "2024b", 1);  // a second record of year 1
  Store("C", "category", 7);
  periods.LoadYearNames();
  // The duplicate of year 1 takes an entry of its own, and the "C" record is not counted.
  EXPECT_EQ(periods.YearNameCount(), 4);
  EXPECT_FALSE(periods.YearNamesChanged());
  Str255 text;
  EXPECT_EQ(PStrToString(periods.GetYearName(0, text)), "2023");

  // Replaces the four loaded entries with four others, so saving can reuse all four records. The
  // duplicate of year 1 thereby becomes year 2, and the old year 2 becomes year 3.
  periods.SetDefaults();  // four names from last calendar year on
  Str255 name;
  CToPStr("Twenty-thirty", name);  // cut to 9 bytes
  periods.SetYearName(4, name);
  periods.SaveYearNames();
  EXPECT_FALSE(periods.YearNamesChanged());
  const int y = DateYear(DateToday());
  // Each entry went to the record in its place in year order, which took the entry's year;
  // the fifth came as a new record. Other lists are untouched.
  EXPECT_EQ(Stored(), "0=Y:" + std::to_string(y - 1) + " 1=Y:" + std::to_string(y) + " 2=Y:" + std::to_string(y + 1) +
                          " 3=Y:" + std::to_string(y + 2) + " 4=Y:Twenty-th 7=C:category ");
  // A fresh object over an empty block shows that the names come from the records and not from the
  // block or the first object.
  PeriodBlock other;
  CPeriods reloaded(other);
  reloaded.LoadYearNames();
  EXPECT_EQ(reloaded.YearNameCount(), 5);
  EXPECT_EQ(PStrToString(reloaded.GetYearName(2, text)), std::to_string(y + 1));
  EXPECT_THAT(Stored(), testing::HasSubstr("7=C:category"));
}

}  // namespace
