// CPrivilegesPane: the user window's privilege check-list on screen: one row per privilege
// of a CPrivilegeChecklist with a check box and the name in the document's spelling, item
// rows 10 points right of their headings, a mixed heading's box in its third state. A
// click in a row's box (or Space on the focus row) flips it and tells the window. Main
// thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/list_pane.h"

class CPrivilegeChecklist;

class CPrivilegesPane : public CListPane {
 public:
  // Binds the pane to the window's list (not owned) at place: one column 300 points wide,
  // rows 20 points high, scaled.
  void Install(CView* enclosure, CForm* form, CPrivilegeChecklist& checklist, const Rect& place, double scale,
               std::int16_t item);
  // The list's rows changed (loaded again): the pane shows them.
  void Reload();

  std::string GetText(std::int32_t row, std::int16_t column) override;
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;

  // Whether the point (pane coordinates) lies in the check box of the row under it.
  bool IsInCheckBox(Point point, std::int32_t& row) const;
  // Flips the row, redraws and tells the window (an item hit of the pane's item).
  void ClickCheckBox(std::int32_t row);

 private:
  // The check box of a row.
  Rect BoxOf(std::int32_t row) const;

  CPrivilegeChecklist* mChecklist = nullptr;
  double mScale = 1.0;
};
