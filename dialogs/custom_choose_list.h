// The ChooseFromList dialog of scripts in the windowed program: CCustomChooseList on the
// Ask dialog's layout "F_ASK" shows the prompt, the script's meta text and, in place of the
// placeholder item, the rows of a tabular text in a column list (one column per field of
// the first row), resizable from its first size up. With the mode "drag" the user may drag
// rows into another order. OK keeps the highlighted rows in list order, or every row with
// the mode "all"; Cancel answers nothing. Main thread, inside its own modal level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/list_pane.h"
#include "script/builtins/ask_builtins.h"
#include "ui/framework/form.h"

// Moves row from to the place to (both within the rows), the rows between shifting by one
// towards from's place; each row keeps its highlight.
void MoveChooseListRow(std::vector<std::string>& rows, CListSelection& selection, std::int32_t from, std::int32_t to);

// The list of the dialog: the request's rows, cells by ChooseListCell. In a drag list a
// press on a highlighted row and a move with the button down carry that row to the row
// under the pointer (no Shift or Ctrl: those extend the highlight as in any list).
class CChooseListPane : public CListPane {
 public:
  explicit CChooseListPane(std::vector<std::string>& rows) : mRows(rows) {}
  bool draggable = false;

  std::string GetText(std::int32_t row, std::int16_t column) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;

 private:
  std::vector<std::string>& mRows;
  std::int32_t mDragRow = -1;  // the row being carried, -1 none
};

class CCustomChooseList : public CForm {
 public:
  enum Item : std::int16_t { kOK = 1, kCancel, kPrompt, kMeta, kPlaceholder };
  explicit CCustomChooseList(ChooseListRequest& request) : mRequest(request) {}

  void AdjustHeader(FormHeader& header) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;

  CChooseListPane* List() const { return mList; }

 private:
  ChooseListRequest& mRequest;
  CChooseListPane* mList = nullptr;
};

// Runs the dialog modally (the built-in's runner): true when accepted, the request's rows
// then those to answer.
bool RunChooseListDialog(ChooseListRequest& request);
