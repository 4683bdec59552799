// The fields of a record as names of the expression language: one identifier per field of
// the record's table, named by its field-definition name, whose value is that field of the
// record as it stands now. Expression searches, sums and foreach loops over selections read
// record fields through these.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "script/identifier.h"

class CNameTable;
class CRecord;
struct ScriptValue;

// A field of one record object. The record is not owned; it must outlive the identifier.
class CRecordFieldIdent : public CVariable {
 public:
  CRecordFieldIdent(CRecord* record, std::int16_t field);
  std::int32_t IdentifierClass() const override;
  bool IsAssignable() const override { return false; }
  void GetValue(ScriptValue& value) override;

  CRecord* Record() const { return mRecord; }
  std::int16_t FieldIndex() const { return mField; }
  // Reads the same field of another record of the same table (kept names, bound anew).
  void Rebind(CRecord* record) { mRecord = record; }

 private:
  CRecord* mRecord;
  std::int16_t mField;
};

// A field's value as the language sees it: texts as text, dates and date-times as dates,
// every number (money, doubles, integers, booleans, codes) as a number.
void RecordFieldValue(CRecord* record, std::int16_t field, ScriptValue& value);

// Makes the identifier of one field of a record (a CRecordFieldIdent or a kind of it).
using RecordFieldMaker = std::function<CRecordFieldIdent*(CRecord* record, std::int16_t field)>;

// Inserts one identifier per field of the record's table into names (hidden fields too
// unless skipHidden), made by make (CRecordFieldIdent when none). A prefix, when given,
// goes before each name ("Transaction.").
void AddRecordFields(CNameTable* names, CRecord* record, bool skipHidden, const char* prefix = nullptr,
                     const RecordFieldMaker& make = nullptr);

// The language's names of a record beyond its stored fields (its table's virtual fields and
// record methods, the stock figures of an item by location say), which the script library
// adds when it is installed; a sum over a selection reads them as a script or a list's
// calculated column does.
using RecordMoreNamesAdder = void (*)(CNameTable* names, CRecord* record);
void SetRecordMoreNamesAdder(RecordMoreNamesAdder adder);  // null: none
// Adds them to names when an adder is installed.
void AddRecordMoreNames(CNameTable* names, CRecord* record);

// A name table owned for a scope: disposed with every identifier in it.
struct NameTableDisposer {
  void operator()(CNameTable* names) const;
};
using OwnedNames = std::unique_ptr<CNameTable, NameTableDisposer>;
