/*
 * Works through the Message records whose NextDate has come. A record with Ref 0 is a reminder and
 * is stepped along its rule; one with a Ref above 0 is a schedule, and the transaction Ref points
 * to is copied into its next occurrence. The chain is a relay: the new transaction takes over the
 * Recurring mark and Ref moves to it, so the next copy is made from the latest one. NextDate 0
 * marks a finished record of either sort, and both passes end by deleting such records, after the
 * stepped rules have been written back.
 */
#include "accounting/recurring_transactions.h"

#include <cmath>

#include "accounting/detail_lines.h"
#include "accounting/due_dates.h"
#include "accounting/line_mirror.h"
#include "accounting/periods.h"
#include "accounting/recurrence_rules.h"
#include "accounting/reference_numbers.h"
#include "accounting/system_lines.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"

namespace {

namespace M = MessageFields;
namespace T = TransactionFields;
namespace D = DetailFields;

// Transaction.Flags: made by a recurring run; the bits a recurring copy clears in its
// template (0x1 to 0x80 except 0x20, which is kept).
constexpr std::uint32_t kTransMadeByRecurrence = 0x8000000;
// The mask is 0xDF. Flags of 0x125 become 0x120: the bits 0x100 and 0x20 stay, 0x4 and 0x1 go.
constexpr std::uint32_t kTemplateClearedFlags = 0xFF & ~0x20u;
// A price that differs from the item's by less is the same price.
constexpr std::int16_t kDescriptionMax = 255;
constexpr std::int16_t kLongTextLimit = 1020;

std::int16_t MessageType(CRecord& message) { return std::int16_t(RawField16(message, M::Type)); }

// Narrows to NextDate on or before date.
void SearchDueBy(CSelection& selection, std::int16_t conjunction, Date1904 date) {
  // A NextDate of 0 is also on or before the date, so finished records can be selected too;
  // AdvanceReminder and RunSchedule therefore test for 0 themselves before they step a rule.
  selection.Search(conjunction, M::NextDate, kRelationAtMost, std::intptr_t(date));
}

// ---- Reminders ----

// Moves one reminder on until it lies after date (or on it, for ordinary reminders); true
// when it changed and must be written.
bool AdvanceReminder(CRecord& message, Date1904 date) {
  RecurrenceRule rule = ReadRecurrenceRule(message);
  const bool ordinary = MessageType(message) == kReminderOrdinary;
  std::uint8_t killNextTime = RawField8(message, M::kill_next_time);
  bool advanced = false;
  // Take a weekly rule with StartDate Friday 1 March 2024. For 20 March it steps to 8, 15 and 22
  // March and stops. For 15 March an ordinary reminder stops on the 15th itself, while the other
  // types go on to the 22nd.
  for (std::int32_t count = 0;; ++count) {
    const bool due = rule.NextDate != 0 && (ordinary ? rule.StartDate < date : rule.StartDate <= date);
    if (!due) {
      // An ordinary reminder that rests on the date is flagged, which lets a later pass limited to
      // flagged reminders pick it up. It counts as changed even when no step was made, because the
      // flag has to be stored.
      if (ordinary && rule.StartDate == date) {
        killNextTime = 1;
        advanced = true;
      }
      break;
    }
    // The step starts from StartDate, not from the weekend-adjusted NextDate. When the rule has
    // run out both dates become 0, the loop ends on the next test, and the stored 0 is what
    // DeleteFinishedMessages looks for.
    rule.StartDate = NextRecurrenceDate(rule, rule.StartDate);
    rule.NextDate = rule.AvoidWeekends ? MoveOffWeekend(rule.StartDate) : rule.StartDate;
    killNextTime = 0;
    advanced = true;
    // Bounds the catch-up of a rule that is far behind. The dates reached so far are still
    // written, so a later pass goes on from there.
    if (count > kMaxRecurrenceAdvances) {
      LogMessage("[ERROR] too many recurrence iterations");
      break;
    }
  }
  if (advanced) {
    WriteRecurrenceRule(rule, message);
    SetField8(message, M::kill_next_time, killNextTime);
  }
  return advanced;
}

void DeleteFinishedMessages() {
  OwnedRecord messages = NewRecordOnSelection(kMessageTable);
  CSelection& selection = *messages->Selection();
  // Takes reminders and schedules alike, whatever their Keep or Ref, since NextDate is the only
  // condition.
  selection.Search(kSearchNew, M::NextDate, kRelationEqual, 0);
  if (selection.Count() > 0) selection.DeleteSelection();
}

// ---- Recurring transactions ----

// The product lines from the last line back to the first line without an item: prices,
// costs and descriptions brought up to date as the settings ask.
struct PriceUpdate {
  // The sums cover only the lines repriced in the scan. They may replace the transaction's totals
  // only when updated is set, as a scan that stopped at a line without an item has left the lines
  // before it uncounted.
  bool updated = false;
  double tax = 0;
  double gross = 0;
};

PriceUpdate UpdateProductLines(CTransaction& trans, CSubFile& details, CRecord* name,
                               const RecurringSettings& settings, RecurringRun& run) {
  PriceUpdate update;
  const std::uint16_t type = trans.TypeCode();
  Str255 text;
  std::string nameCode = name ? TextOf(*name, NameFields::ProductPricing) : std::string();
  // Without a name, or with an empty price code, price code A applies. The transaction's own code
  // has the same fallback.
  const char namePriceCode = nameCode.empty() ? 'A' : nameCode[0];
  const std::string transCode = TextOf(trans, T::ProdPriceCode);
  const char transPriceCode = transCode.empty() ? 'A' : transCode[0];
  const double customerDiscount = type == kTransDI && name ? name->GetNumber(NameFields::Discount) : 0.0;
  const Date1904 date = RawField32(trans, T::TransDate);
  bool everyLine = true;
  for (std::int32_t i = details.Count(); i >= 1; --i) {
    CDetail& line = DetailAt(details, i);
    const std::string item = PStrToString(line.GetStockCode(text));
    if (item.empty()) {
      everyLine = false;
      break;
    }
    Owned<CRecord> found = FindRecordByText(kProductTable, ProductFields::Code, item);
    auto* product = dynamic_cast<CProduct*>(found.get());
    if (!product) continue;
    const double quantity = line.GetNumber(D::StockQty);
    bool inclusive = false;
    // The price is looked up for the size of the quantity, because a reversed or credited line may
    // carry a negative one.
    const double sellPrice = product->GetSellPrice(namePriceCode, 0, std::fabs(quantity), &inclusive, true);
    // The comparison has to come before the new price is set, or no difference would be left to
    // see. It counts changes even when the settings leave the prices alone.
    if (settings.warnPriceChanges && !IsZeroAmount(line.GetNumber(D::UnitPrice) - sellPrice)) {
      ++run.priceChanges;
    }
    if (settings.updatePrices) {
      line.SetPriceFromProduct(type, *product, transPriceCode, false, quantity);
      SetDoubleField(line, D::CostPrice, product->GetCostPrice());
      if (type == kTransDI || type == kTransCR) {
        const std::uint16_t flags = Flags16(line, D::Flags);
        // The flag must be settled before the amounts: further down it decides whether the net is
        // worked back from the gross or the tax is worked out from the net. Types other than DI
        // and CR keep the flag their line came with.
        SetFlags16(line, D::Flags, inclusive ? flags | kDetailTaxInclusive : flags & ~kDetailTaxInclusive);
      }
      line.SetDiscount(type, *product, customerDiscount, transPriceCode);
      line.ComputeNet(type);
      if (Flags16(line, D::Flags) & kDetailTaxInclusive) {
        line.ComputeNetFromGross(type, date);
      } else {
        line.ComputeTax(type, date, &trans, 0.0f);
      }
      update.tax += line.GetNumber(D::Tax);
      update.gross += line.GetNumber(D::Gross);
    }
    if (settings.updateDescriptions) {
      line.SetTextFromString(D::Description, product->GetFieldString(ProductFields::Description), kLongTextLimit);
    }
    // Cleared last, since the pricing above still needs the quantity.
    if (type == kTransPO) SetDoubleField(line, D::StockQty, 0);
  }
  update.updated = everyLine && settings.updatePrices;
  return update;
}

// Brings the lines of a new occurrence (detail records) to its date, sign and items.
void PrepareOccurrenceLines(CTransaction& trans, CSubFile& lines, CRecord* name, std::int16_t period, bool reverse,
                            const RecurringSettings& settings, RecurringRun& run) {
  const std::uint16_t type = trans.TypeCode();
  ResetDetailsForCopy(lines);
  if (reverse) {
    for (std::int32_t i = 1; i <= lines.Count(); ++i) DetailAt(lines, i).NegateAmounts(type);
  }
  // System lines are taken out before the price scan, so they are neither repriced nor able to
  // stop it, and are added afresh at the end once the lines have their final amounts and period.
  // SO and PO transactions get none back.
  RemoveSystemLines(trans, lines);
  const PriceUpdate update = UpdateProductLines(trans, lines, name, settings, run);
  // These totals replace the ones WriteOccurrence carried over from the template; otherwise the
  // carried totals stand.
  if (update.updated) {
    SetMoneyField(trans, T::TaxAmount, update.tax);
    trans.WGross(update.gross);
  }
  for (std::int32_t i = 1; i <= lines.Count(); ++i) {
    CDetail& line = DetailAt(lines, i);
    if (type == kTransDI && name) SetDoubleField(line, D::Discount, name->GetNumber(NameFields::Discount));
    if (type != kTransPO && type != kTransQU && type != kTransSO) SetField16(line, D::Period, std::uint16_t(period));
  }
  if (type != kTransSO && type != kTransPO) TransAddSystemLines(trans, lines, nullptr, 0);
}

// Turns the template (loaded, its stored lines in rows) into its next occurrence on date
// and writes it with its lines; returns the new transaction's sequence number.
std::int32_t WriteOccurrence(CTransaction& trans, CSubFile& rows, Date1904 date, bool reverse,
                             const RecurringSettings& settings, RecurringRun& run) {
  const std::uint16_t type = trans.TypeCode();
  const std::uint32_t flags = RawField32(trans, T::Flags);
  // One record object serves for both transactions. The template is first stored without its
  // Recurring mark, and only then is the same object made into the copy; in the other order the
  // template's changes would land in the new transaction.
  SetField16(trans, T::Recurring, 0);
  SetField32(trans, T::Flags, flags & ~kTemplateClearedFlags);
  if (trans.Write() != noErr) throw Exception("a recurring transaction could not be written");

  // Read before PrepareDuplicate and put back after it, so the copy keeps the template's gross and
  // the name of the person who entered it.
  const std::string enteredBy = TextOf(trans, T::EnteredBy).substr(0, TransactionTextMax::EnteredBy);
  const double gross = trans.GetNumber(T::Gross);
  trans.PrepareDuplicate();
  SetField32(trans, T::Flags, (flags & ~kTemplateClearedFlags) | kTransMadeByRecurrence);
  trans.WGross(gross);
  SetField32(trans, T::EnterDate, DateToday(true));
  SetTextField(trans, T::EnteredBy, enteredBy);
  // Makes the copy the template of the following occurrence; LoadTemplate ends a schedule whose
  // transaction lacks this mark.
  SetField16(trans, T::Recurring, 1);

  const std::string ref = TextOf(trans, T::OurRef);
  const std::string bank = type == kTransCP || type == kTransCR ? TextOf(trans, T::Contra) : std::string();
  const bool sequenced = type == kTransCP || type == kTransCR || type == kTransDI || type == kTransJN ||
                         type == kTransPO || type == kTransSO;
  // A reference that does not fit the number sequence is not replaced by an allocated number. For
  // CP and CR the bank account, held in Contra, takes part in the choice of sequence.
  if (sequenced && ReferenceFitsSequence(type, ref, bank)) {
    std::string next;
    SetTextField(trans, T::OurRef, AllocateReferenceNumber(type, next, bank).substr(0, TransactionTextMax::OurRef));
  }

  SetField32(trans, T::TransDate, date);
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, TextOf(trans, T::NameCode));
  const CPeriods* periods = CPeriods::Installed();
  const std::int16_t period = periods ? periods->DateToPeriodExtended(date) : std::int16_t(0);
  // PrepareDuplicate made the third letter of an invoice's type "I" (outstanding).
  if (type == kTransCI || type == kTransDI) {
    const std::int16_t terms = name ? std::int16_t(RawField16(*name, type == kTransDI ? NameFields::DebtorTerms
                                                                                     : NameFields::CreditorTerms))
                                    : std::int16_t(0);
    SetField32(trans, T::DueDate, DueDateForTerms(date, terms));
  }
  if (type != kTransPO && type != kTransQU && type != kTransSO) SetField16(trans, T::Period, std::uint16_t(period));
  // The template is the previous occurrence, so the sign alternates: a gross of 100 is followed by
  // -100 and then 100 again. A JN keeps its header amounts and is marked in its description; its
  // lines are negated like those of the other types.
  if (reverse) {
    if (type != kTransJN) {
      trans.WGross(-trans.GetNumber(T::Gross));
      SetMoneyField(trans, T::TaxAmount, -trans.GetNumber(T::TaxAmount));
    } else {
      trans.SetTextFromString(T::Description, trans.GetFieldString(T::Description) + " (reversal)",
                              kDescriptionMax);
    }
  }

