// Builds the schemas' descriptors from the generated rows.
#include "records/schema_tables.h"

#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/schema_rows.h"

namespace {

// The interned copy of the row's name in names. A schema whose names seed the interned set
// uses them in place: nothing is hashed or copied.
ConstStr255Param InternedName(const unsigned char* names, std::uint16_t at, bool seeded) {
  return seeded ? names + at : PStrIntern(names + at);
}

// A schema's descriptors, built from its rows into storage that lives for the process,
// and laid out.
class CBuiltSchema {
 public:
  CBuiltSchema(const schema_rows::TableRow* tableRows, int tableCount, const schema_rows::FieldRow* fieldRows,
               int fieldCount, const unsigned char* names, const std::uint16_t* nameOffsets, int nameCount,
               int expectedTables)
      : mFields(std::size_t(fieldCount)), mTables(std::size_t(tableCount)) {
    if (tableCount != expectedTables) BV_FAIL("schema rows: wrong table count");
    const bool seeded = PStrInternSeed(names, nameOffsets, std::size_t(nameCount));
    for (int t = 0; t < tableCount; ++t) {
      mTables[t].name = InternedName(names, tableRows[t].nameAt, seeded);
      mTables[t].parentTable = tableRows[t].parent;
      mTables[t].colourField = tableRows[t].colourField;
    }
    for (int f = 0; f < fieldCount; ++f) {
      const schema_rows::FieldRow& row = fieldRows[f];
      FieldDescriptor& field = mFields[f];
      field.group = row.group;
      field.format = row.format;
      field.type = row.type;
      field.length = row.length;
      field.flags = row.flags;
      field.name = InternedName(names, row.nameAt, seeded);
      TableDescriptor& table = mTables[row.table];
      if (table.fields == nullptr) table.fields = &field;  // rows run in table order
      ++table.fieldCount;
    }
    mSchema.tableCount = std::int16_t(tableCount);
    mSchema.tables = mTables.data();
    InitSchema(mSchema);
  }
  SchemaDescriptor& Schema() { return mSchema; }

 private:
  std::vector<FieldDescriptor> mFields;
  std::vector<TableDescriptor> mTables;
  SchemaDescriptor mSchema;
};

}  // namespace

SchemaDescriptor& CurrentSchema() {
  using namespace schema_rows;
  static CBuiltSchema built(kTableRows, kTableRowCount, kFieldRows, kFieldRowCount, kNames, kNameOffsets, kNameCount,
                            kCurrentTableCount);
  return built.Schema();
}

SchemaDescriptor& LegacySchema() {
  using namespace legacy_schema_rows;
  static CBuiltSchema built(kTableRows, kTableRowCount, kFieldRows, kFieldRowCount, kNames, kNameOffsets, kNameCount,
                            kLegacyTableCount);
  return built.Schema();
}

BV_STARTUP_CODE void InstallCurrentSchema() { SetCurrentSchema(&CurrentSchema()); }
