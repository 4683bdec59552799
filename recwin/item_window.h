// CProdForm: the item window (FORM 19699 "F_PRODFORM", window kind 9) over one record of
// the Product table: a header (code, name, four categories, colour, class) above seven
// tabs - Details, Buying Info, Selling Info, Inventory, History, Costing, BOM. Which tab
// shows an item and with which check box it is enabled is the table item_window_items.tsv;
// the four account fields' checks are item_account_fields.tsv. The window keeps its items
// consistent while the user works (stocking, buying and selling switches, class, tracking,
// price modes and breaks, the margin and its warnings, the build quantities), enables OK
// only while the entries can be saved, and saves through one database transaction of kind
// 41 "Add Product" or 42 "Modify Product": the record, the fields an ordinary write skips
// (under a priority lock), the bill of materials, the picture, and - when asked - the new
// code carried into the records that name the old one. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "accounting/stocktake_journals.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_window.h"

class CEdList;
class CEditCList;
class CInventoryListPane;
class CSelection;
class CProdBuildList;
class CProduct;
class CDraggablePicture;

constexpr std::int16_t kItemForm = 19699;
// The serial and batch list: its window type and its columns (with the counts while a
// stocktake runs).
constexpr std::int16_t kInventoryListPaneType = 43;
constexpr std::int16_t kSerialColumns = 3420, kStocktakeSerialColumns = 3421;

// Item settings of the document's general data: the switches (general-data flags) and the
// one-byte values (general-data characters) the item window keeps.
constexpr int kBooleanItemMargins = 173;           // margins, not markups
constexpr int kBooleanCarryItemCodeChanges = 174;  // into existing transactions
constexpr int kBooleanItemIncludeUnposted = 175;
constexpr int kBooleanItemTotalsByLocation = 176;
constexpr int kBooleanItemExcludeZeroQty = 177;
constexpr int kBooleanItemEffectiveStock = 178;
constexpr int kCharLastItemTab = 11;
constexpr int kCharNextItemColour = 12;

// An item that stops being stocked with stock on hand leaves inventory through a journal
// the user confirms in the Commit Stocktake window's inventory-state mode (ask: true when
// confirmed, the commit filled) and that is made before the item is written (commit, over
// the item). The composition root installs the stocktake window's; without them the window
// refuses to stop stocking an item with stock.
using InventoryAdjustmentAsk = bool (*)(SInventoryAdjustment& adjustment);
using InventoryAdjustmentCommit = void (*)(const SStocktakeCommit& commit, CSelection& items);
void SetInventoryAdjustmentRoutines(InventoryAdjustmentAsk ask, InventoryAdjustmentCommit commit);

class CProdForm : public CRForm {
 public:
  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kItemForm; }
  // Opened without a request: a code field makes the item it offered to create.
  bool InitForm(std::int16_t id, void* parameter, CBureaucrat* formOwner) override;
  // While a code field makes an item, Previous and Next stay disabled and OK is the
  // default button.
  void UpdateNavButtons(std::int16_t prev, std::int16_t next, std::int16_t ok) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void NotifyEnterField(std::int16_t item) override;
  void AdjustControls() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  // New Record and Delete Record reach the parts grid on the BOM tab of a manufactured,
  // writable item; Print prints it there; the sticky-note command always.
  void UpdateMenus() override;
  void Dispose() override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool RefersToCode(std::int16_t table, const std::string& code) override;

  // The item number of a FORM item name; a name the FORM lacks is a broken invariant.
  std::int16_t N(const char* name) const;
  CProduct& Item() const;
  std::int16_t CurrentTab() const { return currentTab; }
  // Shows the tab's items (and the rules that tie them to the switches).
  void ShowTab(std::int16_t tab);
  // Modify Records on the History tab: the highlighted line's transaction in the
  // transaction window; false when there is none to open.
  bool OpenHighlightedTransaction();
  // Recomputes the margin of the current price field and the warning icons.
  void UpdateMargin();
  CProdBuildList* PartsGrid() const { return parts; }
  CEditCList* LocationGrid() const { return locations; }
  CInventoryListPane* SerialList() const { return serials; }
  CEditCList* HistoryGrid() const { return history; }

  std::string codeAsRead;
  bool pictureChanged = false, partsChanged = false, inAfter = false;
  std::uint32_t partsChecksum = 0;
  std::int16_t currentPriceField = 0;
  bool mayBeSaved = false;
  bool forCodeField = false;

 private:
  std::unordered_map<std::string, std::int16_t> mItems;
  std::int16_t currentTab = 1;
  std::int16_t tabFocus[8] = {};
  CEdList* partsFrame = nullptr;
  CProdBuildList* parts = nullptr;
  CEditCList* locations = nullptr;
  CInventoryListPane* serials = nullptr;
  FormRecordList serialRecords;  // the item's Inventory records, which outlive the list
  CEditCList* history = nullptr;
  CDraggablePicture* picture = nullptr;
  std::uint32_t storedFlags = 0;
  double storedStockOnHand = 0;
  std::optional<SStocktakeCommit> stockAdjustment;  // confirmed, made when the item is written

  bool On(const char* name) { return IsSet(N(name)); }
  void Enable(const char* name, bool enable);
  void Show(const char* name, bool show);
  void EnableGroup(const char* group, bool enable);
  // The document's validation rule number of a category or custom field (0 none).
  std::int16_t ValidationOf(std::int16_t item) const;

  void FillPopups();
  void PrintParts();  // the BOM tab's parts to a PDF
  void FillFromRecord();
  void StoreIntoRecord();
  void FillSelling();
  void StoreSelling(std::uint32_t& flags);
  void RunEnablingRules();
  void ApplyClass();
  void ApplyBuy();
  void ApplySell();
  void ApplyStock();
  bool ConfirmLeavingInventory();
  void ApplyMake();
  void ApplyCount();
  void ApplyTracking(std::int16_t item);
  void ExpenseAccountRule();
  void BreakCascade();
  void MirrorSellUnit(const std::string& unit);
  void BuyPriceChanged();
  void LoadLocationTotals();
  void LoadSerials();
  void LoadStockFigures();
  void PartsGridChanged();
  void ShowAccountName(std::int16_t field);
  bool AccountFieldPasses(std::int16_t field);
  std::string LastAccountIfLedger(const char* slot, bool needsGroup);
  void LoadPicture();
  bool SavePicture(const std::string& code);
  double Rate(const std::string& currency) const;
  double SalesTaxRate();
  double PriceInBase(double price, std::int16_t field);
};

// Opens the item window on a selection of the Product table (taken over).
CProdForm* OpenItemWindow(CSelection* selection);
