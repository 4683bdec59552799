/*
 * Answers for the records in view by building a selection of the caller's table. The report
 * context is copied when one fits the run; otherwise a new selection is made and the specifier
 * kind decides how it is filled. The context is one static pointer that the setter stores and
 * GetContextSelection reads, so whoever sets it must keep the selection alive until it is set back
 * to null. The description is written only on the paths past the report context, so a copied
 * context leaves the caller's string as it was.
 */
#include "books/analysis/context_selection.h"

#include <cstdio>

#include "documents/document_session.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/schema.h"

namespace {

CSelection* gReportContext = nullptr;
const ProcessStateReset kResetReportContext([] { gReportContext = nullptr; });

std::string TableName(std::int16_t table) {
  const SchemaDescriptor& schema = CurrentSchema();
  // A number outside the schema, or a table without a name, gives an empty name instead of reading
  // past the table array.
  if (table < 0 || table >= schema.tableCount || !schema.tables[table].name) return {};
  return PStrToString(schema.tables[table].name);
}

// "s" unless the count is 1 or the name already ends in "s".
const char* Plural(std::int32_t count, const std::string& name) {
  return count == 1 || (!name.empty() && name.back() == 's') ? "" : "s";
}

std::string Localised(const std::string& text) {
  // The spelling is changed in place in a Pascal string, whose length byte allows at most 255
  // bytes of text.
  Str255 spelled;
  StringToPStr(text, spelled);
  LocaliseSpelling(spelled);
  return PStrToString(spelled);
}

// A copy of a selection moved to its first record.
CSelection* CopyOf(CSelection* selection) {
  CSelection* copy = NewSelection(selection->TableNumber());
  if (!copy) return nullptr;
  copy->UseSelection(selection, false);
  copy->GoToFirst();
  return copy;
}

}  // namespace

CSelection* ReportContextSelection() { return gReportContext; }
void SetReportContextSelection(CSelection* selection) { gReportContext = selection; }

CSelection* GetContextSelection(std::int16_t table, std::string* description, bool forAnalysis,
                                SelectionSpecifierKind kind, bool headless) {
  bool restricted = kind == kSpecifierHighlighted || kind == kSpecifierFound || kind == kSpecifierMovements;
  const bool movementLines = table == kDetailTable && kind == kSpecifierMovements;
  // Tested before the report context, so movement lines of the detail table are never answered
  // from it.
  if (movementLines) {
    restricted = false;
  } else if (headless) {
    // A headless run takes the context for whichever table it stands on; an interactive run takes
    // it for the transaction table only.
    if (gReportContext && gReportContext->TableNumber() == table) return CopyOf(gReportContext);
    restricted = false;
  } else if (table == kTransactionTable && gReportContext) {
    return CopyOf(gReportContext);
  }
  // No list window exists: the whole table answers.
  CSelection* documentWide = TableSelection(table);
  if (!documentWide) {
    if (description) *description = "No context";
    return nullptr;
  }
  CSelection* selection = NewSelection(table);
  if (!selection) {
    if (description) *description = "No context";
    return nullptr;
  }
  const std::int32_t count = kind == kSpecifierHighlighted ? 0 : selection->TableRecordCount();
  if (description) {
    const std::string name = TableName(table);
    char text[300];
    std::snprintf(text, sizeof text, "%d %s%s in file %s", int(count), name.c_str(), Plural(count, name),
                  forAnalysis ? "to analyse" : "");
    *description = CutUTF8(Localised(text), 255);
  }
  // Highlighted leaves with the selection as created, which is why its count above is 0. A
  // headless run has cleared restricted, so Found goes on to be filled there.
  if (kind == kSpecifierHighlighted || restricted) return selection;
  if (kind != kSpecifierFoundOrAll) selection->UseSelection(documentWide, false);
  if (!movementLines) selection->SelectAll();
  selection->GoToFirst();
  return selection;
}
