/*
 * Turns a script's request into the ListWindowKind that the CFileList base works from, then gives
 * the base's list the script's columns and selection rules. The kind is built before the base and
 * owned by the window; the columns, expressions and mode bits are stored and take effect later,
 * when the list pane is installed or the toolbar is chosen. Toolbar modes and pane flags are kept
 * apart, so a modal list drops the first and keeps the second. The free functions build the
 * columns, search an open list again and test a definition's first item.
 */
#include "dialogs/custom_file_list.h"

#include <algorithm>
#include <utility>

#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "dialogs/list_selection.h"
#include "dialogs/printing_window_hooks.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/script_list.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
#include "storage/schema.h"
#include "ui/framework/custom_form.h"
#include "ui/framework/form_resource.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"

namespace {

// Limits the expressions read, not the columns: a seventeenth column stays as its definition made
// it.
constexpr std::size_t kMaxScriptColumns = 16;
constexpr std::int16_t kListItemKind = 11;
constexpr std::int16_t kStandardListTools = -9999, kReadOnlyListTools = -9998, kNoTools = -1;

std::unique_ptr<ListWindowKind> MakeKind(const ScriptListWindow& request, bool modal) {
  auto kind = std::make_unique<ListWindowKind>();
  kind->form = modal ? kModalCustomWindow : kDocumentCustomWindow;
  kind->table = request.table;
  kind->search = request.search;
  const bool readOnly = (request.modes & kListReadOnly) != 0;
  // The three conditions must hold together; otherwise the kind keeps its own defaults, with
  // recordKind at -1.
  if (!modal && !readOnly && !request.recordWindow.empty()) {
    kind->recordKind = kCustomRecordWindowType;
    kind->recordForm = static_cast<std::uint16_t>(kCustomLayoutForm);
    kind->customForm = request.recordWindow;
  }
  // A table unknown to the schema leaves the default colour field in place, while a known table
  // whose colour field is 0 or less gets -1.
  if (const TableDescriptor* table = SchemaTable(request.table))
    kind->colourField = table->colourField > 0 ? table->colourField : -1;
  return kind;
}

}  // namespace

CCustomFileList::CCustomFileList(const ScriptListWindow& request, std::string definitionBytes, bool modal)
    : CCustomFileList(MakeKind(request, modal), request, std::move(definitionBytes), modal) {}

// The base is initialised first and gets *kind while the parameter still holds it. Moving the
// unique_ptr into mOwnedKind afterwards leaves the object at its address, so a reference to it
// stays good.
CCustomFileList::CCustomFileList(std::unique_ptr<ListWindowKind> kind, const ScriptListWindow& request,
                                 std::string bytes, bool modal)
    : CFileList(*kind),
      mOwnedKind(std::move(kind)),
      mColumns(request.columns),
      mExpressions(request.expressions),
      mModes(modal ? 0 : request.modes),
      mPaneFlags(static_cast<std::uint16_t>(request.modes & 0xFFFF & ~std::uint32_t(kListLiveNotify))) {
  definition = std::move(bytes);
  // The scripts that brought the record window's definition may unload while the list stays.
  if (!customFormName.empty()) FindCustomWindowDefinition(customFormName, customFormDefinition);
}

// The base goes first, because the columns and flags are put on the record list reached through
// frameOwner. Other items, and a frame without a list, pass through unchanged.
CPane* CCustomFileList::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  CPane* pane = CFileList::InstallListPane(spec, item);
  if (item != listItem || !frameOwner || !frameOwner->list) return pane;
  CRecordList& list = *frameOwner->list;
  list.SetColumns(ScriptListColumns(mColumns, mExpressions, frameOwner->screenScale));
  // The script's selection rules; the list's own change notices stay.
  list.selection.flags = static_cast<std::uint16_t>(mPaneFlags | (list.selection.flags & kListLiveNotify));
  list.FitStretchColumn(list.width - (static_cast<std::int32_t>(16 * frameOwner->screenScale) + 1));
  return pane;
}