  CLineMirror mirror(rows.selection);
  mirror.OnDetailRecords(rows, [&](CSubFile& lines) {
    PrepareOccurrenceLines(trans, lines, name.get(), period, reverse, settings, run);
  });
  // The header goes first because the lines are stored under its sequence number, which is read
  // from the selection after this write.
  if (trans.Write() != noErr) throw Exception("a recurring transaction could not be written");
  const std::int32_t sequence = std::int32_t(trans.Selection()->CurrentSequenceNumber());
  if (rows.WriteSubRecords(sequence) != noErr) throw Exception("the lines of a recurring transaction could not be written");
  ++run.created;
  return sequence;
}

// The schedule's template: its transaction, loaded with a lock; null (and the schedule
// ended when it is gone or no longer recurring) when it cannot be used.
OwnedRecord LoadTemplate(CRecord& schedule, RecurrenceRule& rule, RecurringRun& run, bool& ended) {
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  CSelection& selection = *trans->Selection();
  selection.Search(kSearchNew, T::SequenceNumber, kRelationEqual, std::intptr_t(RawField32(schedule, M::Ref)));
  // Ends the schedule and counts it as missing, which is kept apart from a transaction that merely
  // no longer recurs.
  if (selection.Count() != 1) {
    ++run.missing;
    rule.NextDate = 0;
    ended = true;
    return {};
  }
  selection.GoToFirst();
  // A failed lock leaves ended unset and the rule untouched, so the schedule stays due and is
  // tried again in a later run.
  if (!trans->LoadWithLock()) return {};
  if (RawField16(*trans, T::Recurring) == 0) {
    trans->EndLock();
    rule.NextDate = 0;
    ended = true;
    return {};
  }
  return trans;
}

