/*
 * Turns field numbers and value kinds into display names and keeps level and column titles in step
 * with them. Both setters work out the name of the old choice first, then replace the title only
 * if it is empty or still equals that name. Field names come from the current schema and value
 * names from string lists picked by the basis flags, so a column's name depends on the flags at
 * the time of the call.
 */
#include "books/analysis/analysis_settings.h"

#include "accounting/tax_table.h"
#include "foundation/builtin_strings.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "storage/schema.h"

namespace {

// The string lists of value names: transaction details, job sheet items, ledgers.
constexpr std::int16_t kTransactionValueNames = 148;
constexpr std::int16_t kJobSheetValueNames = 151;
constexpr std::int16_t kLedgerValueNames = 156;

// Folds A to Z only; other bytes, such as those of accented UTF-8 letters, must match exactly.
bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string Cut(const std::string& text, std::size_t maximum) { return CutUTF8(text, maximum); }

}  // namespace

bool IsAnalysisSourceTable(std::int16_t table) {
  switch (table) {
    case kAccountTable: case kLedgerTable: case kDepartmentTable: case kTransactionTable: case kNameTable:
    case kProductTable: case kJobTable: case kJobSheetTable: case kOffLedgerTable:
      return true;
    default:
      return false;
  }
}

// The first match wins: 0x10400 holds both the job sheet and the ledger bit and gives
// kJobSheetTable.
std::int16_t AnalysisBasisTable(std::uint32_t flags) {
  if (flags & kAnalysisBasisJobSheet) return kJobSheetTable;
  if (flags & kAnalysisBasisLedger) return kLedgerTable;
  if (flags & kAnalysisBasisOffLedger) return kOffLedgerTable;
  return kDetailTable;
}

std::string AnalysisValueKindName(std::uint32_t flags, std::int32_t kind) {
  std::int16_t list = kTransactionValueNames;
  if (flags & kAnalysisBasisJobSheet)
    list = kJobSheetValueNames;
  else if (flags & kAnalysisBasisLedger)
    list = kLedgerValueNames;
  // Kinds count from 1, so a new column's kind 0 has no name. The check comes before the cast to
  // 16 bits, where 65537 would wrap to 1.
  if (kind < 1 || kind > CountIndStrings(list)) return {};
  std::string name = GetIndCString(list, std::int16_t(kind));
  if (name == "GST" && TaxDocumentSettings().CountryType() > 1)
    name = Cut(TaxDocumentSettings().GSTLabel(), 3);
  return name;
}

void InitAnalysisSettings(AnalysisSettings& settings) { settings = AnalysisSettings(); }

std::string AnalysisFieldName(std::int16_t table, std::uint16_t field) {
  const SchemaDescriptor& schema = CurrentSchema();
  if (field == 0 || table < 0 || table >= schema.tableCount) return {};
  const TableDescriptor& descriptor = schema.tables[table];
  if (field >= descriptor.fieldCount || !descriptor.fields[field].name) return {};
  std::string name = PStrToString(descriptor.fields[field].name);
  // Cuts at the first dot only: "A.B.C" becomes "B.C".
  const std::size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

void SetAnalysisLevelField(AnalysisSettings& settings, int level, std::int16_t table, std::uint16_t field) {
  if (level < 0) {
    // Visits the slots beyond levelCount too; one with field 0 gets an empty name and stays
    // untitled.
    for (AnalysisLevel& each : settings.levels)
      if (each.title.empty()) each.title = Cut(AnalysisFieldName(each.table, each.field), kLevelTitleMax);
    return;
  }
  if (level < 1 || level > kAnalysisMaxLevels) return;
  AnalysisLevel& target = settings.levels[level - 1];
  // Must be read before table and field are overwritten, or a title that followed the old field
  // would pass for the user's own.
  const std::string oldName = AnalysisFieldName(target.table, target.field);
  target.table = table;
  target.field = field;
  if (target.title.empty() || EqualIgnoringAsciiCase(target.title, oldName))
    target.title = Cut(AnalysisFieldName(table, field), kLevelTitleMax);
}

void SetAnalysisColumnKind(AnalysisSettings& settings, int column, std::int32_t kind) {
  if (column < 1) {
    for (AnalysisColumn& each : settings.columns)
      if (each.title.empty()) each.title = Cut(AnalysisValueKindName(settings.flags, each.kind), kColumnTitleMax);
    return;
  }
  if (column > kAnalysisMaxColumns) return;
  AnalysisColumn& target = settings.columns[column - 1];
  // On the transaction basis a title "net" on kind 3 counts as following and becomes "Gross" for
  // kind 5, while "Sales" stays.
  const std::string oldName = AnalysisValueKindName(settings.flags, target.kind);
  target.kind = kind;
  if (target.title.empty() || EqualIgnoringAsciiCase(target.title, oldName))
    target.title = Cut(AnalysisValueKindName(settings.flags, kind), kColumnTitleMax);
}
