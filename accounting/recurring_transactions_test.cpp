// Reminder messages and recurring transactions on a record-file document: reminders move on
// to their next dates (ordinary ones shown on their day first), notices replace each other,
// hidden kinds need their privileges; due transactions are copied forward up to today with
// the chain carried by the newest copy, reversals alternate, a missing template ends its
// schedule, and transactions dated past the current period wait for it.
#include "accounting/recurring_transactions.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <string>
#include <vector>

#include "accounting/books_test_util.h"
#include "accounting/recurrence_rules.h"
#include "foundation/dates.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"

namespace {

using namespace books_test;
namespace M = MessageFields;
namespace T = TransactionFields;

// Dates are held in seconds, so adding or subtracting this moves one by a day.
constexpr Date1904 kDay = 86400;

// The date n months after date, on the same day of the month (carried past a short month).
Date1904 MonthsAfter(Date1904 date, int n) { return MakeDate(DateDay(date), DateMonth(date) + n, DateYear(date) % 100); }
// The date n months before date on a day every month has (at most the 28th), so that a schedule
// started there falls on that day each month up to date, whatever day the tests run on.
Date1904 MonthsBeforeOnADayOfEveryMonth(Date1904 date, int n) {
  // In January or February the month argument can fall to zero or below (January less 2 gives -1),
  // so this relies on MakeDate to carry it into the year before. With the day capped at 28, 31 May
  // less two months gives 28 March, and later steps land on 28 April and 28 May.
  return MakeDate(std::min(DateDay(date), 28), DateMonth(date) - n, DateYear(date) % 100);
}

// The defaults describe an ordinary reminder that repeats monthly without end and names no
// transaction. Tests override fields with designated initializers, which C++ wants in declaration
// order, so moving a field here can stop them compiling.
struct SMessage {
  Date1904 start = 0;
  std::int16_t type = kReminderOrdinary;
  std::uint32_t ref = 0;
  bool monthly = true;  // else Once
  bool reverse = false;
  std::uint8_t killNextTime = 0;
  bool keep = false;
  std::string text = "remind";
};

// Writes the message straight into the table, without PostReminderMessage. The start date doubles
// as the next date, so it first falls due on spec.start.
std::uint32_t AddMessage(const SMessage& spec) {
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  message->Clear();
  RecurrenceRule rule;
  rule.StartDate = rule.NextDate = spec.start;
  rule.NDaily = 1;
  rule.NMonthly = spec.monthly ? 1 : 0;
  rule.Once = spec.monthly ? 0 : 1;
  rule.Forever = spec.monthly ? 1 : 0;
  rule.Day = std::uint8_t(DateDay(spec.start));
  rule.N = 1;
  WriteRecurrenceRule(rule, *message);
  SetField16(*message, M::Type, std::uint16_t(spec.type));
  SetField16(*message, M::Keep, spec.keep ? 1 : 0);
  SetField32(*message, M::Ref, spec.ref);
  const std::uint8_t flags[] = {std::uint8_t(spec.reverse), spec.killNextTime};
  message->SetField(M::Reverse, &flags[0]);
  message->SetField(M::kill_next_time, &flags[1]);
  SetTextField(*message, M::Message, spec.text);
  EXPECT_EQ(message->Write(), noErr);
  return message->Selection()->CurrentSequenceNumber();
}

struct SStoredMessage {
  Date1904 start = 0;
  Date1904 next = 0;
  std::uint8_t killNextTime = 0;
  std::uint32_t ref = 0;
  std::string text;
};

// Rows come back in selection order, which no test relies on: they look rows up by text, sort
// them, or expect a single one.
std::vector<SStoredMessage> Messages() {
  std::vector<SStoredMessage> out;
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  message->Selection()->SelectAll();
  for (std::int32_t i = 0; i < message->Selection()->Count(); ++i) {
    EXPECT_TRUE(message->LoadAt(i));
    unsigned char kill[256] = {};
    message->GetRawField(M::kill_next_time, kill);
    out.push_back({RawField32(*message, M::StartDate), RawField32(*message, M::NextDate), kill[0],
                   RawField32(*message, M::Ref), record_test::FieldText(*message, M::Message)});
  }
  return out;
}

class RecurringTest : public BooksTest {
 protected:
  void SetUp() override {
    BooksTest::SetUp();
    // Taken once per test, so that the records and the expected dates start from the same day. The
    // period below is written as year and month digits: June 2025 gives 25 * 100 + 6 = 2506.
    today = DateToday();
    // The current period ends at the end of today's month.
    SetWindow(std::int16_t((DateYear(today) % 100) * 100 + DateMonth(today)), 12, 2);
  }
  Date1904 today = 0;
};

TEST_F(RecurringTest, RemindersMoveOnToTheirNextDates) {
  const Date1904 threeBack = MakeDate(1, DateMonth(today) - 3, DateYear(today) % 100);
  AddMessage({.start = threeBack, .text = "ordinary"});
  const Date1904 warningStart = MonthsBeforeOnADayOfEveryMonth(today, 2);
  AddMessage({.start = warningStart, .type = kReminderWarning, .text = "warning"});
  AddMessage({.start = today, .text = "today"});
  AddMessage({.start = today - 10 * kDay, .monthly = false, .text = "once"});
  AddMessage({.start = today - 5 * kDay, .keep = true, .text = "kept"});
  ProcessRecurringMessages(today, false);

  std::vector<SStoredMessage> stored = Messages();
  ASSERT_EQ(stored.size(), 4u) << "the finished one-off reminder is deleted";
  // On 10 June the start is 1 March and the loop stops at 1 July, still ahead, so no flag is
  // expected. On 1 June it stops at that day itself, and the flag must be 1 because the reminder
  // shows today.
  Date1904 firstOnOrAfter = threeBack;
  while (firstOnOrAfter < today) firstOnOrAfter = MonthsAfter(firstOnOrAfter, 1);
  // Note the <= here: on 10 June, 10 April steps through 10 May and 10 June to 10 July, since a
  // warning does not stop at today.
  Date1904 firstAfter = warningStart;
  while (firstAfter <= today) firstAfter = MonthsAfter(firstAfter, 1);
  const struct {
    const char* text;
    Date1904 next;
    std::uint8_t kill;
  } expected[] = {
      {"ordinary", firstOnOrAfter, std::uint8_t(firstOnOrAfter == today)},
      // A system reminder moves past today.
      {"warning", firstAfter, 0},
      // Shown today, moved on at the next pass.
      {"today", today, 1},
      {"kept", today - 5 * kDay, 0},
  };
  for (const auto& row : expected) {
    SCOPED_TRACE(row.text);
    auto found = std::find_if(stored.begin(), stored.end(), [&](const auto& m) { return m.text == row.text; });
    ASSERT_NE(found, stored.end());
    EXPECT_EQ(found->next, row.next);
    EXPECT_EQ(found->start, row.next);
    EXPECT_EQ(found->killNextTime, row.kill);
  }
}

// Both reminders are a day overdue and differ in the flag alone. The flagged one moves a month,
// and one step from yesterday is enough to pass today; the other keeps its date, as it has not
// been shown yet.
TEST_F(RecurringTest, AtOpenOnlyTheRemindersShownAtTheLastPassMoveOn) {
  AddMessage({.start = today - kDay, .killNextTime = 1, .text = "shown"});
  AddMessage({.start = today - kDay, .text = "not shown"});
  ProcessRecurringMessages(today, true);
  for (const SStoredMessage& message : Messages()) {
    SCOPED_TRACE(message.text);
    EXPECT_EQ(message.next, message.text == "shown" ? MonthsAfter(today - kDay, 1) : today - kDay);
  }
}

// Two notices leave one record with the later text, while two warnings leave two. Texts are sorted
// first because the position of the reused record is not part of the rule.
TEST_F(RecurringTest, NoticesReplaceEachOtherAndWarningsAddUp) {
  PostReminderMessage("first notice", false, kReminderNotice);
  PostReminderMessage("second notice", false, kReminderNotice);
  PostReminderMessage("a warning", false, kReminderWarning);
  PostReminderMessage("another warning", false, kReminderWarning);
  std::vector<std::string> texts;
  for (const SStoredMessage& message : Messages()) {
    texts.push_back(message.text);
    EXPECT_EQ(message.next, today);
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"a warning", "another warning", "second notice"}));
}

