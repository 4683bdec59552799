// CImportProd: the importer of items (products, resources, time and ship-method items) into
// table 13 Product through the Products import map. The item's sold, bought and stocked
// flags follow from the control accounts it is given; its accounts, supplier, tax codes,
// buy currency and unit conversion are checked on every line before anything is written,
// and a code given twice in one file is caught in the check pass. With "Update if Exists" a
// code the table has updates that item: the fields the map applies (a column, or a forced
// entry) go onto it, checked as the item they make, its control accounts never cleared, and
// its maintained prices, stocktake quantity and count through a priority update.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "import/importer.h"

// Messages of the products importer (string list 138).
constexpr std::int16_t kMsgProductCodeInUse = 56;
constexpr std::int16_t kMsgSalesAccount = 57;
constexpr std::int16_t kMsgStockAccount = 58;
constexpr std::int16_t kMsgProductCodeMissing = 59;
constexpr std::int16_t kMsgCostAccount = 66;
constexpr std::int16_t kMsgConversionZero = 68;
constexpr std::int16_t kMsgProductType = 76;
constexpr std::int16_t kMsgControlAccountCleared = 97;

// Item flags the importer derives.
constexpr std::uint32_t kItemBought = 0x2;
constexpr std::uint32_t kItemSold = 0x4;
constexpr std::uint32_t kItemStocked = 0x8;
constexpr std::uint32_t kItemCostAccountNoDepartment = 0x20;
constexpr std::uint32_t kItemSalesAccountNoDepartment = 0x40;
constexpr std::uint32_t kItemCounted = 0x800000;
constexpr std::uint32_t kItemNoConversion = 0x1000000;

class CImportProd : public CImport {
 public:
  CImportProd();
  ~CImportProd() override;

  void OpenSource(CTextFile* source) override;
  void SetUpParser() override;
  // The Flags column is an expression of the line; others as the base.
  void MapColumn(std::int32_t column, const CMapEntry& entry) override;
  std::int32_t ImportRecord() override;
  // Nothing is worked out for items: the field only counts as set.
  void StashSmart(std::int16_t table, std::int16_t field, std::int16_t line) override;
  void FitToField(StringPtr text, std::int16_t table, std::int16_t field) override;
  void EndPass() override { mKeys.clear(); }
  // With "Update if Exists": the item the line's code names, when exactly one does, whose
  // control accounts the line keeps where the map does not apply them.
  bool FindExisting() override;

  // Items left unchanged because another user held them.
  std::int32_t LockedOut() const { return mLockedOut; }

 private:
  // Whether the map sets the field (a column or a forced entry; without a map, the line).
  bool IsApplied(std::int16_t field) const;
  std::string FieldText(std::int16_t field);
  // The flags the line's accounts and prices give the item; levels gets the price-level
  // bits of the prices the map sets.
  std::uint32_t DerivedFlags(std::uint32_t& levels);
  std::int32_t CheckRecord(std::uint32_t derived);
  std::int32_t WriteRecord(std::uint32_t derived, std::uint32_t levels);
  // The existing item: the line's fields the map applies put onto it (its record then the
  // line's record, for the checks); an applied control account the line leaves empty while
  // the item has one stays the item's, with message 97. The errors.
  std::int32_t MergeIntoExisting();
  // The update of the existing item (mFound, loaded) from the merged record; the errors.
  std::int32_t UpdateExisting(std::uint32_t derived, std::uint32_t levels);
  // The settings every item written takes (jobs' pricing, multiple prices, build quantities,
  // the type of a stocked item, the stock account and the conversion factor).
  void SettleItem(CRecord& item);
  // The number of items with the code; exactly one is then loaded into mFound.
  std::int32_t FindItem(const std::string& code);
  void ReportCode(std::int16_t message, const std::string& code);

  bool mUpdateIfExists = false;
  bool mTaxInclusive = false;
  std::set<std::string> mKeys;  // codes accepted in this pass
  std::unique_ptr<CSelection, ObjectDisposer> mLookup;
  std::unique_ptr<CRecord, ObjectDisposer> mFound;
};
