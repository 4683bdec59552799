// CStructure, the base of record-like structures addressed by field number, and
// CSubRecord, the record object that sub-record lists hold until the record model's table
// classes take its place: the record data of one record of a sub-record table, bound to the
// selection through which it is read and written.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"

class CSelection;
struct FieldDescriptor;

// Record-like structures: the record objects and the payment-in-progress record.
class CStructure : public CObject {
 public:
  // The field's value as a length-prefixed text; empty in the base.
  virtual void GetFieldText(std::int16_t field, StringPtr text);
  // Sets the field from a text; nothing in the base.
  virtual void Stash(std::int16_t field, ConstStr255Param text);
  // The record's colour number; 0 in the base.
  virtual std::int16_t Colour();
};

// One record of a sub-record table (its record data, without the 16-byte header). Its
// new flag says what Write does: add a new record, or overwrite the selection's cursor
// record. Owned by its list; the selection is not owned.
class CSubRecord : public CStructure {
 public:
  explicit CSubRecord(std::int16_t table);
  CObject* Clone() override;

  // Binds the record to a selection (sizing and blanking its data when empty) and sets
  // the new flag.
  void AttachSelection(CSelection* selection);
  // Loads the selection's cursor record.
  OSErr ReadCurrent();
  // Adds the record (new flag set) or overwrites the selection's cursor record.
  OSErr Write();

  // The field's stored bytes (at most length of them) / a value of the field's width.
  void GetRawField(std::int16_t field, void* value, std::int32_t length) const;
  void SetField(std::int16_t field, const void* value, std::int32_t length);
  // Whole-number fields (long, short, byte and their kin) read and set as numbers.
  std::int32_t GetNumber(std::int16_t field) const;
  void SetNumber(std::int16_t field, std::int32_t value);
  // SetNumber of a field of the record's table already found (FieldOf), as a list writing
  // many records sets the same fields on each.
  void SetNumber(const FieldDescriptor& def, std::int32_t value);
  // The table's field; the failure "CSubRecord: no such field" when it has none.
  static const FieldDescriptor& FieldOf(std::int16_t table, std::int16_t field);

  std::int16_t Table() const { return table; }
  CSelection* Selection() const { return selection; }
  std::vector<unsigned char>& Data() { return data; }
  const std::vector<unsigned char>& Data() const { return data; }

  bool isNew = false;

 private:
  const FieldDescriptor& Field(std::int16_t field) const;
  // The field's bytes in the data; the failure "CSubRecord: record not bound" past its end.
  unsigned char* At(const FieldDescriptor& def);

  std::int16_t table;
  CSelection* selection = nullptr;
  std::vector<unsigned char> data;
};