TEST_F(RecurringTest, HiddenKindsNeedTheirPrivileges) {
  for (std::int16_t kind : {kReminderOrdinary, kReminderNeedsPrivilege27, kReminderNeedsPrivilege20}) {
    AddMessage({.start = today, .type = kind});
  }
  // Neither of these may count: one is dated tomorrow, and the other has a Ref, which makes it a
  // schedule and not a reminder.
  AddMessage({.start = today + kDay});
  AddMessage({.start = today, .ref = 99});
  // Three reminders are due. With no privilege check all 3 stay; refusing every privilege leaves
  // the ordinary one; holding 27 alone adds kind 3 but not kind 4, giving 2.
  const struct {
    std::function<bool(std::int16_t)> mayView;
    std::int32_t count;
  } cases[] = {{nullptr, 3}, {[](std::int16_t) { return false; }, 1}, {[](std::int16_t p) { return p == 27; }, 2}};
  for (const auto& row : cases) {
    OwnedRecord messages = NewRecordOnSelection(kMessageTable);
    SelectDueMessages(*messages->Selection(), today, row.mayView);
    EXPECT_EQ(messages->Selection()->Count(), row.count);
  }
}

// A recurring journal of 100 from 1000 to 2000 and its schedule from start, monthly.
struct RecurringJournal {
  std::uint32_t templateSequence = 0;
  std::uint32_t schedule = 0;
};