// Ends the chain whose newest transaction is sequence: it no longer recurs.
void EndChain(std::int32_t sequence) {
  // WriteOccurrence marks each copy as recurring before it is known whether another date follows,
  // so the last copy of a finished rule has its mark taken off here.
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  CSelection& selection = *trans->Selection();
  selection.Search(kSearchNew, T::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
  if (selection.Count() != 1) return;
  selection.GoToFirst();
  trans->ReadWithLock();
  SetField16(*trans, T::Recurring, 0);
  trans->Write();
}

// Creates the due occurrences of one schedule (loaded with its lock); true when it changed.
bool RunSchedule(CRecord& schedule, Date1904 today, const RecurringSettings& settings, RecurringRun& run) {
  RecurrenceRule rule = ReadRecurrenceRule(schedule);
  const bool reverse = RawField8(schedule, M::Reverse) != 0;
  const std::int32_t createdBefore = run.created;
  bool changed = false;
  bool ended = false;
  std::int32_t newest = 0;
  const CPeriods* periods = CPeriods::Installed();
  while (rule.NextDate != 0 && rule.NextDate <= today) {
    const Date1904 due = rule.NextDate;
    OwnedRecord record = LoadTemplate(schedule, rule, run, ended);
    if (ended) changed = true;
    if (!record) break;
    auto& trans = static_cast<CTransaction&>(*record);
    const std::uint16_t type = trans.TypeCode();
    // An occurrence dated after the current period's end is counted and left waiting. The rule is
    // not stepped for it, so a later run meets the same date again. SO and PO transactions are
    // exempt.
    if (type != kTransSO && type != kTransPO && periods && due > periods->EndDate(periods->Current())) {
      trans.EndLock();
      ++run.notCreated;
      break;
    }
    SDetailList details;
    details.list.ReadSubRecords(std::int32_t(RawField32(trans, T::SequenceNumber)));
    newest = WriteOccurrence(trans, details.list, due, reverse, settings, run);
    trans.EndLock();
    // Must be set before the next round, which loads its template through Ref.
    SetField32(schedule, M::Ref, std::uint32_t(newest));
    changed = true;
    const Date1904 next = NextRecurrenceDate(rule, rule.StartDate);
    if (next == rule.StartDate || next == due) break;
    rule.StartDate = next;
    rule.NextDate = rule.AvoidWeekends ? MoveOffWeekend(next) : next;
    // The limit is tested after the rule has been stepped, so the occurrence just written is not
    // created a second time by the next run. The count runs across all schedules.
    if (run.created > kMaxRecurringCreated) break;
  }
  // With ended set, LoadTemplate has found the transaction gone or already unmarked, and there is
  // no mark to take off.
  if (rule.NextDate == 0 && !ended && run.created > createdBefore) EndChain(newest);
  if (changed) WriteRecurrenceRule(rule, schedule);
  return changed;
}

}  // namespace

