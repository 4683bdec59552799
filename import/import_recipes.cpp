/*
 * Reads recipe lines in two passes over the same ImportRecord: pass 0 checks, pass 1 writes. A
 * change of item code opens a new group, and in pass 1 its first line deletes the item's stored
 * rows before the new ones go in. Cost builds up row by row in the group members, and FinishGroup
 * puts it on the item when the next group starts or the import ends.
 */
#include "import/import_recipes.h"

#include "accounting/detail_lines.h"
#include "accounting/stock_check.h"
#include "import/import_products.h"
#include "import/transaction_fields.h"
#include "import/transaction_importer.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

constexpr std::int16_t kMsgBuildQuantity = 79;
constexpr std::int16_t kMsgNotStocked = 80;
constexpr double kLargestBuildQuantity = 999999;

}  // namespace

CImportBuild::CImportBuild() : CFixedLayoutImport(kBuildTable) {}

// Without this reset, a file with one item would enter pass 1 with its code still in mGroupCode,
// see no new group and add its rows to the old recipe.
void CImportBuild::BeginPass() {
  mGroupCode.clear();
  mGroupSequence = 0;
  mRow = 0;
  mGroupCost = 0;
}

FixedColumns CImportBuild::Columns() const {
  // The file's first column holds a code, while ProductSeq stores a number: ReadColumns keeps the
  // code in mItemCode and ImportRecord fills the field in.
  return {{BuildFields::ProductSeq, BuildFields::Qty, BuildFields::PartCode, BuildFields::Memo}, kProductTable,
          ProductFields::Code};
}

std::int32_t CImportBuild::ReadColumns() {
  const std::int32_t width = mRecord->Field(BuildFields::PartCode).length - 1;
  std::int32_t errors = ReadTextColumn(mItemCode, width, true, "Code");
  errors += ReadColumn(BuildFields::Qty);
  errors += ReadColumn(BuildFields::PartCode, true);
  errors += ReadColumn(BuildFields::Memo);
  std::string part = TextOf(*mRecord, BuildFields::PartCode);
  // A part given as "AB@1" is looked up and stored as "AB_1".
  for (char& c : part)
    if (c == '@') c = '_';
  SetTextField(*mRecord, BuildFields::PartCode, part);
  return errors;
}

std::int32_t CImportBuild::ImportRecord() {
  std::int32_t errors = 0;
  if (mItemCode.empty()) {
    ReportLine(kMsgProductCodeMissing);
    ++errors;
  }
  const std::string part = TextOf(*mRecord, BuildFields::PartCode);
  double unitCost = 0;
  if (part.empty()) {
    ReportLine(kMsgProductCodeMissing);
    ++errors;
  } else if (Owned<CRecord> component = FindOneByCode(kProductTable, ProductFields::Code, part); !component) {
    ReportLine(kMsgTrnProductMissing, part);
    ++errors;
  } else if (TextOf(*component, ProductFields::COGAcct).empty()) {
    ReportLine(kMsgTrnProductNotAllowed, part);
    ++errors;
  } else {
    unitCost = static_cast<CProduct&>(*component).GetUnitCost();
  }
  const double quantity = RawValue<double>(*mRecord, BuildFields::Qty);
  // Written as a negated range so that a NaN is refused too; 0 and 999999 pass.
  if (!(quantity >= 0 && quantity <= kLargestBuildQuantity)) {
    ReportLine(kMsgBuildQuantity);
    ++errors;
  }
  if (!mItemCode.empty() && !SameCaseless(mItemCode, mGroupCode)) {
    // Must precede the resets below, which wipe the code, row count and cost it uses.
    if (mPass == 1) FinishGroup();
    mGroupCode = mItemCode;
    // Stays 0 if the item is missing or not stocked, so the group's later lines don't repeat that
    // message.
    mGroupSequence = 0;
    mRow = 0;
    mGroupCost = 0;
    Owned<CRecord> item = FindOneByCode(kProductTable, ProductFields::Code, mItemCode);
    if (!item) {
      ReportLine(kMsgTrnProductMissing, mItemCode);
      ++errors;
    } else if ((RawField32(*item, ProductFields::Flags) & kProductStocked) == 0) {
      ReportLine(kMsgNotStocked, mItemCode);
      ++errors;
    } else {
      mGroupSequence = item->Selection()->CurrentSequenceNumber();
      if (mPass == 1) {
        // The item's old recipe goes; the rows that follow are the new one.
        OwnedRecord rows = NewRecordOnSelection(kBuildTable);
        rows->Selection()->Search(kSearchNew, BuildFields::ProductSeq, kRelationEqual, std::intptr_t(mGroupSequence));
        if (rows->Selection()->Count() > 0 && rows->Selection()->DeleteSelection() != noErr) {
          ReportError(mLine, 0, "The old recipe of " + mItemCode + " could not be removed.");
          return errors + 1;
        }
      }
    }
  }
  if (errors > 0 || mPass == 0 || mGroupSequence == 0) return errors;
  SetField32(*mRecord, BuildFields::ProductSeq, mGroupSequence);
  SetField16(*mRecord, BuildFields::Order, ++mRow);
  if (WriteNewRecord() != 0) return 1;
  // Rows of 4 at 2.50 and 5 at 1.20 make 16.
  mGroupCost += unitCost * quantity;
  return 0;
}

void CImportBuild::AnnounceChanges() {
  FinishGroup();
  CFixedLayoutImport::AnnounceChanges();
}

void CImportBuild::FinishGroup() {
  // The check pass leaves mRow at 0, so nothing is updated then. Clearing the sequence makes a
  // second call for the group do nothing, even after a failed update.
  if (mGroupCode.empty() || mGroupSequence == 0 || mRow == 0) return;
  mGroupSequence = 0;
  Owned<CRecord> item = FindOneByCode(kProductTable, ProductFields::Code, mGroupCode);
  if (!item || !item->LoadWithLock()) {
    ++mNotUpdated;
    return;
  }
  SetField32(*item, ProductFields::Flags, RawField32(*item, ProductFields::Flags) | kItemBuilt);
  const OSErr error = item->Write();
  item->Selection()->UnlockCurrentRecord();
  if (error != noErr) {
    ++mNotUpdated;
    return;
  }
  // The cost price is maintained by the stock movements: set through a priority update.
  StLockedRecord locked(*item);
  SetDoubleField(*item, ProductFields::CostPrice, mGroupCost);
  item->Unlock();
}

// The last group has no following line to close it.
void CImportBuild::EndImport() { FinishGroup(); }
