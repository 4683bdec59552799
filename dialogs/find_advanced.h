// The advanced Find window: the Calculation window (calculation_dialog.h) in its "Find
// Records where:" kind, in which the user types the search expression itself, with the
// table's fields (and its companion's) to insert. Find checks the expression, then runs it
// over the list window's records; an expression the engine cannot run keeps the window
// open ("Error in search expression"), one that finds nothing offers Retry or Cancel, and
// "By Field" closes it to open the simple window (find_window.h) on the text typed.
// Modal, main thread.
#pragma once

#include <string>
#include <vector>

#include "dialogs/calculation_dialog.h"

class CFileList;
class CSelection;

// The names a search of the table may use: its fields (hidden ones only in the support
// debug mode) and its companion's.
std::vector<std::string> SearchFieldNames(std::int16_t table);

class CFindAdvanced : public CFieldDialog {
 public:
  // compose: the window only writes the expression back (no search runs).
  CFindAdvanced(CSelection& selection, CFileList* list, bool compose);

  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;
  void Dispose() override;

  FieldDialogSpec spec;

 private:
  // The records in the support debug mode's "*" form: every "Transaction seq=" number.
  void FindSequenceNumbers(const std::string& text);
  bool RunSearch(const std::string& text);

  CSelection& mSelection;
  CFileList* mList;
  bool mCompose;
  CSelection* mBefore = nullptr;  // owned: the records before the search, for Cancel
  CSelection* mHandedOver = nullptr;  // owned: the records a caller handed over to search
};

// Runs the advanced window on the selection shown by list (null: none); true once it
// searched (compose: once OK wrote the expression back as the last search text).
bool RunAdvancedFind(CSelection& selection, CFileList* list, bool compose);
