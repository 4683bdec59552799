// The clock and calendar built-ins through the real parser, in a zone five hours behind
// UTC so that local and UTC readings differ: time-stamp formats (Unix formats are plain
// epoch seconds in either zone), custom patterns, date arithmetic, week numbers and the
// argument errors.
#include "script/builtins/clock_builtins.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

#include "foundation/dates.h"
#include "script/builtins/builtin_test_util.h"

namespace {

class ClockBuiltinsTest : public builtin_test::BuiltinTest {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    mSavedZone = zone ? zone : "";
    mHadZone = zone != nullptr;
    setenv("TZ", "EST5", 1);
    tzset();
    builtin_test::BuiltinTest::SetUp();
  }
  void TearDown() override {
    builtin_test::BuiltinTest::TearDown();
    if (mHadZone)
      setenv("TZ", mSavedZone.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  bool Matches(const std::string& expression, const char* pattern) {
    return std::regex_match(Text(expression), std::regex(pattern));
  }

  std::string mSavedZone;
  bool mHadZone = false;
};

TEST_F(ClockBuiltinsTest, TimeStampFormats) {
  EXPECT_TRUE(Matches("TimeStamp()", R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"));
  EXPECT_TRUE(Matches("TimeStamp(TSZ_UTC)", R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}Z)"));
  EXPECT_TRUE(Matches("TimeStamp(TSZ_UTC, TSF_ISO8601)", R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)"));
  EXPECT_TRUE(Matches("TimeStamp(TSZ_Local, TSF_Unix_ms)", R"(\d+\.\d{3})"));
  EXPECT_TRUE(Matches("TimeStamp(TSZ_Local, TSF_Unix_us)", R"(\d+\.\d{6})"));
  EXPECT_TRUE(Matches("TimeStamp(TSZ_Local, 77)", R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"));
  EXPECT_TRUE(Matches("TimeStamp(0, \"%A\")", "(Mon|Tues|Wednes|Thurs|Fri|Satur|Sun)day"));
  EXPECT_EQ(Text("TimeStamp(0, \"%Q\")"), "");  // invalid conversion: empty, no crash
  EXPECT_EQ(Text("TimeStamp(0, -1)"), "");
}

long RealtimeSeconds() {
  std::timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return long(now.tv_sec);
}

TEST_F(ClockBuiltinsTest, UnixStampsArePlainEpochSecondsInBothZones) {
  for (const char* zone : {"TSZ_UTC", "TSZ_Local"}) {
    // The same clock as the built-in's: time() reads a coarser one that can lag a second.
    const long before = RealtimeSeconds();
    const long stamp = std::stol(Text(std::string("TimeStamp(") + zone + ", TSF_Unix)"));
    const long after = RealtimeSeconds();
    EXPECT_GE(stamp, before) << zone;
    EXPECT_LE(stamp, after) << zone;
  }
}

TEST_F(ClockBuiltinsTest, UtcAndLocalClocksDifferByTheZone) {
  const double difference = Number("TimeDiff(Time(0), Time())");
  EXPECT_NEAR(difference, -5 * 3600, 2);
  EXPECT_NEAR(Number("TimeDiff(Time(1), Time())"), 0, 2);  // any other argument: local
  EXPECT_EQ(DateOf("Today()"), DateToday());
  EXPECT_EQ(DateOf("Today(1)"), DateToday(true));
}

TEST_F(ClockBuiltinsTest, DateArithmeticAndYear) {
  EXPECT_EQ(DateOf("TimeAdd(Date(2, 1, 2024), -86400)"), MakeDate(1, 1, 2024));
  EXPECT_EQ(DateOf("TimeAdd(Date(1, 1, 2024), 90.9)"), MakeDate(1, 1, 2024) + 90);
  EXPECT_EQ(Number("TimeDiff(Date(2, 1, 2024), Date(1, 1, 2024))"), -86400);
  EXPECT_EQ(Number("Year(Date(1, 1, 24))"), 2024);
}

TEST_F(ClockBuiltinsTest, WeekOfYearUsesTheDatesOwnYear) {
  struct Case {
    int day, month, year, week;
  };
  const Case cases[] = {
      {1, 1, 2024, 1},    // 4 January 2024 is a Thursday: 1 January is in week 1
      {1, 1, 2021, 53},   // 4 January 2021 is a Monday: 1 January lies before week 1
      {30, 12, 2024, 53}, // ISO week 1 of 2025, but the year of the date is used
      {15, 7, 2024, 29},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WeekOfYear(MakeDate(c.day, c.month, c.year)), c.week) << c.day << "/" << c.month << "/" << c.year;
    EXPECT_EQ(Number("WeekOfYear(Date(" + std::to_string(c.day) + "," + std::to_string(c.month) + "," +
                     std::to_string(c.year) + "))"),
              c.week);
  }
}

TEST_F(ClockBuiltinsTest, WrongCountsAndKinds) {
  struct Case {
    const char* expression;
    int error;
  };
  const Case cases[] = {
      {"TimeAdd(Today())", 6},         {"TimeDiff(Today())", 6},   {"WeekOfYear()", 6},
      {"Year(Today(), 1)", 6},         {"TimeAdd(\"x\", 1)", 17},  {"TimeDiff(Today(), 1)", 17},
      {"WeekOfYear(5)", 14},           {"Year(\"2024\")", 14},
      {"TimeAdd(Today(), Val(\"1+\"))", 17},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(c.expression), c.error) << c.expression;
}

}  // namespace
