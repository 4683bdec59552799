// CRecurSetup: the Recurring Setup window (FORM 5785 "F_RECUR", window kind 2) over one
// Message record: the rule by which a reminder message (opened from the Reminder Messages
// list, with its text) or a recurring transaction (without a text, with Reverse) falls due.
// The window edits a working copy of the rule: every D days, day D of every N months, the
// D-th weekday of every N months, the last day or weekday of every N months, or once on or
// after a date; finishing never, on a date, or after a number of times; weekends avoided
// or not. OK writes the rule, the text and the next date (the start moved off a weekend
// when asked); Cancel leaves the record as it was; Preview lists the dates the rule gives
// (recur_preview_window.h). Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "accounting/recurrence_rules.h"
#include "dialogs/record_window.h"
#include "dialogs/record_window_request.h"

class CRecurSetup : public CRForm {
 public:
  enum Item : std::int16_t {
    kOK = 3, kCancel = 4, kMessageLabel = 5, kDay = 6, kUnit = 7, kStart = 8, kFinish = 9, kTimes = 10,
    kOnceDate = 11, kText = 12, kEvery = 13, kLast = 14, kSuffix = 15, kOnThe = 16, kOfEvery = 17, kPeriod = 18,
    kStartLabel = 19, kToDate = 20, kRegular = 21, kOnce = 22, kOnceLabel = 23, kDayPopup = 24, kCaption = 25,
    kRecurTimes = 26, kTimesLabel = 27, kNoWeekends = 28, kReverse = 29, kPreview = 30, kForever = 31,
    kExplanation = 33, kExplainButton = 34, kActualStart = 35, kPastWarning = 36
  };

  // The transaction whose schedule the window edits; 0: a reminder message (its text shown).
  // Both taken from the request the window opens with.
  std::int32_t transactionNumber = 0;
  // A new rule starts a month after this date (0: today).
  Date1904 startFrom = 0;
  // The working copy of the rule.
  RecurrenceRule rule;

  bool InitForm(std::int16_t id, void* request, CBureaucrat* formOwner) override;
  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kRecurSetupForm; }
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  bool MessageMode() const { return transactionNumber == 0; }

 private:
  void ShowDaySuffix();
  void ApplyKind();
  void ApplyDuration(std::int16_t item);
  void ApplyDayChoice(std::int16_t item);
  void ApplyWeekdayPopup();
  void RefreshStart();
  void RefreshWeekends();
  std::int32_t DayLimit() const;
  // The rule's dates, day, months and times from the fields.
  void TakeFields();
};

// "st", "nd" or "rd" for a day ending in 1, 2 or 3 (not 11 to 13), "th" otherwise.
std::string DaySuffix(std::int32_t day);
// The M_DAY popup line of a rule's day choice: 1 "Day", else the weekday (Monday 3 ..
// Saturday 8, Sunday 9); and the DayOfWeek of a line.
std::int16_t WeekdayPopupLine(const RecurrenceRule& rule);
std::uint8_t DayOfWeekOfLine(std::int16_t line);
// A new rule: day of the month of the start date (a month after from), of every month,
// never finishing, 11 times when switched to a count.
RecurrenceRule NewRecurrenceRule(Date1904 from);
