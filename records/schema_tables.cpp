// Builds the schemas' descriptors from the generated rows.
#include "records/schema_tables.h"

#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "records/schema_rows.h"

namespace {

ConstStr255Param InternedName(const char* name) {
  // PStrConstant takes a literal written "pName".
  return PStrConstant((std::string("p") + name).c_str());
}

// A schema's descriptors, built from its rows into storage that lives for the process,
// and laid out.
class CBuiltSchema {
 public:
  CBuiltSchema(const schema_rows::TableRow* tableRows, int tableCount, const schema_rows::FieldRow* fieldRows,
               int fieldCount, int expectedTables)
      : mFields(std::size_t(fieldCount)), mTables(std::size_t(tableCount)) {
    if (tableCount != expectedTables) BV_FAIL("schema rows: wrong table count");
    for (int t = 0; t < tableCount; ++t) {
      mTables[t].name = InternedName(tableRows[t].name);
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
      field.name = InternedName(row.name);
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
  static CBuiltSchema built(kTableRows, kTableRowCount, kFieldRows, kFieldRowCount, kCurrentTableCount);
  return built.Schema();
}

SchemaDescriptor& LegacySchema() {
  using namespace legacy_schema_rows;
  static CBuiltSchema built(kTableRows, kTableRowCount, kFieldRows, kFieldRowCount, kLegacyTableCount);
  return built.Schema();
}

void InstallCurrentSchema() { gCurrentSchema = &CurrentSchema(); }
