// CRecordList: the list pane that shows a selection of records, one row per record, one
// column per declared column: a field of the record, or a calculated column evaluated for
// each row under the time budget of cell_text.h. Only rows that are drawn (or printed, or
// copied) are read: a list of any size opens and scrolls reading a page of records. The
// row's text colour is the record's Colour. A row that cannot be read is reported once
// ("[ERROR] CRecordList::ReadFault") and command 90100 goes up to the window.
//
// Cached mode (a server document whose server keeps a row cache, decided at set-up): the
// pane draws no record. Its cells come as tab-separated row texts from a SelectCache of
// 270 rows in mask mode, which asks the server to evaluate the column expressions
// (GetColumnExpressions, built once per column set) for pages of missing rows; the row's
// colour is its text's last element. A row the cache cannot give (the server is busy)
// shows "-" in every cell. Re-sorts, reloads and new columns forget the cached rows.
// Main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dialogs/cell_text.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_scroll_content.h"
#include "dialogs/type_ahead.h"

class CRecord;
class CSelection;
class SelectCache;
class CRecList;
class CFileList;
class CTextFile;

// The window type of a plain record list.
constexpr std::int16_t kPlainRecordListType = 14;

class CRecordList : public ListScrollContent<CListPane> {
 public:
  CRecordList();
  ~CRecordList() override;

  CRecList* frameOwner = nullptr;
  bool readFaultsSuppressed = false;
  // Typed text that begins with a backslash goes here instead of selecting a row (a list
  // window chooses its filter by it); unset: such text is typed ahead as any other.
  std::function<void(const std::string& text)> typedFilter;

  // Binds the pane to its frame, columns and record (whose selection gives the rows).
  void SetupRecordList(CView* enclosure, CRecList* owner, CForm* form, const Rect& place, ColumnTable table,
                       std::int16_t item, CRecord* record);
  CRecord* Record() const { return mRecord; }
  CColumnCalculator& Calculator() { return *mCalculator; }
  // The selection's count changed (a reload): the rows and highlight start again.
  void ReloadRows();
  // The columns changed: compiled expressions go.
  void SetColumns(ColumnTable table);

  bool LoadRow(std::int32_t row) override;
  // The next LoadRow reads its row afresh (the record object may have been moved).
  void ForgetLoadedRow() { mLoadedRow = -1; }
  std::string GetText(std::int32_t row, std::int16_t column) override;
  std::int16_t RowColour(std::int32_t row) override;
  bool HasRecordSelection() const override { return true; }
  std::string SortColumnTitle() const override;
  std::int16_t SortColumn() const override;
  void Draw(const Rect& r) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  // A double click on the one highlighted row opens its record when the window would offer
  // Modify Records; otherwise the supervisor hears of it as from any list.
  void DoubleClick(std::int32_t row) override;
  // Copies the highlighted records (all when none is) as the list's text export
  // (MakeTextFile); needs the privilege "Exporting". Nothing written: a beep.
  void CopyRows() override;
  // The records as the list's text export in a new temporary 'TEXT' file, open for reading
  // at its start; the caller owns it and deletes it. Null without the privilege "Exporting"
  // or when the export fails (the file then deleted).
  CTextFile* MakeTextFile(CSelection& records);
  // Typed letters select the first row whose text in the sort column (column 0 when the
  // list is not sorted by a column) begins with them.
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  // The cells of a row as a server's row cache is asked for them: per column a field's
  // name, "@" and the number of a virtual column, or a calculated column's expression, each
  // followed by a tab, then the row's colour ("Transaction.Colour" for detail lines,
  // "Colour" where the table has one, else "0"). A list whose rows need more appends it.
  virtual std::string GetColumnExpressions();
  // What a server is asked for in place of a field column's field name (a calculation
  // the list works out itself); empty: the field's name.
  virtual std::string ColumnName(std::int16_t) { return {}; }
  // Virtual columns (negative fields) of a table's list; "" here.
  virtual std::string VirtualColumnText(std::int16_t field);
  // ---- Cached mode ----
  bool CachedMode() const { return mCachedMode; }
  // Forgets the cached rows first to last (0 to INT32_MAX: all, and the expressions are
  // built again for the next page).
  void InvalidateCachedRows(std::int32_t first, std::int32_t last);
  // The row's text from the cache (one "-" cell each when it cannot be had, and the cache
  // load failure noted); always true.
  bool GetCachedRowText(std::int32_t row, std::string& text);
  // A cell text that came from the cache, as the column shows it; the text as it came
  // here.
  virtual std::string FormatCell(std::int16_t column, const std::string& raw);
  // The cache could not give a row since the last reload.
  bool CacheLoadFailed() const { return mCacheLoadFailure; }
  // Sorts the selection by a virtual column; false when the table's list has no sort of its
  // own for it (the frame then sorts by the selection's first key).
  virtual bool SortByVirtualColumn(CSelection& selection, std::int16_t field, std::uint32_t direction);
  // Whether the frame may leave the rows in key order for a virtual column it cannot sort
  // by; a list that answers no (transaction lists) has the frame say so and sort by its
  // first column instead.
  virtual bool KeyOrderServesVirtualColumns() const { return true; }
  // Find Related (in a list window, with rows highlighted): the window's context flags
  // for the relation (find_related.h); none here.
  void UpdateMenus() override;
  virtual std::int16_t FindRelatedFlags() { return 0; }
  // The list window this pane lists for, or null.
  CFileList* OwnerListWindow() const;
  // Whether a server document's row cache may draw the rows (decided at set-up); a list
  // whose cells come from records of other tables reads its records itself.
  virtual bool UsesRowCache() const { return true; }
  // The print options number of a plain record list (199); each kind of list its own.
  std::int16_t GetPrintOptionsID() const override;

 protected:
  // The export MakeTextFile writes: every field of each record (ExportSelectionAsText); a
  // kind of list writes its table's own export. 0 or the export's error.
  virtual OSErr WriteTextExport(CSelection& records, CTextFile& file);

 private:
  void ReadFault();

  CRecord* mRecord = nullptr;  // owned by the frame's owner
  bool mCachedMode = false;
  bool mDrawing = false;
  std::unique_ptr<SelectCache> mRowCache;
  std::string mColumnExpressionText;  // empty: to be built
  bool mCacheLoadFailure = false;
  std::unique_ptr<CColumnCalculator> mCalculator;
  std::int32_t mLoadedRow = -1;
  bool mFaultReported = false;
  CTypeAhead mTyping;

 protected:
  // In cached mode: the cell's text from the cache, as the column shows it; false in
  // other modes (the caller reads the record).
  bool CachedCell(std::int32_t row, std::int16_t column, std::string& text);
};
