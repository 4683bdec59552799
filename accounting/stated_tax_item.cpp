/*
 * Looks up the item coded kStatedTaxItemCode and leaves it bought and without stock. A missing
 * item is created; an existing one is locked first, and its flags then decide whether it is left
 * alone or rewritten. The lock is released whether the item is left alone, rewritten or the write
 * throws.
 */
#include "accounting/stated_tax_item.h"

#include <cstdint>

#include "accounting/detail_lines.h"
#include "foundation/exceptions.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::uint32_t kWeBuyIt = 0x2;
constexpr std::uint32_t kWeStockIt = 0x8;
constexpr std::uint32_t kBuiltByRecipe = 0x400;
constexpr std::size_t kAccountBytes = 13;  // an account and its department

void CreateStatedTaxItem(const std::string& account) {
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  item->Clear();
  SetTextField(*item, ProductFields::Code, kStatedTaxItemCode);
  SetField32(*item, ProductFields::Flags, kWeBuyIt);
  SetTextField(*item, ProductFields::COGAcct, account.substr(0, kAccountBytes));
  StSessionTransaction transaction(kTransAddRecord);
  if (item->Write() != noErr) throw Exception("the stated tax item could not be written");
}

}  // namespace

void PrepareStatedTaxItem(const std::string& account) {
  Owned<CRecord> item = FindRecordByText(kProductTable, ProductFields::Code, kStatedTaxItemCode);
  if (!item) return CreateStatedTaxItem(account);
  StSessionTransaction transaction(kTransModifyRecord);
  item->ReadWithLock();  // another user's lock ends it here, nothing changed
  // The flags are read after the lock, so the decision rests on values another user can no longer
  // change.
  const std::uint32_t flags = RawField32(*item, ProductFields::Flags);
  const bool stocked = (flags & kWeStockIt) != 0;
  const bool bought = (flags & kWeBuyIt) != 0;
  if (!stocked && bought) {
    item->Selection()->UnlockCurrentRecord();
    return;
  }
  try {
    // StockOnHand is maintained: the whole buffer is written under the lock transaction.
    StLockedRecord guard(*item);
    std::uint32_t changed = flags | kWeBuyIt;
    if (stocked) {
      // Only these two bits go and the rest stay: 0x408 became 0x40A on the line above and ends as
      // 0x2.
      changed &= ~(kBuiltByRecipe | kWeStockIt);
      SetDoubleField(*item, ProductFields::StockOnHand, 0);
    }
    // An item that was already bought keeps its own SalesAcct.
    if (!bought) SetTextField(*item, ProductFields::SalesAcct, account.substr(0, kAccountBytes));
    SetField32(*item, ProductFields::Flags, changed);
    item->WriteUnlockAndEnd();
  } catch (...) {
    // Gives the lock back before the exception leaves, as the caller has no handle on this record.
    item->Selection()->UnlockCurrentRecord();
    throw;
  }
  item->Selection()->UnlockCurrentRecord();
}
