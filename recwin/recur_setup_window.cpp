/*
 * Keeps two sets of state in step: the rule member and the window's fields. Before fills the
 * fields from the rule; ItemHit then carries a changed field back into the rule and greys or
 * enables the items that depend on it. After and the preview call TakeFields first, because a
 * number or date may have been typed without its item having been hit. After then stores the rule
 * in the record within one session transaction.
 */
#include "recwin/recur_setup_window.h"

#include <algorithm>

#include "dialogs/record_fields.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "dialogs/chart_code_window.h"
#include "recwin/recur_preview_window.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int16_t kDayLine = 1, kSundayLine = 9;

std::string DateText(Date1904 date, std::int32_t style) {
  Str255 text = {0};
  return PStrToString(StartNumFormatter().FormatDate(style, date, text));
}

// December wraps by hand: 15 December 2029 gives month 13, which becomes month 1 of 2030. The day
// goes to MakeDate unchanged, even where the next month is shorter.
Date1904 OneMonthOn(Date1904 date) {
  int day = DateDay(date), month = DateMonth(date) + 1, year = DateYear(date);
  if (month > 12) month = 1, ++year;
  return MakeDate(day, month, year);
}

}  // namespace

std::string DaySuffix(std::int32_t day) {
  // The last two digits are looked at first because days run up to 127: 111 leaves 11 and gives
  // "th", while 122 leaves 22 and falls to the last digit, "nd".
  const std::int32_t tens = day % 100;
  if (tens >= 11 && tens <= 13) return "th";
  switch (day % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

std::int16_t WeekdayPopupLine(const RecurrenceRule& rule) {
  if (rule.NDaily || rule.DayOfWeek == 0) return kDayLine;
  if (rule.DayOfWeek == 1) return kSundayLine;
  return static_cast<std::int16_t>(std::max(1, rule.DayOfWeek + 1));
}

std::uint8_t DayOfWeekOfLine(std::int16_t line) {
  if (line == kSundayLine) return 1;
  if (line >= 3 && line <= 8) return static_cast<std::uint8_t>(line - 1);
  return 0;
}

RecurrenceRule NewRecurrenceRule(Date1904 from) {
  RecurrenceRule rule;
  rule.StartDate = OneMonthOn(from);
  // Taken from the finished start date, not from the date passed in, so the day and the start
  // agree whatever MakeDate made of a short month.
  rule.Day = static_cast<std::uint8_t>(DateDay(rule.StartDate));
  // NDaily here means "no weekday chosen"; it is NMonthly that decides between months and days.
  // Both set give day D of every N months.
  rule.NDaily = rule.NMonthly = 1;
  rule.N = 1;
  rule.Forever = 1;
  rule.X = 11;
  return rule;
}

bool CRecurSetup::InitForm(std::int16_t id, void* requestParameter, CBureaucrat* formOwner) {
  // Read before the base call, so MessageMode is already settled for whatever the base runs.
  // Without a request both values stay 0, which means a reminder starting from today.
  if (const auto* request = static_cast<const RecordWindowRequest*>(requestParameter)) {
    transactionNumber = request->scheduledTransaction;
    startFrom = request->scheduleFrom;
  }
  return CRForm::InitForm(id, requestParameter, formOwner);
}

CRecord* CRecurSetup::MakeRecord() { return NewRecordForTable(kMessageTable); }

std::int16_t CRecurSetup::Table() const { return kMessageTable; }

void CRecurSetup::Setup(void*) {
  okItem = kOK;
  SetTextString(kCaption, MessageMode() ? "Reminder Message..." : "Define Recurring Transaction...");
  if (MessageMode()) {
    for (std::int16_t item : {kReverse, kExplainButton, kExplanation}) HideItem(item);
  } else {
    for (std::int16_t item : {kText, kMessageLabel}) HideItem(item);
  }
  LimitField(*this, kText, MessageTextMax::Message, 0);
  SetLong(kUnit, 1);
  SetLong(kDay, 1);
}

bool CRecurSetup::Before(void* parameter) {
  ReadRecord();
  rule = record->isNew ? NewRecurrenceRule(startFrom ? startFrom : DateToday()) : ReadRecurrenceRule(*record);
  // Zeros in a stored rule are raised to 1, the lowest value TakeFields accepts for either.
  if (rule.N == 0) rule.N = 1;
  if (rule.Day == 0) rule.Day = 1;
  SetLong(kDay, rule.Day);
  SetLong(kUnit, rule.N);
  SetChecked(kOfEvery, rule.NMonthly != 0);
  SetLong(kTimes, rule.X);
  SetDate(kStart, rule.StartDate);
  // Both date fields start from the same date, since regular and once-only rules share StartDate.
  SetDate(kOnceDate, rule.StartDate);
  SetDate(kFinish, rule.EndDate);
  // Forever is tested first, then the count; with neither flag set the rule runs to its finishing
  // date.
  SelectRadio(rule.Forever ? kForever : rule.XTimes ? kRecurTimes : kToDate);
  SetPopupItem(kDayPopup, WeekdayPopupLine(rule));
  SelectRadio(rule.LastDay ? kLast : kEvery);
  ShowDaySuffix();
  SetChecked(kNoWeekends, rule.AvoidWeekends != 0);
  SelectRadio(rule.Once ? kOnce : kRegular);
  SetTextString(kText, record->GetFieldString(MessageFields::Message));
  if (!MessageMode()) SetChecked(kReverse, RawField8(*record, MessageFields::Reverse) != 0);
  // Must follow the settings above: it reads the radio buttons to decide what to grey, and the
  // weekend refresh reads the start field.
  ApplyKind();
  return CRForm::Before(parameter);
}

void CRecurSetup::ShowDaySuffix() { SetTextString(kSuffix, DaySuffix(GetLong(kDay))); }

std::int32_t CRecurSetup::DayLimit() const {
  // The weekday test comes first because choosing a weekday also sets NMonthly, which would
  // otherwise allow 31.
  if (rule.DayOfWeek != 0) return 3;
  return rule.NMonthly ? 31 : 127;
}

// Regular or Once Only, with the items each uses; then the weekend refresh.
void CRecurSetup::ApplyKind() {
  const bool once = IsSet(kOnce);
  rule.Once = once ? 1 : 0;
  const std::int16_t regular[] = {kOnThe, kEvery, kDay, kLast, kSuffix, kDayPopup, kOfEvery, kStartLabel, kStart,
                                  kToDate, kForever, kRecurTimes, kPreview, kNoWeekends};
  // Enables every regular item without regard to the other choices; the lines below grey again
  // those that the duration, the months box or the last-day choice rules out, so they have to come
  // after.
  for (std::int16_t item : regular) once ? DisableItem(item) : EnableItem(item);
  const bool toDate = IsSet(kToDate), times = IsSet(kRecurTimes);
  (!once && rule.NMonthly) ? EnableItem(kUnit) : DisableItem(kUnit);
  (!once && toDate) ? EnableItem(kFinish) : DisableItem(kFinish);
  for (std::int16_t item : {kTimes, kTimesLabel}) (!once && times) ? EnableItem(item) : DisableItem(item);
  for (std::int16_t item : {kOnceDate, kOnceLabel}) once ? EnableItem(item) : DisableItem(item);
  if (!once && IsSet(kLast)) {
    DisableItem(kDay);
    DisableItem(kSuffix);
  }
  // Reverse can be used just for a once-only transaction; in a reminder the item is hidden and
  // left alone.
  if (!MessageMode()) once ? EnableItem(kReverse) : DisableItem(kReverse);
  RefreshWeekends();
}

void CRecurSetup::ApplyDuration(std::int16_t item) {
  // Choosing a finishing date clears both flags, which is how Before recognises that case.
  rule.XTimes = item == kRecurTimes;
  rule.Forever = item == kForever;
  item == kToDate ? EnableItem(kFinish) : DisableItem(kFinish);
  for (std::int16_t i : {kTimes, kTimesLabel}) item == kRecurTimes ? EnableItem(i) : DisableItem(i);
}

void CRecurSetup::ApplyDayChoice(std::int16_t item) {
  rule.LastDay = item == kLast;
  // A last day has meaning only within a month, so months are forced on. The other branch leaves
  // NMonthly alone, which lets the kOfEvery case clear it and then call here with kEvery.
  if (rule.LastDay) {
    DisableItem(kDay);
    DisableItem(kSuffix);
    SetChecked(kOfEvery, true);
    EnableItem(kUnit);
    rule.NMonthly = 1;
  } else {
    EnableItem(kDay);
    EnableItem(kSuffix);
  }
}

void CRecurSetup::ApplyWeekdayPopup() {
  // Set before the range check below, as DayLimit depends on it. Going back to the plain day
  // leaves months switched on.
  rule.DayOfWeek = DayOfWeekOfLine(GetPopupItem(kDayPopup));
  rule.NDaily = rule.DayOfWeek == 0;
  if (rule.DayOfWeek != 0) {
    rule.NMonthly = 1;
    SetChecked(kOfEvery, true);
    EnableItem(kUnit);
  }
  // The day's range follows the choice: 1-3 for a weekday, 1-31 in months, 1-127 in days.
  const std::int32_t day = GetLong(kDay);
  // An unsuitable day goes back to 1, not to the nearest limit: 5 with Monday chosen becomes 1,
  // not 3.
  if (day < 1 || day > DayLimit()) SetLong(kDay, 1);
  ShowDaySuffix();
}

// The start date placed on the rule's day pattern within the month of E_START.
void CRecurSetup::RefreshStart() {
  // The day goes into the rule first because the anchor is worked out from the rule: a start of 3
  // January 2030 with day 15 becomes 15 January 2030.
  rule.Day = static_cast<std::uint8_t>(std::clamp<std::int32_t>(GetLong(kDay), 1, DayLimit()));
  rule.StartDate = RecurrenceAnchor(rule, GetDate(kStart));
  SetDate(kStart, rule.StartDate);
  RefreshWeekends();
}

void CRecurSetup::RefreshWeekends() {
  if (rule.Once) return;
  const Date1904 start = GetDate(kStart);
  const Date1904 actual = rule.AvoidWeekends ? MoveOffWeekend(start) : start;
  // The text stays empty unless the date moves: Saturday 5 January 2030 shows Friday the 4th.
  SetTextString(kActualStart, actual == start ? std::string() : "Actual Start: " + DateText(actual, kDateStyleLong));
  // The moved date is the one compared, so a start on today's Saturday warns when weekends are
  // avoided, as its Friday has gone. An empty date does not warn.
  const bool past = actual != 0 && actual < DateToday();
  past ? ShowItem(kPastWarning) : HideItem(kPastWarning);
}

void CRecurSetup::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  if (HandleNavigation(*this, item, kOK, -1, -1)) return;
  if (item == kCancel) return;
  // Reached by every item not handled above, Preview included; Cancel has returned already, so it
  // does not mark the window changed.
  modified = true;
  // Done before the switch so that a click on the weekend box itself is undone in time: with day 2
  // and no months, the kNoWeekends case then reads the cleared box.
  if (!IsSet(kOfEvery) && GetLong(kDay) < 3) {
    SetChecked(kNoWeekends, false);  // every day or two: a weekend cannot be avoided
    rule.AvoidWeekends = 0;
  }
  switch (item) {
    case kRegular:
    case kOnce:
      ApplyKind();
      break;
    case kDay:
      ShowDaySuffix();
      RefreshStart();
      break;
    case kUnit:
      rule.N = static_cast<std::uint8_t>(std::clamp<std::int32_t>(GetLong(kUnit), 1, 99));
      break;
    case kStart:
      // Taken as typed, without the anchor: with day 15, a start of 5 January 2030 stays on the
      // 5th until the day or weekday is chosen again.
      rule.StartDate = GetDate(kStart);
      RefreshWeekends();
      break;
    case kFinish:
      rule.EndDate = GetDate(kFinish);
      break;
    case kTimes:
      // The count is kept in eight bits; without the clamp 300 would wrap to 44.
      rule.X = static_cast<std::uint8_t>(std::clamp<std::int32_t>(GetLong(kTimes), 0, 255));
      break;
    case kOnceDate:
      rule.StartDate = GetDate(kOnceDate);
      break;
    case kOfEvery:
      rule.NMonthly = IsSet(kOfEvery);
      if (rule.NMonthly) {
        EnableItem(kUnit);
      } else {
        DisableItem(kUnit);
        // The last-day choice needs months, so switching them off falls back to a numbered day.
        SelectRadio(kEvery);
        ApplyDayChoice(kEvery);
      }
      break;
    case kEvery:
    case kLast:
      ApplyDayChoice(item);
      break;
    case kToDate:
    case kRecurTimes:
    case kForever:
      ApplyDuration(item);
      break;
    case kDayPopup:
      ApplyWeekdayPopup();
      RefreshStart();
      break;
    case kNoWeekends:
      rule.AvoidWeekends = IsSet(kNoWeekends);
      RefreshWeekends();
      break;
    case kPreview: {
      TakeFields();
      // The preview gets the address of this local copy, which lasts through the modal run.
      RecurrenceRule shown = rule;
      RunModalForm(new CRecurPreview, kRecurPreviewForm, &shown, this);
      break;
    }
    default:
      break;
  }
  AdjustControls();
}

void CRecurSetup::TakeFields() {
  // Once picks the date field to trust. The flags are not read from the window here; they must
  // already be right, as DayLimit uses them below.
  rule.StartDate = rule.Once ? GetDate(kOnceDate) : GetDate(kStart);
  rule.EndDate = GetDate(kFinish);
  rule.Day = static_cast<std::uint8_t>(std::clamp<std::int32_t>(GetLong(kDay), 1, DayLimit()));
  rule.N = static_cast<std::uint8_t>(std::clamp<std::int32_t>(GetLong(kUnit), 1, 99));
  rule.X = static_cast<std::uint8_t>(std::clamp<std::int32_t>(GetLong(kTimes), 0, 255));
}

void CRecurSetup::After() {
  if (!readOnly) {
    CRecord& message = *record;
    // Lives to the end of this block, so the write falls inside it and the closing steps after it.
    // A read-only window skips the block but still finishes.
    StSessionTransaction transaction(message.isNew ? kTransAddRecord : kTransModifyRecord);
    TakeFields();
    // Needs the start just taken. StartDate itself keeps the unmoved date, so Saturday 5 January
    // 2030 is stored with a next date of the 4th.
    rule.NextDate = rule.AvoidWeekends ? MoveOffWeekend(rule.StartDate) : rule.StartDate;
    WriteRecurrenceRule(rule, message);
    if (MessageMode()) {
      message.SetTextFromString(MessageFields::Message, GetTextString(kText, MessageTextMax::Message),
                                MessageTextMax::Message + 1);
    } else {
      SetField8(message, MessageFields::Reverse, IsSet(kReverse) ? 1 : 0);
      // Ties the schedule to its transaction; a reminder is given no number here, and a new one
      // has Ref 0.
      SetField32(message, MessageFields::Ref, static_cast<std::uint32_t>(transactionNumber));
    }
    message.Write();
    recordWritten = true;
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
}
