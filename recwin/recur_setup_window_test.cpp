// The Recurring Setup window as the Reminder Messages list opens it (kind 2, FORM 5785) on the
// headless host over the sample: a new reminder starts a month on, on that day of every
// month, never finishing; OK writes the text, the rule and the next date as a reminder (Ref
// 0); a weekday choice narrows the day to 1-3; Last turns "of every" on; typing a day moves
// the start onto it; Once Only uses its own date and greys the regular items; a start on a
// Saturday with Avoid Weekends shows the Friday and stores it as the next date. Preview lists
// the rule's dates: as many as it recurs, up to its finishing date, or 50 and "ad nauseam...".
#include "recwin/recur_setup_window.h"

#include <gtest/gtest.h>

#include "dialogs/rollback_window.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/raw_fields.h"
#include "recwin/recur_preview_window.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/window_factory.h"

namespace {

using Item = CRecurSetup::Item;

class RecurSetupTest : public recwin_test::RecordWindowTest {
 protected:
  CRecurSetup* Open(CSelection* selection) {
    auto* window = dynamic_cast<CRecurSetup*>(new_by_enum(2));
    EXPECT_NE(window, nullptr) << "kind 2 makes no Recurring Setup window";
    if (!window || !recwin_test::OpenOn(*window, 0, selection)) return nullptr;
    ws.RunUntilIdle();
    return window;
  }
  static bool Enabled(CForm& form, std::int16_t item) { return form.GetPane(item)->active; }
  static bool Shown(CForm& form, std::int16_t item) { return form.GetPane(item)->shown; }
  // The stored message of that text, or null.
  static OwnedRecord Stored(const std::string& text) {
    OwnedRecord message = NewRecordOnSelection(kMessageTable);
    message->Selection()->SelectAll();
    for (std::int32_t i = 0; i < message->Selection()->Count(); ++i)
      if (message->LoadAt(i) && message->GetFieldString(MessageFields::Message) == text) return message;
    return nullptr;
  }
};

TEST(RecurSetupRules, DaySuffixesAndWeekdayLines) {
  const struct {
    std::int32_t day;
    const char* suffix;
  } days[] = {{1, "st"}, {2, "nd"}, {3, "rd"}, {4, "th"}, {11, "th"}, {12, "th"}, {13, "th"}, {21, "st"}, {22, "nd"}, {31, "st"}, {111, "th"}, {122, "nd"}};
  for (const auto& d : days) EXPECT_EQ(DaySuffix(d.day), d.suffix) << d.day;
  RecurrenceRule rule;
  rule.NDaily = 1;
  EXPECT_EQ(WeekdayPopupLine(rule), 1);
  rule.NDaily = 0;
  for (std::uint8_t weekday = 1; weekday <= 7; ++weekday) {
    rule.DayOfWeek = weekday;
    const std::int16_t line = WeekdayPopupLine(rule);
    EXPECT_EQ(line, weekday == 1 ? 9 : weekday + 1);
    EXPECT_EQ(DayOfWeekOfLine(line), weekday);
  }
  EXPECT_EQ(DayOfWeekOfLine(1), 0);
}

TEST_F(RecurSetupTest, ANewReminderIsWrittenWithItsRuleTextAndNextDate) {
  CRecurSetup* window = Open(NewSelection(kMessageTable));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->MessageMode());
  EXPECT_FALSE(Shown(*window, Item::kReverse));
  const Date1904 start = window->GetDate(Item::kStart);
  EXPECT_GT(start, DateToday() + 27 * 86400u) << "a month on";
  EXPECT_LE(start, DateToday() + 34 * 86400u);
  EXPECT_EQ(window->GetLong(Item::kDay), DateDay(start));
  EXPECT_TRUE(window->IsSet(Item::kOfEvery));
  EXPECT_TRUE(window->IsSet(Item::kForever));
  EXPECT_FALSE(Enabled(*window, Item::kFinish));
  EXPECT_FALSE(Enabled(*window, Item::kOnceDate));

