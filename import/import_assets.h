// CImportAsset: the importer of fixed assets into table 20 Asset through the Assets import
// map. A new asset starts with the status "NEW" and, when the map works its rate out, takes
// the depreciation rate of its category. With Update if Exists a line whose code is stored
// changes only the asset's descriptive fields (description, serial number, life, location,
// department, user fields, colour, comment, custom fields); its cost, quantity, dates,
// category, depreciation settings and status are never changed by an import.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "import/importer.h"

// Messages of the assets importer (string list 138).
constexpr std::int16_t kMsgAssetCodeInUse = 101;
constexpr std::int16_t kMsgAssetCodeMissing = 102;
constexpr std::int16_t kMsgAssetCategory = 103;
constexpr std::int16_t kMsgAssetQuantity = 104;
constexpr std::int16_t kMsgAssetCost = 105;
constexpr std::int16_t kMsgAssetType = 106;
constexpr std::int16_t kMsgAssetRate = 107;
constexpr std::int16_t kMsgAssetPercentage = 108;

class CImportAsset : public CImport {
 public:
  CImportAsset();
  ~CImportAsset() override;

  void OpenSource(CTextFile* source) override;
  void SetUpParser() override;
  std::int32_t ImportRecord() override;
  void StashSmart(std::int16_t table, std::int16_t field, std::int16_t line) override;
  void FitToField(StringPtr text, std::int16_t table, std::int16_t field) override;
  void EndPass() override { mKeys.clear(); }

 private:
  std::int32_t CheckRecord(const std::string& code);
  // Copies the descriptive fields the map sets onto the stored asset; the errors.
  std::int32_t UpdateStored(CRecord& stored);

  bool mUpdateIfExists = false;
  std::set<std::string> mKeys;  // codes accepted in this pass
};
