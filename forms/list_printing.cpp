// The form printer's list operations: the record source of a list, its search and sort,
// and its rows loaded into the list item's column buffers and drawn page by page.
#include "forms/list_printing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "forms/field_item.h"
#include "forms/form_fields.h"
#include "forms/form_printer.h"
#include "forms/list_item.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "foundation/string_list.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/loop_sources.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "script/builtins/array_builtins.h"
#include "script/builtins/record_fields.h"
#include "script/builtins/selection_expression_sort.h"
#include "script/global_value_source.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "selection/search_expression.h"

namespace {

// Turns a list's record source into rows and prints them over as many pages as they take.
// PrepareListItem creates the iteration and its name tables, SearchList picks and sorts the
// records, and PrintListRows, run for a page, loads a row, adds it to the totals, breaks its cells
// into the column buffers and draws them. The place reached lives in the iteration's next, the
// list's rowCounter and the buffers, so a page resumes where the last one stopped. TrialLayoutList
// runs the same loop without drawing and puts that place back.
constexpr std::size_t kCellTextMax = 1020;
constexpr std::uint16_t kDetailSystemLine = 0x8000;
constexpr std::int16_t kDetailSortField = 5;

// The variable of a column in the row table; null when the row has none.
CVariable* ColumnVariable(CListIteration& iteration, const CListColumn& column, std::size_t number) {
  Str255 name;
  StringToPStr(column.ValueName(number), name, kMaxIdentifierName);
  CIdentifier* found = CNameTable::Lookup(iteration.rowTable, name, 1);
  return found ? found->AsVariable() : nullptr;
}

}  // namespace

// ---- The iteration ----

CListIteration::~CListIteration() {
  if (rowTable) rowTable->DisposeAll();
  if (names) names->DisposeAll();
}

std::int32_t CListIteration::Count() const {
  if (calculated) return rows;
  return selection ? selection->Count() : 0;
}

// ---- Sources (the base printer: calculated rows and table records) ----

std::unique_ptr<CListIteration> NewTableIteration(std::int16_t table, CNameTable* parent) {
  auto iteration = std::make_unique<CListIteration>();
  iteration->selection.reset(NewSelection(table));
  iteration->record.reset(NewRecordForTable(table));
  if (!iteration->selection || !iteration->record) return nullptr;
  // Attached to the selection, the record can be loaded by its position there. The names are made
  // for this one record, so they give the values of the row loaded last.
  iteration->record->AttachSelection(iteration->selection.get());
  iteration->names = NewNameTableForRecord(iteration->record.get(), parent);
  return iteration;
}

void SortOwnRecords(CFormPrinter& printer, CListItem& list, CSelection& selection, bool ownRecords,
                    std::initializer_list<std::int16_t> fields) {
  if (!ownRecords || list.sortField1 != 0 || !list.sortCalculation.empty()) {
    // The qualified call avoids virtual dispatch: CSelectionFormPrinter::SortList calls this
    // function, and an unqualified call would go back to it without end.
    printer.CFormPrinter::SortList(list, selection);
    return;
  }
  const std::vector<std::int16_t> order(fields);
  const std::vector<std::uint32_t> directions(order.size(), kDirectionAscending);
  selection.VSortByField(std::int16_t(order.size()), order.data(), directions.data());
}

bool CFormPrinter::CreateListContext(CNameTable* parent, CListItem& list) {
  // The iteration is filled in locally and handed to the list at the end, so a failure leaves
  // list.iteration unchanged. A list with neither source gives false, which lets a derived printer
  // supply its own records.
  auto iteration = std::make_unique<CListIteration>();
  if (list.calculatedRows) {
    iteration->calculated = true;
    iteration->names = new CNameTable(parent, "CFormPrinter::CreateListContext");
  } else if (list.tableRecords) {
    const std::int16_t table = ForEachToFile(list.sourceTable);
    if (table < 0 || !GlobalValueSource().IsDocumentOpen()) return false;
    iteration = NewTableIteration(table, parent);
    if (!iteration) return false;
  } else {
    return false;
  }
  list.iteration = std::move(iteration);
  return true;
}

