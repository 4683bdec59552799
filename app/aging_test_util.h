// Test support for debtor aging over an open document: each customer's aged buckets, and
// the posted open sales invoices they must add up to (all of them, and those of an aging
// cycle dated after a cut-off, which a dated roll keeps current).
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "foundation/dates.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace aging_test {

struct Aged {
  double current = 0, d30 = 0, d60 = 0, d90 = 0, balance = 0;
};

// Every customer (CustomerType 2) by code.
inline std::map<std::string, Aged> Customers() {
  std::map<std::string, Aged> out;
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  name->Selection()->SelectAll();
  for (std::int32_t i = 0; i < name->Selection()->Count(); ++i) {
    if (!name->LoadAt(i) || RawField16(*name, NameFields::CustomerType) != 2) continue;
    out[record_test::FieldText(*name, NameFields::Code)] = {
        name->GetNumber(NameFields::DCurrent), name->GetNumber(NameFields::D30Plus),
        name->GetNumber(NameFields::D60Plus), name->GetNumber(NameFields::D90Plus),
        name->GetNumber(NameFields::DBalance)};
  }
  return out;
}

struct Outstanding {
  double all = 0;      // every posted open sales invoice
  double carried = 0;  // those of the cycle dated after the cut-off
};

// Gross less AmtPaid of the posted open sales invoices ("DII"), by name.
inline std::map<std::string, Outstanding> OpenInvoices(Date1904 cutOff, std::int16_t cycle) {
  std::map<std::string, Outstanding> out;
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  trans->Selection()->SelectAll();
  for (std::int32_t i = 0; i < trans->Selection()->Count(); ++i) {
    if (!trans->LoadAt(i) || record_test::FieldText(*trans, TransactionFields::Type) != "DII" ||
        record_test::FieldText(*trans, TransactionFields::Status) != "P")
      continue;
    const double owed = trans->GetNumber(TransactionFields::Gross) - trans->GetNumber(TransactionFields::AmtPaid);
    Outstanding& o = out[record_test::FieldText(*trans, TransactionFields::NameCode)];
    o.all += owed;
    if (RawField32(*trans, TransactionFields::TransDate) > cutOff &&
        std::int16_t(RawField16(*trans, TransactionFields::Aging)) == cycle)
      o.carried += owed;
  }
  return out;
}

// The date of the newest open sales invoice; 0 when there is none.
inline Date1904 NewestOpenInvoiceDate() {
  Date1904 newest = 0;
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  trans->Selection()->SelectAll();
  for (std::int32_t i = 0; i < trans->Selection()->Count(); ++i)
    if (trans->LoadAt(i) && record_test::FieldText(*trans, TransactionFields::Type) == "DII")
      newest = std::max(newest, Date1904(RawField32(*trans, TransactionFields::TransDate)));
  return newest;
}

}  // namespace aging_test
