/*
 * Supplies the values a form's expression can ask of a detail line or transaction that need more
 * than a plain field read. The Insert functions bind field objects to a record under fixed names,
 * and GetValue then works from whatever that record holds at each evaluation. In CDetailField,
 * negative field numbers select computed values, and numbers without a case of their own fall back
 * to CField. Records are held as plain pointers, so they must outlive the use of the table.
 */
#include "forms/form_fields.h"

#include <cmath>

#include "accounting/tax_calculation.h"
#include "accounting/tax_table.h"
#include "foundation/money.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "records/transaction.h"
#include "script/script_value.h"

namespace {

constexpr std::int16_t kFieldNotAvailable = 26;  // "Field not available in this context"

}  // namespace

double CDetailField::FirstTaxCents(double gst) {
  // The first rounding, to a thousandth of a cent, clears binary noise so that a half cent is
  // exactly half. 1.015 becomes 101500, then 101.5, which goes to the even 102 and gives 1.02.
  const double cents = double(RoundToInt64(double(RoundToInt64(gst * 100000.0)) / 1000.0));
  return cents / 100.0;
}

double CDetailField::FirstTax() {
  // The whole tax is also the answer when there is no tax code or the split fails; the second tax
  // then comes out as 0.
  const double tax = mRecord->GetNumber(DetailFields::Tax);
  auto* table = dynamic_cast<CTaxTab*>(&DocumentTaxTable());
  Str255 code;
  mRecord->ShortFieldText(DetailFields::TaxCode, code);
  if (!table || code[0] == 0) return tax;
  // The line's own transaction gives the date of the rates.
  OwnedRecord own;
  CRecord* transaction = mTransaction;
  if (!transaction) {
    own = NewRecordOnSelection(kTransactionTable);
    const auto parent = RawValue<std::int32_t>(*mRecord, DetailFields::ParentSeq);
    CSelection& found = *own->Selection();
    // The parent is used only when exactly one transaction matches and loads; otherwise the date
    // below stays 0.
    if (found.Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(parent)) == noErr &&
        found.Count() == 1 && own->LoadAt(0))
      transaction = own.get();
  }
  const Date1904 date = transaction ? RawValue<Date1904>(*transaction, TransactionFields::TransDate) : 0;
  double gst = 0, rest = 0;
  if (!CalculateByType(*table, code, *mRecord, date, gst, rest)) return tax;
  return FirstTaxCents(gst);
}

void CDetailField::GetValue(ScriptValue& value) {
  // This cast is unchecked, so the field must be bound to a CDetail record.
  auto* detail = static_cast<CDetail*>(mRecord);
  switch (mField) {
    case kNet: {
      auto* transaction = dynamic_cast<CTransaction*>(mTransaction);
      if (!transaction) return value.SetError(kFieldNotAvailable);
      return value.SetNumber(detail->RNet(transaction->TypeCode()));
    }
    case kTax1Amount:
      return value.SetNumber(FirstTax());
    case kTax2Amount:
      // Taken as the remainder, not from the split's own rest, so the two parts add up to the
      // line's tax: 15.00 with a first tax of 5.00 leaves 10.00.
      return value.SetNumber(mRecord->GetNumber(DetailFields::Tax) - FirstTax());
    case DetailFields::Account: {
      std::string code = detail->GetFieldString(DetailFields::Account);
      // One dash at most is removed: "1000-" gives "1000" and "1000--" gives "1000-". The empty
      // test comes first because back() needs a character.
      if (!code.empty() && code.back() == '-') code.pop_back();
      return value.SetText(code);
    }
    default:
      CField::GetValue(value);
  }
}

void CTrnField::GetValue(ScriptValue& value) {
  auto* transaction = dynamic_cast<CTransaction*>(mRecord);
  if (!transaction) return CField::GetValue(value);
  Str255 text;
  text[0] = 0;
  if (mField == TransactionFields::DeliveryAddress) {
    transaction->GetDeliveryAddress(text);
  } else {
    // Any field number other than DeliveryAddress ends here.
    transaction->GetMailingAddress(text);
  }
  value.SetText(PStrToString(text));
}

void InsertDetailFields(CNameTable* table, CRecord* detail, CRecord* transaction) {
  // This is the line's whole tax, read as a plain field, so no transaction is needed.
  InsertNamedField<CDetailField>(table, "Detail.GST", detail, DetailFields::Tax, nullptr);
  InsertNamedField<CDetailField>(table, "Detail.Net", detail, CDetailField::kNet, transaction);
  InsertNamedField<CDetailField>(table, "Detail.Description", detail, DetailFields::Description, transaction);
  InsertNamedField<CDetailField>(table, "Detail.Account", detail, DetailFields::Account, transaction);
  InsertNamedField<CDetailField>(table, "Detail.Tax1Amt", detail, CDetailField::kTax1Amount, transaction);
  InsertNamedField<CDetailField>(table, "Detail.Tax2Amt", detail, CDetailField::kTax2Amount, transaction);
}

void InsertAddressFields(CNameTable* table, CRecord* transaction) {
  for (const char* name : {"Transaction.MailingAddress", "MailingAddress"})
    InsertNamedField<CTrnField>(table, name, transaction, TransactionFields::MailingAddress);
  for (const char* name : {"Transaction.DeliveryAddress", "DeliveryAddress"})
    InsertNamedField<CTrnField>(table, name, transaction, TransactionFields::DeliveryAddress);
}
