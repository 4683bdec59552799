/*
 * Draws message rows and handles clicks on them, choosing by the message's type and by the field a
 * column shows. Rows are read through the one record that Record() returns, so actions first drop
 * the loaded copy and read the row afresh. A press in a Keep box runs from DoClick through
 * FollowKeepPress to DoMouseUp, which share mPressedRow and mPressedLook; only a release inside
 * the box goes on to ToggleKeep and its write. Find Related turns the type into a link and hands
 * it to the runner set by SetMessageLinkRunner.
 */
#include "lists/message_list_pane.h"

#include <cmath>
#include <utility>

#include "accounting/recurrence_rules.h"
#include "accounting/recurring_transactions.h"
#include "foundation/dialog_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/rec_list.h"
#include "platform/window/device_context.h"
#include "platform/window/resources.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/bartender.h"
#include "ui/framework/view.h"

namespace {

constexpr std::int16_t kCallNamesType = 2, kOverdueDebtorsType = 3, kOverdueCreditorsType = 4;
constexpr std::int32_t kIconSide = 16, kTextIndent = 24;
// The Keep box: 16 wide, 11 from the cell's left edge, 8 in from its top and bottom.
constexpr std::int32_t kBoxLeft = 11, kBoxWidth = 16, kBoxInset = 8;
constexpr std::int32_t kLineHeight = 15;

// A static inside the function is built on first use, so the runner can be set at any point of
// startup. It is empty until then, which FindRelated tests for.
std::function<void(const std::string&)>& LinkRunner() {
  static std::function<void(const std::string&)> runner;
  return runner;
}

}  // namespace

void SetMessageLinkRunner(std::function<void(const std::string& link)> runner) { LinkRunner() = std::move(runner); }

std::string RelatedLinkOfMessageType(std::int16_t type) {
  switch (type) {
    case kCallNamesType: return "call";
    case kOverdueDebtorsType: return "odud";
    case kOverdueCreditorsType: return "oduc";
    case kReminderExpiringDiscount: return "xdis";
    default: return {};
  }
}

// Steps along the rule from its start date until a date is not before today, so today itself
// counts and a start in the future is returned unchanged. With a monthly rule from 10 March and
// today 10 April, one step gives 10 April. A date of 0 means that the rule has ended.
Date1904 NextDueOnOrAfter(CRecord& message, Date1904 today) {
  RecurrenceRule rule = ReadRecurrenceRule(message);
  Date1904 date = rule.StartDate;
  for (std::int32_t steps = 0; date != 0 && date < today; ++steps) {
    // The cap bounds the work for a rule that takes too many steps to reach today; it then counts
    // as having no next day.
    if (steps >= kMaxRecurrenceAdvances) return 0;
    date = NextRecurrenceDate(rule, date);
  }
  return date;
}

// The flag is read after the lock is taken, so the new value is based on the locked record. Any
// nonzero Keep becomes 0, and 0 becomes 1. The transaction object lives until the return, so it
// spans both the load and the write.
bool ToggleMessageKeep(CRecord& message) {
  StSessionTransaction transaction(kTransModifyRecord);
  if (!message.LoadWithLock()) return false;
  SetField16(message, MessageFields::Keep, RawField16(message, MessageFields::Keep) != 0 ? 0 : 1);
  return message.Write() == 0;
}