bool CFormPrinter::PrepareListSearch(CListItem& list) {
  if (!list.iteration) return false;
  if (list.iteration->calculated) return true;
  if (!list.tableRecords) return false;
  list.iteration->selection->SelectAll();
  return true;
}

bool CFormPrinter::RefineListSearch(CListItem&) { return true; }

void CFormPrinter::SortList(CListItem& list, CSelection& selection) {
  const std::uint32_t direction = list.sortDescending1 ? kDirectionDescending : kDirectionAscending;
  // A sort expression takes the place of the sort fields. With no expression and no first field,
  // the records stay in the order the search left them.
  if (!list.sortCalculation.empty()) {
    SortSelectionByExpression(selection, list.sortCalculation.c_str(), std::int16_t(direction));
    return;
  }
  if (list.sortField1 == 0) return;
  const std::int16_t fields[2] = {list.sortField1, list.sortField2};
  const std::uint32_t directions[2] = {direction, direction};
  selection.VSortByField(list.sortField2 != 0 ? 2 : 1, fields, directions);
}

// ---- Sources of the selection printer: an invoice's detail lines ----

bool CSelectionFormPrinter::ListsDetailLines(const CListItem& list) const {
  return !list.calculatedRows && !list.tableRecords && mLayoutType == MakeFourCharCode("INVC") && mRecord;
}

bool CSelectionFormPrinter::CreateListContext(CNameTable* parent, CListItem& list) {
  // The base printer goes first, so calculated rows and table records work on an invoice as on
  // other forms; false from it leaves the detail lines to try.
  if (CFormPrinter::CreateListContext(parent, list)) return true;
  if (!ListsDetailLines(list)) return false;
  std::unique_ptr<CListIteration> iteration = NewTableIteration(kDetailTable, parent);
  if (!iteration) return false;
  InsertDetailFields(iteration->names, iteration->record.get(), mRecord);
  list.iteration = std::move(iteration);
  return true;
}

bool CSelectionFormPrinter::PrepareListSearch(CListItem& list) {
  if (!ListsDetailLines(list) || !list.iteration) return CFormPrinter::PrepareListSearch(list);
  // The current transaction's lines, without the system lines posting added.
  CSelection& lines = *list.iteration->selection;
  lines.Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(mSelection->CurrentSequenceNumber()));
  // The wanted lines go into a second selection, because taking them out of lines during the loop
  // would shift the positions LoadAt counts by.
  Owned<CSelection> kept(NewSelection(kDetailTable));
  kept->Clear();
  CRecord& line = *list.iteration->record;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    if (!line.LoadAt(i)) continue;
    // LoadAt has moved lines to this record, so CurrentSlot is its slot. Flags of 0x8001 have the
    // system bit and the line is dropped; with 0x0001 it is kept.
    if ((RawValue<std::uint16_t>(line, DetailFields::Flags) & kDetailSystemLine) == 0) kept->AddRecordBySlot(std::int32_t(lines.CurrentSlot()));
  }
  lines.UseSelection(kept.get(), false);
  return true;
}

void CSelectionFormPrinter::SortList(CListItem& list, CSelection& selection) {
  SortOwnRecords(*this, list, selection, ListsDetailLines(list), {kDetailSortField});
}

// ---- Rows ----

bool CFormPrinter::EvaluateIn(const std::string& text, CNameTable* table, ScriptValue& value) {
  value.Clear();
  mParser->ParseExpression(text.c_str(), value, table);
  return !value.IsError();
}

