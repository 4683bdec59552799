#include "dialogs/record_list.h"

#include <cstdint>

#include "documents/privileges.h"
#include "export/selection_text_export.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/memory.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/file_list.h"
#include "dialogs/find_related.h"
#include "dialogs/find_window.h"
#include "dialogs/rec_list.h"
#include "records/change_notices.h"
#include "records/colour_labels.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "platform/window/window_system.h"
#include "server/select_cache.h"
#include "server/server_operation.h"
#include "server/tab_fields.h"
#include "platform/window/clipboard.h"
#include "storage/text_file_temp.h"
#include "storage/schema.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/bartender.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window_factory.h"

namespace {

// The row cache of a record list: 270 rows, fetched a page around the row asked for.
constexpr std::int32_t kRowCacheRows = 270;

}  // namespace

CRecordList::CRecordList() = default;
CRecordList::~CRecordList() = default;

void CRecordList::SetupRecordList(CView* enclosure, CRecList* owner, CForm* form, const Rect& place, ColumnTable table,
                                  std::int16_t item, CRecord* record) {
  frameOwner = owner;
  mRecord = record;
  mCalculator = std::make_unique<CColumnCalculator>(record);
  mCachedMode = UsesRowCache() && record && record->Selection() && record->Selection()->IsServerSelection() && ServerSupportsSelectionCache();
  if (mCachedMode) {
    mRowCache = std::make_unique<SelectCache>(kRowCacheRows);
    mRowCache->maskMode = true;
  }
  const std::int32_t rows = record && record->Selection() ? record->Selection()->Count() : 0;
  Setup(enclosure, owner, form, place, std::move(table), rows, item);
}

void CRecordList::ReloadRows() {
  mLoadedRow = -1;
  mFaultReported = false;
  InvalidateCachedRows(0, INT32_MAX);
  mCacheLoadFailure = false;
  selection.SetRows(0);
  RowCountChanged(mRecord && mRecord->Selection() ? mRecord->Selection()->Count() : 0);
  if (scrollFrame) {
    scrollFrame->ResetScrolling();
    scrollFrame->AdjustScrollBars();
  }
}

void CRecordList::SetColumns(ColumnTable table) {
  columns = std::move(table);
  mCalculator->ForgetColumns();
  InvalidateCachedRows(0, INT32_MAX);
  ColumnsLaidOut();
  Refresh();
}

bool CRecordList::LoadRow(std::int32_t row) {
  if (!mRecord) return false;
  // Drawn rows come from the row cache: no record is read for them.
  if (mCachedMode && mDrawing) return true;
  if (row == mLoadedRow) return true;
  if (!mRecord->LoadAt(row)) {
    mLoadedRow = -1;
    ReadFault();
    return false;
  }
  mLoadedRow = row;
  return true;
}

void CRecordList::ReadFault() {
  if (readFaultsSuppressed || mFaultReported) return;
  mFaultReported = true;
  LogMessage("[ERROR] CRecordList::ReadFault");
  DoCommand(kRefreshCommand);
}

void CRecordList::InvalidateCachedRows(std::int32_t first, std::int32_t last) {
  if (!mRowCache) return;
  mRowCache->ClearRows(first, last);
  if (first == 0 && last == INT32_MAX) mColumnExpressionText.clear();
}

bool CRecordList::GetCachedRowText(std::int32_t row, std::string& text) {
  if (mColumnExpressionText.empty()) mColumnExpressionText = GetColumnExpressions() + "\n";
  // While the server works on a long request the cache answers from what it holds.
  mRowCache->noFetch = gServerRequestInProgress.load() || gServerWorkerBusy.load();
  if (mRowCache->GetRow(mRecord ? mRecord->Selection() : nullptr, row, text, mColumnExpressionText)) return true;
  text.clear();
  for (char c : mColumnExpressionText)
    if (c == '\t') text += "-\t";
  text += "-\n";
  mCacheLoadFailure = true;
  return true;
}

std::string CRecordList::FormatCell(std::int16_t column, const std::string& raw) {
  if (column < 0 || column >= static_cast<std::int16_t>(columns.columns.size())) return raw;
  const RecordListColumn& c = columns.columns[static_cast<std::size_t>(column)];
  // A calculation's figure comes bare: the column's own formatting makes it what a local
  // document shows.
  return c.IsCalculated() && mCalculator ? mCalculator->FormatSentText(column, c, raw) : raw;
}