std::pair<std::string, std::string> SplitTwoLines(const std::string& text, std::int32_t width,
                                                  const std::function<std::int32_t(const std::string&)>& measure) {
  if (measure(text) <= width) return {text, {}};
  // The longest head that fits, whole UTF-8 sequences only.
  std::size_t fits = 0;
  for (std::size_t end = 1; end <= text.size(); ++end) {
    // A byte of the form 10xxxxxx continues a character, so a head may not end before it. In "Café
    // au lait" at 6 a byte and width 24, end 4 is skipped, end 5 measures 30, and "Caf" remains.
    if (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
    if (measure(text.substr(0, end)) > width) break;
    fits = end;
  }
  std::size_t cut = fits;
  // The search includes the position just after the head, so a word that exactly fits stays whole.
  // "Ring the bank about the overdraft" at 6 a byte and width 100 fits 16 bytes; the last blank is
  // at 13, giving "Ring the bank". A blank at 0 is refused, as it would leave the first line
  // empty.
  const std::size_t blank = text.rfind(' ', fits);
  if (blank != std::string::npos && blank > 0 && fits < text.size()) cut = blank;
  if (cut == 0) cut = fits;
  std::string rest = text.substr(cut);
  while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  return {text.substr(0, cut), rest};
}

void CMessageListPane::UseTwoLineRows() {
  const double scale = frameOwner ? frameOwner->screenScale : 1.0;
  // At scale 1 this gives 32, at scale 1.5 it gives 47.
  rowHeight = static_cast<std::int16_t>(std::ceil(2 * kLineHeight * scale) + 2);
}

// Calculated columns are passed over and the first match wins. A result of -1 would equal a column
// argument of -1, so GetText and DoClick also test that the column is not negative.
std::int16_t CMessageListPane::ColumnOfField(std::int16_t field) const {
  for (std::size_t c = 0; c < columns.columns.size(); ++c)
    if (!columns.columns[c].IsCalculated() && columns.columns[c].field == field) return static_cast<std::int16_t>(c);
  return -1;
}

// The copy must be dropped before LoadRow for a fresh read. The result -1 has no link and does not
// enable Find Related.
std::int16_t CMessageListPane::RowType(std::int32_t row, bool afresh) {
  if (afresh) ForgetLoadedRow();
  if (!Record() || !LoadRow(row)) return -1;
  return static_cast<std::int16_t>(RawField16(*Record(), MessageFields::Type));
}

std::string CMessageListPane::GetText(std::int32_t row, std::int16_t column) {
  if (column >= 0 && column == ColumnOfField(MessageFields::NextDate) && LoadRow(row)) {
    // Reckoned from the real today, even when the window shows the messages of another day.
    const Date1904 next = NextDueOnOrAfter(*Record(), DateToday());
    if (next == 0) return "-------";
    Str255 text = {0};
    return PStrToString(StartNumFormatter().FormatDate(kDateStyleShort, next, text));
  }
  if (column >= 0 && column == ColumnOfField(MessageFields::Keep)) return {};  // a box, not a text
  return CRecordList::GetText(row, column);
}

// Drawing and hit testing both use this rectangle, so they stay in step. At scale 1 the box runs
// from 11 to 27 right of the cell's edge; at 1.5, rounding up gives 17 to 41, with an inset of 12.
Rect CMessageListPane::KeepBoxRect(std::int32_t row) const {
  const std::int16_t column = ColumnOfField(MessageFields::Keep);
  if (column < 0) return {};
  const double scale = frameOwner ? frameOwner->screenScale : 1.0;
  const auto scaled = [scale](std::int32_t v) { return static_cast<std::int32_t>(std::ceil(v * scale)); };
  const Rect cell = CellRect(column, row);
  return {cell.left + scaled(kBoxLeft), cell.top + scaled(kBoxInset), cell.left + scaled(kBoxLeft + kBoxWidth),
          cell.bottom - scaled(kBoxInset)};
}

void CMessageListPane::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  const std::int16_t type = RowType(row);
  const double scale = frameOwner ? frameOwner->screenScale : 1.0;
  SetForeColour(kListGridLine, 1.0f);  // the row's separator
  FillRect({cell.left - 2, cell.bottom, cell.right + 1, cell.bottom + 1});
  if (column == ColumnOfField(MessageFields::Message)) {
    // A type that is neither of the two, including -1 for an unreadable row, gets the notice icon.
    const int icon = type == kReminderOrdinary ? kReminderIcon : type == kCallNamesType ? kCallIcon : kNoticeIcon;
    const std::int32_t side = static_cast<std::int32_t>(std::ceil(kIconSide * scale));
    if (CWindowDC* dc = Dc())
      if (std::unique_ptr<ImageSurface> image = LoadIconImage(icon))
        dc->DrawImage(*image, {cell.left, cell.top + (cell.Height() - side) / 2});
    const Rect text{cell.left + static_cast<std::int32_t>(std::ceil(kTextIndent * scale)), cell.top, cell.right - 4,
                    cell.bottom};
    // A Pascal string holds at most 255 bytes, so a longer head is measured by its first 255.
    const auto [first, second] = SplitTwoLines(GetText(row, column), text.Width(), [this](const std::string& s) {
      Str255 p = {0};
      StringToPStr(s.substr(0, 255), p);
      return static_cast<std::int32_t>(StringWidth(p));
    });
    SetForeColour(IsActive() ? RowTextColour(RowColour(row)) : kListInactiveText, 1.0f);
    if (second.empty()) {
      DrawText(first.data(), static_cast<std::int16_t>(first.size()), text, 'L');
    } else {
      const std::int32_t middle = text.top + text.Height() / 2;
      DrawText(first.data(), static_cast<std::int16_t>(first.size()), {text.left, text.top, text.right, middle}, 'L');
      DrawText(second.data(), static_cast<std::int16_t>(std::min<std::size_t>(second.size(), 255)),
               {text.left, middle, text.right, text.bottom}, 'L');
    }
    return;
  }
  if (column == ColumnOfField(MessageFields::Keep)) {
    if (type != kReminderOrdinary) return;
    const Rect box = KeepBoxRect(row);
    const std::int32_t side = std::min(box.Width(), box.Height());
    // A square as large as the box allows, at its left edge and centred in height: a box 16 wide
    // and 20 high gives side 16, from 2 to 18 below its top.
    const Rect square{box.left, box.top + (box.Height() - side) / 2, box.left + side, box.top + (box.Height() + side) / 2};
    const bool pressed = mPressedLook && mPressedRow == row;
    SetForeColour(pressed ? kListInactiveHilite : RGBColour(255, 255, 255), 1.0f);
    FillRect(square);
    SetForeColour(RGBColour(64, 64, 64), 1.0f);
    FrameRect(square);
    // Record() still holds this row from the RowType call above, and the type test has ruled out a
    // failed load.
    if (RawField16(*Record(), MessageFields::Keep) != 0) {
      MoveTo(square.left + 3, square.top + side / 2);
      LineTo(square.left + side * 2 / 5, square.bottom - 4);
      LineTo(square.right - 3, square.top + 3);
    }
    return;
  }
  CRecordList::DrawCell(row, column, cell);
}

