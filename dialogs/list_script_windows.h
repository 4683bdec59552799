// The answers of the program's windows to scripts, lists included: the framework's answers
// (ui/framework/form_script_windows.h) with the lists inside windows that the list built-ins
// reach. A script holds a list as a reference to the list's pane: the plain list pane of an
// item, or the editable grid inside an item's grid frame (CEdList). A reference is good only
// while an open window other than the custom window designer holds that pane as one of its
// items; it is never used before it was found so. Also what script events ask of those
// lists (names, columns, current cell) and the makers of the list panes a form asks for
// (CForm::NewListPane). Main thread only.
#pragma once

#include "ui/framework/form_event_queries.h"
#include "dialogs/form_script_windows.h"

class CPane;

class CListScriptWindows : public CFormScriptWindows {
 public:
  CListPane* FindListForHandle(ScriptHandle handle) override;
  ScriptHandle HandleForList(CListPane& list) override;
  CForm* ListWindow(CListPane& list) override;
  CListPane* FindItemPane(CForm& window, const std::string& name) override;
  std::string ListItemName(CForm& window, CListPane& list) override;

  bool IsEditable(CListPane& list) override;
  std::int32_t RowCount(CListPane& list) override;
  std::int32_t ColumnCount(CListPane& list) override;
  std::int32_t FindColumn(CListPane& list, const std::string& name) override;
  void FocusCell(CListPane& list, std::int32_t& row, std::int32_t& column) override;
  std::int32_t FirstHighlightedRow(CListPane& list) override;
  OSErr GetCellText(CListPane& list, std::int32_t row, std::int32_t column, std::string& text) override;
  OSErr SetCellText(CListPane& list, std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int32_t AllowedRowEdits(CListPane& list) override;
  bool AppendUserColumn(CListPane& list, const std::string& field, const std::string& spec) override;
  void AddLine(CListPane& list) override;
  void DeleteLine(CListPane& list, std::int32_t row) override;
  bool IsCellEditable(CListPane& list, std::int32_t row, std::int32_t column) override;
  bool ActivateCell(CListPane& list, std::int32_t row, std::int32_t column) override;
  void SetCellSelection(CListPane& list, std::int32_t start, std::int32_t end) override;
  void ExchangeRows(CListPane& list, std::int32_t rowA, std::int32_t rowB) override;
  bool SortByColumn(CListPane& list, std::int32_t column, std::int16_t order) override;
  void SelectRow(CListPane& list, std::int32_t row, bool clearOld) override;

  bool CanTakeEditList(CForm& window, std::int16_t item) override;
  bool CanTakeList(CForm& window, std::int16_t item) override;
  OSErr InsertList(CForm& window, std::int16_t item, const std::string& definition, const std::string* rows,
                   const ScriptListMode& mode) override;
  std::int16_t ScriptListKind(CListPane& list) override;
  void SetListRows(CListPane& list, const std::string& rows) override;
  std::string ListRowsText(CListPane& list, bool highlightedOnly) override;
  std::string ListColumnsText(CListPane& list) override;
  CSelection* HighlightedRecords(CListPane& list) override;
  bool AppendPopupItems(CForm& window, std::int16_t item, const std::string& items) override;
  bool DeletePopupItems(CForm& window, std::int16_t item) override;
  OSErr InsertEditList(CForm& window, std::int16_t item, const std::string& definition, const std::string* rows,
                       bool autoAdd) override;

  std::int16_t CreateListWindow(const ScriptListWindow& list, ScriptHandle& reference) override;
  std::int16_t RunModalListWindow(const ScriptListWindow& list, std::string& result) override;
  std::int32_t FindRecordsInListWindow(CForm& window, const std::string& search) override;
  CRecord* ListRowRecord(CListPane& list, std::int32_t row) override;
  void DisplaySelection(CSelection& records, const std::string& view, bool replace) override;

  CPane* EditField(CForm& window, std::int16_t item) override;
  void CompleteFromValidationList(CPane& field, const std::string& list) override;
  void CompleteFromTable(CPane& field, std::int16_t table) override;
  void CompleteFromLines(CPane& field, const std::string& lines) override;
  void CompleteFromAccounts(CPane& field, bool offerDepartments) override;
  bool ValidateFieldText(CPane& field, const std::string& rule) override;
  bool CheckCodeField(CPane& field, const ScriptCodeCheck& check) override;
  bool SetEditListOptions(CListPane& list, const ScriptEditListOptions& options) override;
  std::string RenderMailTemplate(const std::string& text, bool html) override;
  bool LoadPicture(CForm& window, std::int16_t item, const std::string& spec) override;
  bool SavePicture(CForm& window, std::int16_t item, std::string& path) override;
};

// Script events of lists: a list item's list is named by its item, its columns by their
// titles; an editable list has its current cell.
class CListEventQueries : public CFormEventQueries {
 public:
  CListPane* ItemList(CForm& window, std::int16_t item) override;
  std::string ListName(CForm& window, CListPane& pane, bool leaving) override;
  std::string ColumnName(CListPane& pane, std::int32_t column) override;
  bool IsEditableList(CListPane& pane) override;
  void CurrentCell(CListPane& pane, std::int32_t& row, std::int32_t& column) override;
};

// The list a script reaches through an item's pane: the pane itself when it is a list, the
// grid of a grid frame, the record list of a list window's frame; null for any other pane.
CPane* ScriptListOfPane(CPane* pane);

// Installs the program's answers to scripts (with lists) and the makers of list panes (the
// column list, window type 41, is a script's plain list).
void InstallListScriptWindows();
// Installs the answers to script events (with lists).
void InstallListEventQueries();
