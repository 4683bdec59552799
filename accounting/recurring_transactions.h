// Reminder messages and recurring transactions. Both are Message records: a reminder (Ref 0)
// shows on its dates and moves on to the next one; a schedule (Ref set) names the latest
// transaction of a recurring chain, which is copied forward to each due date up to today.
// The document lifecycle moves reminders on when a document opens, saves or closes, and
// creates the due transactions when it opens and when a new period is opened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/dates.h"

class CSelection;

// Message.Type: the kinds of reminder. Kinds 3 and 4 are hidden from users without
// privileges 27 and 20; kind 5 notices replace each other.
constexpr std::int16_t kReminderOrdinary = 0;
constexpr std::int16_t kReminderWarning = 1;
constexpr std::int16_t kReminderNeedsPrivilege27 = 3;
constexpr std::int16_t kReminderNeedsPrivilege20 = 4;
constexpr std::int16_t kReminderNotice = 5;
constexpr std::int16_t kReminderExpiringDiscount = 6;

// Bounds of one pass: advances of one reminder, and transactions created in one run.
constexpr std::int32_t kMaxRecurrenceAdvances = 5000;
constexpr std::int32_t kMaxRecurringCreated = 5000;

// A reminder dated today: kind 5 reuses the stored notice when one can be locked. The
// caller refuses read-only documents.
void PostReminderMessage(const std::string& text, bool keep, std::int16_t kind);

// Narrows a Message selection to the reminders due by date. mayView, when given (the
// document has logins), answers whether the user holds a privilege; kinds 3 and 4 are
// dropped for users without privileges 27 and 20.
void SelectDueMessages(CSelection& messages, Date1904 date, const std::function<bool(std::int16_t)>& mayView);

// Moves the due reminders of the Message table on to their next dates and deletes the
// finished messages and schedules. onlyFlagged (at open) moves on only the reminders that
// showed on their date at the previous pass. A reminder that cannot be locked throws
// DieException.
void ProcessRecurringMessages(Date1904 date, bool onlyFlagged);

// The document settings a run reads.
struct RecurringSettings {
  bool readOnly = false;
  bool serverDocument = false;
  bool allowOnServer = false;
  bool warnPriceChanges = false;
  bool updatePrices = false;
  bool updateDescriptions = false;
};

// What a run did.
struct RecurringRun {
  std::int32_t created = 0;
  std::int32_t notCreated = 0;    // their period is not open yet
  std::int32_t missing = 0;       // schedules whose transaction no longer exists
  std::int32_t priceChanges = 0;  // product lines whose price differs from the item's
  // created, or -(created * 1024 + notCreated) when some were not created.
  std::int32_t Code() const { return notCreated == 0 ? created : -(created * 1024 + notCreated); }
};

// Creates the occurrences of recurring transactions due by today, posts the price-change
// reminder, and deletes finished schedules. A schedule that cannot be locked throws
// DieException.
RecurringRun CreateRecurringTrans(const RecurringSettings& settings);

// The text of message 88, shown when schedules named missing transactions.
extern const char* const kMissingRecurringTemplateText;
// The start-up notice of a run's code: how many were created and how many wait for their
// period to be opened; empty when the run did nothing.
std::string RecurringCreatedNotice(std::int32_t code);