  Type(*window, Item::kText, "Renew the insurance");
  window->SelectRadio(Item::kRecurTimes);
  Hit(*window, Item::kRecurTimes);
  EXPECT_TRUE(Enabled(*window, Item::kTimes));
  Type(*window, Item::kTimes, "3");
  Hit(*window, Item::kOK);
  ws.RunUntilIdle();

  OwnedRecord stored = Stored("Renew the insurance");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(RawField32(*stored, MessageFields::Ref), 0u);
  EXPECT_EQ(RawField16(*stored, MessageFields::Type), 0);
  const RecurrenceRule rule = ReadRecurrenceRule(*stored);
  EXPECT_EQ(rule.StartDate, start);
  EXPECT_EQ(rule.XTimes, 1);
  EXPECT_EQ(rule.Forever, 0);
  EXPECT_EQ(rule.X, 3);
  EXPECT_EQ(RawField32(*stored, MessageFields::NextDate), start);  // no weekend avoided
  ExpectHealthy();
}

TEST_F(RecurSetupTest, DayChoicesOnceOnlyAndWeekendsFollowTheRules) {
  CRecurSetup* window = Open(NewSelection(kMessageTable));
  ASSERT_NE(window, nullptr);
  // A weekday: the day comes down to 1-3 and months are forced.
  Type(*window, Item::kDay, "5");
  window->SetPopupItem(Item::kDayPopup, 3);  // Mon
  Hit(*window, Item::kDayPopup);
  EXPECT_EQ(window->GetLong(Item::kDay), 1);
  EXPECT_EQ(window->GetTextString(Item::kSuffix), "st");
  EXPECT_EQ(window->rule.DayOfWeek, 2);
  EXPECT_EQ(window->rule.NMonthly, 1);

  // Last: "of every" on, the day greyed.
  window->SetPopupItem(Item::kDayPopup, 1);
  Hit(*window, Item::kDayPopup);
  window->SetChecked(Item::kOfEvery, false);
  Hit(*window, Item::kOfEvery);
  EXPECT_FALSE(Enabled(*window, Item::kUnit));
  window->SelectRadio(Item::kLast);
  Hit(*window, Item::kLast);
  EXPECT_TRUE(window->IsSet(Item::kOfEvery));
  EXPECT_TRUE(Enabled(*window, Item::kUnit));
  EXPECT_FALSE(Enabled(*window, Item::kDay));

  // Every 15th of every 2 months from 3 January: the start moves to the 15th.
  window->SelectRadio(Item::kEvery);
  Hit(*window, Item::kEvery);
  Type(*window, Item::kUnit, "2");
  window->SetDate(Item::kStart, MakeDate(3, 1, 2030));
  Hit(*window, Item::kStart);
  Type(*window, Item::kDay, "15");
  EXPECT_EQ(window->GetDate(Item::kStart), MakeDate(15, 1, 2030));

  // A Saturday start with Avoid Weekends: the Friday before is the actual start.
  window->SetDate(Item::kStart, MakeDate(5, 1, 2030));  // a Saturday
  Hit(*window, Item::kStart);
  window->SetChecked(Item::kNoWeekends, true);
  Hit(*window, Item::kNoWeekends);
  EXPECT_NE(window->GetTextString(Item::kActualStart).find("Actual Start: "), std::string::npos);
  EXPECT_FALSE(Shown(*window, Item::kPastWarning));
  window->SetDate(Item::kStart, MakeDate(5, 1, 2000));
  Hit(*window, Item::kStart);
  EXPECT_TRUE(Shown(*window, Item::kPastWarning)) << "a start in the past warns";
  window->SetDate(Item::kStart, MakeDate(5, 1, 2030));
  Hit(*window, Item::kStart);

  // Once Only: its own date, the regular items greyed.
  window->SelectRadio(Item::kOnce);
  Hit(*window, Item::kOnce);
  EXPECT_TRUE(Enabled(*window, Item::kOnceDate));
  EXPECT_FALSE(Enabled(*window, Item::kDay));
  EXPECT_FALSE(Enabled(*window, Item::kPreview));
  window->SelectRadio(Item::kRegular);
  Hit(*window, Item::kRegular);
  EXPECT_TRUE(Enabled(*window, Item::kStart));

  Type(*window, Item::kText, "Quarterly stock count");
  Hit(*window, Item::kOK);
  ws.RunUntilIdle();
  OwnedRecord stored = Stored("Quarterly stock count");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(RawField32(*stored, MessageFields::StartDate), MakeDate(5, 1, 2030));
  EXPECT_EQ(RawField32(*stored, MessageFields::NextDate), MakeDate(4, 1, 2030)) << "moved off the Saturday";
  EXPECT_EQ(RawField8(*stored, MessageFields::AvoidWeekends), 1);
  EXPECT_EQ(RawField8(*stored, MessageFields::N), 2);
  ExpectHealthy();
}

