// CAssetList: the Assets window (Show > Assets) of the fixed-asset register, whose navigator
// shows all assets or those of one status (new, active, non-depreciable, other, disposed)
// and opens on Active. Creating and duplicating assets need "Create Assets", deleting them
// "Delete Assets"; Revalue... and Dispose... run the asset scripts on the one highlighted
// asset; Export... writes the highlighted assets as text; Sum Selection totals their cost,
// accumulated depreciation and book value. The record window is the custom layout
// "F_ASSETFORM". Print Asset Labels... is the title of Print Invoices... here; the labels
// window is not in this program, so it stays off. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"
#include "records/data/tables/privilege_numbers.h"

constexpr std::int32_t kRevalueAssetCommand = 2071, kDisposeAssetCommand = 2072;
constexpr std::int32_t kShowAssetCategoriesCommand = 12523;

constexpr std::int16_t kAssetListPaneType = 44, kAssetCatListPaneType = 47;

// The Assets window's pane: Sum Selection totals the highlighted assets.
class CAssetListPane : public CRecordList {
 public:
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  std::int16_t GetPrintOptionsID() const override;

 protected:
  // Copy writes the assets export.
  OSErr WriteTextExport(CSelection& records, CTextFile& file) override;
};

// The Asset Categories window's pane; its commands and rows are the record list's.
class CAssetCatListPane : public CRecordList {
 public:
  std::int16_t GetPrintOptionsID() const override;

 protected:
  // Copy writes the asset categories export.
  OSErr WriteTextExport(CSelection& records, CTextFile& file) override;
};

class CAssetList : public CTabbedFileList {
 public:
  explicit CAssetList(const ListWindowKind& kind) : CTabbedFileList(kind) {}

  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  CRecordList* MakeRecordList() override { return MakeRecordListOfType(kAssetListPaneType); }

  // Sum Selection over the highlighted assets; a sum the user stopped shows nothing.
  void SumSelection();
};

// CAssetCatList: the Asset Categories window (Show > Asset Categories); Export... writes the
// highlighted categories as text. Its record commands need no asset privileges.
class CAssetCatList : public CTabbedFileList {
 public:
  explicit CAssetCatList(const ListWindowKind& kind) : CTabbedFileList(kind) {}
  CRecordList* MakeRecordList() override { return MakeRecordListOfType(kAssetCatListPaneType); }

  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
};

// The scripts' asset commands: the expression each evaluates.
constexpr char kRevalueAssetExpression[] = "DADerir:Revalue_Asset()";
constexpr char kDisposeAssetExpression[] = "DADerir:Dispose_Asset()";
