// Lists of text rows standing in for a FORM window's list items: one column of texts
// (CTextRowsPane), and CDragStringListPane, whose highlighted row is carried to another
// place with the button held, for windows that keep a list in an order of the user's
// choosing (the report chain's links, a Form Group's members). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lists/list_view_options.h"

// A one-column list of text rows in place of a FORM list item, several rows selectable when
// multiple is set.
CTextRowsPane* InstallTextRows(CForm& form, const FormItemSpec& spec, std::int16_t item, CTextRowsPane* pane,
                               bool multiple);

// Highlights row alone (none when it is out of range) and draws the pane again; revealed
// when reveal is set. Nobody is told.
void HighlightOnly(CTextRowsPane& pane, std::int32_t row, bool reveal);

// Rows of names; a press on a highlighted row carried with the button down moves that row
// to the row under the pointer (onMove with 0-based rows; the owner reorders its data and
// shows the rows again).
class CDragStringListPane : public CTextRowsPane {
 public:
  std::function<void(std::int32_t from, std::int32_t to)> onMove;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;

 private:
  std::int32_t mDragRow = -1;
};
