// The bill of materials of a manufactured item: its part lines (Build table, sub-records of
// the item in line order), the grid of the item window's BOM tab that edits them (column
// set 160: Part Code, Qty, Part Name, Memo, Unit Cost, Cost, Sell, Replace), the checks a
// part must pass (not the item itself; no serial- or batch-tracked part while the item
// builds itself automatically; a part with a cost account), the checksum that tells when
// the totals need recomputing, and the rounding of the normal build quantity to the
// minimum. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/edit_cell_list.h"
#include "records/owned_record.h"

class CProduct;
class CRecord;

constexpr std::int16_t kBomColumnSet = 160;

// One part line.
class CBomLine : public CEditLine {
 public:
  std::string partCode, memo;
  double qty = 1;
  std::string GetText(std::int32_t column) const override;
  void SetText(std::int32_t column, const std::string& text) override;
};

// The item's stored part lines in line order (none for a sequence number of 0).
std::vector<std::unique_ptr<CEditLine>> ReadBillOfMaterials(std::uint32_t itemSequence);
// Replaces the item's stored part lines with the lines that have a part code, numbered 1
// to n (inside the caller's database transaction). 0 or the first error.
OSErr WriteBillOfMaterials(std::uint32_t itemSequence, const std::vector<std::unique_ptr<CEditLine>>& lines);

// One running signed Adler-32 over the lines: each part code's bytes, then its quantity's
// eight stored bytes.
std::uint32_t PartsChecksum(const std::vector<std::unique_ptr<CEditLine>>& lines);

// Why a part may not be used in the bill of the item coded ownCode.
enum class PartRefusal { kNone, kTrackedWithAutoBuild, kItself, kNoCostAccount };
PartRefusal CheckPart(CProduct& part, const std::string& ownCode, bool autoBuild);
// Shows the refusal's alert (nothing for kNone).
void ShowPartRefusal(PartRefusal refusal, const std::string& partCode);

// The normal build quantity rounded to the nearest multiple of the minimum (unchanged when
// the minimum is not positive).
double RoundToMinimumBuild(double quantity, double minimum);

// The grid of the BOM tab. The window tells it its own code and whether it builds itself
// automatically, so that a part can be checked when its code is left.
class CProdBuildList : public CEditCList {
 public:
  std::function<std::string()> ownCode;
  std::function<bool()> autoBuild;

  std::unique_ptr<CEditLine> NewLine() override { return std::make_unique<CBomLine>(); }
  std::string GetText(std::int32_t row, std::int32_t column) override;
  std::int16_t Type(CellRef cell) override;
  std::int16_t Format(CellRef cell) override;
  std::int32_t Length_(CellRef cell) override;
  bool IsCellEditable(CellRef cell) override;
  // A changed part code must name an item that passes CheckPart; refused codes stay in the
  // editor.
  bool ValidateCell(CellRef cell, const std::string& text) override;
  void Dispose() override;

  CBomLine* Line(std::int32_t row) const;
  // The sums of the Cost, Sell and Replace columns over the rows.
  void Totals(double& cost, double& sell, double& replace);

 private:
  // The part of the row (loaded by code); null when the row names none that exists.
  CProduct* Part(std::int32_t row);
  OwnedRecord mPart;  // with its own selection
  std::string mPartCode;
  bool mPartFound = false;
};
