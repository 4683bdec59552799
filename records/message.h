// CMessage: the record object of table 9 Message: reminder messages and the repetition
// schedules of recurring transactions. Gives a new message its default schedule and turns
// a schedule into one line of text and back (the recurring-setup window and the
// transaction import use that text).
#pragma once

#include <cstdint>

#include "foundation/dates.h"
#include "records/record.h"

// A record of Message; owns what CRecord owns. ScheduleText's buffer and the preset start
// date are process-wide (main thread).
class CMessage : public CRecordOf<CMessage> {
 public:
  // CRecord's Clear, then the schedule of a new message: monthly on the start date's day,
  // for ever, starting on the preset start date (which this clears) or else on today's
  // day of next month.
  void Clear() override;
  // The schedule as one line of five blank-separated parts: start date, day (32 for the
  // last day of the month), month count or '*', weekday 1 (Monday) to 7 (Sunday) or '*',
  // and the count, the end date or '*'. Built in one process-wide buffer that the next call
  // overwrites.
  StringPtr ScheduleText();
  // Sets the schedule fields of this record (the caller's: the document's message record)
  // from such a line; '*' reads as 0. A line of fewer than five parts, whose first part is
  // not a date or whose weekday lies outside 0-7 changes nothing; counts are kept to what a
  // byte field holds, and every flag the line decides is set from it.
  void ParseScheduleText(ConstStr255Param text);

  // The start date the creating window gives the next new message (0: none).
  static void SetPresetStartDate(Date1904 date);
  // The default start of a message made on `today`: the same day of the next month.
  static Date1904 NextMonthStart(Date1904 today);

 private:
  std::uint8_t ByteField(std::int16_t field);
  void SetByteField(std::int16_t field, int value);
  Date1904 DateField(std::int16_t field);
  void SetDateField(std::int16_t field, Date1904 date);
};
