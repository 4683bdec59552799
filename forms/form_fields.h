// The identifiers through which a form's expressions read record values that are not plain
// fields: a detail line's net, its account code without the trailing "-", its description,
// and its tax split into the first tax and the rest; a transaction's mailing and delivery
// addresses as the transaction gives them (its own, else composed from its name or the
// company's by its type). Each reads the record it is bound to whenever it is evaluated.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/pstring.h"
#include "script/builtins/record_fields.h"
#include "script/name_table.h"

class CRecord;

// A detail line's value by its field number: the plain field, or one of the values below.
class CDetailField : public CField {
 public:
  // transaction: the line's transaction (may be null: Net is then unavailable, and the tax
  // split reads the line's transaction itself).
  CDetailField(CRecord* detail, std::int16_t field, CRecord* transaction)
      : CField(detail, field), mTransaction(transaction) {}
  void GetValue(ScriptValue& value) override;
  CObject* Clone() override { return new CDetailField(mRecord, mField, mTransaction); }

  static constexpr std::int16_t kNet = -1;
  static constexpr std::int16_t kTax1Amount = -2;
  static constexpr std::int16_t kTax2Amount = -3;

  // The first tax of a line whose tax the document's tax table splits into gst and the
  // rest, rounded to cents with ties to even; the second is the line's tax less the first.
  static double FirstTaxCents(double gst);

 private:
  // The line's first tax: with the document's tax table, its first share by the code;
  // without one, the whole tax.
  double FirstTax();

  CRecord* mTransaction;  // not owned
};

// A transaction's MailingAddress or DeliveryAddress as the transaction gives it, a text.
class CTrnField : public CField {
 public:
  using CField::CField;
  void GetValue(ScriptValue& value) override;
  CObject* Clone() override { return new CTrnField(mRecord, mField); }
};

// Inserts a new Field(arguments...) named name (cut to an identifier's length) into table,
// replacing an entry of the same name.
template <class Field, class... Arguments>
void InsertNamedField(CNameTable* table, const std::string& name, Arguments... arguments) {
  auto* field = new Field(arguments...);
  Str255 pascal;
  StringToPStr(name, pascal, kMaxIdentifierName);
  field->SetName(pascal);
  table->Insert(field);
}

// The detail line names of an invoice's list: "Detail.GST" (the line's tax), "Detail.Net",
// "Detail.Description", "Detail.Account", "Detail.Tax1Amt" and "Detail.Tax2Amt".
void InsertDetailFields(CNameTable* table, CRecord* detail, CRecord* transaction);
// The address names of a transaction: "Transaction.MailingAddress", "MailingAddress",
// "Transaction.DeliveryAddress" and "DeliveryAddress".
void InsertAddressFields(CNameTable* table, CRecord* transaction);