const char* const kMissingRecurringTemplateText =
    "A recurring transaction could not be created because the transaction could not be found. Please check your "
    "recurring transactions.";

void PostReminderMessage(const std::string& text, bool keep, std::int16_t kind) {
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  CSelection& selection = *message->Selection();
  bool reused = false;
  // A notice overwrites an earlier one, so they do not pile up. If none exists or its lock cannot
  // be had, a new record is written, as for the other kinds.
  if (kind == kReminderNotice) {
    selection.Search(kSearchNew, M::Ref, kRelationEqual, 0);
    selection.Search(kSearchNarrow, M::Type, kRelationEqual, std::intptr_t(kReminderNotice));
    if (selection.Count() > 0) {
      selection.GoToFirst();
      reused = message->LoadWithLock();
    }
  }
  if (!reused) message->Clear();
  const Date1904 today = DateToday();
  RecurrenceRule rule;
  rule.StartDate = rule.EndDate = rule.NextDate = today;
  rule.NDaily = 1;
  // Once makes the first step return 0, so the message goes with the first pass that steps it.
  // With Keep set, ProcessRecurringMessages passes it over and it stays.
  rule.Once = 1;
  rule.XTimes = 1;
  rule.Day = std::uint8_t(DateDay(today));
  rule.DayOfWeek = 1;
  rule.N = 1;
  rule.X = 1;
  WriteRecurrenceRule(rule, *message);
  SetField16(*message, M::Type, std::uint16_t(kind));
  SetField16(*message, M::Keep, keep ? 1 : 0);
  SetField32(*message, M::Ref, 0);
  SetField8(*message, M::kill_next_time, 0);
  SetTextField(*message, M::Message, text);
  message->Write();
  if (reused) message->EndLock();
}

