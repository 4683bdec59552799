// CCustomFileList: the list window a script opens over the records of a table
// (CreateListWindow, ModalListWindow): a list window (CFileList) laid out by a custom window
// definition whose item 1 is the list, showing the script's columns (its column definition,
// calculated from its expressions), the records of its base search (applied again at every
// reselection) and, unless read-only, opening its records in the record windows of the
// definition it names (window type 42). A modal one opens no record windows. When it goes
// it leaves the name of its current item as the custom window result. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/file_list.h"
#include "script/builtins/script_windows.h"

constexpr std::int16_t kCustomRecordWindowType = 42;

class CCustomFileList : public CFileList {
 public:
  // The window of the request over the definition's FORM bytes; modal: it opens no record
  // windows and keeps no mode bits.
  CCustomFileList(const ScriptListWindow& request, std::string definitionBytes, bool modal);

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void AdjustHeader(FormHeader& header) override;
  void UpdateMenus() override;
  bool ValidateField(std::int16_t) override { return true; }
  void Dispose() override;
  bool ReadOnlyList() const { return (mModes & kListReadOnly) != 0; }
  // The toolbar by the mode bits: none at all with 0x10000, 0x20000 and 0x40000; the
  // read-only tools (-9998) with 0x20000, none with 0x40000 too; else the standard list
  // tools (-9999); a search field unless 0x10000.
  bool OffersSearchField() const override { return (mModes & kListNoSearchField) == 0; }
  std::int16_t ToolSet() const override;
  std::uint16_t PaneFlags() const { return mPaneFlags; }

 private:
  CCustomFileList(std::unique_ptr<ListWindowKind> kind, const ScriptListWindow& request, std::string bytes, bool modal);

  std::unique_ptr<ListWindowKind> mOwnedKind;
  std::string mColumns, mExpressions;
  std::uint32_t mModes = 0;
  std::uint16_t mPaneFlags = 0;  // the list pane's selection flags: the low mode bits
};

// The columns of a column definition at the screen scale, each given the expression of its
// place in the TAB or line feed separated expressions (at most 16; an empty one none).
ColumnTable ScriptListColumns(const std::string& definition, const std::string& expressions, double scale);

// Selects the list window's records afresh (its search field cleared: all records, its
// filter and its own searches), then keeps those the expression matches; "*Select_Names"
// makes a list of names show the names of the printing window that runs
// (printing_window_hooks.h), and stands for all records without one. The rows it shows
// afterwards. A bad expression leaves the rows shown.
std::int32_t FindRecordsInList(CFileList& list, const std::string& search);

// The definition of a modal list names item 1 as a list (its bytes read whole).
bool DefinitionStartsWithList(const std::string& bytes);