namespace {

// The list search running record by record, for its callback.
struct CurrentListSearch {
  CFormPrinter* printer;
  std::string text;
  CNameTable* names;
  std::string error;  // the first evaluation error
};
// The search callback gets a record and nothing else, so what it needs is reached through this
// pointer; null while no exhaustive search runs.
CurrentListSearch* sCurrentListSearch = nullptr;

// Whether the search text holds the word "//force_exhaustive", letter case aside (after
// "//" the search language reads nothing, so the word leaves the search itself as it is).
bool ForcesExhaustiveSearch(const std::string& text) {
  static const std::string word = "//force_exhaustive";
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

}  // namespace

bool CFormPrinter::ListSearch(CRecord&) {
  if (!sCurrentListSearch) {
    LogMessage("[FAIL] List_Search without a current list search");
    return false;
  }
  CurrentListSearch& search = *sCurrentListSearch;
  ScriptValue value;
  if (!search.printer->EvaluateIn(search.text, search.names, value)) {
    // Keeping the first failure gives one message for the search instead of one per record; a
    // record that fails is left out.
    if (search.error.empty()) search.error = search.text;
    value.Clear();
    return false;
  }
  ValueToNumber(value);
  const bool keep = value.kind == kValueNumber && value.payload.number != 0;
  value.Clear();
  return keep;
}

void CFormPrinter::PrepareListItem(CListItem& list) {
  list.iteration.reset();
  for (CListColumn& column : list.columns) column.lines.clear();
  // Without a source the iteration stays null, and SearchList, LoadListRow and PrintListRows then
  // return at once.
  if (!CreateListContext(gNameTable, list)) return;
  // Names are looked up in the row first, then among the record's fields, then in gNameTable, so
  // an expression can use a column by name, and a column hides a field of the same name.
  list.iteration->rowTable = new CNameTable(list.iteration->names, "row");
}

void CFormPrinter::SearchList(CListItem& list) {
  if (!list.iteration) return;
  CListIteration& iteration = *list.iteration;
  PrepareListSearch(list);
  list.rowCounter = 0;
  for (CListColumn& column : list.columns) column.lines.clear();
  if (iteration.calculated) {
    ScriptValue count;
    EvaluateIn(list.searchFunction, iteration.names, count);
    // Anything but a positive number gives no rows. The limit comes before the cast, since
    // converting a double too large for the integer is undefined; 3.9 gives 3.
    iteration.rows = count.kind == kValueNumber && count.payload.number > 0
                         ? std::int32_t(std::min(count.payload.number, 2147483647.0))
                         : 0;
    count.Clear();
  } else if (!list.searchFunction.empty()) {
    std::string search = list.searchFunction;
    // The text after the equals sign is evaluated to give the search itself; it sees the global
    // names, not the fields of a record.
    if (search[0] == '=') {
      ScriptValue computed;
      EvaluateIn(search.substr(1), gNameTable, computed);
      if (computed.kind != kValueText) {
        computed.Clear();
        return;
      }
      search = ValueToStdString(ValueTextModes{}, computed);
      computed.Clear();
    }
    if (search.empty()) {
    } else if (ForcesExhaustiveSearch(search)) {
      // Every record tested by the search itself, not by the compiled or keyed search.
      CurrentListSearch current{this, search, iteration.names, {}};
      // current is a local, so the pointer is put back straight after the search; restoring outer
      // rather than null keeps a search that was already running intact.
      CurrentListSearch* outer = std::exchange(sCurrentListSearch, &current);
      iteration.selection->SearchGeneral(iteration.record.get(), &CFormPrinter::ListSearch, nullptr);
      sCurrentListSearch = outer;
      if (!current.error.empty()) AddError("Error in Search Function: " + current.error);
    } else if (!RunSearchExpression(search.c_str(), iteration.selection.get(), false, true, iteration.names, true)) {
      AddError("Error in Search Function: " + (gRelationalFailure.empty() ? search : gRelationalFailure));
    }
  }
  RefineListSearch(list);
  if (!iteration.calculated && iteration.selection) SortList(list, *iteration.selection);
  iteration.totals.assign(list.columns.size(), 0.0);
  iteration.next = 0;
}

bool CFormPrinter::LoadListRow(CListItem& list) {
  if (!list.iteration) return false;
  CListIteration& iteration = *list.iteration;
  // Moving to the end leaves no rows to load, so the loops over rows and pages come to an end.
  if (TimedOut()) iteration.next = iteration.Count();
  while (!iteration.AtEnd()) {
    // next moves on before the load, so a record that cannot be loaded is skipped and not tried
    // again.
    const std::int32_t position = iteration.next++;
    if (!iteration.calculated && !iteration.record->LoadAt(position)) continue;
    iteration.rowTable->DisposeItems();
    Str255 index;
    StringToPStr("index", index);
    iteration.rowTable->Insert(NewIdentifier(index, kValueNumber, double(position)));
    for (std::size_t c = 0; c < list.columns.size(); ++c) {
      const CListColumn& column = list.columns[c];
      CVariable* variable = NewVariableWithText(column.ValueName(c + 1).c_str(), column.expression);
      // Evaluated when first needed (totals, or the row's text).
      if (!column.expression.empty()) variable->mValue.kind = kValueUneval;
      iteration.rowTable->Insert(variable);
    }
    return true;
  }
  return false;
}

void CFormPrinter::AccumulateListTotals(CListItem& list) {
  CListIteration& iteration = *list.iteration;
  for (std::size_t c = list.columns.size(); c-- > 0;) {
    CVariable* variable = ColumnVariable(iteration, list.columns[c], c + 1);
    if (!variable) continue;
    if (variable->mValue.kind == kValueUneval) {
      ScriptValue value;
      EvaluateIn(list.columns[c].expression, iteration.rowTable, value);
      variable->mValue.Clear();
      // The result is stored in the row table, so FormatListRow, which runs after this, finds it
      // ready and does not evaluate the expression again.
      value.MoveTo(variable->mValue);
    }
    const double number = variable->mValue.kind == kValueNumber ? variable->mValue.payload.number : 0;
    // TrialLayoutList switches accumulating off, so rows laid out on trial are not counted twice.
    if (accumulating && c < iteration.totals.size()) iteration.totals[c] += number;
  }
}

void CFormPrinter::FormatListRow(CListItem& list, const FormPrintContext& context) {
  CListIteration& iteration = *list.iteration;
  for (std::size_t c = list.columns.size(); c-- > 0;) {
    const CListColumn& column = list.columns[c];
    CVariable* variable = ColumnVariable(iteration, column, c + 1);
    ScriptValue value;
    if (variable) variable->GetValue(value);
    std::string text = value.kind == kValueText ? ValueToStdString(ValueTextModes{}, value)
                                                : FormattedValueText(value, column.FormatKind(), column.FormatIndex());
    value.Clear();
    if (text.size() > kCellTextMax) text = CutUTF8(text, kCellTextMax);
    list.InsertText(context, c, text, list.rowCounter);
  }
  // Padding makes the buffers equally long, which is what lets HasBufferedLines look at the first
  // column alone.
  list.ShuntUnwrappedLines();
  ++list.rowCounter;
}

void CFormPrinter::PrintListRows(CListItem& list, const FormPrintContext& context, bool draw) {
  if (!list.iteration) return;
  list.StartPage();
  const auto fits = [&] { return list.LinesRemaining(context) >= list.LinesToKeepTogether(context); };
  bool load = !list.HasBufferedLines();
  while (true) {
    // With room for 5 lines and rows of 2, two rows are drawn; the third is loaded, finds 1 line
    // left and waits in the buffers for the next page.
    if (!load) {
      while (list.HasBufferedLines() && fits()) list.DrawLineOfText(context, draw);
      if (!fits()) return;  // the page is full; the rest stays buffered
      // With empty buffers the draw call just moves down one line. When a row ends exactly at the
      // foot of the page, the return above comes first, so the next page starts with a row and not
      // with a blank line.
      if (!list.HasBufferedLines() && (list.styleFlags & kListBlankLineBetweenRows) && !list.iteration->OnLastRow()) {
        list.DrawLineOfText(context, draw);
      }
    }
    load = false;
    if (!LoadListRow(list) || TimedOut()) return;
    AccumulateListTotals(list);
    FormatListRow(list, context);
  }
}

bool CFormPrinter::TrialLayoutList(CListItem& list, std::int16_t position, const FormPrintContext& context) {
  if (!list.iteration || TimedOut()) return true;
  const bool wasLastPage = lastPage;
  // Asks whether the list would print on a page that is not the last; if not, it cannot call for a
  // further page and counts as finished.
  lastPage = false;
  const bool printsOnEarlierPage = ShouldPrintItem(list, position);
  // The question can leave the item marked as deferred, so its own kind is put back.
  if (list.kind == kFormDeferredItem) list.kind = list.savedKind;
  lastPage = wasLastPage;
  if (!printsOnEarlierPage) return true;

  CListIteration& iteration = *list.iteration;
  // What PrintListRows advances is saved here, the buffers as copies, so that the real print
  // starts from the same line as the trial.
  const std::int32_t next = iteration.next;
  const std::int32_t rowCounter = list.rowCounter;
  std::vector<std::deque<ListLine>> buffers;
  buffers.reserve(list.columns.size());
  for (const CListColumn& column : list.columns) buffers.push_back(column.lines);
  const bool wasTotalling = totalling, wasAccumulating = accumulating;
  totalling = true;
  accumulating = false;
  PrintListRows(list, context, false);
  totalling = wasTotalling;
  accumulating = wasAccumulating;
  const bool finished = !list.HasBufferedLines() && iteration.AtEnd();
  const std::int32_t used = list.y;

  iteration.next = next;
  list.rowCounter = rowCounter;
  for (std::size_t c = 0; c < list.columns.size(); ++c) list.columns[c].lines = std::move(buffers[c]);
  list.StartPage();
  // A list 300 high with a bottom inset of 20, a heading of 30 and a top inset of 10 has room for
  // 240; 250 used means another page.
  const std::int32_t room =
      std::abs(list.rect.bottom - list.rect.top) - list.bottomInset - list.headingHeight - list.printTopInset;
  // A list with nothing left finishes here whatever its insets (an inset taller than the
  // list would otherwise hold the page open for ever).
  return finished && (used == 0 || room >= used);
}

bool CFormPrinter::ListHasMoreRows(const CListItem& list) {
  return list.iteration && (!list.iteration->AtEnd() || list.HasBufferedLines());
}

void CFormPrinter::CollectListValues(CListItem& list, const std::string& expression, std::int32_t first,
                                     std::int32_t last, CAssociativeArray& array) {
  // This drops the iteration and the buffers the list had, so a list that is partly printed would
  // lose its place.
  PrepareListItem(list);
  SearchList(list);
  if (!list.iteration) {
    AddError("No context for list");
    return;
  }
  CParser parser;
  parser.SetErrorList(true, 1);
  constexpr std::int32_t kMostValues = 32767;
  std::int32_t kept = 0;
  for (std::int32_t row = 1; kept < kMostValues && LoadListRow(list); ++row) {
    // Rows count from 1 with both limits included, keys from 0: first 3 and last 5 store rows 3 to
    // 5 under keys 0 to 2.
    if (row < first || row > last) continue;
    ScriptValue value;
    parser.ParseExpression(expression.c_str(), value, list.iteration->rowTable);
    ScriptValue key;
    key.SetNumber(kept++);
    StoreArrayElement(&array, key, value);
    value.Clear();
  }
  if (parser.mErrorList) {
    for (std::int32_t i = 1; i <= parser.mErrorList->Count(); ++i)
      AddError("Error in List: " + PStrToString(parser.mErrorList->StringAt(i)->Text()));
  }
  ReleaseListItem(list);
}

CListItem* CFormPrinter::FindListItem(const std::string& name) const {
  if (!currentItems) return nullptr;
  for (auto& item : *currentItems) {
    auto* list = dynamic_cast<CListItem*>(item.get());
    // Letter case does not matter, and the first list of that name wins; the item stays owned by
    // currentItems.
    if (list && StrCaseEqual(list->listName, name)) return list;
  }
  return nullptr;
}
