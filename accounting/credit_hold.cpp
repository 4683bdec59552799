/*
 * Puts an invoice on hold when its customer has another unpaid invoice overdue beyond the grace
 * period, or when the total owed exceeds the credit limit. An invoice already on hold is left
 * alone, as is every invoice while the rule is off.
 */
#include "accounting/credit_hold.h"

#include <cstdint>
#include <string>

#include "accounting/detail_lines.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"

namespace {

namespace T = TransactionFields;
constexpr double kLeastCreditLimit = 0.001;
constexpr std::int32_t kSecondsPerDay = 86400;

}  // namespace

void ApplyCreditHold(CTransaction& invoice, const SCreditHoldRule& rule) {
  if (!rule.on || invoice.IsOnHold()) return;
  const std::string code = TextOf(invoice, T::NameCode);
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  Str255 key = {0};
  CToPStr(code.c_str(), key);
  name->Selection()->Search(kSearchNew, NameFields::Code, kRelationEqual, std::intptr_t(key));
  // Exactly one name must carry the code; otherwise there is no balance or limit to judge by, and
  // the invoice stays as it was.
  if (name->Selection()->Count() != 1 || !name->LoadAt(0)) {
    if (!HeadlessFlag) SysBeep();
    return;
  }
  double owed = name->GetNumber(NameFields::DBalance) + invoice.GetNumber(T::Gross);
  const std::int64_t grace = std::int64_t(rule.graceDays) * kSecondsPerDay;
  const std::int64_t today = std::int64_t(DateToday());
  bool overdue = false;
  OwnedRecord others = NewRecordOnSelection(kTransactionTable);
  others->Selection()->Search(kSearchNew, T::NameCode, kRelationEqual, std::intptr_t(key));
  for (std::int32_t k = 0; k < others->Selection()->Count(); ++k) {
    if (!others->LoadAt(k) || TextOf(*others, T::Type) != "DII" || TextOf(*others, T::Status).substr(0, 1) != "U")
      continue;
    // Part payments count: a gross of 100 with 30 paid adds 70.
    owed += others->GetNumber(T::Gross) - others->GetNumber(T::AmtPaid);
    // Both sides are in seconds. With 7 grace days, 604800, a document due 8 days ago is overdue
    // and one due exactly 7 days ago is not.
    if (today - std::int64_t(RawField32(*others, T::DueDate)) > grace) overdue = true;
  }
  const double limit = double(std::int32_t(RawField32(*name, NameFields::CreditLimit)));
  // A limit of zero or less means no limit. The comparison is strict: with a limit of 1000, owing
  // 1000 passes and 1000.01 holds.
  if (overdue || (limit > kLeastCreditLimit && limit < owed)) SetField16(invoice, T::Hold, 1);
}