// Links two records: the schedule's Ref holds the template's sequence number. The transaction is
// loaded again after AddTransaction so that its Recurring flag, date and description can be set on
// the stored record.
RecurringJournal AddRecurringJournal(Date1904 start, std::int16_t period, bool reverse = false,
                                     const std::string& type = "JN") {
  RecurringJournal made;
  made.templateSequence = AddTransaction({type, period, {{"1000-", 100, 0}, {"2000-", 0, 100}}, type + "7"}, false);
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  trans->Selection()->Search(kSearchNew, T::SequenceNumber, kRelationEqual, std::intptr_t(made.templateSequence));
  EXPECT_TRUE(trans->LoadAt(0));
  SetField16(*trans, T::Recurring, 1);
  // Dated 31 days before the first due date, so the template cannot be mistaken for an occurrence.
  SetField32(*trans, T::TransDate, start - 31 * kDay);
  SetTextField(*trans, T::Description, "rent");
  EXPECT_EQ(trans->Write(), noErr);
  made.schedule = AddMessage({.start = start, .ref = made.templateSequence, .reverse = reverse});
  return made;
}

struct SStoredTransaction {
  std::uint32_t sequence = 0;
  Date1904 date = 0;
  bool recurring = false;
  std::string description;
  std::vector<double> debits;
};

// Debits are collected in line order with zeros included, so the pair shows the sign: {100, 0} is
// as entered, {0, 100} is reversed. Sorting by sequence puts the template first and the newest
// copy last, and the tests index by that.
std::vector<SStoredTransaction> Transactions() {
  std::vector<SStoredTransaction> out;
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  OwnedRecord lines = NewRecordOnSelection(kDetailTable);
  trans->Selection()->SelectAll();
  for (std::int32_t i = 0; i < trans->Selection()->Count(); ++i) {
    EXPECT_TRUE(trans->LoadAt(i));
    SStoredTransaction stored{trans->Selection()->CurrentSequenceNumber(), RawField32(*trans, T::TransDate),
                              RawField16(*trans, T::Recurring) != 0, trans->GetFieldString(T::Description), {}};
    lines->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(stored.sequence));
    lines->Selection()->SortByField(1, DetailFields::Sort, std::uint32_t(999));
    for (std::int32_t k = 0; k < lines->Selection()->Count(); ++k) {
      EXPECT_TRUE(lines->LoadAt(k));
      stored.debits.push_back(lines->GetNumber(DetailFields::Debit));
    }
    out.push_back(stored);
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
  return out;
}

// The occurrences at 0, 1 and 2 months from start are due by today and the one at 3 months is not.
// On 10 June they are 10 April, 10 May and 10 June itself.
TEST_F(RecurringTest, DueOccurrencesAreCreatedUpToTodayAndTheNewestCarriesTheChain) {
  const Date1904 start = MonthsBeforeOnADayOfEveryMonth(today, 2);
  const RecurringJournal journal = AddRecurringJournal(start, periods.Current());
  const RecurringRun run = CreateRecurringTrans({});
  EXPECT_EQ(run.created, 3);
  EXPECT_EQ(run.Code(), 3);

  const std::vector<SStoredTransaction> stored = Transactions();
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored[0].sequence, journal.templateSequence);
  const Date1904 dates[] = {start, MonthsAfter(start, 1), MonthsAfter(start, 2)};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stored[i + 1].date, dates[i]);
    EXPECT_EQ(stored[i + 1].debits, (std::vector<double>{100, 0}));
    EXPECT_EQ(stored[i + 1].description, "rent");
  }
  // The flag moves with the chain: index 3 is the newest copy, and the template at index 0 has
  // lost it. The schedule's Ref must name that same copy, because the next run copies from it.
  for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].recurring, i == 3) << i;

  const std::vector<SStoredMessage> schedules = Messages();
  ASSERT_EQ(schedules.size(), 1u);
  EXPECT_EQ(schedules[0].ref, stored[3].sequence);
  EXPECT_EQ(schedules[0].next, MonthsAfter(start, 3));
  EXPECT_EQ(CreateRecurringTrans({}).created, 0) << "nothing more is due today";
}

