/*
 * Collects, as plain strings, the names that a layout's expressions can refer to. LayoutNames maps
 * the layout's kind to table numbers through FormKindTables, lists each table's fields through
 * TableFieldList, and then adds the names found in the layout itself. Names are appended without a
 * check for duplicates, so one that occurs twice is listed twice.
 */
#include "formdesign/layout_names.h"

#include "forms/field_item.h"
#include "forms/form_layout.h"
#include "forms/list_item.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_named_constants.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "storage/schema.h"

namespace {

// The string list of the sample values a remittance layout's names are checked with.
constexpr std::int16_t kRemittanceNames = 1028;

}  // namespace

std::vector<std::int16_t> FormKindTables(FourCharCode kind) {
  if (kind == MakeFourCharCode("ASST")) return {20};
  // The order counts: LayoutNames lists the fields of table 5 before those of table 10.
  if (kind == MakeFourCharCode("INVC")) return {5, 10};
  if (kind == MakeFourCharCode("STMT") || kind == MakeFourCharCode("REMT")) return {10};
  if (kind == MakeFourCharCode("JOB_")) return {15};
  if (kind == MakeFourCharCode("PROD")) return {13};
  return {};
}

std::vector<std::string> TableFieldList(std::int16_t table) {
  std::vector<std::string> names;
  const TableDescriptor* descriptor = SchemaTable(table);
  if (!descriptor) return names;
  const bool debug = IsDebugMode();
  for (std::int16_t f = kRecordHeaderFields; f < descriptor->fieldCount; ++f) {
    const FieldDescriptor& field = descriptor->fields[f];
    // A field without a name is skipped even in debug mode, which only lets the hidden ones
    // through.
    if (!field.name || ((field.flags & kFieldHidden) && !debug)) continue;
    names.push_back(PStrToString(field.name));
  }
  return names;
}

std::vector<std::string> LayoutNames(const FormLayout& layout) {
  std::vector<std::string> names;
  for (std::int16_t table : FormKindTables(layout.fileType)) {
    const std::vector<std::string> fields = TableFieldList(table);
    names.insert(names.end(), fields.begin(), fields.end());
  }
  if (layout.fileType == MakeFourCharCode("REMT")) {
    // The table is only a carrier: its names are copied out as strings before DisposeItems is
    // called on it.
    CNameTable constants(nullptr, "remittance names");
    AddNamedConstants(kRemittanceNames, &constants);
    // Identifiers are numbered from 1, hence the <=.
    for (std::int32_t i = 1; i <= constants.Count(); ++i)
      if (const CIdentifier* identifier = constants.IdentifierAt(i)) names.push_back(PStrToString(identifier->mName));
    constants.DisposeItems();
  }
  for (const FormItemList& section : layout.sections) {
    for (const auto& item : section) {
      // The cast gives null for other kinds of item, and an unnamed field adds nothing an
      // expression could refer to.
      if (const auto* field = dynamic_cast<const CFieldItem*>(item.get()); field && !field->name.empty())
        names.push_back(field->name);
      if (const auto* list = dynamic_cast<const CListItem*>(item.get()); list && !list->listName.empty())
        names.push_back(list->listName);
    }
  }
  return names;
}