bool CMessageListPane::DoClick(Point point, const CMachineEvent& event) {
  std::int16_t column = -1;
  std::int32_t row = -1;
  ColumnAt(point, column, row);
  if (row >= 0 && row < Rows() && column >= 0 && column == ColumnOfField(MessageFields::Keep)) {
    if (RowType(row, true) == kReminderOrdinary && KeepBoxRect(row).Contains(point)) {
      // Tracked like a button: the box looks pressed while the pointer is inside it.
      mPressedRow = row;
      mPressedLook = true;
      InvalidateRow(row);
      // The callback keeps a pointer to this pane, so the tracker must be stopped before the pane
      // goes away.
      mTracker.Start(*this, [this](Point pointer) { FollowKeepPress(pointer); });
      return true;
    }
    if (gClickCount >= 2) return true;  // a double click on the Keep column opens nothing
  }
  return CRecordList::DoClick(point, event);
}

// Repaints only when the pointer crosses the box's edge, not on each move.
void CMessageListPane::FollowKeepPress(Point pointer) {
  const bool inside = KeepBoxRect(mPressedRow).Contains(pointer);
  if (inside == mPressedLook) return;
  mPressedLook = inside;
  InvalidateRow(mPressedRow);
}

void CMessageListPane::EndKeepPress() {
  mTracker.Stop();
  if (mPressedRow >= 0) InvalidateRow(mPressedRow);
  mPressedRow = -1;
  mPressedLook = false;
}

void CMessageListPane::DoMouseUp(const CMachineEvent& event) {
  if (!mTracker.Active()) return CRecordList::DoMouseUp(event);
  // The row is copied first because EndKeepPress resets mPressedRow to -1.
  const std::int32_t row = mPressedRow;
  const bool inside = KeepBoxRect(row).Contains(PressTracker::Pointer(*this));
  EndKeepPress();
  if (inside) ToggleKeep(row);
}

bool CMessageListPane::ToggleKeep(std::int32_t row) {
  CRecord* record = Record();
  if (!record || row < 0 || row >= Rows() || RowType(row, true) != kReminderOrdinary) {
    SysBeep();
    return false;
  }
  // ToggleMessageKeep works on the selection's current record, so the cursor must be on this row
  // first.
  record->Selection()->SetCursor(row);
  const bool written = ToggleMessageKeep(*record);
  ForgetLoadedRow();  // the list's copy of the row afresh
  InvalidateRow(row);
  if (!written) SysBeep();
  return written;
}

// The row argument is unused: FindRelated takes the first selected row, so the row must already be
// selected.
void CMessageListPane::DoubleClick(std::int32_t) { DoCommand(kFindRelatedCommand); }

bool CMessageListPane::FindRelated() {
  const std::int32_t row = selection.First();
  const std::string link = row >= 0 ? RelatedLinkOfMessageType(RowType(row, true)) : std::string();
  if (link.empty() || !LinkRunner()) {
    SysBeep();
    return false;
  }
  LinkRunner()(link);
  return true;
}

void CMessageListPane::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kFindRelatedCommand) {
    FindRelated();
    return;
  }
  CRecordList::DoCommand(command, a, b);
}

void CMessageListPane::UpdateMenus() {
  CRecordList::UpdateMenus();
  // The type is read only when exactly one row is selected.
  if (selection.Count() == 1 && RowType(selection.First(), true) > 1) EnableMenuCommand(kFindRelatedCommand);
}

// Stopped before the base class disposes of the pane, so that a press still in progress cannot
// call back into it.
void CMessageListPane::Dispose() {
  mTracker.Stop();
  CRecordList::Dispose();
}
