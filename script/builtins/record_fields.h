// Record fields in expressions: the fields of a record object as identifiers of a name
// table (CField, one per field, under plain or qualified names), the virtual fields and
// record methods of some tables, and the reading of a field's value from the record at
// evaluation time. InstallRecordFields wires the reader and the record-method factory
// into the language at start-up.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "script/identifier.h"
#include "script/loop_field_reading.h"

class CNameTable;
class CParser;
class CRecord;
struct ScriptValue;

// Field numbers below 0: the transaction's name and description, the record's position.
constexpr std::int16_t kNameAndDescriptionField = -1;
constexpr std::int16_t kRecordPositionField = -2;

// Naming styles of AddRecordFields.
constexpr std::int16_t kQualifiedFieldNames = 0;  // Table.Field (plain names too for 5, 10, 15, 18)
constexpr std::int16_t kPlainFieldNames = 1;
constexpr std::int16_t kBothFieldNames = 2;

// A field of a record object: its value is read from the record's buffer when asked. The
// record is not owned and must outlive the name table holding the field.
class CField : public CVariable {
 public:
  CField(CRecord* record, std::int16_t field);
  void GetValue(ScriptValue& value) override;
  // A field of the same name bound to the same record.
  CObject* Clone() override;

  CRecord* mRecord;
  std::int16_t mField;
};

// The value of a field of the record: numbers, dates, texts (long texts whole, at most
// 1,023 bytes; text that is not UTF-8 converted from the ANSI code page), colours as their
// labels, binary fields the error value 9.
void ReadRecordField(CRecord* record, std::int16_t field, ScriptValue& value);
// How a loop over record's selection reads field as ReadRecordField does: numbers and short
// stored texts in place, the rest (kGeneral) through ReadRecordField.
LoopFieldReading ChooseLoopFieldReading(CRecord* record, std::int16_t field);

// Adds the record's fields (hidden ones only when includeHidden or in debug mode), then
// the table's virtual fields and methods. prefix (may be null) qualifies every name.
void AddRecordFields(CNameTable* names, CRecord* record, std::int16_t style, bool includeHidden,
                     ConstStr255Param prefix);
// Adds only the table's virtual fields and record methods (GetContactForRole of a name,
// the stock methods of an item, ...) under their plain names, for a table whose fields
// another binding supplies (the calculated columns of record lists).
void AddVirtualFieldsAndMethods(CNameTable* names, CRecord* record);
// A new unnamed table under parent holding the record's fields (style 0, hidden included).
CNameTable* NewNameTableForRecord(CRecord* record, CNameTable* parent);

// The record the record method being called works on; null (logged) when its loop
// variable no longer resolves.
CRecord* GetLoopControlRecord(CParser* parser);

// Installs the field reader of loop-variable references and the record-method factory.
void InstallRecordFields();
