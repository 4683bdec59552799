/*
 * Gates the record exports twice: by the user's privilege, and by a list of withheld fields
 * resolved by name against the current schema. The first field query builds that list and later
 * ones scan it. A file-wide flag, raised by the scope object, switches the field filter off but
 * leaves the privilege check untouched.
 */
#include "export/export_access.h"

#include <utility>
#include <vector>

#include "export/data/withheld_fields_table.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/privileges.h"
#include "records/schema_tables.h"
#include "script/builtins/export_operation.h"

using export_data::kWithheldFieldsTable;

namespace {


// Set while an StKeepWithheldFields lives.
bool gKeepWithheldFields = false;
const ProcessStateReset kResetKeepWithheldFields([] { gKeepWithheldFields = false; });

// The table's rows as (table, field) numbers of the current schema, made once.
const std::vector<std::pair<std::int16_t, std::int16_t>>& WithheldFields() {
  static const std::vector<std::pair<std::int16_t, std::int16_t>> fields = [] {
    std::vector<std::pair<std::int16_t, std::int16_t>> out;
    const SchemaDescriptor& schema = CurrentSchema();
    const TsvTable& rows = kWithheldFieldsTable;
    for (std::size_t row = 0; row < rows.rows; ++row) {
      for (std::int16_t t = 0; t < schema.tableCount; ++t) {
        if (PStrToString(schema.tables[t].name) != rows.Cell(row, rows.Column("table"))) continue;
        Str255 fieldName = {0};
        StringToPStr(rows.Cell(row, rows.Column("field")), fieldName);
        const std::int16_t field = FindFieldIndexIn(schema, t, fieldName);
        // Only a field the schema knows (index 0 or above) enters the list, so a row naming an
        // unknown table or field adds nothing.
        if (field >= 0) out.emplace_back(t, field);
      }
    }
    return out;
  }();
  return fields;
}

}  // namespace

bool MayExport() {
  if (RecordPrivilegeCheck(kExportingPrivilege, false)) return true;
  LogMessage("[ERROR] export refused: no Exporting privilege");
  return false;
}

// The earlier value is saved, not assumed false, so scopes can nest: when an inner one ends the
// flag goes back to true, and only the end of the outermost restores false.
StKeepWithheldFields::StKeepWithheldFields() : mSaved(gKeepWithheldFields) { gKeepWithheldFields = true; }

StKeepWithheldFields::~StKeepWithheldFields() { gKeepWithheldFields = mSaved; }

bool IsWithheldExportField(std::int16_t table, std::int16_t field) {
  if (gKeepWithheldFields) return false;
  for (const auto& [t, f] : WithheldFields()) {
    if (t == table && f == field) return true;
  }
  return false;
}
