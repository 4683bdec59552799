/*
 * Keeps a two-level list of ticks consistent and converts it from and to the stored privilege
 * text. Load and Toggle both end in UpdateHeadings, so callers see headings that already reflect
 * their items. Grouping is not stored but follows from row order, so rows must stay in table
 * order.
 */
#include "adminwin/privilege_checklist.h"

#include "foundation/int_set.h"
#include "records/privileges.h"

void CPrivilegeChecklist::Load(std::string_view privilegeText, bool master) {
  mRows.clear();
  for (std::size_t row = 1; row < PrivilegeCount(); ++row) {
    Privilege privilege;
    privilege.number = PrivilegeNumberAt(row);
    privilege.name = PrivilegeNameAt(row);
    privilege.ticked = master || PrivilegeTextHolds(privilegeText, privilege.number);
    mRows.push_back(std::move(privilege));
  }
  UpdateHeadings();
}

std::size_t CPrivilegeChecklist::GroupEnd(std::size_t heading) const {
  // With a heading at 0 and items at 1 and 2, the result is 3; a heading alone gives heading + 1.
  std::size_t end = heading + 1;
  while (end < mRows.size() && mRows[end].IsItem()) ++end;
  return end;
}

void CPrivilegeChecklist::Toggle(std::size_t row) {
  if (row >= mRows.size()) return;
  Privilege& clicked = mRows[row];
  clicked.ticked = !clicked.ticked;
  if (!clicked.IsItem()) {
    clicked.mixed = false;
    for (std::size_t item = row + 1; item < GroupEnd(row); ++item) mRows[item].ticked = clicked.ticked;
  }
  UpdateHeadings();
}

bool CPrivilegeChecklist::UpdateHeadings() {
  bool changed = false;
  for (std::size_t heading = 0; heading < mRows.size(); heading = GroupEnd(heading)) {
    Privilege& head = mRows[heading];
    const std::size_t end = GroupEnd(heading);
    if (head.IsItem() || end == heading + 1) continue;  // an item before any heading, or a heading alone
    bool allTicked = true, noneTicked = true;
    for (std::size_t item = heading + 1; item < end; ++item) {
      allTicked &= mRows[item].ticked;
      noneTicked &= !mRows[item].ticked;
    }
    const bool alike = allTicked || noneTicked;
    if (!alike && !head.mixed) {
      // ticked keeps its earlier value here, and PrivilegeText goes by ticked alone, so a mixed
      // heading is stored as it last stood.
      head.mixed = changed = true;
    } else if (alike && head.mixed) {
      head.mixed = false;
      head.ticked = allTicked;
      changed = true;
    }
  }
  return changed;
}

std::string CPrivilegeChecklist::PrivilegeText(bool writeAccess) const {
  CSet set(kPrivilegeSetCapacity);
  set.AllocMap();  // stored as the bitmap text
  // Set members are privilege numbers less 32, so privilege 50 selects member 18. Write Access has
  // no row and must come from the caller.
  if (writeAccess) set.Select(kWriteAccessPrivilege - 32);
  for (const Privilege& row : mRows)
    if (row.ticked) set.Select(row.number - 32);
  std::string text;
  set.ToText(text);
  return text;
}
