// The privilege check-list of the user window: one row per privilege of the privilege table
// after Write Access (which the window shows as its own check box), in table order. A
// heading row (a name without leading blanks) groups the item rows after it; ticking a
// heading ticks its items, and a heading whose items differ shows as mixed. The pane that
// draws it is privileges_pane.h. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One row: the privilege's number and stored name, its tick and a heading's mixed state.
struct Privilege {
  std::int16_t number = 0;
  std::string name;
  bool ticked = false;
  bool mixed = false;
  bool IsItem() const { return !name.empty() && name[0] == ' '; }
};

// Owns its rows.
class CPrivilegeChecklist {
 public:
  // The rows of the table after its first, ticked where the stored privilege text holds
  // them (every row for the master user); headings then follow their items.
  void Load(std::string_view privilegeText, bool master);
  // Flips the row; a heading gives its state to its items and is no longer mixed. Then the
  // headings are brought up to date.
  void Toggle(std::size_t row);
  // A heading whose items are not all alike becomes mixed; a mixed heading whose items are
  // all alike takes their state. True when anything changed.
  bool UpdateHeadings();
  // The stored privilege text (64 hexadecimal digits) of the ticked rows, with Write
  // Access when writeAccess.
  std::string PrivilegeText(bool writeAccess) const;

  const std::vector<Privilege>& Rows() const { return mRows; }

 private:
  // The item rows after heading row h: [h + 1, end).
  std::size_t GroupEnd(std::size_t heading) const;

  std::vector<Privilege> mRows;
};
