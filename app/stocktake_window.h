// CStocktake: the modal window "Commit Stocktake" (FORM 14243 "F_STOCKTAKE") that asks for the
// date, period and stock adjustment account of the stocktake's journals, and the commit it
// then runs. Commit is enabled only while the account names exactly one ledger that is not a
// control account's ("5900" is looked up as "5900-"); the account is remembered in the
// document for next time. Committing the highlighted items of the Items window makes their
// journals and leaves the stocktake open; Finish Stocktake commits every counted item and
// ends the stocktake, removing the stock records left with nothing. Titled "Inventory State
// Adjustment", the same window confirms a single item's entering or leaving inventory, which
// the item window then journals. Every commit runs in one database transaction of kind 53.
// Main thread.
#pragma once

#include <cstdint>

#include "accounting/stocktake_journals.h"
#include "dialogs/stocktake_request.h"
#include "ui/framework/form.h"

class CSelection;


// Starts a stocktake (in one database transaction of kind 53): the snapshot of every
// stocked item's levels (on a server document taken by the server, op 107 "start"), the
// stocktake marked in progress for every user, and its start time kept.
void StartStocktake();
// Commits the counts of the items (null: every counted item, which also ends the stocktake)
// with the journals' date, period and account (on a server document the server makes the
// journals in batches, op 107 "finish"). The number of item lines journalled; with none
// the user is told "No journals created". In inventory mode (commit.inventoryMode) the
// items are taken as given and into or out of inventory, and nothing is said.
std::int32_t FinishStocktake(const SStocktakeCommit& commit, CSelection* items);
// The inventory state adjustment of the items: FinishStocktake in inventory mode.
void CommitInventoryAdjustment(const SStocktakeCommit& commit, CSelection& items);

class CStocktake : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

  std::int32_t linesMade = 0;  // what the commit journalled
  SInventoryAdjustment* adjustment = nullptr;  // set: the window confirms this adjustment

 private:
  CSelection* mItems = nullptr;
};

// Opens the window over the items (null: Finish Stocktake); true when Commit ran.
bool RunStocktakeWindow(CSelection* items);
// Opens it in its inventory-state mode; true, with adjustment.commit filled, when confirmed.
bool RunInventoryAdjustmentWindow(SInventoryAdjustment& adjustment);