void SelectDueMessages(CSelection& messages, Date1904 date, const std::function<bool(std::int16_t)>& mayView) {
  SearchDueBy(messages, kSearchNew, date);
  messages.Search(kSearchNarrow, M::Ref, kRelationEqual, 0);
  // An empty function means no check of privileges, and the messages of both restricted kinds stay
  // selected.
  if (!mayView) return;
  const struct {
    std::int16_t kind;
    std::int16_t privilege;
  } hidden[] = {{kReminderNeedsPrivilege27, 27}, {kReminderNeedsPrivilege20, 20}};
  for (const auto& rule : hidden) {
    if (!mayView(rule.privilege)) messages.Search(kSearchRemove, M::Type, kRelationEqual, std::intptr_t(rule.kind));
  }
}

void ProcessRecurringMessages(Date1904 date, bool onlyFlagged) {
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  CSelection& selection = *message->Selection();
  SearchDueBy(selection, kSearchNew, date);
  selection.Search(kSearchNarrow, M::Keep, kRelationEqual, 0);
  selection.Search(kSearchNarrow, M::Ref, kRelationEqual, 0);
  const std::int32_t count = selection.Count();
  for (std::int32_t i = 0; i < count; ++i) {
    if (!message->LoadAt(i)) continue;
    message->ReadWithLock();
    // With onlyFlagged, just the reminders that an earlier pass left resting on their date are
    // moved on.
    if (!onlyFlagged || RawField8(*message, M::kill_next_time) != 0) {
      if (AdvanceReminder(*message, date)) message->Write();
    }
    message->EndLock();
  }
  DeleteFinishedMessages();
}

