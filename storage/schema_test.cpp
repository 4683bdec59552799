/*
 * Checks the layout InitSchema computes and the lookups by table number and field name that read
 * it. The layout tests use the schema from TestSchema, whose offsets and key counts are written
 * out here as expected numbers. Lookups that take no schema go through gCurrentSchema, so their
 * tests hold a scope object that sets it; the tests of the name rules build a schema of one table
 * and pass it in.
 */
#include "storage/schema.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/pstring.h"
#include "storage/test_schema.h"

using namespace test_schema;

namespace {

ConstStr255Param P(const char* text) { return InternName(text); }

TEST(InitSchema, LaysOutOffsetsKeysAndLinks) {
  const SchemaDescriptor& schema = TestSchema();
  const TableDescriptor& things = schema.tables[kThings];
  // Header 16 bytes, then Number 4, Name 32, When 4, Amount 6, Colour 2, Notes 1024.
  const std::int16_t offsets[] = {0, 4, 8, 12, 16, 20, 52, 56, 62, 64};
  for (int f = 0; f < things.fieldCount; ++f) EXPECT_EQ(things.fields[f].offset, offsets[f]) << f;
  EXPECT_EQ(things.RecordLength(), 1088);
  // Slot is key 0; indexed fields count on in field order; others have 255.
  EXPECT_EQ(things.fields[0].keyNumber, 0);
  EXPECT_EQ(things.fields[kThingNumber].keyNumber, 1);
  // Slot and Number take keys 0 and 1 and the two fields between Number and Amount take 2 and 3,
  // so Amount gets 4.
  EXPECT_EQ(things.fields[kThingAmount].keyNumber, 4);
  EXPECT_EQ(things.fields[kThingColour].keyNumber, kNoKeyNumber);
  EXPECT_EQ(things.keyCount, 5);
  EXPECT_EQ(things.linkField, 1);
  EXPECT_EQ(schema.tables[kChildren].linkField, kChildParentSeq);
  EXPECT_EQ(schema.keyCount, 5 + 2 + 2 + 1);
}

// Counts must start afresh on each run: added to the old sum, the schema's 10 keys would become
// 20.
TEST(InitSchema, RunningTwiceGivesTheSameLayout) {
  SchemaDescriptor& schema = TestSchema();
  const std::int16_t keys = schema.keyCount;
  const std::int16_t link = schema.tables[kChildren].linkField;
  InitSchema(schema);
  EXPECT_EQ(schema.keyCount, keys);
  EXPECT_EQ(schema.tables[kChildren].linkField, link);
  EXPECT_EQ(schema.tables[kThings].fields[kThingNotes].offset, 64);
}

TEST(SchemaLookups, FindFieldIndexAndColourField) {
  StTestSchema current;
  struct Case {
    std::int16_t table;
    const char* name;
    std::int16_t expected;
  } cases[] = {
      {kThings, "Name", kThingName},       {kThings, "nAmE", kThingName},    {kThings, "Nam", -1},
      {kThings, "Names", -1},              {kThings, "", -1},                {kThings, "Na@", -1},
      {kChildren, "parentseq", kChildParentSeq}, {kTableCount, "Name", -1},  {-1, "Name", -1},
  };
  // A name matches only at its full length, so Nam and Names both miss Name; kTableCount is the
  // first table number past the end.
  for (const Case& c : cases) EXPECT_EQ(FindFieldIndex(c.table, P(c.name)), c.expected) << c.name;
  EXPECT_EQ(TableColourField(kThings), kThingColour);
  EXPECT_EQ(TableColourField(kParents), 0);
  EXPECT_EQ(TableColourField(99), 0);
}

TEST(SchemaLookups, NothingWithoutASchema) {
  StCurrentSchema none(nullptr);
  EXPECT_EQ(FindFieldIndex(0, P("Name")), -1);
  EXPECT_EQ(TableColourField(0), 0);
  EXPECT_EQ(SchemaTable(0), nullptr);
}

// A schema of one table: the header fields and one field of the given name.
struct OneTableSchema {
  // The descriptors below point into this same object, so a copy would still refer to the
  // original's fields and table.
  FieldDescriptor fields[5];
  TableDescriptor table;
  SchemaDescriptor schema;
  OneTableSchema(const char* tableName, const std::string& fieldName) {
    AddHeaderFields(fields);
    fields[4] = MakeField(fieldName.c_str(), kDateField, 4);
    table.name = P(tableName);
    table.fields = fields;
    table.fieldCount = 5;
    schema.tableCount = 1;
    schema.tables = &table;
    // Runs last, as it reads the counts and pointers set above.
    InitSchema(schema);
  }
};

TEST(SchemaLookups, TransactionFieldsMayCarryTheTableName) {
  OneTableSchema one("Transaction", "Date");
  const SchemaDescriptor& schema = one.schema;
  EXPECT_EQ(FindFieldIndexIn(schema, 0, P("transaction.date")), 4);
  EXPECT_EQ(FindFieldIndexIn(schema, 0, P("Date")), 4);
  EXPECT_EQ(FindFieldIndexIn(schema, 0, P("Transaction.")), -1);
  // Only the Transaction table strips its name.
  one.table.name = P("Things");
  EXPECT_EQ(FindFieldIndexIn(schema, 0, P("Things.Date")), -1);
}

TEST(SchemaLookups, LongNamesAreCutTo62Bytes) {
  OneTableSchema one("T", std::string(62, 'x'));
  // Cut to 62 bytes, the 70 letters equal the field's name exactly.
  EXPECT_EQ(FindFieldIndexIn(one.schema, 0, P(std::string(70, 'x').c_str())), 4);
}

}  // namespace