std::int16_t CCustomFileList::ToolSet() const {
  constexpr std::uint32_t kAll = kListNoSearchField | kListReadOnly | kListNoTools;
  // The full set is tested before its single bits: 0x70000 ends here, while 0x60000 goes on to
  // kNoTools. The form has to be tested too, since a modal list has mModes 0 and would otherwise
  // get the standard tools. The no-tools bit alone changes nothing, because a writable list
  // returns on the next line.
  if ((mModes & kAll) == kAll || formID == kModalCustomWindow) return kNoToolbar;
  if ((mModes & kListReadOnly) == 0) return kStandardListTools;
  return (mModes & kListNoTools) ? kNoTools : kReadOnlyListTools;
}

void CCustomFileList::AdjustHeader(FormHeader& header) {
  CFileList::AdjustHeader(header);
  // Shown once built, whether or not the definition asks (as custom windows are).
  header.flags = static_cast<std::int16_t>(header.flags | kFormShowAtEnd);
}

void CCustomFileList::UpdateMenus() {
  CFileList::UpdateMenus();
  const std::int16_t table = Kind().table;
  const bool users = table == kUserTable || table == kUser2Table;
  // No highlighted row, several of them and a frame without a list count alike: the second
  // argument below is then true.
  const bool one = frameOwner && frameOwner->list && frameOwner->list->selection.Count() == 1;
  SetListButtonTitles(users ? "Record" : SchemaTableName(table), !one);
}

void CCustomFileList::Dispose() {
  // Taken before the base's Dispose, while the list and its current item can still be asked.
  KeepCustomWindowResult(*this);
  CFileList::Dispose();
}

ColumnTable ScriptListColumns(const std::string& definition, const std::string& expressions, double scale) {
  ColumnTable table = ParseListColumnDefinition(definition, scale);
  std::size_t at = 0;
  for (std::size_t column = 0; column < kMaxScriptColumns && at < expressions.size(); ++column) {
    // Without a further separator the search gives npos, which min turns into the text's size, so
    // the last expression needs nothing after it. For "\tLength(Code)" the first pass finds an
    // empty piece and leaves column 0 alone, the second gives characters 1 to 12 to column 1, and
    // at becomes 14, which ends the loop.
    const std::size_t end = std::min(expressions.find_first_of("\t\n", at), expressions.size());
    if (column < table.columns.size() && end > at) {
      table.columns[column].field = kCalculatedField;
      table.columns[column].expression = expressions.substr(at, end - at);
    }
    at = end + 1;
  }
  return table;
}

std::int32_t FindRecordsInList(CFileList& list, const std::string& search) {
  if (!list.frameOwner || !list.frameOwner->list || !list.Selection()) return 0;
  // Emptied before the reselection, so that text typed there does not narrow the records the
  // expression is run on.
  list.ClearSearchField();
  list.ReselectList();
  CRecordList& rows = *list.frameOwner->list;
  // The names a printing window would print for, when one that chooses names runs.
  const bool names = StrCaseEqual(search, "*Select_Names");
  const PrintingWindowHooks* printing = CurrentPrintingWindowHooks();
  bool found = false;
  // The hook serves just a list over the name table; on another table the special name is searched
  // as "*" even while a printing window runs.
  if (names && printing && printing->selectNames && list.Kind().table == kNameTable) {
    printing->selectNames(*list.Selection());
    found = true;
  } else {
    found = RunSearchExpression(names ? "*" : search.c_str(), list.Selection(), false, true, nullptr, true);
  }
  if (found) {
    rows.ReloadRows();
    list.frameOwner->DoCommand(kResortCommand);
    list.frameOwner->UpdateStatus();
  }
  return rows.Rows();
}

bool DefinitionStartsWithList(const std::string& bytes) {
  Handle definition = NewHandle(bytes.size());
  if (!definition) return false;
  std::copy(bytes.begin(), bytes.end(), *definition);
  FormHeader header;
  std::vector<CTemplate> items;
  const OSErr err = ReadFormDefinition(definition, header, items);
  // Released before the result is looked at, so a failed read frees it too. Unreadable bytes and a
  // definition without items both answer false.
  DisposeHandle(definition);
  return err == noErr && !items.empty() && items.front().kind == kListItemKind;
}
