// CMessageListPane: the record list of the messages of the day. Each message row is two
// text lines high: an icon of its kind (the user's own reminders, names to call, the
// program's other notices) before the text, which wraps onto the second line when it does
// not fit. The "Next" column shows the next day on or after today on which the message's
// rule falls ("-------" when none). A user's own reminder shows a check box in the "Keep"
// column; a click released inside it turns Keep over, in one locked write (a beep when
// another user holds the record). A double click elsewhere, or Find Related, shows the
// records a program message speaks of through its link command. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "controls/press_tracker.h"
#include "foundation/dates.h"
#include "dialogs/find_related.h"
#include "dialogs/record_list.h"


// The icons of the rows: the user's reminders, names to call, every other program notice.
constexpr int kReminderIcon = 401, kNoticeIcon = 402, kCallIcon = 403;

class CMessageListPane : public CRecordList {
 public:
  // Two text lines a row (call after the list is set up).
  void UseTwoLineRows();

  std::string GetText(std::int32_t row, std::int16_t column) override;
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void DoubleClick(std::int32_t row) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Dispose() override;

  // The Keep check box of a row's cell in the "Keep" column (empty when the list has no
  // such column).
  Rect KeepBoxRect(std::int32_t row) const;
  // Turns the row's Keep flag over under the record's lock; false (a beep) when the lock is
  // refused or the row is not one of the user's own reminders.
  bool ToggleKeep(std::int32_t row);
  // Runs the link command behind the first highlighted message; false (a beep) when its
  // kind has none.
  bool FindRelated();

 private:
  std::int16_t ColumnOfField(std::int16_t field) const;
  // The Type of a row's message (read afresh for actions); -1 when it cannot be read.
  std::int16_t RowType(std::int32_t row, bool afresh = false);
  void FollowKeepPress(Point pointer);
  void EndKeepPress();

  PressTracker mTracker;
  std::int32_t mPressedRow = -1;
  bool mPressedLook = false;
};

// Turns over the Keep flag of the current record of the message's selection, loaded with
// its write lock, in one database transaction; false when the lock is refused or the
// write fails.
bool ToggleMessageKeep(CRecord& message);

// The link command that shows the records behind a program message of a type ("call" names
// to call, "odud" and "oduc" overdue debtors and creditors, "xdis" expiring discounts);
// "" for the other types.
std::string RelatedLinkOfMessageType(std::int16_t type);

// The next day on or after today on which a message's rule falls; 0 when none.
Date1904 NextDueOnOrAfter(CRecord& message, Date1904 today);

// Splits a text for a cell of two lines: the first line as much as fits in width (broken at
// the last blank that leaves it fitting, else at the width), the rest on the second.
// width(text) measures a text.
std::pair<std::string, std::string> SplitTwoLines(const std::string& text, std::int32_t width,
                                                  const std::function<std::int32_t(const std::string&)>& measure);

// The application's runner of link commands (the list layer cannot reach it); unset: Find
// Related beeps.
void SetMessageLinkRunner(std::function<void(const std::string& link)> runner);