bool CRecordList::CachedCell(std::int32_t row, std::int16_t column, std::string& text) {
  if (!mCachedMode || column < 0 || column >= static_cast<std::int16_t>(columns.columns.size())) return false;
  std::string rowText;
  GetCachedRowText(row, rowText);
  const std::string raw = GetTabField(rowText, column);
  text = raw == "-" && mCacheLoadFailure ? raw : FormatCell(column, raw);
  return true;
}

std::string CRecordList::GetText(std::int32_t row, std::int16_t column) {
  if (std::string cached; CachedCell(row, column, cached)) return cached;
  if (column < 0 || column >= static_cast<std::int16_t>(columns.columns.size()) || !LoadRow(row)) return {};
  const RecordListColumn& c = columns.columns[static_cast<std::size_t>(column)];
  if (c.IsCalculated()) return mCalculator->CellText(column, c);
  if (c.field < 0 && c.field >= -10) return VirtualColumnText(c.field);
  return FieldCellText(*mRecord, c.field);
}

// A computed field the record class answers itself (the log-in's privilege summary and
// status, say); empty for any other.
std::string CRecordList::VirtualColumnText(std::int16_t field) {
  if (!mRecord) return {};
  Str255 text = {0};
  mRecord->GetShortFieldText(field, text, 255);
  return PStrToString(text);
}

bool CRecordList::SortByVirtualColumn(CSelection&, std::int16_t, std::uint32_t) { return false; }

std::int16_t CRecordList::RowColour(std::int32_t row) {
  if (mCachedMode) {
    // The colour is the last element of the row's text: a colour label of the table (or
    // its digit).
    std::string rowText;
    GetCachedRowText(row, rowText);
    Str255 label = {0};
    GetTabFieldPString(rowText, int(columns.columns.size()), label);
    return mRecord ? FindColourIndex(label, mRecord->TableNumber()) : 0;
  }
  if (!mRecord || TableColourField(mRecord->TableNumber()) <= 0 || !LoadRow(row)) return 0;
  const std::int16_t colour = static_cast<std::int16_t>(mRecord->GetColour());
  return colour >= 0 && colour <= 7 ? colour : 0;
}

std::string CRecordList::SortColumnTitle() const {
  const std::int16_t column = SortColumn();
  if (column < 0 || column >= static_cast<std::int16_t>(columns.columns.size())) return "<none>";
  return columns.columns[static_cast<std::size_t>(column)].title.value_or("<none>");
}

std::int16_t CRecordList::SortColumn() const { return frameOwner ? frameOwner->sortColumn : -1; }

void CRecordList::Draw(const Rect& r) {
  BringBarAlong();
  if (mCalculator) mCalculator->StartDrawing();
  // Rows are read again for each drawing pass: another window may have changed them.
  mLoadedRow = -1;
  mDrawing = true;
  CListPane::Draw(r);
  mDrawing = false;
}

CFileList* CRecordList::OwnerListWindow() const {
  for (CBureaucrat* up = supervisor; up; up = up->supervisor)
    if (auto* window = dynamic_cast<CFileList*>(up)) return window;
  return nullptr;
}

void CRecordList::UpdateMenus() {
  CListPane::UpdateMenus();
  CFileList* window = OwnerListWindow();
  if (window && selection.Count() > 0 && NoModalFormActive() && Record() &&
      !OfferedRelationPaths(Record()->Selection()->TableNumber(), 0, true).empty())
    EnableMenuCommand(kFindRelatedCommand);
  // Detail lines change only through their transactions.
  if (window && selection.Count() > 0 && NoModalFormActive() && window->Kind().table != kDetailTable)
    EnableMenuCommand(kReplaceByFieldCommand);
}

void CRecordList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kRefreshCommand) {
    if (supervisor) supervisor->DoCommand(command, a, b);
    return;
  }
  if (command == kFindRelatedCommand) {
    if (CFileList* window = OwnerListWindow(); window && selection.Count() > 0) {
      DoFindRelated(*window, FindRelatedFlags(), nullptr, nullptr);
      return;
    }
  }
  if (command == kReplaceByFieldCommand && OwnerListWindow()) {
    ReplaceHighlightedByField(*this);
    return;
  }
  CListPane::DoCommand(command, a, b);
}