std::string LongDate(int day, int month, int year) {
  Str255 text = {0};
  return PStrToString(StartNumFormatter().FormatDate(kDateStyleLong, MakeDate(day, month, year), text));
}

TEST(RecurPreviewLines, ListTheDatesWhileTheRuleGoesOn) {
  // The 15th of every 2 months from 15 January 2030 (a Tuesday); 15 June 2030 is a Saturday.
  RecurrenceRule rule = NewRecurrenceRule(MakeDate(15, 12, 2029));
  rule.N = 2;
  rule.Forever = 0;
  rule.XTimes = 1;
  rule.X = 3;
  EXPECT_EQ(RecurrencePreviewLines(rule),
            (std::vector<std::string>{LongDate(15, 1, 2030), LongDate(15, 3, 2030), LongDate(15, 5, 2030)}));
  rule.XTimes = 0;
  rule.EndDate = MakeDate(15, 7, 2030);
  rule.N = 1;
  rule.AvoidWeekends = 1;
  const std::vector<std::string> toJuly = RecurrencePreviewLines(rule);
  ASSERT_EQ(toJuly.size(), 7u);
  EXPECT_EQ(toJuly[5], LongDate(14, 6, 2030)) << "the Saturday shown as the Friday";
  EXPECT_EQ(toJuly[6], LongDate(15, 7, 2030)) << "the sequence goes on from the 15th";
  rule.Forever = 1;
  const std::vector<std::string> forever = RecurrencePreviewLines(rule);
  ASSERT_EQ(forever.size(), 52u);
  EXPECT_EQ(forever[49], LongDate(15, 2, 2034));
  EXPECT_EQ(forever[50], "");
  EXPECT_EQ(forever[51], "ad nauseam...");
  rule.Once = 1;
  EXPECT_EQ(RecurrencePreviewLines(rule).size(), 1u);
}

TEST_F(RecurSetupTest, PreviewShowsTheDatesOfTheRuleAsTyped) {
  CRecurSetup* window = Open(NewSelection(kMessageTable));
  ASSERT_NE(window, nullptr);
  window->SetDate(Item::kStart, MakeDate(3, 1, 2030));
  Hit(*window, Item::kStart);
  Type(*window, Item::kDay, "15");
  Type(*window, Item::kUnit, "2");
  window->SelectRadio(Item::kRecurTimes);
  Hit(*window, Item::kRecurTimes);
  window->SetLong(Item::kTimes, 4);  // typed, not yet left
  std::vector<std::string> shown;
  RunAnswering<CRecurPreview>([&](CRecurPreview& preview) { shown = preview.list->rows; }, 13, [&] {
    Hit(*window, Item::kPreview);
    return true;
  });
  EXPECT_EQ(shown, (std::vector<std::string>{LongDate(15, 1, 2030), LongDate(15, 3, 2030), LongDate(15, 5, 2030),
                                             LongDate(15, 7, 2030)}));
  window->modified = false;
  window->CancelAndClose();
}

}  // namespace
