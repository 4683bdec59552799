/*
 * Keeps one set of field names per table, and another for use with a companion, and lends each to
 * one search at a time. The constructor finds or rebuilds the set, points it at the caller's
 * records and outer names, and marks it held; the destructor releases it for the next search.
 */
#include "selection/kept_search_names.h"

#include <memory>
#include <vector>

#include "foundation/process_state.h"
#include "records/record.h"
#include "script/name_table.h"
#include "selection/record_field_names.h"
#include "storage/schema.h"

struct StKeptSearchNames::Kept {
  const TableDescriptor* table = nullptr;      // the record's table the names were made from
  const TableDescriptor* companion = nullptr;  // the companion's, when made with it
  std::uint64_t layout = 0;                    // SchemaLayoutGeneration() then
  OwnedNames fields;
  OwnedNames subcontext;
  // Borrowed pointers to identifiers in the two name tables above, gathered once so that rebinding
  // needs no walk or cast.
  std::vector<CRecordFieldIdent*> fieldNames;
  std::vector<CRecordFieldIdent*> companionNames;
  bool held = false;
};

namespace {

using KeptTables = std::vector<std::unique_ptr<StKeptSearchNames::Kept>>;

// Two a table: without the companion's fields and with them.
KeptTables& KeptNames() {
  static KeptTables kept;
  return kept;
}
const ProcessStateReset kResetKeptSearchNames([] { KeptNames().clear(); });

std::vector<CRecordFieldIdent*> FieldNamesOf(CNameTable* names) {
  std::vector<CRecordFieldIdent*> found;
  for (std::int32_t i = 1; i <= names->Count(); ++i)
    if (auto* field = dynamic_cast<CRecordFieldIdent*>(names->IdentifierAt(i))) found.push_back(field);
  return found;
}

}  // namespace

StKeptSearchNames::StKeptSearchNames(CRecord* record, CRecord* companion, CNameTable* outer) {
  const std::int16_t table = record->TableNumber();
  if (table < 0) return;
  // Table 3 uses slot 6 alone and slot 7 with a companion.
  const std::size_t slot = std::size_t(table) * 2 + (companion ? 1 : 0);
  KeptTables& kept = KeptNames();
  // Growing the vector moves only the unique_ptrs, so a Kept that an active lease points to stays
  // in place.
  if (kept.size() <= slot) kept.resize(slot + 1);
  std::unique_ptr<StKeptSearchNames::Kept>& names = kept[slot];
  // Leaves mKept null, so this object's destructor cannot release the enclosing lease.
  if (names && names->held) return;
  const TableDescriptor* companionTable = companion ? companion->Table() : nullptr;
  if (!names || names->table != record->Table() || names->companion != companionTable ||
      names->layout != SchemaLayoutGeneration()) {
    names = std::make_unique<StKeptSearchNames::Kept>();
    names->table = record->Table();
    names->companion = companionTable;
    names->layout = SchemaLayoutGeneration();
    names->fields.reset(new CNameTable(outer, "fields"));
    names->subcontext.reset(new CNameTable(names->fields.get(), "subcontext"));
    AddRecordFields(names->fields.get(), record, false);
    if (companion) AddRecordFields(names->subcontext.get(), companion, true);
    names->fieldNames = FieldNamesOf(names->fields.get());
    names->companionNames = FieldNamesOf(names->subcontext.get());
  }
  // A binding of a name through these tables checks their parent links, so a new outer
  // table needs no other notice.
  names->fields->mParent = outer;
  names->fields->mReferenced = false;
  names->subcontext->mReferenced = false;
  // The identifiers still refer to the previous search's records until they are rebound.
  for (CRecordFieldIdent* field : names->fieldNames) field->Rebind(record);
  for (CRecordFieldIdent* field : names->companionNames) field->Rebind(companion);
  names->held = true;
  mKept = names.get();
  mNames = names->subcontext.get();
}

StKeptSearchNames::~StKeptSearchNames() {
  if (mKept) mKept->held = false;
}