RecurringRun CreateRecurringTrans(const RecurringSettings& settings) {
  RecurringRun run;
  if (settings.readOnly) {
    LogMessage("CreateRecurringTrans not recurring due to opening in read-only mode");
    return run;
  }
  if (settings.serverDocument && !settings.allowOnServer) return run;
  const Date1904 today = DateToday();
  OwnedRecord schedule = NewRecordOnSelection(kMessageTable);
  CSelection& selection = *schedule->Selection();
  SearchDueBy(selection, kSearchNew, today);
  selection.Search(kSearchNarrow, M::Keep, kRelationEqual, 0);
  // A Ref above 0 is what tells a schedule from a reminder, so this pass and
  // ProcessRecurringMessages take no record in common.
  selection.Search(kSearchNarrow, M::Ref, kRelationGreater, 0);
  selection.LockSelection();
  const std::int32_t count = selection.Count();
  for (std::int32_t i = 0; i < count && run.created <= kMaxRecurringCreated; ++i) {
    if (!schedule->LoadAt(i)) continue;
    schedule->ReadWithLock();
    if (RunSchedule(*schedule, today, settings, run)) schedule->Write();
    schedule->EndLock();
  }
  selection.UnlockSelection();
  DeleteFinishedMessages();
  // One warning stands for the whole run, however many lines differed in price.
  if (run.priceChanges != 0) PostReminderMessage("Some prices in recurring transactions have changed", false, kReminderWarning);
  return run;
}

std::string RecurringCreatedNotice(std::int32_t code) {
  if (code == 0) return {};
  // A positive code is the number created. A negative one packs two counts as -(created * 1024 +
  // waiting): -3077 gives 3077 / 1024 = 3 created and 3077 % 1024 = 5 waiting. The waiting count
  // must therefore stay below 1024.
  const std::int32_t created = code > 0 ? code : -code / 1024;
  const std::int32_t waiting = code > 0 ? 0 : -code % 1024;
  std::string notice;
  if (created > 0) {
    notice = std::to_string(created) + " recurring transaction" + (created == 1 ? "" : "s") + " created.";
  }
  if (waiting > 0) {
    if (!notice.empty()) notice += ' ';
    notice += std::to_string(waiting) + " recurring transaction" + (waiting == 1 ? " was" : "s were") +
              " not created because the period they fall in is not yet open.";
  }
  return notice;
}