// Each copy is made from the one before it, not from the template. The second therefore reverses a
// reversal: its debits return to {100, 0} and its description gathers a second suffix.
TEST_F(RecurringTest, ReversedOccurrencesAlternateInSign) {
  AddRecurringJournal(MonthsBeforeOnADayOfEveryMonth(today, 1), periods.Current(), true);
  ASSERT_EQ(CreateRecurringTrans({}).created, 2);
  const std::vector<SStoredTransaction> stored = Transactions();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1].debits, (std::vector<double>{0, 100}));
  EXPECT_EQ(stored[1].description, "rent (reversal)");
  EXPECT_EQ(stored[2].debits, (std::vector<double>{100, 0}));
  EXPECT_EQ(stored[2].description, "rent (reversal) (reversal)");
}

// No transaction has sequence 12345, so the schedule is counted as missing and deleted; otherwise
// every later run would meet it again.
TEST_F(RecurringTest, AMissingTemplateEndsItsSchedule) {
  AddMessage({.start = today - kDay, .ref = 12345});
  const RecurringRun run = CreateRecurringTrans({});
  EXPECT_EQ(run.missing, 1);
  EXPECT_EQ(run.created, 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(RecurringTest, OccurrencesPastTheCurrentPeriodWaitExceptOrders) {
  // The current period ended last month.
  SetWindow(periods.AddPeriods(periods.Current(), -1), 12, 2);
  // The first of this month is due on whatever day the test runs, yet lies beyond the current
  // period set above. The order is created all the same, while the journal waits.
  const Date1904 due = MakeDate(1, DateMonth(today), DateYear(today) % 100);
  AddRecurringJournal(due, periods.Current());
  AddRecurringJournal(due, periods.Current(), false, "PO");
  const RecurringRun run = CreateRecurringTrans({});
  EXPECT_EQ(run.created, 1);
  EXPECT_EQ(run.notCreated, 1);
  // One created and one waiting give -(1024 + 1) = -1025, from which the notice recovers both
  // counts.
  EXPECT_EQ(run.Code(), -(1 * 1024 + 1));
  EXPECT_EQ(RecurringCreatedNotice(run.Code()),
            "1 recurring transaction created. 1 recurring transaction was not created because the period they fall "
            "in is not yet open.");
}

// The item's price is 12 and both template lines carry 10, so each line counts as a price change.
// Descriptions are to be updated and prices are not: the copy takes "Blue widget" but keeps 10,
// and the difference is merely reported.
TEST_F(RecurringTest, ItemLinesTakeTheItemsDescriptionAndChangedPricesAreReported) {
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  item->Clear();
  SetText(*item, ProductFields::Code, "WIDGET");
  SetText(*item, ProductFields::Description, "Blue widget");
  SetDoubleField(*item, ProductFields::SellPrice, 12);
  ASSERT_EQ(item->Write(), noErr);
  const RecurringJournal order = AddRecurringJournal(today - kDay, periods.Current(), false, "PO");
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(order.templateSequence));
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
    ASSERT_TRUE(line->LoadAt(i));
    SetText(*line, DetailFields::StockCode, "WIDGET");
    SetText(*line, DetailFields::Description, "old text");
    SetDoubleField(*line, DetailFields::UnitPrice, 10);
    SetDoubleField(*line, DetailFields::StockQty, 3);
    ASSERT_EQ(line->Write(), noErr);
  }
  const RecurringRun run = CreateRecurringTrans({.warnPriceChanges = true, .updateDescriptions = true});
  ASSERT_EQ(run.created, 1);
  EXPECT_EQ(run.priceChanges, 2);
  const std::uint32_t copy = Transactions().back().sequence;
  line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(copy));
  ASSERT_EQ(line->Selection()->Count(), 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(line->LoadAt(i));
    EXPECT_EQ(line->GetFieldString(DetailFields::Description), "Blue widget");
    EXPECT_EQ(line->GetNumber(DetailFields::StockQty), 0) << "an order copy has nothing received";
    EXPECT_EQ(line->GetNumber(DetailFields::UnitPrice), 10) << "prices are kept unless the setting asks";
  }
  // The schedule is in this table too, with the text "remind", so the price reminder is searched
  // for among all the texts.
  std::vector<std::string> texts;
  for (const SStoredMessage& message : Messages()) texts.push_back(message.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Some prices in recurring transactions have changed"), texts.end());
}

// A run does nothing on a read-only document, nor on a server document while allowOnServer is left
// false. One stored transaction at the end shows that neither run copied the template.
TEST_F(RecurringTest, AReadOnlyDocumentCreatesNothing) {
  AddRecurringJournal(today - kDay, periods.Current());
  EXPECT_EQ(CreateRecurringTrans({.readOnly = true}).created, 0);
  EXPECT_EQ(CreateRecurringTrans({.serverDocument = true}).created, 0);
  EXPECT_EQ(Transactions().size(), 1u);
}

}  // namespace
