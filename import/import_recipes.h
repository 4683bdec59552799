// CImportBuild: the importer of recipes (bills of materials, the Build table) from
// tab-separated lines in a fixed column order: the built item's code, the quantity, the
// component's code and a memo. The consecutive lines of one built item are its whole new
// recipe: writing them replaces the item's stored rows, marks the item as built and sets
// its cost price to the recipe's cost (the components' unit costs times their
// quantities).
//
// Every line is checked before anything is written (message 59 for a missing code, 62 for
// an item that does not exist, 67 for a component without a cost-of-goods account, 79 for
// a quantity outside 0..999999, 80 for a built item that is not stocked), so a recipe is
// replaced only when its whole group is good.
#pragma once

#include <cstdint>
#include <string>

#include "import/fixed_layout_import.h"

class CImportBuild : public CFixedLayoutImport {
 public:
  CImportBuild();
  std::int32_t ImportRecord() override;
  FixedColumns Columns() const override;
  // Finishes the recipe of the group's item, then announces the table's change.
  void AnnounceChanges() override;
  // Items whose flag or cost could not be set (another user held them).
  std::int32_t ItemsNotUpdated() const { return mNotUpdated; }

 protected:
  std::int32_t ReadColumns() override;
  void BeginPass() override;
  void EndImport() override;

 private:
  // Marks the group's item as built and sets its cost price to the recipe's cost (once).
  void FinishGroup();

  std::string mItemCode;   // the built item of the current line
  std::string mGroupCode;  // the item whose recipe the rows being read make
  std::uint32_t mGroupSequence = 0;
  std::uint16_t mRow = 0;
  double mGroupCost = 0;
  std::int32_t mNotUpdated = 0;
};
