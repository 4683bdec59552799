// A small schema for the storage engine's tests: a table with indexed long, text, date
// and money fields; a table with a primary key; a sub-record table of it; and a table with
// one field of every type. StTestSchema makes it the current schema for a scope.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/pstring.h"
#include "storage/schema.h"

namespace test_schema {

// Table numbers.
constexpr std::int16_t kThings = 0;   // indexed Number, Name, When; Amount; a long Notes text
constexpr std::int16_t kParents = 1;  // Code: indexed primary key
constexpr std::int16_t kChildren = 2; // sub-records of Parents, linked by ParentSeq
constexpr std::int16_t kAllTypes = 3; // one field of every type, a '#' filler, no keys
constexpr std::int16_t kTableCount = 4;

// Field numbers of Things.
constexpr std::int16_t kThingNumber = 4;  // long, indexed
constexpr std::int16_t kThingName = 5;    // text 32, indexed
constexpr std::int16_t kThingWhen = 6;    // date, indexed
constexpr std::int16_t kThingAmount = 7;  // money, indexed
constexpr std::int16_t kThingColour = 8;  // short, the table's colour field
constexpr std::int16_t kThingNotes = 9;   // long text 1024

// Field numbers of Parents and Children.
constexpr std::int16_t kParentCode = 4;   // text 16, indexed primary
constexpr std::int16_t kParentTitle = 5;  // text 64
constexpr std::int16_t kChildParentSeq = 4;  // long, indexed parent link
constexpr std::int16_t kChildLine = 5;       // short
constexpr std::int16_t kChildNote = 6;       // text 40

// AllTypes: field 4 + (type - 1) has FieldType type (1..14); then a '#' filler and a
// long text.
constexpr std::int16_t kAllTypesFirst = 4;
constexpr std::int16_t kAllTypesFiller = kAllTypesFirst + 14;
constexpr std::int16_t kAllTypesLongText = kAllTypesFiller + 1;

// An interned name (PStrConstant skips a leading 'p', so one is put in front).
inline ConstStr255Param InternName(const char* name) {
  std::string literal = std::string("p") + name;
  return PStrConstant(literal.c_str());
}

inline FieldDescriptor MakeField(const char* name, std::int16_t type, std::int16_t length, std::uint16_t flags = 0) {
  FieldDescriptor field;
  field.type = type;
  field.length = length;
  field.flags = flags;
  field.name = InternName(name);
  return field;
}

inline void AddHeaderFields(FieldDescriptor* fields) {
  fields[0] = MakeField("Slot", kLongField, 4, kFieldIndexed | kFieldPrimary | kFieldHidden);
  fields[1] = MakeField("SequenceNumber", kLongField, 4, kFieldUnsigned);
  fields[2] = MakeField("LastModifiedTime", kDateTimeField, 4);
  fields[3] = MakeField("FREE", kLongField, 4, kFieldHidden);
}

// Builds and lays out the test schema; call TestSchema instead.
inline SchemaDescriptor* BuildTestSchema() {
  static FieldDescriptor things[10];
  static FieldDescriptor parents[6];
  static FieldDescriptor children[7];
  static FieldDescriptor allTypes[kAllTypesLongText + 1];
  static TableDescriptor tables[kTableCount];
  static SchemaDescriptor schema;

  AddHeaderFields(things);
  things[kThingNumber] = MakeField("Number", kLongField, 4, kFieldIndexed);
  things[kThingName] = MakeField("Name", kTextField, 32, kFieldIndexed);
  things[kThingWhen] = MakeField("When", kDateField, 4, kFieldIndexed);
  things[kThingAmount] = MakeField("Amount", kMoneyField, 6, kFieldIndexed);
  things[kThingColour] = MakeField("Colour", kShortField, 2);
  things[kThingNotes] = MakeField("Notes", kTextField, 1024);

  AddHeaderFields(parents);
  parents[kParentCode] = MakeField("Code", kTextField, 16, kFieldIndexed | kFieldPrimary);
  parents[kParentTitle] = MakeField("Title", kTextField, 64);

  AddHeaderFields(children);
  children[kChildParentSeq] = MakeField("ParentSeq", kLongField, 4, kFieldIndexed | kFieldParentLink);
  children[kChildLine] = MakeField("Line", kShortField, 2);
  children[kChildNote] = MakeField("Note", kTextField, 40);

  AddHeaderFields(allTypes);
  static const struct {
    const char* name;
    std::int16_t length;
  } kTypeFields[14] = {{"ALong", 4},   {"ADate", 4},    {"ADateTime", 4}, {"ACode4", 4}, {"AShort", 2},
                       {"ACode2", 2},  {"AMoney", 6},   {"ADouble", 8},   {"ABool", 2},  {"AFloat", 4},
                       {"AChar", 1},   {"AText", 24},   {"AByte", 1},     {"ABinary", 8}};
  for (int i = 0; i < 14; ++i) {
    allTypes[kAllTypesFirst + i] = MakeField(kTypeFields[i].name, std::int16_t(i + 1), kTypeFields[i].length);
  }
  allTypes[kAllTypesFiller] = MakeField("#", kTextField, 8);
  allTypes[kAllTypesLongText] = MakeField("ALongText", kTextField, 1024);

  auto table = [](TableDescriptor& t, const char* name, FieldDescriptor* fields, int count, std::int16_t parent) {
    t.name = InternName(name);
    t.fields = fields;
    t.fieldCount = std::int16_t(count);
    t.parentTable = parent;
  };
  table(tables[kThings], "Things", things, 10, -1);
  tables[kThings].colourField = kThingColour;
  table(tables[kParents], "Parents", parents, 6, -1);
  table(tables[kChildren], "Children", children, 7, kParents);
  table(tables[kAllTypes], "AllTypes", allTypes, kAllTypesLongText + 1, -1);

  schema.tableCount = kTableCount;
  schema.tables = tables;
  InitSchema(schema);
  return &schema;
}

// Lays out in schema a schema of one table, name, of count fields (the header fields and
// the caller's from 4 on).
inline void LayOutOneTableSchema(SchemaDescriptor& schema, TableDescriptor& table, const char* name,
                                 FieldDescriptor* fields, int count) {
  table.name = InternName(name);
  table.fields = fields;
  table.fieldCount = std::int16_t(count);
  schema.tableCount = 1;
  schema.tables = &table;
  InitSchema(schema);
}

// The laid-out test schema (built once, shared by every test of the process).
inline SchemaDescriptor& TestSchema() {
  static SchemaDescriptor* schema = BuildTestSchema();
  return *schema;
}

// Makes the test schema the current schema for a scope.
class StTestSchema : public StCurrentSchema {
 public:
  StTestSchema() : StCurrentSchema(&TestSchema()) {}
};

}  // namespace test_schema