void CRecordList::DoubleClick(std::int32_t row) {
  if (!(selection.flags & kListDoubleClickIsEnter) && selection.Count() == 1 && gBartender) {
    gBartender->UpdateMenus();
    if (IsMenuCommandEnabled(kModifyRecordsCommand)) return DoCommand(kModifyRecordsCommand);
  }
  CListPane::DoubleClick(row);
}

void CRecordList::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (!IsTypeAheadKey(character, ControlDown())) {
    CListPane::DoKeyDown(character, event);
    return;
  }
  // The search runs as each key comes (the event loop has no idle calls to wait for).
  if (!mTyping.TypeChar(static_cast<char>(character), gWindowSystem ? gWindowSystem->TickCount() : 0)) return;
  if (typedFilter && !mTyping.Text().empty() && mTyping.Text()[0] == '\\') {
    typedFilter(mTyping.Text().substr(1));
    return;
  }
  std::int16_t column = SortColumn();
  if (column < 0 || column >= static_cast<std::int16_t>(columns.columns.size())) column = 0;
  const std::int32_t row =
      FindTypeAheadRow(Rows(), [&](std::int32_t r) { return GetText(r, column); }, mTyping.Text() + "@");
  if (row < 0) return;
  selection.SelectRow(row, false, true);
  RevealRow(row);
  Refresh();
  NotifySupervisor();
}

std::int16_t CRecordList::GetPrintOptionsID() const { return WindowTypePrintOptionsID(kPlainRecordListType); }

void CRecordList::CopyRows() {
  MClipboard* clipboard = ListClipboard();
  if (!clipboard || !mRecord || !mRecord->Selection() || !CheckPrivilege(kExportingPrivilege, false)) return;
  Owned<CSelection> records(static_cast<CSelection*>(mRecord->Selection()->Clone()));
  if (selection.Count() > 0) records->KeepPositions(selection.Set());
  Owned<CTextFile> file(MakeTextFile(*records));
  Handle contents = file ? file->GetContents() : nullptr;
  if (file) file->Delete();
  if (!contents) {
    if (!HeadlessFlag) SysBeep();
    return;
  }
  clipboard->SetText(std::string(*contents, GetHandleSize(contents)));
  DisposeHandle(contents);
}

OSErr CRecordList::WriteTextExport(CSelection& records, CTextFile& file) {
  return ExportSelectionAsText(records, file, 0, INT32_MAX);
}

CTextFile* CRecordList::MakeTextFile(CSelection& records) {
  if (!CheckPrivilege(kExportingPrivilege, false)) return nullptr;
  Owned<CTextFile> file(MakeTempFile(MakeFourCharCode("TEXT")));
  if (!file) return nullptr;
  if (WriteTextExport(records, *file) != noErr) {
    file->Delete();
    return nullptr;
  }
  file->Close();
  if (file->Open(GENERIC_READ) != noErr || file->SetMark(0, 0) != noErr) {
    file->Delete();
    return nullptr;
  }
  return file.release();
}

std::string CRecordList::GetColumnExpressions() {
  const std::int16_t table = mRecord ? mRecord->TableNumber() : -1;
  const TableDescriptor* descriptor = SchemaTable(table);
  std::string text;
  for (std::size_t i = 0; i < columns.columns.size(); ++i) {
    const RecordListColumn& column = columns.columns[i];
    if (column.IsCalculated()) {
      text += mCalculator ? mCalculator->ServerExpression(column) : std::string("error in column expr");
    } else if (column.field < 0) {
      text += "@" + std::to_string(column.field);
    } else if (std::string name = ColumnName(column.field); !name.empty()) {
      text += name;
    } else if (descriptor && column.field < descriptor->fieldCount && descriptor->fields[column.field].name) {
      ConstStr255Param name = descriptor->fields[column.field].name;
      text.append(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    text += '\t';
  }
  if (table == kDetailTable) text += "Transaction.Colour";
  else text += TableColourField(table) != 0 ? "Colour" : "0";
  return text;
}
