// Builds the current schema's descriptors from the generated rows.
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

SchemaDescriptor* BuildCurrentSchema() {
  using namespace schema_rows;
  static std::vector<FieldDescriptor> fields(kFieldRowCount);
  static std::vector<TableDescriptor> tables(kTableRowCount);
  static SchemaDescriptor schema;
  if (kTableRowCount != kCurrentTableCount) BV_FAIL("schema rows: wrong table count");

  for (int t = 0; t < kTableRowCount; ++t) {
    tables[t].name = InternedName(kTableRows[t].name);
    tables[t].parentTable = kTableRows[t].parent;
    tables[t].colourField = kTableRows[t].colourField;
  }
  for (int f = 0; f < kFieldRowCount; ++f) {
    const FieldRow& row = kFieldRows[f];
    FieldDescriptor& field = fields[f];
    field.group = row.group;
    field.format = row.format;
    field.type = row.type;
    field.length = row.length;
    field.flags = row.flags;
    field.name = InternedName(row.name);
    TableDescriptor& table = tables[row.table];
    if (table.fields == nullptr) table.fields = &field;  // rows run in table order
    ++table.fieldCount;
  }
  schema.tableCount = std::int16_t(kTableRowCount);
  schema.tables = tables.data();
  InitSchema(schema);
  return &schema;
}

}  // namespace

SchemaDescriptor& CurrentSchema() {
  static SchemaDescriptor* schema = BuildCurrentSchema();
  return *schema;
}

void InstallCurrentSchema() { gCurrentSchema = &CurrentSchema(); }
