// CImportProd: the importer of items (products, resources, time and ship-method items) into
// table 13 Product through the Products import map. The item's sold, bought and stocked
// flags follow from the control accounts it is given; its accounts, supplier, tax codes,
// buy currency and unit conversion are checked on every line before anything is written,
// and a code given twice in one file is caught in the check pass.
#pragma once

#include <cstdint>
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

 private:
  // Whether the map sets the field (a column or a forced entry; without a map, the line).
  bool IsApplied(std::int16_t field) const;
  std::string FieldText(std::int16_t field);
  // The flags the line's accounts and prices give the item; levels gets the price-level
  // bits of the prices the map sets.
  std::uint32_t DerivedFlags(std::uint32_t& levels);
  std::int32_t CheckRecord(std::uint32_t derived);
  std::int32_t WriteRecord(std::uint32_t derived, std::uint32_t levels);
  void ReportCode(std::int16_t message, const std::string& code);

  bool mUpdateIfExists = false;
  bool mTaxInclusive = false;
  std::set<std::string> mKeys;  // codes accepted in this pass
};
