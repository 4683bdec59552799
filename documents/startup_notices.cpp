/*
 * Gathers the reminders due at opening and hands each text to the document hooks.
 * ShowStartupWarnings posts the call-backs first, then stops unless the overdue setting is on. The
 * invoice notices share one record whose own selection is searched anew for each notice, narrowed
 * by date and then counted or summed. The text and day-count helpers depend on their arguments
 * alone, so they can be tested without a document.
 */
#include "documents/startup_notices.h"

#include <cstdio>

#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/calendar_utils.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// Reminder kinds of the notices.
constexpr std::int16_t kCallBackKind = 2, kOverdueDebtorsKind = 3, kOverdueCreditorsKind = 4, kDiscountsKind = 6;
// Dates count seconds, so a number of days has to be multiplied by this before it is added to one.
constexpr Date1904 kOneDay = 86400;

// The symbol is a Pascal string: byte 0 holds the length and the characters start at byte 1.
std::string CurrencySymbol() {
  const unsigned char* symbol = StartNumFormatter().mCurrencySymbol;
  return std::string(reinterpret_cast<const char*>(symbol + 1), symbol[0]);
}

// Selects the posted invoices of type ("DII" or "CII"); false when none.
bool SelectPostedInvoices(CSelection& invoices, const char* type) {
  // The searches receive the address of these values as an integer, so both have to stay alive
  // until the searches are done.
  const auto typeValue = StoredTextValue(kTransactionTable, TransactionFields::Type, type);
  const auto status = StoredTextValue(kTransactionTable, TransactionFields::Status, "P");
  return invoices.Search(kSearchNew, TransactionFields::Type, kRelationEqual, std::intptr_t(typeValue.data())) == noErr &&
         invoices.Search(kSearchNarrow, TransactionFields::Status, kRelationEqual, std::intptr_t(status.data())) == noErr;
}

// The count and outstanding total of the selected invoices; debtor amounts are in the
// invoice's currency and are brought to the base currency by its exchange rate.
std::pair<int, double> Outstanding(CRecord& invoice, bool byRate) {
  // The selection belongs to the record: moving its cursor decides what ReadCurrent loads. The
  // caller's narrowing therefore limits what is counted here, and an unreadable record is neither
  // counted nor summed.
  CSelection& selection = *invoice.Selection();
  int count = 0;
  double sum = 0;
  for (selection.GoToFirst(); !selection.EndSelection(); selection.NextRecord()) {
    if (invoice.ReadCurrent() != noErr) continue;
    ++count;
    double amount = invoice.GetNumber(TransactionFields::Gross) - invoice.GetNumber(TransactionFields::AmtPaid);
    const double rate = invoice.GetNumber(TransactionFields::ExchangeRate);
    // Gross 110 with 10 paid at a rate of 2 adds 50. A rate of 0 leaves the amount as it is, which
    // avoids a division by zero.
    if (byRate && rate != 0) amount /= rate;
    sum += amount;
  }
  return {count, sum};
}

void PostCallBacks(Date1904 today) {
  OwnedRecord memo = NewRecordOnSelection(kMemoTable);
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  if (!memo || !name) return;
  CSelection& memos = *memo->Selection();
  memos.Search(kSearchNew, MemoFields::RecallDate, kRelationAtMost, std::intptr_t(today));
  // A memo without a recall date stores 0, which also lies before today, so the first search alone
  // would take it for due.
  memos.Search(kSearchNarrow, MemoFields::RecallDate, kRelationNotEqual, 0);
  std::vector<std::string> names;
  for (memos.GoToFirst(); !memos.EndSelection(); memos.NextRecord()) {
    if (memo->ReadCurrent() != noErr) continue;
    const std::uint32_t sequence = RawValue<std::uint32_t>(*memo, MemoFields::NameSeq);
    CSelection& found = *name->Selection();
    if (found.Search(kSearchNew, NameFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) != noErr) continue;
    found.GoToFirst();
    // A memo whose name is gone or unreadable is passed over, and the remaining memos still get
    // into the notice.
    if (found.EndSelection() || name->ReadCurrent() != noErr) continue;
    Str255 text;
    names.push_back(PStrToString(name->ShortFieldText(NameFields::Name, text)));
  }
  const std::string notice = CallBackText(names);
  if (!notice.empty()) DocumentHooks().PostReminderMessage(notice, kCallBackKind);
}

}  // namespace

int DiscountWarningDays(Date1904 today) {
  // Days count from Monday as 1, so 4 and 5 are Thursday and Friday. From a Thursday, 5 days reach
  // the following Tuesday; from a Wednesday, 3 days reach Saturday.
  const int day = DayOfWeek1to7(today);
  return day == 4 || day == 5 ? 5 : 3;
}

std::string CallBackText(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Tested before a name is added, so the text may pass 60 bytes by a whole name. If that name
    // is the last one, the loop ends and no count is appended.
    if (text.size() > 60) {
      text += " and " + std::to_string(names.size() - i) + " others";
      break;
    }
    text += (i == 0 ? "Call " : ", ") + names[i];
  }
  return CutUTF8(text, 255);
}

void ShowStartupWarnings() {
  const Date1904 today = DateToday();
  PostCallBacks(today);
  if (!gGlobal->Boolean(kBooleanOverdueWarnings)) return;
  OwnedRecord invoice = NewRecordOnSelection(kTransactionTable);
  if (!invoice) return;
  CSelection& invoices = *invoice->Selection();
  const std::string symbol = CurrencySymbol();
  char text[256];
  struct Overdue {
    const char* type;
    bool byRate;
    std::int16_t kind;
    const char* format;
  };
  // Creditor invoices are kept in the base currency as well: both totals come out in it.
  for (const Overdue& o : {Overdue{"DII", true, kOverdueDebtorsKind, "There are %d overdue debtor invoices to the value of %s%0.2f."},
                           Overdue{"CII", true, kOverdueCreditorsKind, "There are %d overdue creditor invoices to the value of %s%1.2f."}}) {
    if (!SelectPostedInvoices(invoices, o.type)) continue;
    // At most today, so an invoice due today already counts as overdue.
    invoices.Search(kSearchNarrow, TransactionFields::DueDate, kRelationAtMost, std::intptr_t(today));
    const auto [count, sum] = Outstanding(*invoice, o.byRate);
    if (count == 0) continue;
    std::snprintf(text, sizeof text, o.format, count, symbol.c_str(), sum);
    DocumentHooks().PostReminderMessage(text, o.kind);
  }
  const int days = DiscountWarningDays(today);
  if (SelectPostedInvoices(invoices, "CII")) {
    invoices.Search(kSearchNarrow, TransactionFields::PromptPaymentDate, kRelationAtLeast, std::intptr_t(today));
    // Both ends are included: with 3 days, a discount that ends today and one that ends three days
    // from now are both counted.
    invoices.Search(kSearchNarrow, TransactionFields::PromptPaymentDate, kRelationAtMost,
                    std::intptr_t(today + Date1904(days) * kOneDay));
    const std::int32_t count = invoices.Count();
    if (count > 0) {
      std::snprintf(text, sizeof text, "There are %d creditor invoices with discounts due to expire in the next %d days.",
                    int(count), days);
      DocumentHooks().PostReminderMessage(text, kDiscountsKind);
    }
  }
  invoices.Clear();
}
